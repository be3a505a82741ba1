// The product of a containment-free cover with a sum of single literals on
// distinct variables (the complement of one cube), without the pairwise
// containment checks of the general cover intersection: the same cubes in
// the same order.
#include <vector>

#include "node/node_internal.h"

namespace {

// One cube of the literal sum: its variable and its pattern there.
struct literal_t {
    int variable;
    unsigned int bits; // 1 complemented, 2 positive
};

// The literal of each cube of B, or false when some cube has other than
// exactly one literal or two cubes share a variable.
bool literals_of(const set_family_t* B, int nin, std::vector<literal_t>* literals) {
    std::vector<char> taken(nin, 0);
    for (int c = 0; c < B->count; c++) {
        const unsigned int* cube = sf_set(B, c);
        literal_t literal = {-1, 0};
        for (int v = 0; v < nin; v++) {
            unsigned int bits = node_variable_bits(cube, v);
            if (bits == 3)
                continue;
            if (bits == 0 || literal.variable >= 0 || taken[v])
                return false;
            literal = {v, bits};
        }
        if (literal.variable < 0)
            return false;
        taken[literal.variable] = 1;
        literals->push_back(literal);
    }
    return true;
}

// The parts of data word w that belong to the nin variables.
unsigned valid_parts(int w, int nin) {
    int below = 2 * nin - 32 * (w - 1);
    return below >= 32 ? ~0u : (1u << below) - 1;
}

// Whether some variable has neither part, word by word.
bool has_empty_variable(const unsigned int* cube, int nin) {
    for (int w = 1; w <= set_word_count(cube); w++) {
        unsigned int either = (cube[w] | cube[w] >> 1) & 0x55555555u;
        unsigned int needed = valid_parts(w, nin) & 0x55555555u;
        if ((either & needed) != needed)
            return true;
    }
    return false;
}

// The cubes of A by the words in which some of them differ, the only words
// in which one product can fail to lie within another: per cube, its
// missing parts in those words.
struct missing_parts_t {
    std::vector<int> words;      // the varying data words
    std::vector<int> slot;       // per data word, its index in `words` or -1
    std::vector<unsigned> parts; // per cube, one entry per varying word

    missing_parts_t(const set_family_t* A, int nin) : slot(A->set_words, -1) {
        const unsigned int* first = A->count > 0 ? sf_set(A, 0) : nullptr;
        for (int w = 1; first && w < A->set_words; w++)
            for (int c = 1; c < A->count; c++)
                if (sf_set(A, c)[w] != first[w]) {
                    slot[w] = (int)words.size();
                    words.push_back(w);
                    break;
                }
        int n = (int)words.size();
        parts.resize((size_t)A->count * n);
        for (int c = 0; c < A->count; c++)
            for (int i = 0; i < n; i++)
                parts[(size_t)c * n + i] = ~sf_set(A, c)[words[i]] & valid_parts(words[i], nin);
    }

    int width() const { return (int)words.size(); }
    const unsigned* of(int c) const { return &parts[(size_t)c * words.size()]; }

    // The bit, among the varying words, of a part; -1 when its word is fixed.
    int bit_of(int part) const {
        int s = slot[part / 32 + 1];
        return s < 0 ? -1 : 32 * s + part % 32;
    }
};

// The cubes of A holding literal j of B, each filed under one of its other
// missing parts (the rarest in A): a product lacking that part cannot lie
// within it. A cube with no other missing part in the varying words
// contains every product with literal j.
struct holders_t {
    int bits;
    std::vector<int> start;  // per (j, bit), first entry; one more at the end
    std::vector<int> cube;   // entries: cube index in A
    std::vector<char> whole; // per j, a holder that contains every product

    holders_t(const missing_parts_t& missing, const std::vector<std::vector<int>>& holding,
              const std::vector<literal_t>& literals, int count)
        : bits(32 * missing.width()), start((size_t)holding.size() * bits + 1, 0),
          whole(holding.size(), 0) {
        int n = missing.width();

        /* how often each part is missing in A */
        std::vector<int> frequency(bits, 0);
        for (int c = 0; c < count; c++)
            for (int i = 0; i < n; i++)
                for (unsigned word = missing.of(c)[i]; word; word &= word - 1)
                    frequency[32 * i + __builtin_ctz(word)]++;

        /* each holder under its rarest other missing part */
        std::vector<int> key;
        std::vector<int> member;
        for (size_t j = 0; j < holding.size(); j++) {
            int own = missing.bit_of(2 * literals[j].variable);
            if (own < 0) // every cube holds the literal: no product to test
                continue;
            for (int c : holding[j]) {
                int best = -1;
                for (int i = 0; i < n; i++)
                    for (unsigned word = missing.of(c)[i]; word; word &= word - 1) {
                        int bit = 32 * i + __builtin_ctz(word);
                        if (bit / 2 == own / 2)
                            continue;
                        if (best < 0 || frequency[bit] < frequency[best])
                            best = bit;
                    }
                if (best < 0) {
                    whole[j] = 1;
                    continue;
                }
                key.push_back((int)j * bits + best);
                member.push_back(c);
            }
        }

        /* entries grouped by (j, part) */
        for (int k : key)
            start[k + 1]++;
        for (size_t k = 1; k < start.size(); k++)
            start[k] += start[k - 1];
        cube.resize(key.size());
        std::vector<int> next(start.begin(), start.end() - 1);
        for (size_t e = 0; e < key.size(); e++)
            cube[next[key[e]]++] = member[e];
    }
};

// Whether a holder of literal j contains the product of cube a (free at
// j's variable) with that literal: the holder's missing parts, outside j's
// variable, are all missing in a as well.
bool product_contained(const missing_parts_t& missing, const holders_t& holders, int a, int j,
                       int own) {
    if (holders.whole[j])
        return true;
    int n = missing.width();
    const unsigned* lacks = missing.of(a);
    for (int i = 0; i < n; i++)
        for (unsigned word = lacks[i]; word; word &= word - 1) {
            int key = j * holders.bits + 32 * i + __builtin_ctz(word);
            for (int e = holders.start[key]; e < holders.start[key + 1]; e++) {
                const unsigned* other = missing.of(holders.cube[e]);
                bool within = true;
                for (int w = 0; w < n && within; w++) {
                    unsigned other_parts =
                        w == own / 32 ? other[w] & ~(3u << (own % 32 & ~1)) : other[w];
                    within = (other_parts & ~lacks[w]) == 0;
                }
                if (within)
                    return true;
            }
        }
    return false;
}

} // namespace

bool node_is_literal_sum(const set_family_t* B, int nin) {
    std::vector<literal_t> literals;
    return literals_of(B, nin, &literals);
}

// A cube a of A that already holds a literal of B is a product (a AND that
// literal) and contains every other product of a; no other product contains
// it, A being containment-free. A cube holding none of B's literals gives
// a AND l for each literal l whose variable it leaves free, and only a cube
// x of A holding l can contain that product: when a lies within x with l's
// variable freed.
set_family_t* node_literal_sum_product(const set_family_t* A, const set_family_t* B, int nin) {
    std::vector<literal_t> literals;
    literals_of(B, nin, &literals);
    int k = (int)literals.size();
    set_family_t* R = sf_new(A->count, 2 * nin);

    /* the cubes holding a literal of B stay, listed by that literal */
    std::vector<std::vector<int>> holding(k);
    std::vector<int> others;
    for (int c = 0; c < A->count; c++) {
        const unsigned int* a = sf_set(A, c);
        if (has_empty_variable(a, nin))
            continue;
        int first = -1;
        for (int j = 0; j < k; j++)
            if (node_variable_bits(a, literals[j].variable) == literals[j].bits) {
                holding[j].push_back(c);
                if (first < 0)
                    first = j;
            }
        if (first < 0) {
            others.push_back(c);
            continue;
        }
        set_t q = sf_set(R, R->count++);
        q[0] = (unsigned int)(R->set_words - 1);
        set_and(q, a, sf_set(B, first));
    }

    /* each other cube with each literal on a free variable, unless contained */
    missing_parts_t missing(A, nin);
    holders_t holders(missing, holding, literals, A->count);
    set_t product = set_new(2 * nin);
    for (int a : others) {
        for (int j = 0; j < k; j++) {
            int variable = literals[j].variable;
            if (node_variable_bits(sf_set(A, a), variable) != 3)
                continue;
            if (!holding[j].empty() &&
                product_contained(missing, holders, a, j, missing.bit_of(2 * variable)))
                continue;
            set_and(product, sf_set(A, a), sf_set(B, j));
            R = sf_addset(R, product);
        }
    }
    set_free(product);

    /* in the order the containment removal leaves */
    int count = R->count;
    set_t* sorted = sf_sort(R, descend);
    set_family_t* result = sf_unlist(sorted, count, R->sf_size);
    sf_free(R);
    return result;
}

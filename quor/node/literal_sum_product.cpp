// The product of a containment-free cover with a sum of single literals on
// distinct variables (the complement of one cube), without the pairwise
// containment checks of the general cover intersection: the same cubes in
// the same order.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "node/cube_parts.h"
#include "util/util.h"
#include "util/util_small_buffer.h"

namespace {

// One cube of the literal sum: its variable and its pattern there.
struct literal_t {
    int variable;
    unsigned int bits; // 1 complemented, 2 positive
};

// The literal of each cube of B, or false when some cube has other than
// exactly one literal or two cubes share a variable.
bool literals_of(const set_family_t* B, int nin, std::vector<literal_t>* literals) {
    util_small_buffer_t<char, 64> taken_buffer(nin);
    char* taken = taken_buffer.data();
    std::fill(taken, taken + nin, 0);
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

// The cubes of A split by B's literals: per cube its pattern at each
// literal's variable, and per literal the cubes that hold it.
struct split_t {
    int k;
    std::vector<unsigned char> pattern; // per cube, k patterns (0: empty cube)
    std::vector<int> start;             // per literal, first holder; one more
    std::vector<int> holder;            // holders' cube indices, by literal
    std::vector<int> others;            // the cubes holding no literal

    split_t(const set_family_t* A, const std::vector<literal_t>& literals, int nin)
        : k((int)literals.size()), pattern((size_t)A->count * k, 0), start(k + 1, 0) {
        for (int c = 0; c < A->count; c++) {
            const unsigned int* a = sf_set(A, c);
            if (node_has_empty_variable(a, nin)) // meets nothing
                continue;
            bool holds = false;
            for (int j = 0; j < k; j++) {
                unsigned int bits = node_variable_bits(a, literals[j].variable);
                pattern[(size_t)c * k + j] = (unsigned char)bits;
                if (bits == literals[j].bits) {
                    start[j + 1]++;
                    holds = true;
                }
            }
            if (!holds)
                others.push_back(c);
        }
        for (int j = 0; j < k; j++)
            start[j + 1] += start[j];
        holder.resize(start[k]);
        std::vector<int> next(start.begin(), start.end() - 1);
        for (int c = 0; c < A->count; c++)
            for (int j = 0; j < k; j++)
                if (pattern[(size_t)c * k + j] == literals[j].bits)
                    holder[next[j]++] = c;
    }

    unsigned int bits(int c, int j) const { return pattern[(size_t)c * k + j]; }
    // The first literal cube c holds, or -1.
    int first_held(int c, const std::vector<literal_t>& literals) const {
        for (int j = 0; j < k; j++)
            if (bits(c, j) == literals[j].bits)
                return j;
        return -1;
    }
};

// The holders of each literal j of B, each filed under one of its missing
// parts outside j's variable (the rarest in A): a product lacking that part
// cannot lie within it. A holder with no such part in the varying words
// contains every product with literal j.
struct holders_t {
    int bits;
    std::vector<int> start;  // per (j, bit), first entry; one more at the end
    std::vector<int> cube;   // entries: cube index in A
    std::vector<char> whole; // per j, a holder that contains every product

    holders_t(const cube_parts_t& parts, const split_t& split,
              const std::vector<literal_t>& literals)
        : bits(parts.bits()), start((size_t)split.k * bits + 1, 0), whole(split.k, 0) {
        /* each holder under its rarest missing part outside the literal */
        std::vector<int> key(split.holder.size(), -1);
        for (int j = 0; j < split.k; j++) {
            int own = parts.bit_of(2 * literals[j].variable);
            if (own < 0) // every cube holds the literal: no product to test
                continue;
            for (int e = split.start[j]; e < split.start[j + 1]; e++) {
                const int* two = &parts.rarest[2 * (size_t)split.holder[e]];
                int best = two[0] >= 0 && two[0] / 2 == own / 2 ? two[1] : two[0];
                if (best < 0)
                    whole[j] = 1;
                else
                    key[e] = j * bits + best;
            }
        }

        /* entries grouped by (j, part) */
        for (int k : key)
            if (k >= 0)
                start[k + 1]++;
        for (size_t k = 1; k < start.size(); k++)
            start[k] += start[k - 1];
        cube.resize(start.back());
        std::vector<int> next(start.begin(), start.end() - 1);
        for (size_t e = 0; e < key.size(); e++)
            if (key[e] >= 0)
                cube[next[key[e]]++] = split.holder[e];
    }
};

// Whether a holder of literal j contains the product of cube a (free at
// j's variable, whose first part is bit `own`) with that literal: the
// holder's missing parts, outside j's variable, are all missing in a too.
bool product_contained(const cube_parts_t& parts, const holders_t& holders, int a, int j, int own) {
    if (holders.whole[j])
        return true;
    int n = parts.width();
    const unsigned* lacks = parts.of(a);
    unsigned allowed[SET_MAX_WORDS];
    for (int w = 0; w < n; w++)
        allowed[w] = lacks[w] | (w == own / 32 ? 3u << (own % 32) : 0u);
    for (int i = 0; i < n; i++)
        for (unsigned word = lacks[i]; word; word &= word - 1) {
            int key = j * holders.bits + 32 * i + __builtin_ctz(word);
            for (int e = holders.start[key]; e < holders.start[key + 1]; e++)
                if (parts.lacks_within(holders.cube[e], allowed))
                    return true;
        }
    return false;
}

bool precedes(const unsigned int* a, const unsigned int* b) { return descend(&a, &b) < 0; }

// R in the order of `sf_sort` by `descend` (stamped with sizes), as a new
// family. Its first `kept` cubes are often in that order already (they keep
// the order of a sorted A): then only the others are sorted and merged in.
set_family_t* sorted_by_descend(set_family_t* R, int kept) {
    /* every cube stamped with its size, as sf_sort does */
    set_t* list = ALLOC(set_t, R->count + 1);
    for (int c = 0; c < R->count; c++) {
        list[c] = sf_set(R, c);
        put_set_stamp(list[c], set_ord(list[c]));
    }
    list[R->count] = nullptr;

    /* the kept cubes in order: the others sorted and merged in */
    bool ordered = true;
    for (int i = 0; i + 1 < kept && ordered; i++)
        ordered = precedes(list[i], list[i + 1]);
    if (!ordered) {
        qsort(list, R->count, sizeof(set_t), descend);
        return sf_unlist(list, R->count, R->sf_size);
    }
    qsort(list + kept, R->count - kept, sizeof(set_t), descend);
    set_t* merged = ALLOC(set_t, R->count + 1);
    int i = 0, j = kept, m = 0;
    while (i < kept || j < R->count)
        merged[m++] =
            j == R->count || (i < kept && precedes(list[i], list[j])) ? list[i++] : list[j++];
    merged[m] = nullptr;
    FREE(list);
    return sf_unlist(merged, R->count, R->sf_size);
}

// Few cubes: each product tested against the holders of its literal one
// by one, without the tables that keep wide covers fast. The same cubes in
// the same order as below.
set_family_t* few_cubes_product(const set_family_t* A, const set_family_t* B,
                                const std::vector<literal_t>& literals, int nin) {
    int k = (int)literals.size();
    auto holds = [&](const unsigned int* cube, int j) {
        return node_variable_bits(cube, literals[j].variable) == literals[j].bits;
    };

    /* per cube its first literal; -1 none, -2 an empty variable (meets nothing) */
    util_small_buffer_t<int, 32> first_buffer(A->count);
    int* first = first_buffer.data();
    set_family_t* R = sf_new(A->count, 2 * nin);
    for (int c = 0; c < A->count; c++) {
        const unsigned int* a = sf_set(A, c);
        first[c] = node_has_empty_variable(a, nin) ? -2 : -1;
        for (int j = 0; first[c] == -1 && j < k; j++)
            if (holds(a, j))
                first[c] = j;
        if (first[c] < 0)
            continue;
        set_t q = sf_set(R, R->count++);
        q[0] = (unsigned int)(R->set_words - 1);
        set_and(q, a, sf_set(B, first[c]));
    }
    int kept = R->count;

    /* each other cube with each literal on a free variable, unless a
       holder of that literal contains the product */
    set_t product = set_new(2 * nin);
    for (int c = 0; c < A->count; c++) {
        if (first[c] != -1)
            continue;
        const unsigned int* a = sf_set(A, c);
        for (int j = 0; j < k; j++) {
            if (node_variable_bits(a, literals[j].variable) != 3)
                continue;
            set_and(product, a, sf_set(B, j));
            bool contained = false;
            for (int x = 0; !contained && x < A->count; x++)
                contained = first[x] >= 0 && holds(sf_set(A, x), j) &&
                            setp_implies(product, sf_set(A, x));
            if (!contained)
                R = sf_addset(R, product);
        }
    }
    set_free(product);

    set_family_t* result = sorted_by_descend(R, kept);
    sf_free(R);
    return result;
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
    if (A->count <= 16)
        return few_cubes_product(A, B, literals, nin);
    cube_parts_t parts(A, nin);
    split_t split(A, literals, nin);

    /* the cubes holding a literal of B stay */
    set_family_t* R = sf_new(A->count, 2 * nin);
    for (int c = 0; c < A->count; c++) {
        int first = split.first_held(c, literals);
        if (first < 0)
            continue;
        set_t q = sf_set(R, R->count++);
        q[0] = (unsigned int)(R->set_words - 1);
        set_and(q, sf_set(A, c), sf_set(B, first));
    }
    int kept = R->count;

    /* each other cube with each literal on a free variable, unless contained */
    holders_t holders(parts, split, literals);
    set_t product = set_new(2 * nin);
    for (int a : split.others) {
        for (int j = 0; j < k; j++) {
            if (split.bits(a, j) != 3)
                continue;
            if (split.start[j + 1] > split.start[j] &&
                product_contained(parts, holders, a, j, parts.bit_of(2 * literals[j].variable)))
                continue;
            set_and(product, sf_set(A, a), sf_set(B, j));
            R = sf_addset(R, product);
        }
    }
    set_free(product);

    /* in the order the containment removal leaves */
    set_family_t* result = sorted_by_descend(R, kept);
    sf_free(R);
    return result;
}

// The double-cube divisors of one node offered one by one to a callback,
// which chooses the one to build (used by timing optimisation). The divisors
// are those fast extraction finds in the node, in the order it lists them:
// every pair of cubes in cube order, less their common literals, a divisor
// equal to one listed before (or, for the kinds that merge with their
// complement, its complement) joining that one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "extract/extract_internal.h"
#include "extract/fx_internal.h"
#include "speed/speed.h"

namespace {

// A set of literal columns (2i the fanin of index i, 2i + 1 its
// complement), `words` 64-bit words.
struct columns_t {
    const uint64_t* bits;
    int words;

    int count() const {
        int n = 0;
        for (int w = 0; w < words; w++)
            n += __builtin_popcountll(bits[w]);
        return n;
    }
    // The lowest and the highest column; the set is not empty.
    int first() const {
        int w = 0;
        while (!bits[w])
            w++;
        return 64 * w + __builtin_ctzll(bits[w]);
    }
    int last() const {
        int w = words - 1;
        while (!bits[w])
            w--;
        return 64 * w + 63 - __builtin_clzll(bits[w]);
    }
    bool has(int column) const { return (bits[column / 64] >> (column % 64)) & 1; }
    bool operator==(const columns_t& other) const {
        return std::equal(bits, bits + words, other.bits);
    }
};

// The kinds of divisors, as fast extraction tells them apart.
enum divisor_kind_t {
    SINGLE_LITERALS = DTYPE_SINGLE_LITERALS,
    SAME_VARIABLES = DTYPE_SAME_VARIABLES,
    ONE_VARIABLE = DTYPE_ONE_VARIABLE,
    FOUR_VARIABLES = DTYPE_FOUR_VARIABLES,
    OTHER = DTYPE_OTHER,
};

// The hash of a bucket key.
uint64_t key_hash(const uint64_t* key, size_t size) {
    uint64_t hash = size;
    for (size_t k = 0; k < size; k++)
        hash = (hash ^ key[k]) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 31);
}

// The node's divisors: each its two cubes side by side in `bits`; the
// buckets an open-addressed table over their keys, each bucket its
// divisors chained in list order.
class divisor_list_t {
  public:
    explicit divisor_list_t(int words) : words(words), slots(64) {}

    int size() const { return (int)(bits.size() / (2 * (size_t)words)); }
    const uint64_t* cubes(int d) const { return &bits[(size_t)d * 2 * words]; }
    columns_t cube(int d, int k) const { return {cubes(d) + (size_t)k * words, words}; }

    // The divisor of cubes c1 and c2 (c1 the shorter) unless it, or its
    // complement for the kinds that merge with it, is listed already.
    void add(const uint64_t* c1, const uint64_t* c2) {
        columns_t first = {c1, words}, second = {c2, words};
        int l1 = first.count(), l2 = second.count();
        divisor_kind_t kind = OTHER;
        if (l1 == 1 && l2 == 1) {
            kind = SINGLE_LITERALS;
        } else if (l1 == 2 && l2 == 2) {
            int a1 = first.first() / 2, a2 = first.last() / 2;
            int b1 = second.first() / 2, b2 = second.last() / 2;
            int shared = (a1 == b1 || a1 == b2) + (a2 == b1 || a2 == b2);
            kind = shared == 2 ? SAME_VARIABLES : shared == 1 ? ONE_VARIABLE : FOUR_VARIABLES;
        }
        /* cubes of equal length by their first column */
        if (l1 == l2 && second.first() < first.first())
            std::swap(first, second);

        /* the bucket: by both literals, by the first cube's variables, or
           by both cubes */
        key.assign(1, (uint64_t)kind);
        switch (kind) {
        case SINGLE_LITERALS:
            key.push_back((uint64_t)first.first() << 32 | (uint32_t)second.first());
            break;
        case SAME_VARIABLES:
        case ONE_VARIABLE:
            key.push_back((uint64_t)(first.first() / 2) << 32 | (uint32_t)(first.last() / 2));
            break;
        default:
            key.insert(key.end(), first.bits, first.bits + words);
            key.insert(key.end(), second.bits, second.bits + words);
            break;
        }
        uint64_t hash = key_hash(key.data(), key.size());
        slot_t* found = find_slot(hash);
        if (found->size) {
            /* the first two kinds join the bucket's first divisor; the third
               an equal divisor or a complement; the others an equal one */
            if (kind == SINGLE_LITERALS || kind == SAME_VARIABLES)
                return;
            for (int d = found->first; d >= 0; d = next_in_bucket[d])
                if ((cube(d, 0) == first && cube(d, 1) == second) ||
                    (kind == ONE_VARIABLE && complement(d, first, second)))
                    return;
        }
        int d = size();
        bits.insert(bits.end(), first.bits, first.bits + words);
        bits.insert(bits.end(), second.bits, second.bits + words);
        next_in_bucket.push_back(-1);
        if (found->size) {
            next_in_bucket[found->last] = d;
            found->last = d;
            return;
        }
        found->hash = hash;
        found->key_at = (uint32_t)key_pool.size();
        found->size = (uint32_t)key.size();
        found->first = found->last = d;
        key_pool.insert(key_pool.end(), key.begin(), key.end());
        if (2 * ++used > slots.size())
            grow();
    }

  private:
    // A bucket: its key's hash, place in the key pool and size (0 for an
    // empty slot), and its first and last divisors.
    struct slot_t {
        uint64_t hash = 0;
        uint32_t key_at = 0;
        uint32_t size = 0;
        int first = -1;
        int last = -1;
    };

    // The slot of the bucket of `key`, or the empty slot it would take.
    slot_t* find_slot(uint64_t hash) {
        size_t mask = slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            slot_t* slot = &slots[at];
            if (!slot->size)
                return slot;
            if (slot->hash == hash && slot->size == key.size() &&
                std::equal(key.begin(), key.end(), key_pool.begin() + slot->key_at))
                return slot;
        }
    }

    void grow() {
        std::vector<slot_t> old(2 * slots.size());
        old.swap(slots);
        size_t mask = slots.size() - 1;
        for (const slot_t& slot : old) {
            if (!slot.size)
                continue;
            size_t at = slot.hash & mask;
            while (slots[at].size)
                at = (at + 1) & mask;
            slots[at] = slot;
        }
    }

    // Whether the divisor (first, second) of one shared variable is the
    // complement of divisor d: their first cubes share exactly one literal
    // s, their second cubes are over the same two variables with exactly
    // one phase changed, and d's second cube holds s'.
    bool complement(int d, const columns_t& first, const columns_t& second) const {
        columns_t d1 = cube(d, 0), d2 = cube(d, 1);
        int shared = 0, s = -1;
        for (int w = 0; w < words; w++) {
            uint64_t both = d1.bits[w] & first.bits[w];
            if (both) {
                shared += __builtin_popcountll(both);
                s = 64 * w + __builtin_ctzll(both);
            }
        }
        if (shared != 1)
            return false;
        int a1 = d2.first(), a2 = d2.last(), b1 = second.first(), b2 = second.last();
        if (a1 / 2 != b1 / 2 || a2 / 2 != b2 / 2)
            return false;
        if ((a1 == b1) + (a2 == b2) != 1)
            return false;
        return d2.has(s ^ 1);
    }

    int words;
    std::vector<uint64_t> bits;
    std::vector<int> next_in_bucket;
    std::vector<uint64_t> key;
    std::vector<uint64_t> key_pool;
    std::vector<slot_t> slots;
    size_t used = 0;
};

// The node's cubes that have a literal, as literal columns of the fanins'
// indices, in cube order.
std::vector<uint64_t> node_rows(node_t* node, int words, int* count) {
    std::vector<int> column(node->nin);
    for (int i = 0; i < node->nin; i++)
        column[i] = 2 * nodeindex_indexof(global_node_index, node->fanin[i]);
    std::vector<uint64_t> rows;
    std::vector<uint64_t> row(words);
    *count = 0;
    for (int c = 0; c < node->F->count; c++) {
        set_t cube = sf_set(node->F, c);
        std::fill(row.begin(), row.end(), 0);
        bool any = false;
        for (int i = 0; i < node->nin; i++) {
            int literal = node_get_literal(cube, i);
            if (literal == 2)
                continue;
            int col = column[i] + (literal == 0 ? 1 : 0);
            row[col / 64] |= 1ull << (col % 64);
            any = true;
        }
        if (any) {
            rows.insert(rows.end(), row.begin(), row.end());
            ++*count;
        }
    }
    return rows;
}

// Every pair of the rows in order gives its divisor, unless it is
// degenerate or (when fast extraction limits them) too long; false when the
// search's time ran out.
bool list_divisors(const std::vector<uint64_t>& rows, int count, int words, divisor_list_t* list) {
    std::vector<uint64_t> c1(words), c2(words);
    std::vector<int> lengths(count);
    for (int i = 0; i < count; i++)
        lengths[i] = columns_t{&rows[(size_t)i * words], words}.count();
    for (int i = 0; i < count; i++) {
        const uint64_t* r1 = &rows[(size_t)i * words];
        int l1 = lengths[i];
        for (int j = i + 1; j < count; j++) {
            const uint64_t* r2 = &rows[(size_t)j * words];
            int l2 = lengths[j];
            /* the shorter first, the earlier when equal */
            const uint64_t *a = r1, *b = r2;
            if (l2 < l1)
                std::swap(a, b);
            bool empty1 = true, empty2 = true;
            for (int w = 0; w < words; w++) {
                c1[w] = a[w] & ~b[w];
                c2[w] = b[w] & ~a[w];
                empty1 = empty1 && !c1[w];
                empty2 = empty2 && !c2[w];
            }
            if (twocube_timeout_occured)
                return false;
            if (empty1 || empty2)
                continue;
            if (FX_DELETE && (columns_t{c1.data(), words}.count() > LENGTH1 ||
                              columns_t{c2.data(), words}.count() > LENGTH2))
                continue;
            list->add(c1.data(), c2.data());
        }
    }
    return true;
}

// The cubes of an offer as literal column lists for columns_to_node.
node_t* node_of_cubes(const ex_kernel_cubes_t* cubes) {
    std::vector<int> columns, ends;
    for (int k = 0; k < cubes->count; k++) {
        for (int w = 0; w < cubes->words; w++)
            for (uint64_t rest = cubes->bits[(size_t)k * cubes->words + w]; rest; rest &= rest - 1)
                columns.push_back(64 * w + __builtin_ctzll(rest));
        ends.push_back((int)columns.size());
    }
    return columns_to_node(columns, ends, [](int i) { return nodeindex_nodeof(global_node_index, i); });
}

} // namespace

node_t* fx_2c_offer_node(const fx_2c_offer_t* offer) { return node_of_cubes(&offer->cubes); }

node_t* fx_2c_kernel_best_of_offers(node_t* node, fx_2c_offer_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    node_function_t function = node_function(node);
    if (function != FUNC_AND && function != FUNC_OR && function != FUNC_COMPLEX) {
        /* inputs, outputs, constants, buffers, inverters and nodes without
           a function have no double-cube divisor */
        ex_free_globals(0);
        return nullptr;
    }

    /* the node's divisors */
    int words = std::max(1, (2 * (node->nin + 1) + 63) / 64);
    int count;
    std::vector<uint64_t> rows = node_rows(node, words, &count);
    divisor_list_t list(words);
    list_divisors(rows, count, words, &list);

    /* each offered in list order; 0 ends the walk and drops the choice */
    std::vector<fx_2c_offer_t> offers(list.size());
    void* choice = nullptr;
    for (int d = 0; d < list.size(); d++) {
        offers[d] = {&offers[d], {2, words, list.cubes(d)}};
        if (!fn(&offers[d], &choice, arg)) {
            choice = nullptr;
            break;
        }
    }

    node_t* best = choice ? fx_2c_offer_node((const fx_2c_offer_t*)choice) : nullptr;
    ex_free_globals(0);
    return best;
}

namespace {

// The node-based callback behind an offer-based walk.
struct node_offers_t {
    fx_2c_fn_t fn;
    void* arg;
};

int offer_as_node(const fx_2c_offer_t* offer, void** chosen, void* arg) {
    node_offers_t* offers = (node_offers_t*)arg;
    node_t* divisor_node = fx_2c_offer_node(offer);
    int go_on = offers->fn(offer->divisor, divisor_node, chosen, offers->arg);
    node_free(divisor_node);
    return go_on;
}

} // namespace

node_t* fx_2c_kernel_best(node_t* node, fx_2c_fn_t fn, void* arg) {
    node_offers_t offers = {fn, arg};
    return fx_2c_kernel_best_of_offers(node, offer_as_node, &offers);
}

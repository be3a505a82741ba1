// Arithmetic ADDs: residues of numbers encoded by variables, and Hamming
// distances between two vectors of variables.
#include <algorithm>
#include <vector>

#include "bdd/step_support.h"

namespace {

// The weight of bit `position` of a number modulo `modulus`: 2^position,
// negated for the sign bit of a two's complement number.
uint64_t bit_weight(int position, int bits, int modulus, int twos_complement) {
    uint64_t weight = 1 % (uint64_t)modulus;
    for (int p = 0; p < position; p++)
        weight = weight * 2 % (uint64_t)modulus;
    if (twos_complement && position == bits - 1)
        weight = (modulus - weight) % (uint64_t)modulus;
    return weight;
}

void release_all(dd_manager_t* m, std::vector<dd_edge_t>* edges) {
    for (dd_edge_t e : *edges)
        if (e)
            dd_deref(m, e);
    edges->clear();
}

} // namespace

dd_edge_t dd_add_residue(dd_manager_t* m, int bits, int modulus, int options, int top) {
    if (bits < 1 || modulus < 2 || top < 0 || (long)top + bits > DD_MAX_VARS)
        return DD_NO_EDGE;
    /* the variables, made when missing */
    while (dd_var_count(m) < top + bits) {
        dd_edge_t var = dd_new_var(m);
        if (!var)
            return DD_NO_EDGE;
        dd_deref(m, var);
    }
    /* the bits from the deepest level up, each with its weight */
    std::vector<std::pair<int, uint64_t>> levels; // (level, weight)
    int msb_first = options & 1, twos_complement = (options >> 1) & 1;
    for (int j = 0; j < bits; j++) {
        int position = msb_first ? bits - 1 - j : j;
        levels.push_back(
            {dd_level_of_index(m, top + j), bit_weight(position, bits, modulus, twos_complement)});
    }
    std::sort(levels.begin(), levels.end());
    /* partial[r]: the ADD of the bits below for a residue r of the bits
       above; at the bottom the terminal r */
    std::vector<dd_edge_t> partial, above;
    for (int r = 0; r < modulus; r++) {
        partial.push_back(dd_add_const(m, r));
        if (!partial.back()) {
            release_all(m, &partial);
            return DD_NO_EDGE;
        }
    }
    for (int k = bits - 1; k >= 0; k--) {
        uint64_t weight = levels[k].second;
        for (int r = 0; r < modulus; r++) {
            dd_edge_t t = partial[(r + weight) % (uint64_t)modulus];
            above.push_back(dd_node_at_level(m, levels[k].first, t, partial[r]));
            if (!above.back()) {
                release_all(m, &above);
                release_all(m, &partial);
                return DD_NO_EDGE;
            }
        }
        release_all(m, &partial);
        partial.swap(above);
    }
    dd_edge_t r = dd_copy(m, partial[0]);
    release_all(m, &partial);
    return r;
}

dd_edge_t dd_add_hamming(dd_manager_t* m, const int* x, const int* y, int count) {
    dd_edge_t sum = dd_add_zero(m);
    for (int j = 0; j < count && sum; j++) {
        /* 1 where the pair differs */
        dd_edge_t vx = dd_var(m, x[j]), vy = dd_var(m, y[j]);
        dd_edge_t differ = vx && vy ? dd_xor(m, vx, vy) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, vx, vy);
        dd_edge_t term = differ ? dd_bdd_to_add(m, differ) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, differ, DD_NO_EDGE);
        dd_edge_t next = term ? dd_add_apply(m, dd_add_plus, nullptr, sum, term) : DD_NO_EDGE;
        sum = dd_consume2(m, next, sum, term);
    }
    return sum;
}

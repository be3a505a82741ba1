// Relations between bit vectors of variables (equality, order, distance)
// and the selection of one related vector per vector by a priority.
#include <vector>

#include "bdd/step_support.h"

namespace {

// The comparison of two numbers given bit by bit from the least
// significant up: greater[i] and equal[i] tell bit i's outcome (both
// owned); the result says the first number is greater.
dd_edge_t greater_from_bits(dd_manager_t* m, std::vector<dd_edge_t>& greater,
                            std::vector<dd_edge_t>& equal) {
    dd_edge_t r = DD_ZERO;
    int failed = 0;
    for (size_t i = greater.size(); i-- > 0;) {
        dd_edge_t rest = failed ? DD_NO_EDGE : dd_and(m, equal[i], r);
        dd_edge_t next = rest ? dd_or(m, greater[i], rest) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, rest, r);
        dd_consume2(m, DD_NO_EDGE, greater[i], equal[i]);
        r = next;
        failed |= !r;
    }
    return failed ? DD_NO_EDGE : r;
}

int valid_vector(dd_manager_t* m, int bits, const int* x) {
    for (int i = 0; i < bits; i++)
        if (x[i] < 0 || x[i] >= dd_var_count(m))
            return 0;
    return 1;
}

// The two bit comparisons of a XOR b against c XOR d per bit i, where the
// vectors give a, b, c, d (a vector of NULL reads as zero).
dd_edge_t compare_vectors(dd_manager_t* m, int bits, const int* a, const int* b, const int* c,
                          const int* d) {
    std::vector<dd_edge_t> greater, equal;
    int failed = 0;
    for (int i = 0; i < bits; i++) {
        dd_edge_t sides[2] = {DD_ZERO, DD_ZERO};
        const int* vectors[2][2] = {{a, b}, {c, d}};
        for (int side = 0; side < 2; side++) {
            for (const int* vector : vectors[side]) {
                if (!vector || failed)
                    continue;
                dd_edge_t x = dd_var(m, vector[i]);
                dd_edge_t sum = dd_xor(m, sides[side], x);
                dd_consume2(m, DD_NO_EDGE, x, sides[side]);
                sides[side] = sum;
                failed |= !sum;
            }
        }
        dd_edge_t above = failed ? DD_NO_EDGE : dd_and(m, sides[0], dd_not(sides[1]));
        dd_edge_t same = above ? dd_xnor(m, sides[0], sides[1]) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, sides[0], sides[1]);
        greater.push_back(above ? above : DD_ZERO);
        equal.push_back(same ? same : DD_ZERO);
        failed |= !above || !same;
    }
    dd_edge_t r = greater_from_bits(m, greater, equal);
    if (failed && r) {
        dd_deref(m, r);
        r = DD_NO_EDGE;
    }
    return r;
}

} // namespace

dd_edge_t dd_xeqy(dd_manager_t* m, int bits, const int* x, const int* y) {
    if (!valid_vector(m, bits, x) || !valid_vector(m, bits, y))
        return DD_NO_EDGE;
    dd_edge_t r = DD_ONE;
    for (int i = bits - 1; i >= 0 && r; i--) {
        dd_edge_t xi = dd_var(m, x[i]), yi = dd_var(m, y[i]);
        dd_edge_t same = dd_xnor(m, xi, yi);
        dd_consume2(m, DD_NO_EDGE, xi, yi);
        dd_edge_t next = same ? dd_and(m, same, r) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, same, r);
        r = next;
    }
    return r;
}

dd_edge_t dd_xgty(dd_manager_t* m, int bits, const int* x, const int* y) {
    if (!valid_vector(m, bits, x) || !valid_vector(m, bits, y))
        return DD_NO_EDGE;
    return compare_vectors(m, bits, x, nullptr, y, nullptr);
}

dd_edge_t dd_dxygtdxz(dd_manager_t* m, int bits, const int* x, const int* y, const int* z) {
    if (!valid_vector(m, bits, x) || !valid_vector(m, bits, y) || !valid_vector(m, bits, z))
        return DD_NO_EDGE;
    return compare_vectors(m, bits, x, y, x, z);
}

dd_edge_t dd_priority_select(dd_manager_t* m, dd_edge_t r, const int* x, const int* y, const int* z,
                             dd_edge_t pi, int bits) {
    if (!valid_vector(m, bits, x) || !valid_vector(m, bits, y) || !valid_vector(m, bits, z))
        return DD_NO_EDGE;
    /* r(x, z): y renamed z */
    int n = dd_var_count(m);
    std::vector<int> rename(n);
    for (int i = 0; i < n; i++)
        rename[i] = i;
    for (int i = 0; i < bits; i++)
        rename[y[i]] = z[i];
    dd_edge_t r_of_z = dd_permute(m, r, rename.data());
    dd_edge_t z_cube = r_of_z ? dd_cube(m, z, bits) : DD_NO_EDGE;
    /* pairs for which some preferred z exists are dropped */
    dd_edge_t beaten = z_cube ? dd_and_exist(m, r_of_z, pi, z_cube) : DD_NO_EDGE;
    dd_edge_t result = beaten ? dd_and(m, r, dd_not(beaten)) : DD_NO_EDGE;
    dd_consume2(m, DD_NO_EDGE, r_of_z, z_cube);
    dd_consume2(m, DD_NO_EDGE, beaten, DD_NO_EDGE);
    return result;
}

// Cubes: the cube test, cofactors by a cube, the Boolean difference, the
// support cube and the essential cube of a function.
#include <vector>

#include "bdd/step_support.h"

// Literals of either sign pass, and so does DD_ONE, the cube with no literals. For x and not y, x
// above y, the walk takes the then edge at x, the else edge at y, and ends at one.
int dd_is_cube(dd_manager_t* m, dd_edge_t f) {
    if (f == DD_ZERO)
        return 0;
    /* one branch of every node is zero */
    while (!dd_is_constant(f)) {
        dd_edge_t t = dd_then(m, f);
        dd_edge_t e = dd_else(m, f);
        if (t == DD_ZERO)
            f = e;
        else if (e == DD_ZERO)
            f = t;
        else
            return 0;
    }
    return f == DD_ONE;
}

namespace {

// Walks f and the cube down together; a variable the cube fixes drops out of the result, any other
// is rebuilt from its two cofactors. The caller owns the edge returned, or gets DD_NO_EDGE on
// failure.
dd_edge_t cofactor_step(dd_manager_t* m, dd_edge_t f, dd_edge_t cube, dd_edge_memo_t* memo) {
    /* literals above f do not matter */
    int f_level = dd_level(m, f);
    while (dd_level(m, cube) < f_level)
        cube = dd_then(m, cube) == DD_ZERO ? dd_else(m, cube) : dd_then(m, cube);
    if (cube == DD_ONE || dd_is_constant(f))
        return dd_copy(m, f);
    // The cofactor of a complement is the complement of the cofactor, so f and its complement
    // share one memo entry.
    uint32_t complement = f & 1u;
    f ^= complement;
    dd_memo_key_t key = {f, cube, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r ^ complement;

    dd_edge_t ft = dd_then(m, f), fe = dd_else(m, f);
    if (dd_level(m, cube) == f_level) {
        /* f's variable is fixed by the cube */
        dd_edge_t ct = dd_then(m, cube);
        // A zero then edge marks a negative literal, so f's else branch is the one kept.
        r = ct == DD_ZERO ? cofactor_step(m, fe, dd_else(m, cube), memo)
                          : cofactor_step(m, ft, ct, memo);
    } else {
        dd_edge_t t = cofactor_step(m, ft, cube, memo);
        if (!t)
            return DD_NO_EDGE;
        r = dd_join_owned(m, f_level, t, cofactor_step(m, fe, cube, memo));
    }
    // Failure must be caught before the complement goes back on, which would turn DD_NO_EDGE into
    // a nonzero edge.
    if (!r)
        return DD_NO_EDGE;
    return memo->remember(key, r) ^ complement;
}

} // namespace

dd_edge_t dd_cofactor(dd_manager_t* m, dd_edge_t f, dd_edge_t cube) {
    if (!dd_is_cube(m, cube))
        return DD_NO_EDGE;
    dd_edge_memo_t memo(m);
    return cofactor_step(m, f, cube, &memo);
}

// The result is one exactly where flipping the variable changes f: for f = x and y, differentiated
// by x, the cofactors are y and 0, and their exclusive or is y.
dd_edge_t dd_boolean_diff(dd_manager_t* m, dd_edge_t f, int index) {
    dd_edge_t x = dd_var(m, index);
    if (!x)
        return DD_NO_EDGE;
    dd_edge_t positive = dd_cofactor(m, f, x);
    dd_edge_t negative = positive ? dd_cofactor(m, f, dd_not(x)) : DD_NO_EDGE;
    dd_edge_t r = negative ? dd_xor(m, positive, negative) : DD_NO_EDGE;
    dd_deref(m, x);
    // After a failure the later edges are DD_NO_EDGE, so this one exit serves every case.
    return dd_consume2(m, r, positive, negative);
}

// The flags are indexed by variable, not by level; a constant f sets none and asks for a cube of
// zero literals.
dd_edge_t dd_support_cube(dd_manager_t* m, dd_edge_t f) {
    int n = dd_var_count(m);
    std::vector<char> in_support(n);
    dd_support(m, f, in_support.data());
    std::vector<int> indices;
    for (int i = 0; i < n; i++)
        if (in_support[i])
            indices.push_back(i);
    return dd_cube(m, indices.data(), (int)indices.size());
}

// For f = x and (y or z) only x is implied, so the result is x; with no implied literal it stays
// DD_ONE. Zero implies every literal and is answered apart.
dd_edge_t dd_find_essential(dd_manager_t* m, dd_edge_t f) {
    if (f == DD_ZERO)
        return DD_ZERO;
    /* each support variable whose one literal f implies, bottom level
       first so that each conjunction adds a node on top */
    int n = dd_var_count(m);
    std::vector<char> in_support(n);
    dd_support(m, f, in_support.data());
    dd_edge_t cube = DD_ONE;
    for (int level = n - 1; level >= 0; level--) {
        int index = dd_index_at_level(m, level);
        if (!in_support[index])
            continue;
        dd_edge_t x = dd_var(m, index);
        if (!x)
            return dd_consume2(m, DD_NO_EDGE, cube, DD_NO_EDGE);
        dd_edge_t literal = dd_leq(m, f, x) ? x : dd_leq(m, f, dd_not(x)) ? dd_not(x) : DD_NO_EDGE;
        if (literal) {
            // The old cube is released only after the conjunction has used it.
            dd_edge_t next = dd_and(m, cube, literal);
            dd_deref(m, cube);
            cube = next;
        }
        dd_deref(m, x);
        // Tested after x is released, so a failed conjunction leaves no reference behind.
        if (!cube)
            return DD_NO_EDGE;
    }
    return cube;
}

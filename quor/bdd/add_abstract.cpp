// Sums of ADDs over variables: existential abstraction and the matrix
// product over shared index variables.
#include "bdd/step_support.h"

namespace {

// 1 when cube is a 0-1 ADD product of positive variables (one included).
int is_positive_add_cube(dd_manager_t* m, dd_edge_t cube) {
    dd_edge_t zero = dd_add_zero(m);
    while (cube != DD_ONE) {
        if (dd_is_terminal(m, cube) || (cube & 1u) || dd_raw_else(m, cube) != zero)
            return 0;
        cube = dd_raw_then(m, cube);
    }
    return 1;
}

// Takes over the reference to r. The sum over a variable that r does not depend on is r added to
// itself.
dd_edge_t twice(dd_manager_t* m, dd_edge_t r) {
    if (!r)
        return DD_NO_EDGE;
    return dd_consume2(m, dd_add_apply(m, dd_add_plus, nullptr, r, r), r, DD_NO_EDGE);
}

// Follows f and cube down in level order. The constant 3 summed over two variables is 3 at the end
// of the cube, then 6 and 12 on the way back.
dd_edge_t exist_step(dd_manager_t* m, dd_edge_t f, dd_edge_t cube, dd_edge_memo_t* memo) {
    if (cube == DD_ONE)
        return dd_copy(m, f);
    int f_level = dd_level(m, f), cube_level = dd_level(m, cube);
    dd_edge_t rest = dd_raw_then(m, cube);
    /* a variable f does not depend on: both halves alike */
    if (f_level > cube_level)
        return twice(m, exist_step(m, f, rest, memo));
    // The remaining cube belongs in the key: the same node of f summed over other variables has
    // another result.
    dd_memo_key_t key = {f, cube, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    dd_edge_t t, e;
    dd_branches(m, f, f_level, &t, &e);
    if (f_level == cube_level) {
        /* the sum of the two halves */
        dd_edge_t sum_t = exist_step(m, t, rest, memo);
        dd_edge_t sum_e = sum_t ? exist_step(m, e, rest, memo) : DD_NO_EDGE;
        r = sum_e ? dd_add_apply(m, dd_add_plus, nullptr, sum_t, sum_e) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, sum_t, sum_e);
    } else {
        // This variable is not summed over, so it keeps its node and the whole cube goes on to
        // both branches.
        dd_edge_t abstracted_t = exist_step(m, t, cube, memo);
        if (!abstracted_t)
            return DD_NO_EDGE;
        r = dd_join_owned(m, f_level, abstracted_t, exist_step(m, e, cube, memo));
    }
    return memo->remember(key, r);
}

} // namespace

dd_edge_t dd_add_exist_abstract(dd_manager_t* m, dd_edge_t f, dd_edge_t cube) {
    // exist_step follows the then branches of the cube up to DD_ONE without looking at the else
    // branches, so the shape must be checked before it runs.
    if (!dd_add_zero(m) || !is_positive_add_cube(m, cube))
        return DD_NO_EDGE;
    dd_edge_memo_t memo(m);
    return exist_step(m, f, cube, &memo);
}

// Multiplies pointwise, then sums over the variables whose indices are in z: a(x,z) and b(z,y)
// give a result over x and y. A variable in z on which the product does not depend doubles the
// result.
dd_edge_t dd_add_matrix_multiply(dd_manager_t* m, dd_edge_t a, dd_edge_t b, const int* z,
                                 int count) {
    dd_edge_t product = dd_add_apply(m, dd_add_times, nullptr, a, b);
    dd_edge_t cube = product ? dd_add_compute_cube(m, z, nullptr, count) : DD_NO_EDGE;
    dd_edge_t r = cube ? dd_add_exist_abstract(m, product, cube) : DD_NO_EDGE;
    return dd_consume2(m, r, product, cube);
}

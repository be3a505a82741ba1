// Existential quantification of an exclusive or, without building the
// exclusive or first.
#include "bdd/step_support.h"

namespace {

// With x above y, f = x, g = y and cube = x, the branches give !y and y, whose disjunction is one.
dd_edge_t xor_exist_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t cube,
                         dd_edge_memo_t* memo) {
    /* terminal cases */
    if (f == g)
        return DD_ZERO;
    if (f == dd_not(g))
        return DD_ONE;
    if (cube == DD_ONE)
        return dd_xor(m, f, g);
    /* the complements meet in g; a constant f leaves g or its complement */
    if (f & 1u) {
        // Flipping both operands leaves the exclusive or unchanged, and a constant f can then only
        // be DD_ONE.
        f ^= 1u;
        g ^= 1u;
    }
    if (f == DD_ONE)
        return dd_exist(m, dd_not(g), cube);
    if (dd_is_constant(g))
        return dd_exist(m, g == DD_ONE ? dd_not(f) : f, cube);
    int top = dd_top_level(m, {f, g});
    // Cube variables above top occur in neither operand, so quantifying them changes nothing;
    // dropping them also lets more calls share a memo key.
    while (dd_level(m, cube) < top)
        cube = dd_then(m, cube);
    if (cube == DD_ONE)
        return dd_xor(m, f, g);
    dd_memo_key_t key = {f, g, cube, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;

    dd_edge_t ft, fe, gt, ge;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    if (dd_level(m, cube) == top) {
        /* quantified variable: the disjunction of both branches */
        dd_edge_t rest = dd_then(m, cube);
        dd_edge_t t = xor_exist_step(m, ft, gt, rest, memo);
        if (!t)
            return DD_NO_EDGE;
        // One absorbs the disjunction, so the else branches need no visit.
        if (t == DD_ONE) {
            r = DD_ONE;
        } else {
            dd_edge_t e = xor_exist_step(m, fe, ge, rest, memo);
            if (!e)
                return dd_consume2(m, DD_NO_EDGE, t, DD_NO_EDGE);
            r = dd_consume2(m, dd_or(m, t, e), t, e);
        }
    } else {
        // The next cube variable lies below top, so both branches get the whole cube.
        dd_edge_t t = xor_exist_step(m, ft, gt, cube, memo);
        if (!t)
            return DD_NO_EDGE;
        r = dd_join_owned(m, top, t, xor_exist_step(m, fe, ge, cube, memo));
    }
    if (!r)
        return DD_NO_EDGE;
    return memo->remember(key, r);
}

} // namespace

dd_edge_t dd_xor_exist(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t cube) {
    // The recursion follows the cube through then branches alone, which is only right for a
    // conjunction of positive variables.
    if (!dd_is_positive_cube(m, cube))
        return DD_NO_EDGE;
    dd_edge_memo_t memo(m);
    return xor_exist_step(m, f, g, cube, &memo);
}

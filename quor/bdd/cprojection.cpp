// The compatible projection of a relation: for every assignment of the
// other variables, the one value of the cube's variables nearest to the
// cube's own minterm.
#include "bdd/step_support.h"

namespace {

dd_edge_t cprojection_step(dd_manager_t* m, dd_edge_t r, dd_edge_t y, dd_edge_memo_t* memo) {
    /* terminal cases */
    if (r == DD_ZERO)
        return DD_ZERO;
    if (y == DD_ONE)
        return dd_copy(m, r);
    dd_memo_key_t key = {r, y, 0, 0};
    dd_edge_t result = memo->find(key);
    if (result)
        return result;

    int top = dd_top_level(m, {r, y});
    dd_edge_t rt, re;
    dd_branches(m, r, top, &rt, &re);
    if (dd_level(m, y) > top) {
        /* a variable outside the cube: both branches projected */
        dd_edge_t t = cprojection_step(m, rt, y, memo);
        if (!t)
            return DD_NO_EDGE;
        result = dd_join_owned(m, top, t, cprojection_step(m, re, y, memo));
    } else {
        /* a cube variable: its reference value wherever r allows it, the
           other value only where r does not */
        int positive = dd_else(m, y) == DD_ZERO;
        dd_edge_t rest = positive ? dd_then(m, y) : dd_else(m, y);
        dd_edge_t preferred = positive ? rt : re;
        dd_edge_t other = positive ? re : rt;
        dd_edge_t near = cprojection_step(m, preferred, rest, memo);
        if (!near)
            return DD_NO_EDGE;
        dd_edge_t far = cprojection_step(m, other, rest, memo);
        dd_edge_t rest_vars = far ? dd_support_cube(m, rest) : DD_NO_EDGE;
        dd_edge_t reachable = rest_vars ? dd_exist(m, preferred, rest_vars) : DD_NO_EDGE;
        dd_edge_t far_only = reachable ? dd_and(m, far, dd_not(reachable)) : DD_NO_EDGE;
        dd_consume2(m, DD_NO_EDGE, far, rest_vars);
        dd_consume2(m, DD_NO_EDGE, reachable, DD_NO_EDGE);
        result = positive ? dd_join_owned(m, top, near, far_only)
                          : dd_join_owned(m, top, far_only, near);
    }
    if (!result)
        return DD_NO_EDGE;
    return memo->remember(key, result);
}

} // namespace

dd_edge_t dd_cprojection(dd_manager_t* m, dd_edge_t r, dd_edge_t y) {
    if (!dd_is_cube(m, y))
        return DD_NO_EDGE;
    dd_edge_memo_t memo(m);
    return cprojection_step(m, r, y, &memo);
}

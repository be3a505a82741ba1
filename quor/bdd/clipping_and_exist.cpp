// Existential quantification of a conjunction with the recursion cut at a
// given depth: an under- or over-approximation of the exact result.
#include "bdd/step_support.h"

namespace {

// State shared by one whole recursion; memoised results hold only for this max_depth and
// cut_value.
struct clipping_t {
    dd_manager_t* m;
    int max_depth;
    dd_edge_t cut_value; // what stands for everything below the cut
    dd_edge_memo_t memo;
};

// Conjunction, disjunction and quantification are monotone, so a 0 at the cut can only lower the
// result and a 1 only raise it. With max_depth 1, f = x, g = y, cube y and x above y, the call on
// (1, y) is cut: 0 gives 0, while 1 gives x, here the exact answer.
dd_edge_t clipping_step(clipping_t* s, dd_edge_t f, dd_edge_t g, dd_edge_t cube, int depth) {
    dd_manager_t* m = s->m;
    /* exact terminal cases */
    if (f == DD_ZERO || g == DD_ZERO || f == dd_not(g))
        return DD_ZERO;
    if (f == DD_ONE && g == DD_ONE)
        return DD_ONE;
    if (cube == DD_ONE) {
        if (f == DD_ONE || f == g)
            return dd_copy(m, g);
        if (g == DD_ONE)
            return dd_copy(m, f);
    }
    /* the cut */
    if (depth >= s->max_depth)
        return s->cut_value;
    int top = dd_top_level(m, {f, g});
    // Cube variables above top occur in neither operand, so quantifying them changes nothing.
    while (dd_level(m, cube) < top)
        cube = dd_then(m, cube);
    // Conjunction is symmetric; ordering the operands lets (f, g) and (g, f) share a memo entry.
    if (f > g) {
        dd_edge_t swap = f;
        f = g;
        g = swap;
    }
    // Depth belongs in the key: the same operands met higher up have more levels left before the
    // cut.
    dd_memo_key_t key = {f, g, cube, (uint32_t)depth};
    dd_edge_t r = s->memo.find(key);
    if (r)
        return r;

    dd_edge_t ft, fe, gt, ge;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    if (dd_level(m, cube) == top) {
        /* quantified variable: the disjunction of both branches */
        dd_edge_t rest = dd_then(m, cube);
        dd_edge_t t = clipping_step(s, ft, gt, rest, depth + 1);
        if (!t)
            return DD_NO_EDGE;
        if (t == DD_ONE) {
            r = DD_ONE;
        } else {
            dd_edge_t e = clipping_step(s, fe, ge, rest, depth + 1);
            if (!e)
                return dd_consume2(m, DD_NO_EDGE, t, DD_NO_EDGE);
            r = dd_consume2(m, dd_or(m, t, e), t, e);
        }
    } else {
        dd_edge_t t = clipping_step(s, ft, gt, cube, depth + 1);
        if (!t)
            return DD_NO_EDGE;
        r = dd_join_owned(m, top, t, clipping_step(s, fe, ge, cube, depth + 1));
    }
    if (!r)
        return DD_NO_EDGE;
    return s->memo.remember(key, r);
}

} // namespace

dd_edge_t dd_clipping_and_exist(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t cube,
                                int max_depth, int direction) {
    // The step follows only then edges of the cube, so negative literals must be refused here.
    if (!dd_is_positive_cube(m, cube))
        return DD_NO_EDGE;
    clipping_t s = {m, max_depth, direction == 0 ? DD_ZERO : DD_ONE, dd_edge_memo_t(m)};
    return clipping_step(&s, f, g, cube, 0);
}

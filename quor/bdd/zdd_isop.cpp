// Irredundant sums of products between two BDDs (the Minato-Morreale
// recursion), as a BDD and as a ZDD cover, and the complement of a cover.
#include "bdd/zdd_internal.h"

namespace {

// A result of the recursion: the cover's BDD and the cover, owned.
struct isop_t {
    dd_edge_t bdd;
    dd_edge_t cover;
};

struct isop_memo_t {
    dd_edge_memo_t bdds, covers;
    explicit isop_memo_t(dd_manager_t* m) : bdds(m), covers(m) {}
};

isop_t isop_step(dd_manager_t* m, dd_edge_t l, dd_edge_t u, isop_memo_t* memo) {
    const isop_t failed = {DD_NO_EDGE, DD_NO_EDGE};
    if (l == DD_ZERO)
        return {DD_ZERO, m->add.zero << 1};
    if (u == DD_ONE)
        return {DD_ONE, DD_ONE};
    dd_memo_key_t key = {l, u, 0, 0};
    dd_edge_t known = memo->bdds.find(key);
    if (known)
        return {known, memo->covers.find(key)};

    int top = dd_top_level(m, {l, u});
    int index = dd_index_at_level(m, top);
    dd_edge_t l1, l0, u1, u0;
    dd_branches(m, l, top, &l1, &l0);
    dd_branches(m, u, top, &u1, &u0);
    dd_owned_t parts(m);
    auto held = [&](isop_t r) {
        parts.hold(r.bdd);
        parts.hold(r.cover);
        return r;
    };
    /* the cubes with the negative literal, with the positive one */
    dd_edge_t only0 = parts.hold(dd_and(m, l0, dd_not(u1)));
    isop_t c0 = only0 ? held(isop_step(m, only0, u0, memo)) : failed;
    dd_edge_t only1 = c0.cover ? parts.hold(dd_and(m, l1, dd_not(u0))) : DD_NO_EDGE;
    isop_t c1 = only1 ? held(isop_step(m, only1, u1, memo)) : failed;
    if (!c1.cover)
        return failed;
    /* what they leave of l, covered without the variable */
    dd_edge_t left0 = parts.hold(dd_and(m, l0, dd_not(c0.bdd)));
    dd_edge_t left1 = left0 ? parts.hold(dd_and(m, l1, dd_not(c1.bdd))) : DD_NO_EDGE;
    dd_edge_t left = left1 ? parts.hold(dd_or(m, left0, left1)) : DD_NO_EDGE;
    dd_edge_t both = left ? parts.hold(dd_and(m, u0, u1)) : DD_NO_EDGE;
    isop_t cd = both ? held(isop_step(m, left, both, memo)) : failed;
    if (!cd.cover)
        return failed;
    /* x' c0 + x c1 + cd */
    dd_edge_t t = parts.hold(dd_or(m, c1.bdd, cd.bdd));
    dd_edge_t e = t ? parts.hold(dd_or(m, c0.bdd, cd.bdd)) : DD_NO_EDGE;
    dd_edge_t bdd = e ? dd_node_at_level(m, top, t, e) : DD_NO_EDGE;
    dd_edge_t cover =
        bdd ? dd_zdd_literal_join(m, 2 * index, c1.cover, c0.cover, cd.cover) : DD_NO_EDGE;
    if (!cover)
        return {dd_consume2(m, DD_NO_EDGE, bdd, DD_NO_EDGE), DD_NO_EDGE};
    memo->bdds.remember(key, bdd);
    memo->covers.remember(key, cover);
    return {bdd, cover};
}

} // namespace

dd_edge_t dd_zdd_isop(dd_manager_t* m, dd_edge_t l, dd_edge_t u, dd_edge_t* cover) {
    if (!dd_add_zero(m) || !dd_leq(m, l, u))
        return DD_NO_EDGE;
    if (dd_var_count(m) > 0 && !dd_zdd_make_vars_up_to(m, 2 * dd_var_count(m) - 1))
        return DD_NO_EDGE;
    isop_t r;
    {
        isop_memo_t memo(m);
        r = isop_step(m, l, u, &memo);
    }
    *cover = r.cover;
    return r.bdd;
}

dd_edge_t dd_zdd_complement(dd_manager_t* m, dd_edge_t cover) {
    dd_edge_t function = dd_make_bdd_from_zdd_cover(m, cover);
    if (!function)
        return DD_NO_EDGE;
    dd_edge_t complement_cover = DD_NO_EDGE;
    dd_edge_t bdd = dd_zdd_isop(m, dd_not(function), dd_not(function), &complement_cover);
    dd_consume2(m, DD_NO_EDGE, function, bdd);
    return complement_cover;
}

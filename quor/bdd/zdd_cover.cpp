// Covers as ZDDs: the product of two covers, weak (algebraic) division,
// and the BDD of the function a cover denotes.
#include "bdd/zdd_internal.h"

namespace {

// The literal cofactors of two covers by the pair of the upper top
// variable: f1, f0, fd, g1, g0, gd in `parts`; the pair's index in
// *index. 0 when memory runs out.
int split_by_top_pair(dd_manager_t* m, dd_edge_t f, dd_edge_t g, int* index, dd_owned_t* parts) {
    int top = dd_top_level(m, {f, g});
    *index = m->zdd_index_at_level[top];
    if (!dd_zdd_make_vars_up_to(m, *index | 1))
        return 0;
    for (dd_edge_t cover : {f, g}) {
        dd_edge_t c1, c0, cd;
        if (!dd_zdd_cofactors3(m, cover, *index, &c1, &c0, &cd))
            return 0;
        parts->hold(c1);
        parts->hold(c0);
        parts->hold(cd);
    }
    return 1;
}

dd_edge_t product_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t zero = m->add.zero << 1;
    if (f == zero || g == zero)
        return zero;
    if (f == DD_ONE)
        return dd_copy(m, g);
    if (g == DD_ONE)
        return dd_copy(m, f);
    if (f > g) {
        dd_edge_t swap = f;
        f = g;
        g = swap;
    }
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ZDD, f, g, DD_ZDD_PRODUCT);
    if (r)
        return r;
    int index;
    dd_owned_t parts(m);
    if (!split_by_top_pair(m, f, g, &index, &parts))
        return DD_NO_EDGE;
    const std::vector<dd_edge_t>& p = parts.edges;
    dd_edge_t f1 = p[0], f0 = p[1], fd = p[2], g1 = p[3], g0 = p[4], gd = p[5];
    /* x (f1 g1 + f1 gd + fd g1) + x' (f0 g0 + f0 gd + fd g0) + fd gd */
    dd_edge_t sums[2];
    dd_edge_t pairs[2][3][2] = {{{f1, g1}, {f1, gd}, {fd, g1}}, {{f0, g0}, {f0, gd}, {fd, g0}}};
    for (int s = 0; s < 2; s++) {
        sums[s] = parts.hold(zero);
        for (auto& pair : pairs[s]) {
            dd_edge_t term = parts.hold(product_step(m, pair[0], pair[1]));
            if (!term || !sums[s])
                return DD_NO_EDGE;
            sums[s] = parts.hold(dd_zdd_union_step(m, sums[s], term));
        }
        if (!sums[s])
            return DD_NO_EDGE;
    }
    dd_edge_t neither = parts.hold(product_step(m, fd, gd));
    if (!neither)
        return DD_NO_EDGE;
    r = dd_zdd_literal_join(m, index, sums[0], sums[1], neither);
    if (r)
        dd_cache_insert(m, DD_OP_ZDD, f, g, DD_ZDD_PRODUCT, r);
    return r;
}

dd_edge_t weak_div_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t zero = m->add.zero << 1;
    if (g == DD_ONE)
        return dd_copy(m, f);
    if (f == zero || g == zero)
        return zero;
    if (f == g)
        return DD_ONE;
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ZDD, f, g, DD_ZDD_WEAK_DIV);
    if (r)
        return r;
    int index;
    dd_owned_t parts(m);
    if (!split_by_top_pair(m, f, g, &index, &parts))
        return DD_NO_EDGE;
    const std::vector<dd_edge_t>& p = parts.edges;
    dd_edge_t f1 = p[0], f0 = p[1], fd = p[2], g1 = p[3], g0 = p[4], gd = p[5];
    /* the quotients by the cubes of g with each literal and with neither,
       intersected */
    dd_edge_t quotient = DD_NO_EDGE;
    int have = 0;
    auto meet = [&](dd_edge_t part) {
        if (!part)
            return 0;
        quotient = have ? parts.hold(dd_zdd_intersect_step(m, quotient, part)) : part;
        have = 1;
        return quotient ? 1 : 0;
    };
    if (g1 != zero && !meet(parts.hold(weak_div_step(m, f1, g1))))
        return DD_NO_EDGE;
    if (g0 != zero && !meet(parts.hold(weak_div_step(m, f0, g0))))
        return DD_NO_EDGE;
    if (gd != zero) {
        dd_edge_t by_neither = parts.hold(weak_div_step(m, fd, gd));
        if (have) {
            /* the quotient so far holds no literal of the pair */
            if (!meet(by_neither))
                return DD_NO_EDGE;
        } else {
            dd_edge_t by_positive = by_neither ? parts.hold(weak_div_step(m, f1, gd)) : DD_NO_EDGE;
            dd_edge_t by_negative = by_positive ? parts.hold(weak_div_step(m, f0, gd)) : DD_NO_EDGE;
            if (!by_negative || !meet(parts.hold(dd_zdd_literal_join(m, index, by_positive,
                                                                     by_negative, by_neither))))
                return DD_NO_EDGE;
        }
    }
    /* a g of contradictory cubes only divides nothing */
    r = have ? dd_copy(m, quotient) : zero;
    dd_cache_insert(m, DD_OP_ZDD, f, g, DD_ZDD_WEAK_DIV, r);
    return r;
}

dd_edge_t cover_bdd_step(dd_manager_t* m, dd_edge_t cover, dd_edge_memo_t* memo) {
    if (cover == DD_ONE)
        return DD_ONE;
    if (dd_is_terminal(m, cover))
        return DD_ZERO;
    dd_memo_key_t key = {cover, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    /* the literal's cubes, then the others */
    int index = dd_zdd_index(m, cover);
    if (index / 2 >= dd_var_count(m))
        return DD_NO_EDGE;
    dd_edge_t with = cover_bdd_step(m, dd_zdd_then_fast(m, cover), memo);
    dd_edge_t without = with ? cover_bdd_step(m, dd_zdd_else_fast(m, cover), memo) : DD_NO_EDGE;
    dd_edge_t either = without ? dd_or(m, with, without) : DD_NO_EDGE;
    if (either) {
        dd_edge_t var = m->projections[index / 2];
        r = index & 1 ? dd_ite(m, var, without, either) : dd_ite(m, var, either, without);
    }
    dd_consume2(m, DD_NO_EDGE, with, without);
    dd_consume2(m, DD_NO_EDGE, either, DD_NO_EDGE);
    return memo->remember(key, r);
}

} // namespace

dd_edge_t dd_zdd_product(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_add_zero(m) ? product_step(m, f, g) : DD_NO_EDGE;
}

dd_edge_t dd_zdd_weak_div(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_add_zero(m) ? weak_div_step(m, f, g) : DD_NO_EDGE;
}

dd_edge_t dd_make_bdd_from_zdd_cover(dd_manager_t* m, dd_edge_t cover) {
    dd_edge_memo_t memo(m);
    return cover_bdd_step(m, cover, &memo);
}

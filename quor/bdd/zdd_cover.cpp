// Covers as ZDDs: the product of two covers, weak (algebraic) division,
// and the BDD of the function a cover denotes.
#include "bdd/zdd_internal.h"

namespace {

// The literal cofactors f1, f0, fd and g1, g0, gd of two covers f and g by
// the pair of the upper top variable.
struct pair_cofactors_t {
    int index; // of the pair's ZDD variable
    dd_edge_t f1, f0, fd, g1, g0, gd;
};

// The cofactors of f and g, held in `parts`; 0 when memory runs out.
int split_by_top_pair(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_owned_t* parts,
                      pair_cofactors_t* c) {
    int top = dd_top_level(m, {f, g});
    c->index = m->zdd_index_at_level[top];
    if (!dd_zdd_make_vars_up_to(m, c->index | 1))
        return 0;
    if (!dd_zdd_cofactors3(m, f, c->index, &c->f1, &c->f0, &c->fd))
        return 0;
    for (dd_edge_t e : {c->f1, c->f0, c->fd})
        parts->hold(e);
    if (!dd_zdd_cofactors3(m, g, c->index, &c->g1, &c->g0, &c->gd))
        return 0;
    for (dd_edge_t e : {c->g1, c->g0, c->gd})
        parts->hold(e);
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
    dd_order_operands(&f, &g);
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ZDD, f, g, DD_ZDD_PRODUCT);
    if (r)
        return r;
    dd_owned_t parts(m);
    pair_cofactors_t c;
    if (!split_by_top_pair(m, f, g, &parts, &c))
        return DD_NO_EDGE;
    /* x (f1 g1 + f1 gd + fd g1) + x' (f0 g0 + f0 gd + fd g0) + fd gd */
    dd_edge_t sums[2];
    dd_edge_t pairs[2][3][2] = {{{c.f1, c.g1}, {c.f1, c.gd}, {c.fd, c.g1}},
                                {{c.f0, c.g0}, {c.f0, c.gd}, {c.fd, c.g0}}};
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
    dd_edge_t neither = parts.hold(product_step(m, c.fd, c.gd));
    if (!neither)
        return DD_NO_EDGE;
    r = dd_zdd_literal_join(m, c.index, sums[0], sums[1], neither);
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
    dd_owned_t parts(m);
    pair_cofactors_t c;
    if (!split_by_top_pair(m, f, g, &parts, &c))
        return DD_NO_EDGE;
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
    if (c.g1 != zero && !meet(parts.hold(weak_div_step(m, c.f1, c.g1))))
        return DD_NO_EDGE;
    if (c.g0 != zero && !meet(parts.hold(weak_div_step(m, c.f0, c.g0))))
        return DD_NO_EDGE;
    if (c.gd != zero) {
        dd_edge_t by_neither = parts.hold(weak_div_step(m, c.fd, c.gd));
        if (have) {
            /* the quotient so far holds no literal of the pair */
            if (!meet(by_neither))
                return DD_NO_EDGE;
        } else {
            dd_edge_t by_positive =
                by_neither ? parts.hold(weak_div_step(m, c.f1, c.gd)) : DD_NO_EDGE;
            dd_edge_t by_negative =
                by_positive ? parts.hold(weak_div_step(m, c.f0, c.gd)) : DD_NO_EDGE;
            if (!by_negative || !meet(parts.hold(dd_zdd_literal_join(m, c.index, by_positive,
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

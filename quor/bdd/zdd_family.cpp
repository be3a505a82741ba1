// Families of sets as ZDDs: union, difference, intersection, counting, the
// subsets by one variable, and covers joined from their literal cofactors.
#include "bdd/node_map.h"
#include "bdd/zdd_internal.h"

namespace {

// Computes the sets of f that are not in g. The steps here read m->add.zero directly, so the
// public entry points call dd_add_zero first.
dd_edge_t diff_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t zero = m->add.zero << 1;
    if (f == zero || f == g)
        return zero;
    if (g == zero)
        return dd_copy(m, f);
    // Difference is not symmetric, so the operands keep their order in the cache key, unlike in
    // union and intersection.
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ZDD, f, g, DD_ZDD_DIFF);
    if (r)
        return r;
    int f_level = dd_zdd_level(m, f), g_level = dd_zdd_level(m, g);
    if (f_level > g_level) {
        /* g's top variable is in none of f's sets */
        r = diff_step(m, f, dd_zdd_else_fast(m, g));
    } else if (f_level < g_level) {
        // No set of g holds f's top variable, so the then branch is kept whole. For {{a},{b}}
        // minus {{b}}, with a above b, the else branch becomes empty and {{a}} remains.
        dd_edge_t e = diff_step(m, dd_zdd_else_fast(m, f), g);
        r = dd_zdd_join_owned(m, f_level, dd_copy(m, dd_zdd_then_fast(m, f)), e);
    } else {
        dd_edge_t t = diff_step(m, dd_zdd_then_fast(m, f), dd_zdd_then_fast(m, g));
        dd_edge_t e = t ? diff_step(m, dd_zdd_else_fast(m, f), dd_zdd_else_fast(m, g)) : DD_NO_EDGE;
        r = dd_zdd_join_owned(m, f_level, t, e);
    }
    // A failed result is not cached, so DD_NO_EDGE never enters the table.
    if (r)
        dd_cache_insert(m, DD_OP_ZDD, f, g, DD_ZDD_DIFF, r);
    return r;
}

// The sets of f with the variable at `level` added, or removed from those
// holding it.
dd_edge_t change_step(dd_manager_t* m, dd_edge_t f, int level, dd_edge_memo_t* memo) {
    int f_level = dd_zdd_level(m, f);
    // No set of f holds the variable, so adding it to each makes f the then branch over an empty
    // else branch.
    if (f_level > level)
        return dd_zdd_join_owned(m, level, dd_copy(m, f), dd_copy(m, m->add.zero << 1));
    // Swapping the branches removes the variable from the sets that held it and adds it to the
    // others.
    if (f_level == level)
        return dd_zdd_join_owned(m, level, dd_copy(m, dd_zdd_else_fast(m, f)),
                                 dd_copy(m, dd_zdd_then_fast(m, f)));
    // The key leaves out the level, so a memo serves one level only.
    dd_memo_key_t key = {f, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    dd_edge_t t = change_step(m, dd_zdd_then_fast(m, f), level, memo);
    dd_edge_t e = t ? change_step(m, dd_zdd_else_fast(m, f), level, memo) : DD_NO_EDGE;
    return memo->remember(key, dd_zdd_join_owned(m, f_level, t, e));
}

// The subsets by the variable at `level`: with it (removed) when `with`,
// else without it.
dd_edge_t subset_step(dd_manager_t* m, dd_edge_t f, int level, int with, dd_edge_memo_t* memo) {
    int f_level = dd_zdd_level(m, f);
    // A level skipped in a ZDD means that no set below holds the variable, so the answer is empty
    // or f itself.
    if (f_level > level)
        return with ? m->add.zero << 1 : dd_copy(m, f);
    if (f_level == level)
        return dd_copy(m, with ? dd_zdd_then_fast(m, f) : dd_zdd_else_fast(m, f));
    // Neither level nor with is in the key; subset therefore starts a fresh memo for each call.
    dd_memo_key_t key = {f, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    dd_edge_t t = subset_step(m, dd_zdd_then_fast(m, f), level, with, memo);
    dd_edge_t e = t ? subset_step(m, dd_zdd_else_fast(m, f), level, with, memo) : DD_NO_EDGE;
    return memo->remember(key, dd_zdd_join_owned(m, f_level, t, e));
}

dd_edge_t subset(dd_manager_t* m, dd_edge_t f, int level, int with) {
    if (level == DD_ZDD_NO_LEVEL)
        return with ? m->add.zero << 1 : dd_copy(m, f);
    dd_edge_memo_t memo(m);
    return subset_step(m, f, level, with, &memo);
}

} // namespace

dd_edge_t dd_zdd_union_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t zero = m->add.zero << 1;
    if (f == zero || f == g)
        return dd_copy(m, g);
    if (g == zero)
        return dd_copy(m, f);
    // Union is symmetric, so ordering the operands lets (f, g) and (g, f) share a cache entry.
    dd_order_operands(&f, &g);
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ZDD, f, g, DD_ZDD_UNION);
    if (r)
        return r;
    int f_level = dd_zdd_level(m, f), g_level = dd_zdd_level(m, g);
    if (f_level != g_level) {
        /* the sets of the upper top variable come from one operand */
        dd_edge_t upper = f_level < g_level ? f : g, lower = f_level < g_level ? g : f;
        // The lower operand holds no set with the upper variable, so it joins the else branch
        // only: {{a}} and {{b}} give a node for a whose else branch is {{b}}.
        dd_edge_t e = dd_zdd_union_step(m, dd_zdd_else_fast(m, upper), lower);
        r = dd_zdd_join_owned(m, dd_zdd_level(m, upper), dd_copy(m, dd_zdd_then_fast(m, upper)), e);
    } else {
        dd_edge_t t = dd_zdd_union_step(m, dd_zdd_then_fast(m, f), dd_zdd_then_fast(m, g));
        dd_edge_t e =
            t ? dd_zdd_union_step(m, dd_zdd_else_fast(m, f), dd_zdd_else_fast(m, g)) : DD_NO_EDGE;
        r = dd_zdd_join_owned(m, f_level, t, e);
    }
    if (r)
        dd_cache_insert(m, DD_OP_ZDD, f, g, DD_ZDD_UNION, r);
    return r;
}

dd_edge_t dd_zdd_intersect_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t zero = m->add.zero << 1;
    if (f == zero || g == zero)
        return zero;
    if (f == g)
        return dd_copy(m, f);
    dd_order_operands(&f, &g);
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ZDD, f, g, DD_ZDD_INTERSECT);
    if (r)
        return r;
    int f_level = dd_zdd_level(m, f), g_level = dd_zdd_level(m, g);
    // Sets holding a variable that the other operand lacks cannot be common, so only the else
    // branch goes on and no node is made.
    if (f_level < g_level) {
        r = dd_zdd_intersect_step(m, dd_zdd_else_fast(m, f), g);
    } else if (g_level < f_level) {
        r = dd_zdd_intersect_step(m, f, dd_zdd_else_fast(m, g));
    } else {
        dd_edge_t t = dd_zdd_intersect_step(m, dd_zdd_then_fast(m, f), dd_zdd_then_fast(m, g));
        dd_edge_t e = t ? dd_zdd_intersect_step(m, dd_zdd_else_fast(m, f), dd_zdd_else_fast(m, g))
                        : DD_NO_EDGE;
        r = dd_zdd_join_owned(m, f_level, t, e);
    }
    if (r)
        dd_cache_insert(m, DD_OP_ZDD, f, g, DD_ZDD_INTERSECT, r);
    return r;
}

dd_edge_t dd_zdd_subset1(dd_manager_t* m, dd_edge_t f, int level) { return subset(m, f, level, 1); }
dd_edge_t dd_zdd_subset0(dd_manager_t* m, dd_edge_t f, int level) { return subset(m, f, level, 0); }

dd_edge_t dd_zdd_literal_join(dd_manager_t* m, int index, dd_edge_t r1, dd_edge_t r0,
                              dd_edge_t rd) {
    // Either index of the pair may be given: 4 and 5 both yield positive 4 and negative 5.
    int positive = dd_zdd_var_level(m, index & ~1), negative = dd_zdd_var_level(m, index | 1);
    int upper = positive < negative ? positive : negative;
    int lower = positive < negative ? negative : positive;
    dd_edge_t upper_part = positive < negative ? r1 : r0,
              lower_part = positive < negative ? r0 : r1;
    /* the two literals on adjacent levels above the rest: two nodes */
    if (lower == upper + 1 && dd_top_level(m, {r1, r0, rd}) > lower) {
        // The lower node chooses between its literal's cofactor and rd, and becomes the else
        // branch of the upper node. If it fails, the outer join releases the copied upper part and
        // passes the failure on.
        dd_edge_t below = dd_zdd_join_owned(m, lower, dd_copy(m, lower_part), dd_copy(m, rd));
        return dd_zdd_join_owned(m, upper, dd_copy(m, upper_part), below);
    }
    /* else each literal added to its cofactor, and the union */
    dd_owned_t parts(m);
    // The two changes work at different levels, so they cannot share a memo.
    dd_edge_memo_t memo_upper(m), memo_lower(m);
    dd_edge_t with_upper = parts.hold(change_step(m, upper_part, upper, &memo_upper));
    dd_edge_t with_lower =
        with_upper ? parts.hold(change_step(m, lower_part, lower, &memo_lower)) : DD_NO_EDGE;
    dd_edge_t literals =
        with_lower ? parts.hold(dd_zdd_union_step(m, with_upper, with_lower)) : DD_NO_EDGE;
    // The last union is not held in parts, so its reference survives the scope and goes to the
    // caller.
    return literals ? dd_zdd_union_step(m, literals, rd) : DD_NO_EDGE;
}

dd_edge_t dd_zdd_union(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_add_zero(m) ? dd_zdd_union_step(m, f, g) : DD_NO_EDGE;
}

dd_edge_t dd_zdd_diff(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_add_zero(m) ? diff_step(m, f, g) : DD_NO_EDGE;
}

dd_edge_t dd_zdd_intersect(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_add_zero(m) ? dd_zdd_intersect_step(m, f, g) : DD_NO_EDGE;
}

double dd_zdd_count(dd_manager_t* m, dd_edge_t f) {
    uint32_t* order_of_nodes;
    int count = dd_collect_nodes(m, f, &order_of_nodes);
    dd_node_map_t<double> sets;
    // Both finds are dereferenced unchecked, so children must come before their parents in the
    // collected order. The branches hold disjoint sets, so counts add: for {{a},{b}} node b gives
    // 1 + 0 and node a gives 1 + 1 = 2. Being doubles, counts above 2^53 may be rounded.
    for (int i = 0; i < count; i++) {
        uint32_t id = order_of_nodes[i];
        double value = id == 1 ? 1.0 : 0.0; // the family of the empty set, or the empty family
        if (m->nodes[id].level != DD_CONSTANT_LEVEL)
            value = *sets.find(dd_zdd_then_fast(m, id << 1) >> 1) +
                    *sets.find(dd_zdd_else_fast(m, id << 1) >> 1);
        sets.insert(id, value);
    }
    double total = *sets.find(f >> 1);
    dd_free(order_of_nodes);
    return total;
}

// Splits a cover by one literal pair: for {x a, x' b, c}, f1 is {a}, f0 is {b} and fd is {c}. The
// outputs are written on success only, and the caller then owns one reference to each.
int dd_zdd_cofactors3(dd_manager_t* m, dd_edge_t f, int index, dd_edge_t* f1, dd_edge_t* f0,
                      dd_edge_t* fd) {
    if (!dd_add_zero(m) || index < 0)
        return 0;
    // A literal whose variable does not exist gets DD_ZDD_NO_LEVEL, for which subset returns the
    // empty family or f unchanged.
    int positive = dd_zdd_var_level(m, index & ~1), negative = dd_zdd_var_level(m, index | 1);
    dd_owned_t parts(m);
    dd_edge_t with_positive = parts.hold(subset(m, f, positive, 1));
    dd_edge_t without_positive = with_positive ? parts.hold(subset(m, f, positive, 0)) : DD_NO_EDGE;
    dd_edge_t with_negative = without_positive ? parts.hold(subset(m, f, negative, 1)) : DD_NO_EDGE;
    /* a cube holding both literals lies in none of the three */
    dd_edge_t r1 = with_negative ? subset(m, with_positive, negative, 0) : DD_NO_EDGE;
    dd_edge_t r0 = r1 ? subset(m, with_negative, positive, 0) : DD_NO_EDGE;
    dd_edge_t rd = r0 ? subset(m, without_positive, negative, 0) : DD_NO_EDGE;
    if (!rd) {
        // r1 and r0 are not held in parts, since on success they pass to the caller, so a failure
        // has to release them here.
        dd_consume2(m, DD_NO_EDGE, r1, r0);
        return 0;
    }
    *f1 = r1;
    *f0 = r0;
    *fd = rd;
    return 1;
}

// ADD apply: a binary operator over two ADDs by Shannon expansion, results
// cached under the operator, and the arithmetic operators.
#include "bdd/step_support.h"

namespace {

struct apply_t {
    dd_manager_t* m;
    dd_add_operator_t op;
    const void* context;
    uint32_t number; // the operator's number in the computed cache
};

// The operator's number, entered in the manager's table when new.
uint32_t operator_number(dd_manager_t* m, dd_add_operator_t op, const void* context) {
    for (int i = 0; i < m->add_operator_count; i++)
        if (m->add_operators[i].op == op && m->add_operators[i].context == context)
            return (uint32_t)i + 1;
    int count = m->add_operator_count;
    if ((count & (count - 1)) == 0) /* full at every power of two */
        m->add_operators = (dd_add_operator_entry_t*)dd_must_realloc(
            m->add_operators,
            (std::size_t)(count ? 2 * count : 1) * sizeof(dd_add_operator_entry_t));
    m->add_operators[count] = {op, context};
    m->add_operator_count = count + 1;
    return (uint32_t)count + 1;
}

int both_terminals(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_is_terminal(m, f) && dd_is_terminal(m, g);
}

dd_edge_t apply_step(const apply_t& a, dd_edge_t f, dd_edge_t g) {
    dd_manager_t* m = a.m;
    /* what the operator decides, perhaps after exchanging the operands */
    dd_edge_t r = a.op(m, &f, &g, a.context);
    if (r)
        return r;
    if (both_terminals(m, f, g))
        return DD_NO_EDGE; // an operator that cannot combine terminals
    r = dd_cache_find_owned(m, DD_OP_ADD_APPLY, f, g, a.number);
    if (r)
        return r;

    /* Shannon expansion on the top variable */
    int top = dd_top_level(m, {f, g});
    dd_edge_t ft, fe, gt, ge;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    dd_edge_t t = apply_step(a, ft, gt);
    if (!t)
        return DD_NO_EDGE;
    r = dd_join_owned(m, top, t, apply_step(a, fe, ge));
    if (r)
        dd_cache_insert(m, DD_OP_ADD_APPLY, f, g, a.number, r);
    return r;
}

double value(dd_manager_t* m, dd_edge_t f) { return dd_add_value(m, f); }

} // namespace

dd_edge_t dd_add_apply(dd_manager_t* m, dd_add_operator_t op, const void* context, dd_edge_t f,
                       dd_edge_t g) {
    apply_t a = {m, op, context, operator_number(m, op, context)};
    return apply_step(a, f, g);
}

dd_edge_t dd_add_plus(dd_manager_t* m, dd_edge_t* f, dd_edge_t* g, const void*) {
    dd_edge_t zero = dd_add_zero(m);
    if (*f == zero)
        return dd_copy(m, *g);
    if (*g == zero)
        return dd_copy(m, *f);
    if (both_terminals(m, *f, *g))
        return dd_add_const(m, value(m, *f) + value(m, *g));
    dd_order_operands(f, g);
    return DD_NO_EDGE;
}

dd_edge_t dd_add_minus(dd_manager_t* m, dd_edge_t* f, dd_edge_t* g, const void*) {
    dd_edge_t zero = dd_add_zero(m);
    if (*f == *g)
        return zero;
    if (*g == zero)
        return dd_copy(m, *f);
    if (both_terminals(m, *f, *g))
        return dd_add_const(m, value(m, *f) - value(m, *g));
    return DD_NO_EDGE;
}

dd_edge_t dd_add_times(dd_manager_t* m, dd_edge_t* f, dd_edge_t* g, const void*) {
    dd_edge_t zero = dd_add_zero(m);
    if (*f == zero || *g == zero)
        return zero;
    if (*f == DD_ONE)
        return dd_copy(m, *g);
    if (*g == DD_ONE)
        return dd_copy(m, *f);
    if (both_terminals(m, *f, *g))
        return dd_add_const(m, value(m, *f) * value(m, *g));
    dd_order_operands(f, g);
    return DD_NO_EDGE;
}

dd_edge_t dd_add_divide(dd_manager_t* m, dd_edge_t* f, dd_edge_t* g, const void*) {
    if (*g == DD_ONE)
        return dd_copy(m, *f);
    if (both_terminals(m, *f, *g))
        return dd_add_const(m, value(m, *f) / value(m, *g)); // 0/0: not a number, taken as 0
    return DD_NO_EDGE;
}

dd_edge_t dd_add_xnor(dd_manager_t* m, dd_edge_t* f, dd_edge_t* g, const void*) {
    if (*f == *g)
        return DD_ONE;
    if (both_terminals(m, *f, *g))
        return dd_add_zero(m); // distinct terminals hold distinct values
    dd_order_operands(f, g);
    return DD_NO_EDGE;
}

// Collapsing a fanin into a node: the fanin's function takes the place of
// its variable, so that the node no longer reads it.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

// g is constant `value`: the cubes of f that need g to be the other value
// go, and g's variable is freed in the others.
void collapse_constant(node_t* f, int position, int value) {
    unsigned int dropped = value ? 1 : 2; // the literal that is now 0
    set_family_t* F = sf_new(f->F->count, 2 * f->nin);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        if (node_variable_bits(cube, position) != dropped)
            F = node_add_cube_freed(F, cube, position);
    }
    sf_free(f->F);
    f->F = F;
    node_invalid(f);
    node_minimum_base(f);
}

// f as rest + pos g + neg g'. The products and the sum come out in the
// order of their own containment removal, whatever the order of the parts.
node_t* expanded_function(node_t* f, node_t* g) {
    node_t *pos, *neg, *rest;
    node_cofactor_parts(f, g, &pos, &neg, &rest);
    node_t* function = rest;
    if (!node_is_constant_zero(pos)) {
        node_t* term = node_and(pos, g);
        node_t* sum = node_or(function, term);
        node_free(term);
        node_free(function);
        function = sum;
    }
    if (!node_is_constant_zero(neg)) {
        node_t* not_g = node_not(g);
        if (not_g->nin == 0) // a constant hands neg on as it is: sorted
            node_scc(neg);
        node_t* term = node_and(neg, not_g);
        node_t* sum = node_or(function, term);
        node_free(not_g);
        node_free(term);
        node_free(function);
        function = sum;
    }
    node_free(pos);
    node_free(neg);
    return function;
}

} // namespace

int node_collapse(node_t* f, node_t* g) {
    if (node_is_terminal(f) || node_is_terminal(g))
        return 0;
    int position = node_get_fanin_index(f, g);
    if (position < 0)
        return 0;

    /* a constant fanin, or any other function */
    node_function_t function = node_function(g);
    if (function == FUNC_ZERO || function == FUNC_ONE)
        collapse_constant(f, position, function == FUNC_ONE);
    else
        node_replace(f, expanded_function(f, g));
    return 1;
}

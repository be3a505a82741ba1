// What a node computes: its kind of function (constant, buffer, inverter,
// AND, OR, complex), and the counts of its cubes and literals.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

bool is_literal(unsigned int bits) { return bits == 1 || bits == 2; }

[[noreturn]] void not_minimum_base() {
    fail(node_source, 462, "node_function: function is not minimum-base");
}

// The kind of a single cube over nin fanins.
node_function_t single_cube_function(const unsigned int* cube, int nin) {
    if (nin == 0)
        return FUNC_ONE;
    if (nin == 1) {
        unsigned int bits = node_variable_bits(cube, 0);
        if (bits == 2)
            return FUNC_BUF;
        if (bits == 1)
            return FUNC_INV;
        not_minimum_base();
    }
    for (int i = 0; i < nin; i++)
        if (!is_literal(node_variable_bits(cube, i)))
            not_minimum_base();
    return FUNC_AND;
}

} // namespace

int node_cover_literals(const set_family_t* F, int nin) {
    int literals = 0;
    for (int c = 0; c < F->count; c++)
        literals += 2 * nin - set_ord(sf_set(F, c));
    return literals;
}

node_function_t node_function(node_t* f) {
    if (f->type == NODE_PI)
        return FUNC_PI;
    if (f->type == NODE_PO)
        return FUNC_PO;
    if (!f->F)
        return FUNC_UNDEFINED;

    /* no cube, one cube */
    if (f->F->count == 0) {
        if (f->nin == 0)
            return FUNC_ZERO;
        not_minimum_base();
    }
    if (f->F->count == 1)
        return single_cube_function(sf_set(f->F, 0), f->nin);

    /* several cubes: an OR when each is one literal */
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        int literals = 0;
        for (int i = 0; i < f->nin; i++)
            literals += is_literal(node_variable_bits(cube, i));
        if (literals != 1)
            return FUNC_COMPLEX;
    }
    return FUNC_OR;
}

int node_num_literal(node_t* f) {
    if (f->type == NODE_PI || f->type == NODE_PO)
        return 0;
    node_require_function(f, node_source, 585, "node_num_literal: node does not have a function");
    return node_cover_literals(f->F, f->nin);
}

int node_num_cube(node_t* f) {
    if (f->type == NODE_PI || f->type == NODE_PO)
        return 0;
    node_require_function(f, node_source, 607, "node_num_cube: node does not have a function");
    return f->F->count;
}

int* node_literal_count(node_t* f) {
    if (f->type == NODE_PI || f->type == NODE_PO)
        return nullptr;
    node_require_function(f, node_source, 624, "node_literal_count: node does not have a function");

    /* each cube's complement within the full cube leaves a literal's part */
    int size = 2 * f->nin;
    set_t full = set_fill(set_new(size), size);
    set_family_t* missing = sf_new(f->F->count, size);
    for (int c = 0; c < f->F->count; c++)
        set_diff(sf_set(missing, missing->count++), full, sf_set(f->F, c));
    int* counts = sf_count(missing);
    sf_free(missing);
    set_free(full);
    return counts;
}

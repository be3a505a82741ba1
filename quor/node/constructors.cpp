// Node constructors from covers: a node taking over a cover, constants,
// literals and the largest cube divisor; and the fatal stop shared by the
// function operations for a node without a cover.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

node_t* with_both_flags(node_t* node) {
    node->fanins_distinct = 1;
    node->cover_minimal = 1;
    return node;
}

} // namespace

set_family_t* node_constant_cover(int phase) {
    set_family_t* F = sf_new(1, 0);
    if (phase)
        set_clear(sf_set(F, F->count++), 0);
    return F;
}

void node_require_function(node_t* node, const char* source, int line, const char* message) {
    if (!node->F)
        fail(source, line, message);
}

node_t* node_create(set_family_t* F, node_t** fanin, int nin) {
    node_t* node = node_alloc();
    node->F = F;
    node->fanin = fanin;
    node->nin = nin;
    return node;
}

node_t* node_from_cover(set_family_t* F, node_t** fanin, int nin, int fanins_distinct,
                        int cover_minimal) {
    node_t* node = node_create(F, fanin, nin);
    node->fanins_distinct = fanins_distinct ? 1 : 0;
    node->cover_minimal = cover_minimal ? 1 : 0;
    node_minimum_base(node);
    return node;
}

node_t* node_constant(int phase) {
    if (phase != 0 && phase != 1)
        fail(node_source, 234, "node_constant: phase must be 0 or 1");
    return with_both_flags(node_create(node_constant_cover(phase), nullptr, 0));
}

node_t* node_literal(node_t* fanin, int phase) {
    set_family_t* F = sf_new(1, 2);
    set_t cube = set_clear(sf_set(F, F->count++), 2);
    set_insert(cube, phase ? 1 : 0);
    node_t** fanins = ALLOC(node_t*, 1);
    fanins[0] = fanin;
    return with_both_flags(node_create(F, fanins, 1));
}

node_t* node_largest_cube_divisor(node_t* f) {
    node_require_function(f, node_source, 251,
                          "node_largest_cube_divisor: node does not have a function");
    if (f->nin == 0)
        return node_constant(1);

    /* the union of all cubes, over the same fanins */
    set_family_t* F = sf_new(1, 2 * f->nin);
    set_t union_cube = sf_or(f->F);
    sf_addset(F, union_cube);
    set_free(union_cube);
    return node_from_cover(F, nodevec_dup(f->fanin, f->nin), f->nin, f->fanins_distinct);
}

// The walk over the nodes of one function that size, support, minterm
// count and the node generator share: children before parents, else child
// before then child, each node once.
#include "bdd/bdd_internal.h"

namespace {

// Scratch-stack entries: a node number and how far its visit has come.
const uint32_t STAGE_SHIFT = 30;
const uint32_t NODE_MASK = (1u << STAGE_SHIFT) - 1;

} // namespace

int dd_collect_nodes(dd_manager_t* m, dd_edge_t f, uint32_t** out) {
    int count = 0;
    int capacity = 64;
    uint32_t* order = (uint32_t*)dd_must_realloc(nullptr, (std::size_t)capacity * sizeof(uint32_t));
    dd_node_t* nodes = m->nodes;
    dd_reserve_stack(m, m->var_count + 2);
    uint32_t* stack = m->stack;
    int depth = 0;
    nodes[f >> 1].next |= DD_VISIT_MARK;
    stack[depth++] = f >> 1;
    while (depth > 0) {
        uint32_t entry = stack[depth - 1];
        uint32_t id = entry & NODE_MASK;
        uint32_t stage = entry >> STAGE_SHIFT;
        const dd_node_t* n = &nodes[id];
        if (stage < 2 && n->level != DD_CONSTANT_LEVEL) {
            /* stage 0 visits the else child, stage 1 the then child */
            stack[depth - 1] = id | ((stage + 1) << STAGE_SHIFT);
            uint32_t child = (stage == 0 ? n->else_edge : n->then_edge) >> 1;
            if (!(nodes[child].next & DD_VISIT_MARK)) {
                nodes[child].next |= DD_VISIT_MARK;
                stack[depth++] = child;
            }
            continue;
        }
        depth--;
        if (count == capacity) {
            capacity *= 2;
            order = (uint32_t*)dd_must_realloc(order, (std::size_t)capacity * sizeof(uint32_t));
        }
        order[count++] = id;
    }
    for (int i = 0; i < count; i++)
        nodes[order[i]].next &= DD_LINK_MASK;
    *out = order;
    return count;
}

// The edges under a function numbered children first: every node reached in
// a phase gets a number of its own for that phase, the then-child numbered
// before the else-child, the constant 0 left out.
#include <vector>

#include "bdd/bdd_internal.h"

namespace {

// A node met by the walk: its number, the word its `next` field held before
// the walk lent it, and its numbers in the two phases (-1 while none).
struct met_t {
    uint32_t id;
    uint32_t saved_next;
    int number[2];
};

// A walk entry: an edge and how far its visit has come (0: then-child next,
// 1: else-child next, 2: to be numbered).
struct step_t {
    dd_edge_t edge;
    int stage;
};

const int UNNUMBERED = -2;

} // namespace

int dd_number_edges(dd_manager_t* m, dd_edge_t f, dd_numbered_edge_t** out) {
    *out = nullptr;
    if (f == DD_ZERO)
        return 0;
    dd_node_t* nodes = m->nodes;
    std::vector<met_t> met;
    std::vector<dd_numbered_edge_t> numbered;
    int one = UNNUMBERED;

    /* during the walk a met node's `next` field holds its place in `met`
       under the visit mark; the constant keeps its own field */
    auto number_of = [&](dd_edge_t e) -> int {
        if (e == DD_ZERO)
            return -1;
        if (e == DD_ONE)
            return one;
        const dd_node_t* n = &nodes[e >> 1];
        if (!(n->next & DD_VISIT_MARK))
            return UNNUMBERED;
        int number = met[n->next & DD_LINK_MASK].number[e & 1u];
        return number >= 0 ? number : UNNUMBERED;
    };
    auto assign = [&](dd_edge_t e, dd_numbered_edge_t entry) {
        int number = (int)numbered.size();
        numbered.push_back(entry);
        if (e == DD_ONE) {
            one = number;
            return;
        }
        dd_node_t* n = &nodes[e >> 1];
        if (!(n->next & DD_VISIT_MARK)) {
            met.push_back({e >> 1, n->next, {-1, -1}});
            n->next = DD_VISIT_MARK | (uint32_t)(met.size() - 1);
        }
        met[n->next & DD_LINK_MASK].number[e & 1u] = number;
    };

    std::vector<step_t> stack;
    stack.push_back({f, 0});
    while (!stack.empty()) {
        step_t& top = stack.back();
        dd_edge_t e = top.edge;
        if (e == DD_ONE) {
            stack.pop_back();
            assign(e, {DD_CONSTANT_INDEX, -1, -1});
            continue;
        }
        const dd_node_t* n = &nodes[e >> 1];
        dd_edge_t then_edge = n->then_edge ^ (e & 1u);
        dd_edge_t else_edge = n->else_edge ^ (e & 1u);
        if (top.stage < 2) {
            dd_edge_t child = top.stage == 0 ? then_edge : else_edge;
            top.stage++;
            if (child != DD_ZERO && number_of(child) == UNNUMBERED)
                stack.push_back({child, 0});
            continue;
        }
        dd_numbered_edge_t entry = {(int)m->index_at_level[n->level], number_of(then_edge),
                                    number_of(else_edge)};
        stack.pop_back();
        assign(e, entry);
    }

    /* the lent fields given back */
    for (const met_t& node : met)
        nodes[node.id].next = node.saved_next;
    *out = (dd_numbered_edge_t*)dd_must_realloc(nullptr,
                                                numbered.size() * sizeof(dd_numbered_edge_t));
    for (size_t i = 0; i < numbered.size(); i++)
        (*out)[i] = numbered[i];
    return (int)numbered.size();
}

void dd_free_block(void* block) {
    dd_free(block);
}

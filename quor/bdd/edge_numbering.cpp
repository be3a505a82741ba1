// The edges under a function numbered children first: every node reached in
// a phase gets a number of its own for that phase, the then-child numbered
// before the else-child, the constant 0 left out.
#include <vector>

#include "bdd/bdd_internal.h"

namespace {

// A node's numbers in its two phases, valid while `walk` is the current
// walk's number: the table is kept from walk to walk and never cleared.
// Sixteen bytes, so that an entry never straddles two cache lines.
struct alignas(16) node_numbers_t {
    uint32_t walk;
    int number[2];
};

// A walk entry: an edge, how far its visit has come (0: then-child next,
// 1: else-child next, 2: to be numbered) and its children's numbers as
// they become known.
struct step_t {
    dd_edge_t edge;
    int stage;
    int child_number[2];
};

const int UNNUMBERED = -2;

} // namespace

// What the numbering keeps between walks: the per-node numbers (indexed by
// node), the numbered edges of the last walk and the walk's stack, so that
// repeated walks over large diagrams reuse their memory.
struct dd_numbering_scratch_t {
    std::vector<node_numbers_t> numbers;
    uint32_t walk = 0;
    std::vector<dd_numbered_edge_t> numbered;
    std::vector<step_t> stack;
};

int dd_number_edges_kept(dd_manager_t* m, dd_edge_t f, const dd_numbered_edge_t** out) {
    *out = nullptr;
    if (f == DD_ZERO)
        return 0;
    if (!m->numbering)
        m->numbering = new dd_numbering_scratch_t;
    dd_numbering_scratch_t& s = *m->numbering;
    /* entries for every node handed out so far, not for the whole storage:
       a manager may be large and its diagrams small */
    if (s.numbers.size() < m->unused_from)
        s.numbers.resize(m->unused_from, node_numbers_t{0, {-1, -1}});
    if (++s.walk == 0) {
        /* the walk numbers wrapped: start the table afresh */
        for (node_numbers_t& n : s.numbers)
            n.walk = 0;
        s.walk = 1;
    }
    const uint32_t walk = s.walk;
    const dd_node_t* nodes = m->nodes;
    node_numbers_t* numbers = s.numbers.data();
    std::vector<dd_numbered_edge_t>& numbered = s.numbered;
    numbered.clear();
    int one = UNNUMBERED;

    auto number_of = [&](dd_edge_t e) -> int {
        if (e == DD_ZERO)
            return -1;
        if (e == DD_ONE)
            return one;
        const node_numbers_t& n = numbers[e >> 1];
        if (n.walk != walk)
            return UNNUMBERED;
        int number = n.number[e & 1u];
        return number >= 0 ? number : UNNUMBERED;
    };
    auto assign = [&](dd_edge_t e, const dd_numbered_edge_t& entry) -> int {
        int number = (int)numbered.size();
        numbered.push_back(entry);
        if (e == DD_ONE) {
            one = number;
            return number;
        }
        node_numbers_t& n = numbers[e >> 1];
        if (n.walk != walk) {
            n.walk = walk;
            n.number[0] = n.number[1] = -1;
        }
        n.number[e & 1u] = number;
        return number;
    };

    /* every push goes a level down: the stack never holds more entries
       than there are levels and the constant */
    std::size_t depth_limit = (std::size_t)m->var_count + 2;
    if (s.stack.size() < depth_limit)
        s.stack.resize(depth_limit);
    step_t* stack = s.stack.data();
    std::size_t depth = 0;
    stack[depth++] = {f, 0, {-1, -1}};
    while (depth > 0) {
        step_t& top = stack[depth - 1];
        dd_edge_t e = top.edge;
        int number;
        if (e == DD_ONE) {
            number = assign(e, {DD_CONSTANT_INDEX, -1, -1});
        } else {
            const dd_node_t* n = &nodes[e >> 1];
            if (top.stage < 2) {
                dd_edge_t child = (top.stage == 0 ? n->then_edge : n->else_edge) ^ (e & 1u);
                if (top.stage == 0) {
                    /* the else-child's entries are fetched while the
                       then-child is looked at */
                    dd_edge_t other = n->else_edge ^ (e & 1u);
                    __builtin_prefetch(&numbers[other >> 1]);
                    __builtin_prefetch(&nodes[other >> 1]);
                }
                int known = number_of(child);
                top.child_number[top.stage] = known;
                top.stage++;
                if (known == UNNUMBERED) {
                    __builtin_prefetch(&numbers[(child >> 1)]);
                    stack[depth++] = {child, 0, {-1, -1}};
                }
                continue;
            }
            number = assign(
                e, {(int)m->index_at_level[n->level], top.child_number[0], top.child_number[1]});
        }
        /* the parent learns the number of the child it waited for */
        depth--;
        if (depth > 0) {
            step_t& parent = stack[depth - 1];
            parent.child_number[parent.stage - 1] = number;
        }
    }
    *out = numbered.data();
    return (int)numbered.size();
}

int dd_number_edges(dd_manager_t* m, dd_edge_t f, dd_numbered_edge_t** out) {
    *out = nullptr;
    const dd_numbered_edge_t* kept = nullptr;
    int count = dd_number_edges_kept(m, f, &kept);
    if (count == 0)
        return 0;
    *out = (dd_numbered_edge_t*)dd_must_realloc(nullptr,
                                                (std::size_t)count * sizeof(dd_numbered_edge_t));
    for (int i = 0; i < count; i++)
        (*out)[i] = kept[i];
    return count;
}

void dd_numbering_free(dd_manager_t* m) {
    delete m->numbering;
    m->numbering = nullptr;
}

void dd_free_block(void* block) {
    dd_free(block);
}

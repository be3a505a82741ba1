// The edges under a function numbered children first: every node reached in
// a phase gets a number of its own for that phase, the then-child numbered
// before the else-child, the constant 0 left out.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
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
const int WANTED = -3;
const int32_t UNKNOWN_COST = INT32_MIN;
// Kept costs to the constant 1 stop growing here: a cost kept as C is the
// true cost when that is below C - L, L the most a path's negative costs can
// sum to, and at least C - L otherwise.
const long long COST_CAP = INT32_MAX;
// The plain search treats distances from here upwards as unreached.
const long long COST_BOUND = 1LL << 30;

} // namespace

// What the numbering keeps between walks: the per-node numbers (indexed by
// node), the numbered edges of the last walk and the walk's stack, so that
// repeated walks over large diagrams reuse their memory.
struct dd_numbering_scratch_t {
    std::vector<node_numbers_t> numbers;
    uint32_t walk = 0;
    std::vector<dd_numbered_edge_t> numbered;
    std::vector<step_t> stack;
    /* the cheapest cost from each edge to the constant 1 (two entries a
       node, UNKNOWN_COST where not yet found), kept while the costs are the
       same and no collection has freed nodes whose places could be reused */
    std::vector<int32_t> to_one;
    std::vector<int> to_one_costs;
    int to_one_else = 0;
    long to_one_collections = -1;
};

namespace {

// The numbering walk. With `wanted` (edges under f, two or more, none
// constant), the walk stops once all of them but one are numbered: the one
// left keeps the number WANTED and is numbered after all the others. Such a
// walk does not go below the deepest level of a wanted edge still to be
// numbered either: what lies there reaches none of them, now or later in
// the walk, so leaving it out changes the numbers of the wanted edges but
// not their order, and their order is all such a walk is asked for.
template <bool EARLY>
int number_walk(dd_manager_t* m, dd_edge_t f, const std::vector<dd_edge_t>* wanted) {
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
    std::size_t left = 0;
    bool stop = false;
    /* the levels of the wanted edges still to be numbered, deepest last,
       and the deepest (the constant's level, below all others, for a walk
       that numbers everything) */
    std::vector<uint16_t> wanted_levels;
    uint16_t deepest = DD_CONSTANT_LEVEL;
    if (EARLY) {
        for (dd_edge_t e : *wanted)
            wanted_levels.push_back(nodes[e >> 1].level);
        std::sort(wanted_levels.begin(), wanted_levels.end());
        deepest = wanted_levels.back();
        for (dd_edge_t e : *wanted) {
            node_numbers_t& n = numbers[e >> 1];
            if (n.walk != walk) {
                n.walk = walk;
                n.number[0] = n.number[1] = -1;
            }
            n.number[e & 1u] = WANTED;
        }
        left = wanted->size();
    }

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
        if (EARLY && n.number[e & 1u] == WANTED) {
            if (--left <= 1)
                stop = true;
            /* one level fewer to reach: the deepest may rise */
            wanted_levels.erase(
                std::lower_bound(wanted_levels.begin(), wanted_levels.end(), nodes[e >> 1].level));
            if (!wanted_levels.empty())
                deepest = wanted_levels.back();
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
    while (depth > 0 && !(EARLY && stop)) {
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
                    if (EARLY && nodes[child >> 1].level > deepest)
                        continue; // reaches no wanted edge: left unnumbered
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
    return (int)numbered.size();
}

} // namespace

int dd_number_edges_kept(dd_manager_t* m, dd_edge_t f, const dd_numbered_edge_t** out) {
    *out = nullptr;
    if (f == DD_ZERO)
        return 0;
    int count = number_walk<false>(m, f, nullptr);
    *out = m->numbering->numbered.data();
    return count;
}

namespace {

dd_numbering_scratch_t& scratch_of(dd_manager_t* m) {
    if (!m->numbering)
        m->numbering = new dd_numbering_scratch_t;
    return *m->numbering;
}

// The number the last walk gave edge e (which it reached).
int number_in_last_walk(const dd_numbering_scratch_t& s, dd_edge_t e) {
    if (e == DD_ONE)
        return -1; // never a parent
    int number = s.numbers[e >> 1].number[e & 1u];
    return number == WANTED ? INT_MAX : number;
}

// The cheapest costs to the constant 1 of f and every edge under it, into
// the kept table.
void find_costs_to_one(dd_manager_t* m, dd_edge_t f, const int* costs, int else_cost) {
    dd_numbering_scratch_t& s = *m->numbering;
    int32_t* to_one = s.to_one.data();
    const dd_node_t* nodes = m->nodes;
    auto known = [&](dd_edge_t e) {
        return e == DD_ZERO || e == DD_ONE || to_one[e] != UNKNOWN_COST;
    };
    if (known(f))
        return;
    std::vector<dd_edge_t> stack = {f};
    while (!stack.empty()) {
        dd_edge_t e = stack.back();
        const dd_node_t* n = &nodes[e >> 1];
        dd_edge_t then_child = n->then_edge ^ (e & 1u);
        dd_edge_t else_child = n->else_edge ^ (e & 1u);
        bool ready = true;
        for (dd_edge_t child : {else_child, then_child})
            if (!known(child)) {
                stack.push_back(child);
                ready = false;
            }
        if (!ready)
            continue;
        stack.pop_back();
        if (to_one[e] != UNKNOWN_COST)
            continue; // pushed twice
        long long best = LLONG_MAX;
        if (then_child != DD_ZERO)
            best = costs[m->index_at_level[n->level]] +
                   (then_child == DD_ONE ? 0LL : (long long)to_one[then_child]);
        if (else_child != DD_ZERO)
            best = std::min(best, else_cost +
                                      (else_child == DD_ONE ? 0LL : (long long)to_one[else_child]));
        to_one[e] = (int32_t)std::min(best, COST_CAP);
    }
}

} // namespace

int dd_cheapest_path_kept(dd_manager_t* m, dd_edge_t f, const int* costs, int cost_count,
                          int else_cost, int* then_indices) {
    if (f == DD_ZERO || f == DD_ONE || cost_count < m->var_count)
        return -1;
    /* the most the negative costs of a path can sum to */
    long long negative = 0;
    for (int i = 0; i < m->var_count; i++)
        negative -= std::min({0, costs[i], else_cost});
    if (negative >= COST_BOUND)
        return -1;

    dd_numbering_scratch_t& s = scratch_of(m);
    bool same = s.to_one_collections == m->collections && s.to_one_else == else_cost &&
                (int)s.to_one_costs.size() == m->var_count &&
                std::equal(s.to_one_costs.begin(), s.to_one_costs.end(), costs);
    if (!same) {
        s.to_one.assign(2 * (std::size_t)m->unused_from, UNKNOWN_COST);
        s.to_one_costs.assign(costs, costs + m->var_count);
        s.to_one_else = else_cost;
        s.to_one_collections = m->collections;
    } else if (s.to_one.size() < 2 * (std::size_t)m->unused_from) {
        s.to_one.resize(2 * (std::size_t)m->unused_from, UNKNOWN_COST);
    }
    find_costs_to_one(m, f, costs, else_cost);
    const int32_t* to_one = s.to_one.data();
    auto cost_to_one = [&](dd_edge_t e) -> long long { return e == DD_ONE ? 0 : to_one[e]; };
    /* With H the cheapest cost, an edge on a cheapest path costs at most
       H + L to the constant 1 and lies at most H + L from f. Below the
       bound, the plain search's distances on cheapest paths are exact, the
       kept costs of those edges are exact, and a kept cost of C - L or more
       never completes a cheapest path. */
    if (cost_to_one(f) + 3 * negative >= COST_BOUND)
        return -1;

    /* the edges on cheapest paths, from f down: for each, the edges above
       it that reach it on a cheapest path, and by which side */
    struct parent_t {
        dd_edge_t edge;
        bool through_then;
    };
    std::unordered_map<dd_edge_t, std::vector<parent_t>> parents;
    parents[f];
    std::vector<dd_edge_t> work = {f};
    while (!work.empty()) {
        dd_edge_t e = work.back();
        work.pop_back();
        if (e == DD_ONE)
            continue;
        const dd_node_t* n = &m->nodes[e >> 1];
        long long at = cost_to_one(e);
        for (int side = 0; side < 2; side++) {
            dd_edge_t child = (side == 0 ? n->then_edge : n->else_edge) ^ (e & 1u);
            if (child == DD_ZERO)
                continue;
            long long step = side == 0 ? costs[m->index_at_level[n->level]] : else_cost;
            if (step + cost_to_one(child) != at)
                continue;
            auto found = parents.find(child);
            if (found == parents.end()) {
                parents[child].push_back({e, side == 0});
                work.push_back(child);
            } else {
                found->second.push_back({e, side == 0});
            }
        }
    }

    /* back from the constant 1: of the edges reaching an edge on a
       cheapest path, the plain search keeps the one it numbered last */
    bool numbered = false;
    std::vector<dd_edge_t> wanted;
    for (const auto& [edge, from] : parents)
        if (from.size() > 1)
            for (const parent_t& p : from)
                wanted.push_back(p.edge);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    /* the edges each edge on cheapest paths reaches on them */
    std::unordered_map<dd_edge_t, std::vector<dd_edge_t>> below;
    for (const auto& [edge, from] : parents)
        for (const parent_t& p : from)
            below[p.edge].push_back(edge);
    /* an edge reaching all the others on cheapest paths is numbered after
       them, in any walk: the one of `from` that does, or from.size() */
    auto reaching_all = [&](const std::vector<parent_t>& from) -> std::size_t {
        for (std::size_t i = 0; i < from.size(); i++) {
            std::unordered_set<dd_edge_t> reached = {from[i].edge};
            std::vector<dd_edge_t> next = {from[i].edge};
            while (!next.empty()) {
                dd_edge_t e = next.back();
                next.pop_back();
                auto children = below.find(e);
                if (children == below.end())
                    continue;
                for (dd_edge_t child : children->second)
                    if (reached.insert(child).second)
                        next.push_back(child);
            }
            std::size_t found = 0;
            for (const parent_t& p : from)
                found += reached.count(p.edge);
            if (found == from.size())
                return i;
        }
        return from.size();
    };
    int count = 0;
    for (dd_edge_t at = DD_ONE; at != f;) {
        const std::vector<parent_t>& from = parents[at];
        std::size_t pick = 0;
        if (from.size() > 1 && (pick = reaching_all(from)) == from.size()) {
            pick = 0;
            if (!numbered) {
                /* only the order of the edges two edges on cheapest paths
                   are reached from counts: the walk stops when it is known */
                number_walk<true>(m, f, &wanted);
                numbered = true;
            }
            for (std::size_t i = 1; i < from.size(); i++)
                if (number_in_last_walk(s, from[i].edge) > number_in_last_walk(s, from[pick].edge))
                    pick = i;
        }
        if (from[pick].through_then)
            then_indices[count++] = m->index_at_level[m->nodes[from[pick].edge >> 1].level];
        at = from[pick].edge;
    }
    return count;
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

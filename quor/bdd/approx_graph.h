// The function nodes of a BDD, which the approximation and decomposition
// methods decide on: a diagram node reached through an even number of
// complemented edges is its own function, through an odd number its
// complement, so one node may stand for two function nodes. Their minterm
// fractions, impacts and parent counts, and the rebuilding of a result from
// what the methods decide per function node.
#pragma once

#include <vector>

#include "bdd/step_support.h"

// A child of a function node: a function node's number, or a constant.
const int DD_FN_ONE = -1;
const int DD_FN_ZERO = -2;

struct dd_fn_graph_t {
    std::vector<dd_edge_t> edge; // the function (its node and phase)
    std::vector<int> child[2];   // [0] else, [1] then
    std::vector<int> level;
    std::vector<double> minterms; // fraction of all assignments
    std::vector<int> bottom_up;   // children before parents
    std::vector<int> top_down;    // by level from the top, then by number
    std::vector<int> position;    // of each function node in top_down

    int size() const { return (int)edge.size(); }
    // The minterm fraction of a child.
    double fraction(int c) const { return c >= 0 ? minterms[c] : c == DD_FN_ONE ? 1.0 : 0.0; }
    // The edge of a child.
    dd_edge_t child_edge(int c) const {
        return c >= 0 ? edge[c] : c == DD_FN_ONE ? DD_ONE : DD_ZERO;
    }
};

// The function nodes of f, which must not be constant; f's is number 0.
void dd_fn_graph_build(dd_manager_t* m, dd_edge_t f, dd_fn_graph_t* graph);
// How many edges of function nodes lead to each function node.
std::vector<int> dd_fn_parent_counts(const dd_fn_graph_t& graph);
// The impacts: the fraction of all assignments whose path from the root
// passes each function node.
std::vector<double> dd_fn_impacts(const dd_fn_graph_t& graph);

// What becomes of each function node in the result.
const int DD_FN_KEEP = -3;
const int DD_FN_DROP = -4; // not in the result at all
struct dd_fn_plan_t {
    std::vector<int> fate;    // DD_FN_KEEP, DD_FN_DROP, DD_FN_ZERO, or the
                              // function node whose result replaces it
    std::vector<char> cut[2]; // kept nodes: the edge to that child goes to 0
    explicit dd_fn_plan_t(int size) : fate(size, DD_FN_KEEP) {
        cut[0].assign(size, 0);
        cut[1].assign(size, 0);
    }
};
// The result of a plan, built bottom-up: at most one node per kept
// function node; owned, DD_NO_EDGE when memory runs out.
dd_edge_t dd_fn_rebuild(dd_manager_t* m, const dd_fn_graph_t& graph, const dd_fn_plan_t& plan);

// The superset form of a subset method: the complement of the subset of
// the complement.
inline dd_edge_t dd_complement_owned(dd_edge_t r) { return r ? dd_not(r) : DD_NO_EDGE; }

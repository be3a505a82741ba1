// Steps the ZDD operations share: node access and making, the families
// steps, subsets by one variable, and the joining of literal cofactors
// into a cover. Results carry one reference (owned), DD_NO_EDGE when memory
// runs out.
#pragma once

#include "bdd/step_support.h"

// Levels of ZDD variables that do not exist: below every node, so that no
// set holds them.
const int DD_ZDD_NO_LEVEL = DD_FREE_LEVEL;

inline int dd_zdd_level(const dd_manager_t* m, dd_edge_t f) { return m->nodes[f >> 1].level; }
inline dd_edge_t dd_zdd_then_fast(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].then_edge & ~DD_ZDD_TAG;
}
inline dd_edge_t dd_zdd_else_fast(const dd_manager_t* m, dd_edge_t f) {
    return m->nodes[f >> 1].else_edge;
}
// The level of a ZDD variable, DD_ZDD_NO_LEVEL when it does not exist.
inline int dd_zdd_var_level(const dd_manager_t* m, int index) {
    return index >= 0 && index < m->zdd_var_count ? m->zdd_level_of_index[index] : DD_ZDD_NO_LEVEL;
}

// The node (level, t, e) over children the caller owns, whose references it
// takes over: e itself when t is the empty family.
dd_edge_t dd_zdd_join_owned(dd_manager_t* m, int level, dd_edge_t t, dd_edge_t e);
// Makes the ZDD variables up to the index (at the bottom); 0 when the
// index is out of range.
int dd_zdd_make_vars_up_to(dd_manager_t* m, int index);

/* families (operands borrowed, results owned) */
dd_edge_t dd_zdd_union_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_zdd_intersect_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g);
// The sets holding the variable at `level`, the variable removed, and those
// without it.
dd_edge_t dd_zdd_subset1(dd_manager_t* m, dd_edge_t f, int level);
dd_edge_t dd_zdd_subset0(dd_manager_t* m, dd_edge_t f, int level);
// x * r1 + x' * r0 + rd for the literal pair of ZDD variable `index`: the
// cover whose cofactors they are. Operands borrowed.
dd_edge_t dd_zdd_literal_join(dd_manager_t* m, int index, dd_edge_t r1, dd_edge_t r0, dd_edge_t rd);

// Owned results released together on leaving a scope.
struct dd_owned_t {
    dd_manager_t* m;
    std::vector<dd_edge_t> edges;
    explicit dd_owned_t(dd_manager_t* manager) : m(manager) {}
    ~dd_owned_t() {
        for (dd_edge_t e : edges)
            if (e)
                dd_deref(m, e);
    }
    dd_owned_t(const dd_owned_t&) = delete;
    dd_owned_t& operator=(const dd_owned_t&) = delete;
    // Keeps e for release; returns it (DD_NO_EDGE passes through).
    dd_edge_t hold(dd_edge_t e) {
        edges.push_back(e);
        return e;
    }
};

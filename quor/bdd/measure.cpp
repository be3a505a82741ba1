// Measures of one function: DAG size, support and minterm count.
#include <cmath>
#include <cstring>

#include "bdd/bdd_internal.h"
#include "bdd/node_map.h"

int dd_dag_size(dd_manager_t* m, dd_edge_t f) {
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    dd_free(order);
    return count;
}

int dd_support(dd_manager_t* m, dd_edge_t f, char* in_support) {
    /* a manager without variables may hand no array at all */
    if (m->var_count > 0)
        memset(in_support, 0, (std::size_t)m->var_count);
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    int size = 0;
    for (int i = 0; i < count; i++) {
        uint16_t level = m->nodes[order[i]].level;
        if (level == DD_CONSTANT_LEVEL) continue;
        int index = m->index_at_level[level];
        if (!in_support[index]) {
            in_support[index] = 1;
            size++;
        }
    }
    dd_free(order);
    return size;
}

// The shares of satisfying assignments of each node's function and of its
// complement, computed bottom-up over the nodes (children come first in the
// walk) and scaled to 2^var_count at the end. Both polarities are kept so
// that no share is ever taken as one minus another, which would lose shares
// below the precision of a double.
namespace {

struct shares_t {
    double positive;
    double negative;
};

} // namespace

double dd_count_minterm(dd_manager_t* m, dd_edge_t f, int var_count) {
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    dd_node_map_t<shares_t> shares;
    for (int i = 0; i < count; i++) {
        const dd_node_t* n = &m->nodes[order[i]];
        shares_t value = {1.0, 0.0};
        if (n->level != DD_CONSTANT_LEVEL) {
            shares_t t = *shares.find(n->then_edge >> 1);
            shares_t e = *shares.find(n->else_edge >> 1);
            if (n->else_edge & 1u) e = {e.negative, e.positive};
            value = {(t.positive + e.positive) / 2, (t.negative + e.negative) / 2};
        }
        shares.insert(order[i], value);
    }
    shares_t top = *shares.find(f >> 1);
    dd_free(order);
    return std::ldexp((f & 1u) ? top.negative : top.positive, var_count);
}

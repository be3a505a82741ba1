// Measures of one function: DAG size, support and minterm count.
#include <cmath>
#include <cstring>

#include "bdd/bdd_internal.h"
#include "bdd/node_map.h"
#include "util/util.h"

int dd_dag_size(dd_manager_t* m, dd_edge_t f) {
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    FREE(order);
    return count;
}

int dd_support(dd_manager_t* m, dd_edge_t f, char* in_support) {
    memset(in_support, 0, (std::size_t)m->var_count);
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    int size = 0;
    for (int i = 0; i < count; i++) {
        uint16_t level = m->nodes[order[i]].level;
        if (level == DD_CONSTANT_LEVEL)
            continue;
        int index = m->index_at_level[level];
        if (!in_support[index]) {
            in_support[index] = 1;
            size++;
        }
    }
    FREE(order);
    return size;
}

// The share of satisfying assignments, computed bottom-up over the nodes
// (children come first in the walk), scaled to 2^var_count at the end.
double dd_count_minterm(dd_manager_t* m, dd_edge_t f, int var_count) {
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    dd_node_map_t<double> share;
    for (int i = 0; i < count; i++) {
        const dd_node_t* n = &m->nodes[order[i]];
        double value = 1.0;
        if (n->level != DD_CONSTANT_LEVEL) {
            double then_share = *share.find(n->then_edge >> 1);
            double else_share = *share.find(n->else_edge >> 1);
            if (n->else_edge & 1u)
                else_share = 1.0 - else_share;
            value = (then_share + else_share) / 2;
        }
        share.insert(order[i], value);
    }
    double result = *share.find(f >> 1);
    if (f & 1u)
        result = 1.0 - result;
    FREE(order);
    return std::ldexp(result, var_count);
}

// The value of a node: what collapsing it into its fanouts costs in
// factored literals; its printing and the comparisons that sort by it.
#include <cstdio>

#include "factor/factor.h"
#include "node/node.h"

int node_value(node_t* node) {
    if (node->type == NODE_PI || node->type == NODE_PO)
        return VALUE_INFINITY;

    /* uses in the internal fanouts; whether it feeds an output */
    int uses = 0;
    bool feeds_output = false, internal_fanout = false;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (fanout->type == NODE_PO) {
            feeds_output = true;
            continue;
        }
        internal_fanout = true;
        factor(fanout);
        uses += factor_num_used(fanout, node);
    }
    if (!internal_fanout)
        return VALUE_INFINITY;

    /* the node's own literals */
    factor(node);
    int literals = factor_num_literal(node);
    return feeds_output ? uses * (literals - 1) : uses * (literals - 1) - literals;
}

void value_print(FILE* fp, node_t* node) {
    int value = node_value(node);
    if (value > 1073741823)
        fprintf(fp, "%s:\t(inf)\n", node_name(node));
    else
        fprintf(fp, "%s:\t%d\n", node_name(node), value);
}

int value_cmp_inc(const void* a, const void* b) {
    return node_value(*(node_t* const*)a) - node_value(*(node_t* const*)b);
}

int value_cmp_dec(const void* a, const void* b) {
    return node_value(*(node_t* const*)b) - node_value(*(node_t* const*)a);
}

// The quick phase of act_map: a node is complemented in place when that
// lowers the summed block count of the node and its fanouts.
#include <cstdio>
#include <vector>

#include "pld/act_internal.h"
#include "util/util.h"

namespace {

// Replaces a node's record by a new one; the key stays.
void replace_record(st_table_t* cost_table, node_t* node, act_cost_t* record) {
    char** slot = nullptr;
    st_find(cost_table, node_long_name(node), &slot);
    free_cost_struct((act_cost_t*)*slot);
    *slot = (char*)record;
}

} // namespace

int act_quick_phase(network_t* network, act_map_options_t* options, st_table_t* cost_table) {
    if (ACT_DEBUG)
        printf("-------entering act_quick_phase--------\n");
    int total = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        node_function_t function = node_function(node);
        if (function == FUNC_PI || function == FUNC_PO)
            continue;
        if (ACT_DEBUG)
            node_print(stdout, node);
        if (is_anyfo_PO(node))
            continue;

        /* the node complemented, it and its fanouts costed again */
        node_invert(node);
        std::vector<node_t*> nodes = {node};
        for (node_t* fanout : node_fanouts(node))
            nodes.push_back(fanout);
        std::vector<act_cost_t*> records;
        int gain = 0;
        for (std::size_t k = 0; k < nodes.size(); k++) {
            act_cost_t* record = act_evaluate_map_cost(nodes[k], options, nullptr, nullptr, nullptr);
            gain += cost_of_node(nodes[k], cost_table) - record->cost;
            records.push_back(record);
            if (k == 0 && ACT_DEBUG)
                printf(" num_fo = %d\n", node_num_fanout(node));
        }
        if (ACT_DEBUG)
            printf(" gain from node %s = %d\n", node_long_name(node), gain);

        /* kept only when strictly cheaper */
        if (gain <= 0) {
            node_invert(node);
            for (std::size_t k = records.size(); k-- > 0;)
                free_cost_struct(records[k]);
            continue;
        }
        total += gain;
        for (std::size_t k = 0; k < nodes.size(); k++)
            replace_record(cost_table, nodes[k], records[k]);
    }
    array_free(order);
    if (ACT_DEBUG)
        printf("*******TOTAL_GAIN from act_quick_phase = %d******\n", total);
    return total;
}

// Deleting a node with the logic that fed only it, and collapsing a node of
// at most one fanin into its fanouts.
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"

void speed_network_delete_node(network_t* network, node_t* node) {
    std::vector<node_t*> worklist = {node};
    while (!worklist.empty()) {
        node_t* current = worklist.back();
        worklist.pop_back();

        /* the internal fanins that fed this node alone go with it; primary
           inputs stay, so the network keeps its interface */
        std::vector<node_t*> dead_fanins;
        for (int i = 0; i < node_num_fanin(current); i++) {
            node_t* fanin = node_get_fanin(current, i);
            if (fanin->type == NODE_INTERNAL && node_num_fanout(fanin) == 1)
                dead_fanins.push_back(fanin);
        }
        network_delete_node(network, current);
        worklist.insert(worklist.end(), dead_fanins.rbegin(), dead_fanins.rend());
    }
}

void speed_delete_single_fanin_node(network_t* network, node_t* node) {
    if (node_num_fanin(node) > 1)
        return;
    for (node_t* fanout : node_fanouts(node))
        node_collapse(fanout, node);
    if (node_num_fanout(node) == 0)
        speed_network_delete_node(network, node);
}

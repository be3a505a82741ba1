// Visits of every node of a network, each after all of its fanins or each
// after all of its fanouts.
#include "map/map.h"
#include "network/network.h"

namespace {

void visit_all(array_t* order, void (*visit)(node_t*)) {
    for (int i = 0; i < array_length(order); i++)
        visit(array_item(node_t*, order, i));
    array_free(order);
}

} // namespace

void bin_for_all_nodes_inputs_first(network_t* network, void (*visit)(node_t*)) {
    visit_all(network_dfs(network), visit);
}

void bin_for_all_nodes_outputs_first(network_t* network, void (*visit)(node_t*)) {
    visit_all(network_dfs_from_input(network), visit);
}

// The log of the nodes that fanout trees add during one optimisation run,
// and the clean-up that takes them out again and clears every gate binding
// so the network can be mapped once more.
#include "map/fanout_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

map_options_t log_options = DEFAULT_OPTIONS;
array_t* node_log = nullptr;

int keeps_binding(node_t* node) {
    if (node->type == NODE_PI)
        return 1;
    node_function_t function = node_function(node);
    return function == FUNC_ZERO || function == FUNC_ONE;
}

void clear_gate_binding(node_t* node) {
    map_t* record = map_record_of(node);
    if (!record)
        return;
    record->gate = nullptr;
    FREE(record->fanin_binding);
    record->ninputs = 0;
}

} // namespace

void fanout_log_init(map_options_t* options) {
    log_options = *options;
    if (node_log)
        array_free(node_log);
    node_log = log_options.log_nodes ? array_make(node_t*, 0) : nullptr;
}

void fanout_log_register_node(node_t* node) {
    if (node_log)
        array_store_last(node_t*, node_log, node);
}

void fanout_log_cleanup_network(network_t* network) {
    /* the logged nodes, the latest first */
    if (node_log) {
        for (int i = array_length(node_log) - 1; i >= 0; i--) {
            node_t* node = array_item(node_t*, node_log, i);
            if (keeps_binding(node))
                continue;
            clear_gate_binding(node);
            network_delete_node(network, node);
        }
        array_free(node_log);
        node_log = nullptr;
    }
    /* every other binding */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (!keeps_binding(node))
            clear_gate_binding(node);
    }
}

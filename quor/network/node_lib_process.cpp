// A gate's network brought into the form the gate library keeps: collapsed,
// minimised, and every internal node over all primary inputs in input order.
#include <vector>

#include "network/network.h"
#include "util/util.h"

void node_lib_process(network_t* network) {
    /* two-level form, each node minimised without don't cares */
    network_collapse(network);
    std::vector<node_t*> internal;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type == NODE_INTERNAL)
            internal.push_back(node);
    }
    for (node_t* node : internal)
        node_simplify_replace(node, nullptr, SIM_ESPRESSO);

    /* every internal node over all inputs, in input order */
    std::vector<node_t*> inputs;
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        inputs.push_back((node_t*)item->data);
    int n = (int)inputs.size();
    for (node_t* node : internal) {
        set_family_t* cover = node_sf_adjust(node, inputs.data(), n);
        node_t** fanin = n ? nodevec_dup(inputs.data(), n) : nullptr;
        node_replace_internal(node, fanin, n, cover);
    }
}

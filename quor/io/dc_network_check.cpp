// The check of an external don't-care network against its care network: the
// outputs of latch inputs and controls take their names in the don't-care
// network, and every input and output of the don't-care network must name a
// node of the care network.
#include "io/io_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// The don't-care output of a latch input or control output F, which the
// don't-care network names after the node F stands for; 0 after an error.
int name_fake_output(network_t* dc, node_t* output) {
    node_t* driver = output->fanin[0];
    node_t* real_output = nullptr;

    /* the driver also drives real outputs: F is a buffer of the don't-care
       function of the first of them */
    if (io_rpo_fanout_count(driver, &real_output) > 0) {
        node_t* dc_node = network_find_node(dc, real_output->name);
        if (!dc_node)
            return 1;
        node_t* buffer = node_literal(dc_node->type == NODE_PO ? dc_node->fanin[0] : dc_node, 1);
        buffer->name = util_strsav(output->name);
        network_add_node(dc, buffer);
        network_add_primary_output(dc, buffer);
        return 1;
    }

    /* otherwise the don't-care output named after the driver takes F's name */
    node_t* dc_node = network_find_node(dc, driver->name);
    if (!dc_node)
        return 1;
    if (dc_node->type != NODE_PO) {
        read_error("fatal: %s is not a primary output in the external don't care network",
                   driver->name);
        return 0;
    }
    network_change_node_name(dc, dc_node, util_strsav(output->name));
    return 1;
}

// Every output (every input) of the don't-care network must name a node of
// the care network; 0 after the error naming the first that does not.
int names_known(network_t* network, lsList_t* nodes, int outputs) {
    for (lsHandle_t* item = nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (network_find_node(network, node->name))
            continue;
        if (outputs)
            read_error("fatal: output %s appears only in the external don't care network.\n",
                       node->name);
        else
            read_error("fatal: input %s appears only in the external don't care  network.\n",
                       node->name);
        return 0;
    }
    return 1;
}

int check(network_t* network, network_t* dc) {
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (network_is_real_po(network, output) || output->fanin[0]->type == NODE_PI)
            continue;
        if (!name_fake_output(dc, output))
            return 0;
    }
    return names_known(network, dc->po, 1) && names_known(network, dc->pi, 0);
}

} // namespace

void dc_network_check(network_t* network, int* result) {
    if (!check(network, network->dc_network)) {
        *result = 0;
        network_free(network);
    }
}

// The `print` command: the functions of nodes, or of their complements, of
// the network or of its don't-care network.
#include <cstdio>

#include "array/array.h"
#include "command/command.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

int print_usage() {
    fprintf(quorerr, "usage: print [-d] [-n] n1 n2 ...\n");
    return 1;
}

// Deletes an output of the don't-care copy, and its driver when nothing
// else reads it.
void delete_dc_output(network_t* dc, node_t* output) {
    node_t* driver = output->fanin[0];
    network_delete_node(dc, output);
    if (lsLength(driver->fanout) == 0)
        network_delete_node(dc, driver);
}

// A copy of the don't-care network whose outputs for latch inputs and
// controls carry the names the care network shows for them.
network_t* visible_dc_copy(network_t* network) {
    network_t* dc = network_dup(network->dc_network);
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (network_is_real_po(network, output))
            continue;
        node_t* dc_output = network_find_node(dc, output->name);
        if (!dc_output || dc_output->type != NODE_PO)
            continue;

        /* an output standing for an input or a real output is left out */
        node_t* driver = output->fanin[0];
        if (driver->type == NODE_PI || io_rpo_fanout_count(driver, nullptr) > 0 ||
            network_find_node(dc, driver->name))
            delete_dc_output(dc, dc_output);
        else
            network_change_node_name(dc, dc_output, util_strsav(driver->name));
    }
    return dc;
}

} // namespace

int com_print(network_t** network, int argc, char** argv) {
    /* options */
    int negative = 0, dont_care = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "nd")) != -1;) {
        if (option == 'n')
            negative = 1;
        else if (option == 'd')
            dont_care = 1;
        else
            return print_usage();
    }

    /* the network, or the don't-care network under the care network's names */
    network_t* shown = *network;
    network_t* copy = nullptr;
    if (dont_care) {
        if (!(*network)->dc_network)
            return 0;
        shown = copy = visible_dc_copy(*network);
    }

    /* the selected nodes in order */
    array_t* nodes = com_get_nodes(shown, argc - util_optind + 1, argv + util_optind - 1);
    int result = 0;
    if (array_length(nodes) == 0) {
        result = print_usage();
    } else {
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            if (negative)
                node_print_negative(quorout, node);
            else
                node_print(quorout, node);
        }
    }
    array_free(nodes);
    network_free(copy);
    return result;
}

// The `print_io` command: the primary inputs and outputs of the network or of
// its don't-care network, or the fanins and fanouts of nodes.
#include <cstdio>

#include "array/array.h"
#include "command/command.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The node's name in the current name mode.
const char* shown_name(node_t* node) {
    return name_mode == LONG_NAME_MODE ? node->name : node->short_name;
}

void print_fans(node_t* node) {
    fprintf(quorout, "%s\n", shown_name(node));
    fprintf(quorout, "   inputs:  ");
    for (int i = 0; i < node->nin; i++)
        fprintf(quorout, " %s", shown_name(node->fanin[i]));
    fprintf(quorout, "\n   outputs: ");
    for (lsHandle_t* item = node->fanout->first; item; item = item->next)
        fprintf(quorout, " %s", shown_name(((fanout_t*)item->data)->fanout));
    fprintf(quorout, "\n");
}

// One output of the list: a latch input or control whose driver also drives
// real outputs shows the first of those (for a don't-care output, only when
// that driver is no primary input).
void print_output(network_t* network, node_t* output, int dont_care) {
    node_t* real_output = nullptr;
    if (output->type == NODE_PO && !network_is_real_po(network, output) &&
        io_rpo_fanout_count(output->fanin[0], &real_output) > 0 &&
        !(dont_care && output->fanin[0]->type == NODE_PI))
        fprintf(quorout, " {%s} (latch input)", shown_name(real_output));
    else
        fprintf(quorout, " %s", shown_name(output));
}

void print_io_lists(network_t* network, int dont_care) {
    network_t* listed = dont_care ? network->dc_network : network;
    fprintf(quorout, "primary inputs:  ");
    for (lsHandle_t* item = listed->pi->first; item; item = item->next)
        fprintf(quorout, " %s", shown_name((node_t*)item->data));
    fprintf(quorout, "\n");

    /* outputs of the don't-care network stand for those of the care network */
    fprintf(quorout, "primary outputs: ");
    for (lsHandle_t* item = listed->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (dont_care) {
            output = network_find_node(network, output->name);
            if (!output) {
                fprintf(quorout, " \n Error: %s not in care network \n",
                        shown_name((node_t*)item->data));
                continue;
            }
        }
        print_output(network, output, dont_care);
    }
    fprintf(quorout, "\n");
}

} // namespace

int com_print_io(network_t** network, int argc, char** argv) {
    /* option -d: the don't-care network */
    int dont_care = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "d")) != -1;) {
        if (option != 'd') {
            fprintf(quorerr, "print_io [-d] [n1 n2 ...]\n");
            return 1;
        }
        dont_care = 1;
    }
    if (dont_care && !(*network)->dc_network)
        return 0;

    /* the inputs and outputs, or the fans of the nodes named */
    if (util_optind >= argc) {
        print_io_lists(*network, dont_care);
        return 0;
    }
    network_t* chosen = dont_care ? (*network)->dc_network : *network;
    array_t* nodes = com_get_nodes(chosen, argc - util_optind + 1, argv + util_optind - 1);
    for (int i = 0; i < array_length(nodes); i++)
        print_fans(array_item(node_t*, nodes, i));
    array_free(nodes);
    return 0;
}

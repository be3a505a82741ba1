// The plot stream: the structure of a network sent to the graphics front
// end as a "blif" block of the graphics line protocol.
#include <cstdio>
#include <cstring>

#include "command/command.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

int plot_usage(const char* command) {
    fprintf(quorout, "usage: %s [-n name] [-i] [-k] [-g geom] [-r]\n", command);
    fprintf(quorout, "    -k\t\tclose plot window.\n");
    fprintf(quorout, "    -r\t\treplace plot with updated network.\n");
    fprintf(quorout, "    -i\t\tuse internal node names.\n");
    fprintf(quorout, "    -g geom\tinitial geometry, WxH+X+Y formats\n");
    fprintf(quorout, "    -n name\tuse name instead of network name.\n");
    return 1;
}

// The name a node shows in the current name mode, without the braces that
// listings put around outputs.
const char* mode_name(node_t* node) {
    return name_mode == LONG_NAME_MODE ? node->name : node->short_name;
}

} // namespace

void io_plot_network(FILE* stream, network_t* network, int internal_names) {
    lsGen_t* gen;
    node_t* node;

    /* the model, its real inputs and outputs */
    fprintf(stream, ".model\t%s\n", network_name(network));
    fprintf(stream, ".inputs");
    foreach_primary_input(network, gen, node) {
        if (network_is_real_pi(network, node))
            fprintf(stream, "\t%s", node->name);
    }
    fprintf(stream, "\n.outputs");
    foreach_primary_output(network, gen, node) {
        if (network_is_real_po(network, node))
            fprintf(stream, "\t%s", node->name);
    }
    fprintf(stream, "\n");

    /* every node with fanins, with its label when it shows another name */
    foreach_node(network, gen, node) {
        if (node->nin == 0)
            continue;
        fprintf(stream, ".node\t%s", node->name);
        for (int i = 0; i < node->nin; i++)
            fprintf(stream, "\t%s", node->fanin[i]->name);
        fprintf(stream, "\n");
        if (!internal_names && strcmp(mode_name(node), node->name) != 0)
            fprintf(stream, ".label\t%s\t%s\n", node->name, mode_name(node));
    }

    /* the latches */
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        fprintf(stream, ".latch\t%s\t%s\n", latch->latch_input->name, latch->latch_output->name);
    }
}

int com_plot_blif(network_t** network, int argc, char** argv) {
    /* options */
    const char* name = nullptr;
    const char* geometry = nullptr;
    const char* command = "new";
    int internal_names = 0, close_window = 0, dont_cares = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "n:dikrg:")) != -1;) {
        switch (option) {
        case 'n':
            name = util_optarg;
            break;
        case 'd':
            dont_cares = 1;
            break;
        case 'i':
            internal_names = 1;
            break;
        case 'k':
            close_window = 1;
            break;
        case 'r':
            command = "replace";
            break;
        case 'g':
            geometry = util_optarg;
            break;
        default:
            return plot_usage(argv[0]);
        }
    }
    if (!*network) {
        plot_usage(argv[0]);
        return 0;
    }
    if (!name)
        name = network_name(*network);

    /* closing the window is all that -k does */
    if (close_window) {
        com_graphics_exec("blif", name, "close", "");
        return 0;
    }

    /* a missing don't-care network is nothing to plot, like a missing network */
    network_t* plotted = dont_cares ? (*network)->dc_network : *network;
    if (!plotted) {
        plot_usage(argv[0]);
        return 0;
    }

    /* the block: geometry only for a new plot */
    FILE* stream = com_graphics_open("blif", name, command);
    if (geometry && strcmp(command, "new") == 0)
        fprintf(stream, ".geometry\t%s\n", geometry);
    io_plot_network(stream, plotted, internal_names);
    com_graphics_close(stream);
    return 0;
}

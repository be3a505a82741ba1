// The graph a network carries: finding it, installing a graph on the
// current network, the network's copy and release hooks, and the usage
// printer of the package's commands.
#include <cstdio>

#include "astg/astg_internal.h"
#include "network/network.h"

int astg_debug_flag = 0;

astg_graph_t* astg_current(network_t* network) { return network ? network->astg : nullptr; }

namespace {

// A new empty network holding the graph, after the graph's changed daemons.
network_t* network_for(astg_graph_t* graph) {
    astg_do_daemons(graph, nullptr, ASTG_DAEMON_INVALID);
    network_t* network = network_alloc();
    network->astg = graph;
    return network;
}

} // namespace

network_t* astg_set_current(network_t** network, astg_graph_t* graph, int replace) {
    /* no network yet */
    if (!*network) {
        if (graph) {
            if (replace)
                *network = network_for(graph);
            else {
                *network = network_alloc();
                (*network)->astg = graph;
            }
        }
        return *network;
    }

    /* replace: the network goes, the graph continues in a new one */
    if (replace) {
        if ((*network)->astg == graph)
            (*network)->astg = nullptr;
        network_free(*network);
        *network = graph ? network_for(graph) : nullptr;
        return *network;
    }

    /* attach: the old graph goes (or is only detached for no graph) */
    if ((*network)->astg != graph) {
        if (graph)
            astg_delete((*network)->astg);
        (*network)->astg = graph;
    }
    return *network;
}

astg_graph_t* astg_dup(astg_graph_t* astg) { return astg_duplicate(astg, nullptr); }

void astg_free(astg_graph_t* astg) { astg_delete(astg); }

void astg_usage(const char* const* usage, const char* command) {
    for (; *usage; usage++) {
        printf(*usage, command);
        printf("\n");
    }
}

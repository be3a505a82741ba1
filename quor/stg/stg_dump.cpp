// The printed form of a state transition graph: its start state, the
// inputs and outputs of the network that carries it, and every transition.
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"

using namespace stg_internal;

namespace {

// The display names of the list's nodes that are no latch ends, each
// followed by two blanks.
void print_terminals(lsList_t* terminals) {
    for (lsHandle_t* item = terminals->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (!network_latch_end(node))
            fprintf(quorout, "%s  ", node_name(node));
    }
}

} // namespace

void stg_dump_graph(stg_t* stg, network_t* network) {
    if (!stg) {
        fprintf(quorout, "NIL stg\n");
        return;
    }
    fprintf(quorout, "\nInitial state %s\n", name_text(get_state(stg, STG_START_STATE)));

    /* the network's inputs and outputs */
    if (network) {
        fprintf(quorout, "PI list: ");
        print_terminals(network->pi);
        fprintf(quorout, "\nPO list: ");
        print_terminals(network->po);
        fprintf(quorout, "\n");
    }

    /* the transitions, state by state */
    fprintf(quorout, "PresentState input  output NextState\n");
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        for (lsHandle_t* out = g_get_out_edges(state)->first; out; out = out->next) {
            edge_t* transition = (edge_t*)out->data;
            fprintf(quorout, "%s %s %s %s\n", name_text(state), cube_of(transition),
                    outputs_of(transition), name_text(g_e_dest(transition)));
        }
    }
    fprintf(quorout, "\n");
}

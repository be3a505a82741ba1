// The set_state and print_state commands: the latches' current values and
// the state transition graph's current state, set and shown.
#include <cstdio>
#include <cstring>

#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "sim/sim_internal.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

int set_state_usage() {
    fprintf(quorerr, "usage: set_state [-s] [-i] [state_name]\n");
    return 1;
}

#define foreach_latch_of(network, item, latch)                                                     \
    for (lsHandle_t* item = (network)->latch->first; item && ((latch) = (latch_t*)item->data, 1);  \
         item = item->next)

// Every latch back at its initial value, the graph at its start state.
void reset_state(network_t* network, stg_t* stg) {
    latch_t* latch;
    foreach_latch_of(network, item, latch) latch->current_value = latch->initial_value;
    stg_reset(stg);
}

// 1 when the text gives one value per latch, each 0 or 1; else a message.
int latch_values_ok(network_t* network, const char* text) {
    int latches = lsLength(network->latch);
    if ((int)strlen(text) != latches) {
        fprintf(quorerr, "set_state: network had %d latches; %d values were supplied.\n", latches,
                (int)strlen(text));
        return 0;
    }
    for (const char* c = text; *c; c++)
        if (*c != '0' && *c != '1') {
            fprintf(quorerr, "set_state: bad value '%c' -- should be 0 or 1\n", *c);
            return 0;
        }
    return 1;
}

} // namespace

int com_set_state(network_t** network, int argc, char** argv) {
    stg_t* stg = network_stg(*network);
    int has_inputs = network_num_pi(*network) > 0;
    if (!has_inputs && !stg)
        return 0;

    /* -s the graph only, -i the network only; neither or both: both */
    int graph_only, network_only;
    if (!sim_read_part_options(argc, argv, &graph_only, &network_only))
        return set_state_usage();
    int set_network = network_only || !graph_only;
    int set_graph = graph_only || !network_only;

    /* no state: back to the start, whatever the options */
    if (util_optind == argc) {
        reset_state(*network, stg);
        return 0;
    }
    if (argc - util_optind > 1) {
        fprintf(quorerr, "set_state: one state must be given\n");
        return set_state_usage();
    }
    const char* text = argv[util_optind];

    /* every part checked before anything changes */
    int latches_set = set_network && lsLength((*network)->latch) > 0;
    if (latches_set && !latch_values_ok(*network, text))
        return set_state_usage();
    vertex_t* state = nullptr;
    if (set_graph && stg) {
        int by_encoding = set_network && has_inputs;
        state =
            by_encoding ? stg_get_state_by_encoding(stg, text) : stg_get_state_by_name(stg, text);
        if (!state) {
            fprintf(quorerr, "set_state: state with %s name %s not found in stg\n",
                    by_encoding ? "encoding" : "symbolic", text);
            return set_state_usage();
        }
    }

    /* the latches in list order, then the graph */
    if (latches_set) {
        latch_t* latch;
        int i = 0;
        foreach_latch_of(*network, item, latch) latch->current_value = text[i++] - '0';
    }
    if (state)
        stg_set_current(stg, state);
    return 0;
}

int com_print_state(network_t** network, int argc, char**) {
    if (argc != 1) {
        fprintf(quorerr, "usage:  print_state\n");
        return 1;
    }

    fprintf(quorout, "\n");
    if (network_num_pi(*network) > 0) {
        fprintf(quorout, "Network state: ");
        latch_t* latch;
        foreach_latch_of(*network, item, latch) fprintf(quorout, "%d", latch->current_value);
        fprintf(quorout, "\n\n");
    }
    stg_t* stg = network_stg(*network);
    if (stg) {
        vertex_t* state = (vertex_t*)g_get_g_slot_static(stg, STG_CURRENT_STATE);
        fprintf(quorout, "STG state: %s (%s)\n\n", sim_state_name(state),
                sim_state_encoding(state));
    }
    return 0;
}

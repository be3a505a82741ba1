// Steps shared by the commands that turn a signal transition graph into a
// state transition graph or a circuit: the initial marking check, the
// clearing of the network, and the input and output name lists.
#include <cstdio>

#include "astg/astg_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

int bwd_check_initial_marking(astg_graph_t* astg, astg_scode* initial_code) {
    if (!astg->has_marking && !astg_one_sm_token(astg)) {
        fprintf(quorerr, "cannot find the initial state\n");
        fprintf(quorerr, "please define one in the STG with .marking\n");
        return 1;
    }
    int status = astg_initial_state(astg, initial_code);
    if (status != 0 && status != 4) {
        fprintf(quorerr, "inconsistency during token flow\n");
        astg_sel_show(astg);
        return 1;
    }
    return 0;
}

void bwd_clear_network(network_t* network) {
    /* every node after its fanouts; a latch goes before its ends */
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (latch_t* latch = latch_from_node(node))
            network_delete_latch(network, latch);
        network_delete_node(network, node);
    }
    array_free(order);
}

array_t* bwd_input_names(astg_graph_t* astg, int all_inputs) {
    array_t* names = array_make(char*, 0);
    for (astg_signal_t* signal = astg->first_signal; signal; signal = signal->next) {
        if (signal->type == ASTG_DUMMY_SIG)
            continue;
        if (signal->type == ASTG_INPUT_SIG)
            array_store_last(char*, names, util_strsav(signal->name));
        else if (all_inputs)
            array_store_last(char*, names, util_strsav(bwd_fake_pi_name(signal->name)));
    }
    return names;
}

array_t* bwd_output_names(astg_graph_t* astg) {
    array_t* names = array_make(char*, 0);
    for (astg_signal_t* signal = astg->first_signal; signal; signal = signal->next)
        if (signal->type == ASTG_OUTPUT_SIG || signal->type == ASTG_INTERNAL_SIG)
            array_store_last(char*, names, util_strsav(bwd_fake_po_name(signal->name)));
    return names;
}

// Removal of redundant latches: latches that are functions of the others
// over the reachable states, boot latches, then local forward retiming.
#include <vector>

#include "command/command.h"
#include "io/io.h"
#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// The latch whose output is `output` goes; its input reads `replacement`
// instead of its old driver and is connected to the output, so the output's
// fanouts read the replacement.
void replace_latch(network_t* network, node_t* output, node_t* replacement) {
    latch_t* latch = latch_from_node(output);
    node_t* input = latch->latch_input;
    node_t* old_driver = node_get_fanin(input, 0);
    network_delete_latch(network, latch);
    node_patch_fanin(input, old_driver, replacement);
    node_scc(input);
    network_connect(input, output);
}

/* ---- phase 1: recoding functions ---- */

// step 2: the latch output of the network itself for each state variable
// (null when the variable's name is unknown)
array_t* latch_outputs_of_state_vars(network_t* network, prl_seq_info_t* info, array_t* names) {
    array_t* outputs = array_make(node_t*, array_length(info->state_vars));
    for (int i = 0; i < array_length(info->state_vars); i++) {
        int id = bdd_top_var_id(array_item(bdd_t*, info->state_vars, i));
        char* name = id < array_length(names) ? array_item(char*, names, id) : nullptr;
        array_store_last(node_t*, outputs, name ? network_find_node(network, name) : nullptr);
    }
    return outputs;
}

// The network computing the recoding function, simplified with its don't
// cares, without inputs it does not read.
network_t* recoding_network(prl_removal_candidate_t* candidate, array_t* names) {
    network_t* recoding = ntbdd_bdd_single_to_network(candidate->onset, "dummy_name!", names);
    recoding->dc_network = ntbdd_bdd_single_to_network(candidate->dcset, "dummy_name!", names);
    com_execute(&recoding, "collapse; full_simplify");
    std::vector<node_t*> unused;
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(recoding, gen, pi) {
        if (node_num_fanout(pi) == 0)
            unused.push_back(pi);
    }
    for (node_t* node : unused)
        network_delete_node(recoding, node);
    return recoding;
}

// step 4.2: the latch is replaced by a copy of its recoding function
void recode_latch(network_t* network, node_t* output, prl_removal_candidate_t* candidate,
                  array_t* names) {
    network_t* recoding = recoding_network(candidate, names);
    Prl_SetupCopyFields(network, recoding);
    node_t* copy = Prl_CopySubnetwork(network, node_get_fanin(network_get_po(recoding, 0), 0));
    network_free(recoding);
    replace_latch(network, output, copy);
}

// The latch output of a candidate: the entry of its variable's position.
node_t* candidate_output(prl_removal_candidate_t* candidate, array_t* state_vars, array_t* outputs) {
    int id = bdd_top_var_id(candidate->var);
    for (int i = 0; i < array_length(state_vars); i++)
        if (bdd_top_var_id(array_item(bdd_t*, state_vars, i)) == id)
            return array_item(node_t*, outputs, i);
    return nullptr;
}

void remove_recodable_latches(network_t* network, prl_options_t* options) {
    /* step 1: the reachable states after the don't-care network */
    network_t* copy = network_dup(network);
    prl_seq_info_t* info = Prl_SeqInitNetwork(copy, options);
    if (!info->init_states) { // the time limit expired
        Prl_SeqInfoFree(info, options);
        network_free(copy);
        return;
    }
    bdd_t* dc = Prl_GetSimpleDc(info);
    bdd_t* care = dc ? bdd_not(dc) : nullptr;
    if (dc)
        bdd_free(dc);
    bdd_t* reachable = care ? bdd_smooth(care, info->input_vars) : nullptr;
    if (care)
        bdd_free(care);
    if (network->dc_network && reachable && bdd_is_tautology(reachable, 1))
        fprintf(quorerr, "no reachability information found in don't care network\n");

    /* steps 2 and 3 */
    array_t* names = options->extract_input_names(info);
    array_t* outputs = latch_outputs_of_state_vars(network, info, names);
    array_t* candidates =
        reachable ? prl_find_removal_candidates(reachable, info->state_vars, outputs, options) : nullptr;

    /* step 4 */
    for (int i = 0; candidates && i < array_length(candidates); i++) {
        if (util_time_limit_expired())
            break;
        prl_removal_candidate_t* candidate = array_item(prl_removal_candidate_t*, candidates, i);
        node_t* output = candidate_output(candidate, info->state_vars, outputs);
        if (!output)
            continue;
        int distance = prl_latch_output_distance(output);
        if (distance < options->max_depth)
            recode_latch(network, output, candidate, names);
        else if (options->verbose > 0)
            fprintf(quorerr, "latch [%s,%d] too far: kept\n", io_name(output, 0), distance);
    }

    /* step 5 */
    if (candidates)
        prl_removal_candidates_free(candidates);
    array_free(outputs);
    array_free(names);
    if (reachable)
        bdd_free(reachable);
    Prl_SeqInfoFree(info, options);
    network_free(copy);
    Prl_RemoveDcNetwork(network);
}

/* ---- phase 2: boot latches ---- */

// The conjunction of the parts, formed pairwise round after round; 1
// without parts. Takes the parts.
bdd_t* conjoin_pairwise(std::vector<bdd_t*> parts, bdd_manager_t* manager) {
    if (parts.empty())
        return bdd_one(manager);
    while (parts.size() > 1) {
        std::vector<bdd_t*> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            next.push_back(bdd_and(parts[i], parts[i + 1], 1, 1));
            bdd_free(parts[i]);
            bdd_free(parts[i + 1]);
        }
        if (parts.size() % 2 == 1)
            next.push_back(parts.back());
        parts = next;
    }
    return parts[0];
}

// step 3: the states with the literal in which every function agrees with
// its behaviour from the initial states, for every input
bdd_t* equivalent_boot_states(prl_seq_info_t* info, bdd_t* literal) {
    std::vector<bdd_t*> parts;
    for (array_t* fns : {info->next_state_fns, info->output_fns}) {
        for (int i = 0; i < array_length(fns); i++) {
            bdd_t* f = array_item(bdd_t*, fns, i);
            bdd_t* g = bdd_and_smooth(f, info->init_states, info->state_vars);
            bdd_t* h = bdd_xnor(g, f);
            bdd_t* agree = bdd_consensus(h, info->input_vars);
            parts.push_back(bdd_and(agree, literal, 1, 1));
            bdd_free(g);
            bdd_free(h);
            bdd_free(agree);
        }
    }
    return conjoin_pairwise(parts, info->manager);
}

// The variable of an input node: its pi_vars entry.
bdd_t* variable_of(prl_seq_info_t* info, node_t* pi) {
    for (int i = 0; i < array_length(info->pi_nodes); i++)
        if (array_item(node_t*, info->pi_nodes, i) == pi)
            return array_item(bdd_t*, info->pi_vars, i);
    return nullptr;
}

// step 4: the latches take their values in the chosen state
void move_initial_state(prl_seq_info_t* info, bdd_t* state) {
    bdd_free(info->init_states);
    info->init_states = bdd_dup(state);
    for (int i = 0; i < array_length(info->po_order); i++) {
        latch_t* latch = latch_from_node(array_item(node_t*, info->po_order, i));
        if (!latch)
            continue;
        bdd_t* var = variable_of(info, latch->latch_output);
        int value = var && bdd_leq(state, var, 1, 1) ? 1 : 0;
        latch->initial_value = value;
        latch->current_value = value;
    }
}

// One pass: the first boot latch that can go goes; true when one went.
bool remove_one_boot_latch(network_t* network, prl_options_t* options) {
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, options);
    latch_t* removed = nullptr;
    int k = 0;
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (removed || !info->init_states || util_time_limit_expired())
            continue;
        node_function_t function = node_function(node_get_fanin(latch->latch_input, 0));
        if (function != FUNC_ZERO && function != FUNC_ONE)
            continue;
        k = function == FUNC_ONE ? 1 : 0;
        bdd_t* var = variable_of(info, latch->latch_output);
        if (latch->initial_value == k || !var)
            continue;
        bdd_t* literal = k ? bdd_dup(var) : bdd_not(var);
        bdd_t* states = equivalent_boot_states(info, literal);
        bdd_free(literal);
        if (!bdd_is_tautology(states, 0)) {
            bdd_t* state = nullptr;
            Prl_GetOneEdge(states, info, &state, nullptr);
            move_initial_state(info, state);
            bdd_free(state);
            removed = latch;
        }
        bdd_free(states);
    }
    Prl_SeqInfoFree(info, options);
    if (!removed)
        return false;
    /* the latch becomes a constant of its (new) initial value */
    node_t* constant = node_constant(k);
    network_add_node(network, constant);
    replace_latch(network, removed->latch_output, constant);
    return true;
}

void remove_boot_latches(network_t* network, prl_options_t* options) {
    for (;;) {
        int n = lsLength(network->latch);
        remove_one_boot_latch(network, options);
        network_sweep(network);
        if (lsLength(network->latch) >= n || util_time_limit_expired())
            return;
    }
}

} // namespace

void Prl_RemoveLatches(network_t* network, prl_options_t* options) {
    remove_recodable_latches(network, options);
    if (options->remove_boot && !util_time_limit_expired())
        remove_boot_latches(network, options);
    if (options->local_retime && !util_time_limit_expired())
        Prl_LocalRetime(network, options->verbose);
}

// Verification of two machines inside an environment: the comparison
// network, the traversal of its states, and the input sequence of a
// difference.
#include <algorithm>
#include <vector>

#include "io/io.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "sim/sim.h"
#include "util/util.h"

namespace {

// step 1: the network's logic copied into check; each real output of the
// network is compared with check's output of its name. false when check
// lacks a real output of that name.
bool add_comparisons(network_t* network, network_t* check, std::vector<node_t*>& comparisons) {
    Prl_SetupCopyFields(check, network);
    std::vector<node_t*> outputs;
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(network, gen, po) outputs.push_back(po);
    for (node_t* o : outputs) {
        node_t* f = network_find_node(check, io_name(o, 0));
        node_t* c = Prl_CopySubnetwork(check, node_get_fanin(o, 0));
        if (!network_is_real_po(network, o)) {
            prl_add_copied_latch(check, o, c);
            continue;
        }
        if (!f || node_type(f) != NODE_PO || !network_is_real_po(check, f))
            return false;
        node_t* left = node_literal(node_get_fanin(f, 0), 1);
        node_t* right = node_literal(c, 1);
        node_t* same = node_xnor(left, right);
        node_free(left);
        node_free(right);
        network_add_node(check, same);
        network_change_node_name(check, same, Prl_DisambiguateName(check, io_name(f, 0), nullptr));
        comparisons.push_back(network_add_primary_output(check, same));
    }
    return true;
}

// step 3: the real outputs that compare nothing go
void keep_comparisons_only(network_t* check, const std::vector<node_t*>& comparisons, int verbose) {
    std::vector<node_t*> others;
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(check, gen, po) {
        if (network_is_real_po(check, po) &&
            std::find(comparisons.begin(), comparisons.end(), po) == comparisons.end())
            others.push_back(po);
    }
    for (node_t* node : others) {
        if (verbose > 0)
            fprintf(quorerr, "Warning: PO \"%s\" is skipped\n", io_name(node, 0));
        network_delete_node(check, node);
    }
}

// The first comparison function that does not contain the set, or -1.
int failing_output(bdd_t* set, prl_seq_info_t* info) {
    for (int i = 0; i < array_length(info->output_fns); i++)
        if (!bdd_leq(set, array_item(bdd_t*, info->output_fns, i), 1, 1))
            return i;
    return -1;
}

// One traversal from the initial states: -1 when every reached state
// passes every comparison (or the engine gave up), else the first failing
// comparison output. With `steps`, a copy of the reached set at the start
// of each step is appended.
int traverse(prl_seq_info_t* info, prl_options_t* options, std::vector<bdd_t*>* steps) {
    if (!info->init_states) // the time limit expired while they were built
        return -1;
    bdd_t* frontier = bdd_dup(info->init_states);
    bdd_t* reached = bdd_dup(info->init_states);
    int failed = -1;
    for (;;) {
        if (steps)
            steps->push_back(bdd_dup(reached));
        failed = failing_output(frontier, info);
        if (failed >= 0 || util_time_limit_expired())
            break;
        bdd_t* image = options->compute_next_states(frontier, info, options);
        bdd_free(frontier);
        frontier = nullptr;
        if (!image)
            break;
        if (prl_add_image(image, &reached, &frontier, info, options))
            break;
    }
    if (frontier)
        bdd_free(frontier);
    bdd_free(reached);
    return failed;
}

// step 6.2: the input cubes of a path from the initial states to a state
// where comparison output `failed` is 0, in time order; none when the
// engine gave up on the way (an expired time limit)
std::vector<bdd_t*> failing_inputs(prl_seq_info_t* info, prl_options_t* options,
                                   std::vector<bdd_t*>& steps, int failed) {
    std::vector<bdd_t*> inputs(steps.size(), nullptr);
    int j = (int)steps.size() - 1;
    bdd_t* edges = bdd_and(steps[j], array_item(bdd_t*, info->output_fns, failed), 1, 0);
    while (edges) {
        bdd_t* state = nullptr;
        Prl_GetOneEdge(edges, info, &state, &inputs[j]);
        bdd_free(edges);
        edges = nullptr;
        if (!state || !inputs[j] || j == 0) {
            if (state)
                bdd_free(state);
            break;
        }
        bdd_t* previous = options->compute_reverse_image(state, info, options);
        bdd_free(state);
        if (!previous)
            break;
        edges = bdd_and(previous, steps[j - 1], 1, 1);
        bdd_free(previous);
        j--;
    }
    if (j == 0 && inputs[0])
        return inputs;
    for (bdd_t* f : inputs)
        if (f)
            bdd_free(f);
    return {};
}

// steps 6.3 to 6.5: the composition simulated on the input sequence
void print_trace(network_t* check, prl_seq_info_t* info, array_t* records,
                 const std::vector<bdd_t*>& inputs) {
    for (lsHandle_t* item = check->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        latch->current_value = latch->initial_value;
    }
    array_t* order = network_dfs(check);
    for (int i = 0; i < array_length(records); i++)
        fprintf(quorout, "%s ", array_item(prl_env_input_t*, records, i)->name);
    fprintf(quorout, "\n");
    st_table_t* vars = Prl_GetPiToVarTable(info);
    for (bdd_t* cube : inputs) {
        array_t* values = array_make(int, network_num_pi(check));
        for (int i = 0; i < network_num_pi(check); i++) {
            node_t* pi = network_get_pi(check, i);
            latch_t* latch = latch_from_node(pi);
            int value = 0;
            char* var = nullptr;
            if (latch)
                value = latch->current_value;
            else if (cube && st_lookup(vars, (const char*)pi, &var))
                value = bdd_leq(cube, (bdd_t*)var, 1, 1) ? 1 : 0;
            array_store_last(int, values, value);
        }
        array_t* outputs = simulate_network(check, order, values);
        for (int i = 0; i < network_num_po(check); i++) {
            latch_t* latch = latch_from_node(network_get_po(check, i));
            if (latch && latch->latch_input == network_get_po(check, i))
                latch->current_value = array_item(int, outputs, i);
        }
        fprintf(quorout, "simulate ");
        for (int i = 0; i < array_length(records); i++) {
            prl_env_input_t* record = array_item(prl_env_input_t*, records, i);
            node_t* node = record->input ? record->input : record->replacement;
            fprintf(quorout, "%d ", sim_get_value(node));
        }
        fprintf(quorout, "\n");
        array_free(values);
        array_free(outputs);
    }
    st_free_table(vars);
    array_free(order);
}

} // namespace

int Prl_VerifyEnvFsm(network_t* network, network_t* check, network_t* env, prl_options_t* options) {
    /* steps 1 to 3 */
    std::vector<node_t*> comparisons;
    if (!add_comparisons(network, check, comparisons))
        return 1;
    array_t* records = array_make(prl_env_input_t*, 0);
    if (AddEnvFsm(check, env, records) != 0) {
        prl_env_inputs_free(records);
        return 1;
    }
    keep_comparisons_only(check, comparisons, options->verbose);

    /* steps 4 and 5 */
    prl_seq_info_t* info = Prl_SeqInitNetwork(check, options);
    Prl_ReportElapsedTime(options, "begin STG traversal");
    int failed = traverse(info, options, nullptr);
    if (failed < 0) {
        Prl_ReportElapsedTime(options, "end STG traversal");
        if (!util_time_limit_expired())
            fprintf(quorout, "FSM's are equivalent under given environment\n");
        Prl_SeqInfoFree(info, options);
        prl_env_inputs_free(records);
        return util_time_limit_expired() ? 1 : 0;
    }

    /* step 6 */
    fprintf(quorerr, "does not pass verification\n");
    Prl_ReportElapsedTime(options, "end STG traversal");
    Prl_ReportElapsedTime(options, "begin STG traversal");
    std::vector<bdd_t*> steps;
    failed = traverse(info, options, &steps);
    Prl_ReportElapsedTime(options, "end STG traversal");
    std::vector<bdd_t*> inputs;
    if (failed >= 0) // not when the replay gave up
        inputs = failing_inputs(info, options, steps, failed);
    if (!inputs.empty())
        print_trace(check, info, records, inputs);
    for (bdd_t* f : steps)
        bdd_free(f);
    for (bdd_t* f : inputs)
        if (f)
            bdd_free(f);
    Prl_SeqInfoFree(info, options);
    prl_env_inputs_free(records);
    return 1;
}

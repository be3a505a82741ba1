// Composition of a network with an environment machine, and the don't cares
// of the states and input values the composition never shows.
#include <cstring>
#include <set>
#include <vector>

#include "io/io.h"
#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// The node that will drive a new output: c itself, or a new buffer of c
// when c is a primary input.
node_t* output_driver(network_t* target, node_t* c) {
    // Both callers rename the node they get back to the output's name, so a primary input handed
    // back directly would lose its own name.
    if (node_type(c) != NODE_PI)
        return c;
    node_t* buffer = node_literal(c, 1);
    network_add_node(target, buffer);
    return buffer;
}

} // namespace

// Rebuilds one latch of a source network in target: env_po is the latch's input there, and c the
// copy of the logic that drives it. The new latch's output is read from the copy field of the old
// latch output, so Prl_SetupCopyFields must have run for this pair of networks first.
void prl_add_copied_latch(network_t* target, node_t* env_po, node_t* c) {
    latch_t* env_latch = latch_from_node(env_po);
    char* name = Prl_DisambiguateName(target, io_name(env_po, 0), nullptr);
    node_t* driver = output_driver(target, c);
    // The string from Prl_DisambiguateName is either handed to the rename or freed here.
    if (!driver->name || strcmp(driver->name, name) != 0)
        network_change_node_name(target, driver, name);
    else
        FREE(name);
    node_t* po = network_add_primary_output(target, driver);
    network_swap_names(target, driver, po);
    latch_t* latch = nullptr;
    network_create_latch(target, &latch, po, env_latch->latch_output->copy);
    // Without the initial value the traversal would start the copied machine in another state.
    latch->initial_value = env_latch->initial_value;
}

// Releases the records, their names and the array. The input and replacement nodes belong to the
// network and stay.
void prl_env_inputs_free(array_t* records) {
    for (int i = 0; i < array_length(records); i++) {
        prl_env_input_t* record = array_item(prl_env_input_t*, records, i);
        FREE(record->name);
        FREE(record);
    }
    array_free(records);
}

// Adds the environment's logic and latches to target and connects outputs to inputs by name. A
// return of 1 leaves target partly changed, with records filled so far, so the caller must give up
// on target and still free the records.
int AddEnvFsm(network_t* target, network_t* env, array_t* records) {
    /* step 1 */
    Prl_SetupCopyFields(target, env);

    /* step 2 */
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(target, gen, pi) {
        // Latch outputs are primary inputs too; the test leaves them out, so records list external
        // inputs only, each starting without a replacement.
        if (network_is_real_pi(target, pi)) {
            prl_env_input_t* record = ALLOC(prl_env_input_t, 1);
            *record = {util_strsav(node_long_name(pi)), nullptr, pi};
            array_store_last(prl_env_input_t*, records, record);
        }
    }

    /* step 3 */
    std::vector<node_t*> env_outputs;
    node_t* po;
    foreach_primary_output(env, gen, po) env_outputs.push_back(po);
    for (node_t* o : env_outputs) {
        node_t* c = Prl_CopySubnetwork(target, node_get_fanin(o, 0));
        // An output that is not real feeds a latch, so it becomes state of the composition and is
        // never matched by name.
        if (!network_is_real_po(env, o)) {
            prl_add_copied_latch(target, o, c);
            continue;
        }
        const char* name = io_name(o, 0);
        node_t* match = network_find_node(target, name);
        // The name decides the case. For an environment output "a", a real input "a" of target
        // gets c as its replacement, any other node "a" ends the call with an error, and with no
        // node "a" the output is added as a new one.
        if (match && node_type(match) == NODE_PI && network_is_real_pi(target, match)) {
            for (int i = 0; i < array_length(records); i++) {
                prl_env_input_t* record = array_item(prl_env_input_t*, records, i);
                if (record->input == match)
                    record->replacement = c;
            }
        } else if (match) {
            fprintf(quorerr, "Error: network \"%s\" already has a PO named \"%s\"; abort\n",
                    network_name(target), name);
            return 1;
        } else {
            node_t* driver = output_driver(target, c);
            network_change_node_name(target, driver, util_strsav(name));
            network_add_primary_output(target, driver);
        }
    }

    /* step 4 */
    for (int i = 0; i < array_length(records); i++) {
        prl_env_input_t* record = array_item(prl_env_input_t*, records, i);
        if (!record->replacement)
            continue;
        // Rewiring waits until every environment output is copied, because a later copy could
        // still read an input that would already be deleted.
        MoveFanout(record->input, record->replacement);
        network_delete_node(target, record->input);
        // A null input marks the record as driven by the environment; print_trace then reads the
        // value from the replacement instead.
        record->input = nullptr;
    }
    return 0;
}

namespace {

// step 3: the variables of the inputs onto which the environment's inputs
// were mapped
array_t* environment_vars(prl_seq_info_t* info, const std::set<node_t*>& env_inputs) {
    // pi_nodes and pi_vars run in parallel, so index i names the same input in both. The variables
    // are borrowed from info, and the caller frees only the array.
    array_t* vars = array_make(bdd_t*, 0);
    for (int i = 0; i < array_length(info->pi_nodes); i++)
        if (env_inputs.count(array_item(node_t*, info->pi_nodes, i)))
            array_store_last(bdd_t*, vars, array_item(bdd_t*, info->pi_vars, i));
    return vars;
}

// step 4: a fresh input for each network input the environment drives, and
// the relation between it and its driver
bdd_t* driven_input_relation(network_t* composition, prl_seq_info_t* info, array_t* records) {
    // Starting from one means that with no driven input the relation restricts nothing.
    bdd_t* relation = bdd_one(info->manager);
    for (int i = 0; i < array_length(records); i++) {
        prl_env_input_t* record = array_item(prl_env_input_t*, records, i);
        if (!record->replacement)
            continue;
        // AddEnvFsm deleted the driven input, so it returns here as a free input with its own
        // variable. The node, variable and name are appended together to keep the three arrays of
        // info aligned.
        bdd_t* var = bdd_create_variable(info->manager);
        node_t* input = node_alloc();
        network_add_primary_input(composition, input);
        network_change_node_name(composition, input, util_strsav(record->name));
        array_store_last(bdd_t*, info->pi_vars, var);
        array_store_last(node_t*, info->pi_nodes, input);
        array_store_last(char*, info->var_names, util_strsav(record->name));
        bdd_t* fn = ntbdd_node_to_bdd(record->replacement, info->manager, info->leaves);
        // The relation holds only where the input equals its driver. If the driver is s & e, the
        // values s=1, e=1 force the input to 1, and all other values force it to 0.
        bdd_t* same = bdd_xnor(var, fn);
        bdd_t* next = bdd_and(relation, same, 1, 1);
        bdd_free(same);
        bdd_free(relation);
        relation = next;
    }
    return relation;
}

} // namespace

// Returns 1 only when the environment cannot be attached. An expired time limit still returns 0,
// leaving network without a don't-care network.
int Prl_ExtractEnvDc(network_t* network, network_t* env, prl_options_t* options) {
    /* step 1 */
    Prl_RemoveDcNetwork(network);
    // The environment is attached to a duplicate, so the logic of network itself stays as it was.
    network_t* composition = network_dup(network);
    array_t* records = array_make(prl_env_input_t*, 0);
    if (AddEnvFsm(composition, env, records) != 0) {
        network_free(composition);
        prl_env_inputs_free(records);
        return 1;
    }
    std::set<node_t*> env_inputs;
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(env, gen, pi) {
        if (pi->copy && node_type(pi->copy) == NODE_PI)
            env_inputs.insert(pi->copy);
    }

    /* steps 2 to 5 */
    prl_seq_info_t* info = Prl_SeqInitNetwork(composition, options);
    bdd_t* reach = Prl_ExtractReachableStates(info, options);
    /* (no reached set: the time limit expired, and every BDD operation gives up) */
    array_t* env_vars = reach ? environment_vars(info, env_inputs) : nullptr;
    bdd_t* relation = reach ? driven_input_relation(composition, info, records) : nullptr;
    // A combination of states and inputs is possible when at least one value of the environment's
    // inputs allows it, hence the quantification over env_vars. The complement is what can never
    // occur.
    bdd_t* possible = relation ? bdd_and_smooth(reach, relation, env_vars) : nullptr;
    bdd_t* dc = possible ? bdd_not(possible) : nullptr;

    /* step 6 */
    if (dc && !bdd_is_tautology(dc, 0)) {
        // The names are fetched after driven_input_relation has extended info, since dc may depend
        // on the variables added there.
        array_t* names = options->extract_input_names(info);
        network_t* dc_network = ntbdd_bdd_single_to_network(dc, "foo", names);
        array_free(names);
        // From here network owns dc_network, which is why it is not freed below.
        Prl_StoreAsSingleOutputDcNetwork(network, dc_network);
        Prl_CleanupDcNetwork(network);
    }

    /* step 7 */
    for (bdd_t* f : {reach, relation, possible, dc})
        if (f)
            bdd_free(f);
    if (env_vars)
        array_free(env_vars);
    // The BDDs go first, while info still holds their manager, and info goes before the
    // composition whose nodes it points to.
    Prl_SeqInfoFree(info, options);
    network_free(composition);
    prl_env_inputs_free(records);
    return 0;
}

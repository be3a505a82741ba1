// The sequential information of the Prl commands: the record's building
// and release, the reachable states, the don't cares, one minterm of a
// set, and the time reports.
#include <cstdint>
#include <cstring>

#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// Turns a sequential network into BDDs and explores its reachable states. Prl_SeqInitNetwork
// creates the record, lets the hooks in the options choose the variable order and derive further
// data, and builds the next-state, output and don't-care functions over one manager and one table
// of variable indices. Prl_ExtractReachableStates starts from the initial states and adds images
// until prl_add_image finds nothing new. An expired time limit travels as null: a record without
// initial states yields no reachable set but still has to go through Prl_SeqInfoFree.
const char* const prl_util_file = "seqbdd/prl_util";

prl_seq_info_t* seq_info_new(network_t* network) {
    prl_seq_info_t* info = ALLOC(prl_seq_info_t, 1);
    // Fields that a hook fills later start as null, which Prl_ProductFreeSeqInfo uses to tell what
    // was built.
    memset(info, 0, sizeof(*info));
    info->network = network;
    info->next_state_fns = array_make(bdd_t*, 0);
    info->output_fns = array_make(bdd_t*, 0);
    info->next_state_dcs = array_make(bdd_t*, 0);
    info->output_dcs = array_make(bdd_t*, 0);
    return info;
}

// step 4, first half: each input of the don't-care network takes the index
// of the network's input of its name. false (after the warning) when one
// has no such input.
bool index_dc_inputs(prl_seq_info_t* info, network_t* dc) {
    lsGen_t* gen;
    node_t* dc_input;
    foreach_primary_input(dc, gen, dc_input) {
        char* match = nullptr;
        int index = -1;
        // Two lookups chain here: dc_table leads from the don't-care input to the network's input,
        // and leaves from there to its index. Storing that index under the don't-care input makes
        // both networks' functions use the same variables.
        if (!st_lookup(info->dc_table, (const char*)dc_input, &match) || !match ||
            !st_lookup_int(info->leaves, match, &index) || index < 0) {
            fprintf(quorerr,
                    "WARNING: don't-care network input %s has no input of that name; "
                    "don't cares ignored\n",
                    node_long_name(dc_input));
            // Leaving the loop early means the list generator has to be finished by hand.
            lsFinish(gen);
            return false;
        }
        st_insert(info->leaves, (const char*)dc_input, (char*)(intptr_t)index);
    }
    return true;
}

// step 4: the don't care of every output of po_order (own handles)
void build_dont_cares(prl_seq_info_t* info) {
    network_t* dc = info->network->dc_network;
    bool usable = dc && index_dc_inputs(info, dc);
    for (int k = 0; k < array_length(info->po_order); k++) {
        node_t* output = array_item(node_t*, info->po_order, k);
        char* dc_output = nullptr;
        bdd_t* dont_care = nullptr;
        if (usable && st_lookup(info->dc_table, (const char*)output, &dc_output) && dc_output)
            dont_care = ntbdd_node_to_bdd((node_t*)dc_output, info->manager, info->leaves);
        // An output without a don't-care function gets the constant zero, so the arrays have one
        // entry per output, in po_order, and entry k matches entry k of the function arrays.
        dont_care = dont_care ? bdd_dup(dont_care) : bdd_zero(info->manager);
        if (network_is_real_po(info->network, output))
            array_store_last(bdd_t*, info->output_dcs, dont_care);
        else
            array_store_last(bdd_t*, info->next_state_dcs, dont_care);
    }
}

// step 5: the initial states; an undefined value is 0, the first warned
bdd_t* initial_states(prl_seq_info_t* info) {
    bdd_t* states = bdd_one(info->manager);
    bool warned = false;
    for (lsHandle_t* item = info->network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        int value = latch->initial_value;
        // A value of 2 leaves the latch unconstrained, so both its values are initial. Latches
        // with the values 1, 2 and 7 give s0 AND NOT s2, which is two states.
        if (value == 2)
            continue;
        if (value != 0 && value != 1) {
            if (!warned)
                fprintf(quorerr, "WARNING: unspecified init value of node %s set to 0\n",
                        node_long_name(latch->latch_input));
            warned = true;
            value = 0;
        }
        int index = -1;
        // The order hook must have numbered this latch output, or the -1 would reach
        // bdd_get_variable as a huge index.
        st_lookup_int(info->leaves, (const char*)latch->latch_output, &index);
        bdd_t* var = bdd_get_variable(info->manager, (unsigned)index);
        /* null once the time limit expired */
        bdd_t* conjunction = states && var ? bdd_and(states, var, 1, value) : nullptr;
        if (var)
            bdd_free(var);
        if (states)
            bdd_free(states);
        states = conjunction;
    }
    return states;
}

} // namespace

prl_seq_info_t* Prl_SeqInitNetwork(network_t* network, prl_options_t* options) {
    /* step 1 */
    prl_seq_info_t* info = seq_info_new(network);
    // Without a don't-care network an empty table stands in, so later lookups miss and
    // Prl_SeqInfoFree can free it in either case.
    info->dc_table = network->dc_network ? attach_dcnetwork_to_network(network)
                                         : st_init_table(st_ptrcmp, st_ptrhash);

    /* step 2: the order */
    options->bdd_order(info, options);

    /* step 3: the functions */
    for (int k = 0; k < array_length(info->po_order); k++) {
        node_t* output = array_item(node_t*, info->po_order, k);
        // These handles are not owned by the record: Prl_SeqInfoFree frees the two function arrays
        // but not their entries, unlike the don't cares, which are duplicated.
        bdd_t* fn = ntbdd_node_to_bdd(output, info->manager, info->leaves);
        if (network_is_real_po(network, output))
            array_store_last(bdd_t*, info->output_fns, fn);
        else
            array_store_last(bdd_t*, info->next_state_fns, fn);
    }

    /* steps 4 to 6; a time limit that expires on the way leaves BDDs
       unbuilt: the record then has no initial states, which tells every
       user to give up */
    build_dont_cares(info);
    info->init_states = initial_states(info);
    // The hook works on the next-state functions, which may be null after an expiry. The limit can
    // also run out inside the hook, so it is tested again afterwards.
    if (info->init_states && !util_time_limit_expired())
        options->init_seq_info(info, options);
    if (info->init_states && util_time_limit_expired()) {
        bdd_free(info->init_states);
        info->init_states = nullptr;
    }
    return info;
}

void Prl_SeqInfoFree(prl_seq_info_t* info, prl_options_t* options) {
    array_free(info->next_state_fns);
    array_free(info->output_fns);
    array_free(info->po_order);
    Prl_FreeBddArray(info->state_vars);
    Prl_FreeBddArray(info->input_vars);
    Prl_FreeBddArray(info->pi_vars);
    array_free(info->pi_nodes);
    for (int i = 0; i < array_length(info->var_names); i++)
        MMfree(array_item(char*, info->var_names, i));
    array_free(info->var_names);
    Prl_FreeBddArray(info->next_state_dcs);
    Prl_FreeBddArray(info->output_dcs);
    if (info->init_states)
        bdd_free(info->init_states);
    // The BDD handles, including those the hook owns, have to go before ntbdd_end_manager removes
    // the manager they live in. The nodes in pi_nodes stay with the network.
    options->free_seq_info(info, options);
    st_free_table(info->leaves);
    ntbdd_end_manager(info->manager);
    st_free_table(info->dc_table);
    FREE(info);
}

bdd_t* Prl_ExtractReachableStates(prl_seq_info_t* info, prl_options_t* options) {
    /* step 1 */
    Prl_ReportElapsedTime(options, "build BDDs");
    if (!info->init_states) // the time limit expired while they were built
        return nullptr;
    bdd_t* frontier = bdd_dup(info->init_states);
    bdd_t* reached = bdd_dup(info->init_states);
    Prl_ReportElapsedTime(options, "begin STG traversal");

    /* step 2: images of the frontier until nothing new comes */
    for (;;) {
        bdd_t* image = options->compute_next_states(frontier, info, options);
        bdd_free(frontier);
        if (!image) { // the engine gave up
            bdd_free(reached);
            return nullptr;
        }
        // prl_add_image takes over image in every case. Only a step of 0 installs a new frontier;
        // after 1 or -1 the variable still points to the freed one and must not be used.
        int step = prl_add_image(image, &reached, &frontier, info, options);
        if (step < 0) {
            bdd_free(reached);
            return nullptr;
        }
        if (step > 0)
            break;
    }

    /* step 3 */
    Prl_ReportElapsedTime(options, "end STG traversal");
    return reached;
}

// A point is in the result only if every output leaves it free, so a single output with a zero
// don't care makes the whole result zero. With no outputs the result is one.
bdd_t* Prl_GetSimpleDc(prl_seq_info_t* info) {
    /* null once an expired time limit stops the conjunction */
    bdd_t* dc = bdd_one(info->manager);
    for (array_t* dcs : {info->next_state_dcs, info->output_dcs})
        for (int k = 0; dc && k < array_length(dcs); k++) {
            bdd_t* conjunction = bdd_and(dc, array_item(bdd_t*, dcs, k), 1, 1);
            bdd_free(dc);
            dc = conjunction;
        }
    return dc;
}

bdd_t* Prl_GetOneEdge(bdd_t* set, prl_seq_info_t* info, bdd_t** state, bdd_t** input) {
    bdd_t* state_cube = nullptr;
    bdd_t* input_cube = nullptr;
    pick_state_and_input(set, info->state_vars, info->input_vars, prl_util_file, &state_cube,
                         &input_cube);
    if (state)
        *state = state_cube;
    else if (state_cube)
        bdd_free(state_cube);
    if (input)
        *input = input_cube;
    else if (input_cube)
        bdd_free(input_cube);
    // The return value is the same handle as *input, not a further one, so the caller frees it
    // once.
    return input ? input_cube : nullptr;
}

// The table borrows the handles of pi_vars: free only the table, and use it only while the record
// exists.
st_table_t* Prl_GetPiToVarTable(prl_seq_info_t* info) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(info->pi_nodes); i++)
        st_insert(table, (const char*)array_item(node_t*, info->pi_nodes, i),
                  (char*)array_item(bdd_t*, info->pi_vars, i));
    return table;
}

void Prl_FreeBddArray(array_t* bdds) {
    /* an expired time limit leaves null entries */
    for (int i = 0; i < array_length(bdds); i++)
        if (array_item(bdd_t*, bdds, i))
            bdd_free(array_item(bdd_t*, bdds, i));
    array_free(bdds);
}

void Prl_ReportElapsedTime(prl_options_t* options, const char* message) {
    int now = util_cpu_time();
    if (options->verbose == 0)
        return;
    fprintf(quorout, "use method %s\n", options->method_name);
    // Times are in milliseconds: from last_time 1000 to now 3500 is 2500, printed as 2.5. With
    // verbose 0 the method returns before moving last_time or adding to the total.
    int elapsed = now - options->last_time;
    options->total_time += elapsed;
    options->last_time = now;
    fprintf(quorout, "*** [elapsed(%2.1f),total(%2.1f)] ***\n", elapsed * 0.001,
            options->total_time * 0.001);
    if (message)
        fprintf(quorout, "%s...\n", message);
}

// Returns 1 when the image holds nothing new, 0 after replacing both sets, and -1 when an
// operation failed. On 1 and -1 *reached is untouched and still the caller's.
int prl_add_image(bdd_t* image, bdd_t** reached, bdd_t** frontier, prl_seq_info_t* info,
                  prl_options_t* options) {
    if (options->verbose > 0) {
        bdd_t* fresh = bdd_and(image, *reached, 1, 0);
        if (fresh) {
            fprintf(quorout, "add %2.0f states to %2.0f states\n",
                    bdd_count_onset(fresh, info->state_vars),
                    bdd_count_onset(*reached, info->state_vars));
            bdd_free(fresh);
        }
    }
    if (bdd_leq(image, *reached, 1, 1)) {
        bdd_free(image);
        return 1;
    }
    // The cofactor agrees with image on unreached states and may take any value on reached ones,
    // which leaves room for a smaller BDD at the price of revisiting some states. The test above
    // has to come first: if every state were reached, the complement would be zero, and a cofactor
    // by zero is undefined.
    bdd_t* unreached = bdd_not(*reached);
    bdd_t* fresh_states = bdd_cofactor(image, unreached);
    bdd_free(unreached);
    bdd_t* larger = bdd_or(image, *reached, 1, 1);
    bdd_free(image);
    if (!fresh_states || !larger) { // the engine gave up
        for (bdd_t* f : {fresh_states, larger})
            if (f)
                bdd_free(f);
        return -1;
    }
    *frontier = fresh_states;
    bdd_free(*reached);
    *reached = larger;
    return 0;
}

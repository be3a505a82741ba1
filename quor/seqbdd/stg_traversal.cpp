// The breadth-first traversal of the states of a machine from its initial
// states, with the don't-care network of the unreachable states.
#include <string>

#include "factor/factor.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// Computes the states a machine reaches by repeated images from its initial states, checking the
// outputs on each frontier in verification mode. The engine is plugged in through function
// pointers in options, which share the record made by alloc_range_data. A null BDD means a step
// gave up, and the loop turns it into STG_TRAVERSAL_GAVE_UP. Outside verification, the complement
// of the reached set becomes a network when keep_network is 0.
void free_if(bdd_t* bdd) {
    if (bdd)
        bdd_free(bdd);
}

// The names of the inputs of the ordering, by variable index.
array_t* names_by_index(st_table_t* ordering) {
    int size = 0;
    st_generator_t* gen = st_init_gen(ordering);
    char* key;
    int index;
    while (st_gen_int(gen, &key, &index))
        if (index + 1 > size)
            size = index + 1;
    st_free_gen(gen);
    // Every slot is filled with null first so names can be stored in any order. Indices 0 and 3
    // give four slots, with 1 and 2 left null.
    array_t* names = array_make(char*, size);
    for (int i = 0; i < size; i++)
        array_store_last(char*, names, (char*)nullptr);
    gen = st_init_gen(ordering);
    while (st_gen_int(gen, &key, &index))
        if (index >= 0)
            array_store(char*, names, index, (char*)node_long_name((node_t*)key));
    st_free_gen(gen);
    return names;
}

// The network of the unreachable states: output "foo", internal nodes
// renamed "dc..." and collapsed; null when the engine gave up.
network_t* unreachable_states_network(bdd_t* reached, verif_options_t* options) {
    bdd_t* unreached = bdd_not(reached);
    if (!unreached)
        return nullptr;
    array_t* names = names_by_index(options->output_info->pi_ordering);
    network_t* dc = ntbdd_bdd_single_to_network(unreached, "foo", names);
    array_free(names);
    bdd_free(unreached);

    array_t* nodes = network_dfs(dc);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        // Inputs and outputs keep their names, so the inputs still match those of the ordering. An
        // internal node "n5" becomes "dcn5".
        if (node->type != NODE_PI && node->type != NODE_PO)
            network_change_node_name(
                dc, node, util_strsav((std::string("dc") + node_long_name(node)).c_str()));
    }
    array_free(nodes);
    lsGen_t* gen;
    node_t* node;
    // The BDDs kept at the nodes are released before eliminate restructures the network.
    foreach_node(dc, gen, node) ntbdd_free_at_node(node);
    eliminate(dc, 0, 10000);
    return dc;
}

} // namespace

int breadth_first_stg_traversal(network_t** network, range_data_t** range_data,
                                verif_options_t* options) {
    /* step 1 */
    range_data_t* data = options->alloc_range_data(*network, options);
    *range_data = data;
    if (!data)
        return STG_TRAVERSAL_GAVE_UP;
    bdd_t* current = bdd_dup(data->init_states);
    bdd_t* reached = bdd_zero(data->manager);
    int depth = 0;
    int result = 0;

    /* step 2: breadth first until nothing new is reached */
    for (;;) {
        // The one exit for failures: null sets from the previous round and an expired time limit
        // both end here.
        if (!current || !reached || util_time_limit_expired()) {
            result = STG_TRAVERSAL_GAVE_UP;
            break;
        }
        if (options->does_verification &&
            !options->check_output(current, data, nullptr, options)) {
            result = 1;
            break;
        }
        // No state of the frontier is new, so the fixed point is reached. Passing this test also
        // means some state is still unreached, so the cofactor below never gets an empty care set.
        if (bdd_leq(current, reached, 1, 1))
            break;
        // n_iter limits the images only outside verification. With n_iter 1, one image is computed
        // and the next round stops here at depth 1.
        if (!options->does_verification && depth >= options->n_iter)
            break;
        bdd_t* unreached = bdd_not(reached);
        // The cofactor agrees with current on unreached states and is free on reached ones, which
        // can give a smaller BDD. Extra states it admits were already reached, so their successors
        // do no harm.
        bdd_t* from = unreached ? bdd_cofactor(current, unreached) : nullptr;
        free_if(unreached);
        bdd_t* now_reached = bdd_or(current, reached, 1, 1);
        bdd_free(current);
        bdd_free(reached);
        // Both old sets are freed, so current must be null before the continue below; the loop
        // test then reports the failure and the cleanup does not free it twice.
        current = nullptr;
        reached = now_reached;
        if (!from || !reached) {
            free_if(from);
            continue;
        }
        // Every state is now reached and has passed check_output, so another image could add
        // nothing.
        if (options->does_verification && bdd_is_tautology(reached, 1)) {
            bdd_free(from);
            break;
        }
        // Lent to the engine for the image; this function keeps ownership and clears the field
        // once the set is freed.
        data->reached = reached;
        current = options->compute_next_states(from, data, options);
        bdd_free(from);
        depth++;
    }

    /* step 3: the summary and the don't-care network */
    if (result != STG_TRAVERSAL_GAVE_UP && !options->does_verification) {
        fprintf(quorout, "\n");
        fprintf(quorout, "number of latches = %d     depth = %d     states visited = %2.0f\n",
                lsLength((*network)->latch), depth, bdd_count_onset(reached, data->count_vars));
        if (!options->keep_network) {
            network_t* dc = unreachable_states_network(reached, options);
            if (dc)
                *network = dc;
            else
                result = STG_TRAVERSAL_GAVE_UP;
        }
    }

    /* step 4 */
    free_if(current);
    free_if(reached);
    // The record outlives this call through *range_data, so it must not keep a pointer to the
    // freed set.
    data->reached = nullptr;
    return result;
}

// The good and the product machine of a sequential network as BDD state
// machines: their set-up, the rings of reachable states, state sets from
// latch values and from a solver's assignment, exact state keys, and the
// reachable states as a network.
#include <string>

#include "atpg/atpg_internal.h"
#include "factor/factor.h"
#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "util/util.h"

namespace {

// At 1,073,741,824 steps this is no practical bound: the ring loops are meant to end at the fixed
// point, or earlier on a failure or at the time limit.
constexpr int iteration_limit = 1 << 30;

// Options of the product image method; with `outputs` the output
// functions are built too.
void fill_product_options(verif_options_t* options, int outputs, int is_product) {
    // The pointer is kept across verif_options_init, which sets up the whole record; the output
    // information was allocated in atpg_seq_info_init and must not be lost.
    output_info_t* output_info = options->output_info;
    verif_options_init(options);
    options->output_info = output_info;
    options->keep_network = 0;
    options->method = PRODUCT_METHOD;
    options->alloc_range_data = product_alloc_range_data;
    options->compute_next_states = product_compute_next_states;
    options->compute_reverse_image = product_compute_reverse_image;
    options->free_range_data = product_free_range_data;
    options->check_output = product_check_output;
    options->bdd_sizes = product_bdd_sizes;
    options->n_iter = iteration_limit;
    options->verbose = 0;
    options->ordering_depth = 0;
    options->does_verification = outputs;
    options->last_time = util_cpu_time();
    output_info_init(options->output_info);
    // Set after output_info_init, so that the initialisation cannot overwrite it.
    options->output_info->is_product = is_product;
}

// A node without a place in pi_ordering gives -1, which literal_of in turn reads as a free
// variable.
int var_index(verif_options_t* options, node_t* node) {
    int index = -1;
    st_lookup_int(options->output_info->pi_ordering, (char*)node, &index);
    return index;
}

// The variable indices of the latch outputs of a network, latch order.
array_t* latch_var_indices(network_t* network, verif_options_t* options, int count) {
    array_t* indices = array_make(int, count);
    // Entry i belongs to the i-th latch of the network. The walk also stops at the end of the
    // latch list, so the array can be shorter than count.
    for (lsHandle_t* item = network->latch->first; item && count > 0; item = item->next, count--)
        array_store_last(int, indices, var_index(options, ((latch_t*)item->data)->latch_output));
    return indices;
}

// f AND the literal of variable `index`, f released; null when the engine
// gave up (f released too).
bdd_t* and_literal(bdd_t* f, bdd_manager_t* manager, int index, int value) {
    // Because null passes through and f is used up, literals can be chained in a loop and tested
    // for failure once at the end.
    if (!f)
        return nullptr;
    bdd_t* var = bdd_get_variable(manager, (unsigned)index);
    // The value serves as the phase of the variable: 1 takes it as it is, 0 takes its complement.
    bdd_t* result = var ? bdd_and(f, var, 1, value) : nullptr;
    if (var)
        bdd_free(var);
    bdd_free(f);
    return result;
}

// The cube of latch values over the given variable indices; a value
// other than 0, 1 and 2 is fatal.
bdd_t* cube_of_values(bdd_manager_t* manager, array_t* indices, array_t* values, int first,
                      int count) {
    bdd_t* cube = bdd_one(manager);
    // The offset applies to the indices only, so a second state can be laid over the second half
    // of a pair's variables. A 2 leaves its latch free: values {1,2,0} over a, b, c give a AND NOT
    // c. After a failure the cube stays null, but the remaining values are still checked.
    for (int i = 0; i < count; i++) {
        int value = array_item(int, values, i);
        if (value < 0 || value > 2)
            fail("atpg/seq_states", __LINE__, "latch values were not in set {0,1,2}");
        if (value != 2)
            cube = and_literal(cube, manager, array_item(int, indices, first + i), value);
    }
    return cube;
}

// The literal of a variable in a cube array (2 where absent).
int literal_of(array_t* cube, int index) {
    // Covers an index of -1 as well as a cube array that ends before the index.
    return index >= 0 && index < array_length(cube) ? array_item(int, cube, index) : 2;
}

// A free literal 2 is written as 0, the same completion that seq_minterm_of_cube makes. A cube
// {1,2,0} and the minterm taken from it therefore both give the key 100.
std::string key_char(int literal) { return literal == 1 ? "1" : "0"; }

std::string values_key(array_t* values) {
    std::string key;
    for (int i = 0; i < array_length(values); i++)
        key += key_char(array_item(int, values, i));
    return key;
}

} // namespace

/* ------------------------------------------------------------------------ */
/* Set-up                                                                    */
/* ------------------------------------------------------------------------ */

int seq_setup(seq_info_t* seq, atpg_info_t* info) {
    /* the good machine: a copy of the network */
    seq->good_network = network_dup(info->network);
    // Both arrays get a slot for each latch now, so that values can later be stored by latch
    // position.
    seq->pair_state_hi = array_make(int, info->n_latch);
    seq->pair_state_lo = array_make(int, info->n_latch);
    for (int l = 0; l < info->n_latch; l++) {
        array_store_last(int, seq->pair_state_hi, 0);
        array_store_last(int, seq->pair_state_lo, 0);
    }
    // Keys are compared as strings. The tables hold util_strsav copies, which free_sequence_table
    // releases with the stored frames.
    seq->just_table = st_init_table(strcmp, st_strhash);
    seq->prop_table = st_init_table(strcmp, st_strhash);

    /* its image method */
    fill_product_options(seq->good_options, 0, 0);
    extract_network_info(seq->good_network, seq->good_options);
    seq->good_range = product_alloc_range_data(seq->good_network, seq->good_options);
    // The indices are looked up in pi_ordering, so the network information must have been
    // extracted by this point.
    seq->latch_var_index = latch_var_indices(seq->good_network, seq->good_options, info->n_latch);
    if (info->atpg_opt->use_internal_states)
        seq->internal_state_table = st_init_table(strcmp, st_strhash);
    if (!seq->good_range)
        return 0;
    // An empty set to begin with; calculate_reachable_states releases it and puts the full set in
    // its place.
    seq->good_range->reached = bdd_zero(seq->good_range->manager);
    return seq->good_range->reached != nullptr;
}

// Builds both copies into product_network, where convert_states_to_product_bdd expects 2 * n_latch
// latches, those of the first state before those of the second. Gives 0 when no range could be
// made.
int seq_product_setup(atpg_info_t* info, seq_info_t* seq, network_t* network) {
    /* two copies; the first keeps the network's nodes linked to it */
    seq->product_network = network_dup(network);
    seq->product_copy = st_init_table(st_ptrcmp, st_ptrhash);
    seq->product_half = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    // The copy field was set by the network_dup above and is overwritten when this network is
    // duplicated again, so the links are put into tables at once. product_half is used as a set:
    // it tells good_faulty_PMT which nodes belong to the copy that takes the fault.
    foreach_node(network, gen, node) {
        if (!node->copy)
            continue;
        st_insert(seq->product_copy, (char*)node, (char*)node->copy);
        st_insert(seq->product_half, (char*)node->copy, nullptr);
    }
    network_t* second = network_dup(seq->product_network);

    /* the product machine with its comparison outputs */
    fill_product_options(seq->product_options, 1, 1);
    extract_product_network_info(second, seq->product_network, seq->product_options);
    network_free(second);
    seq->product_range = product_alloc_range_data(seq->product_network, seq->product_options);
    // Stops after n_latch entries, so only the first half of the pair's state variables is listed.
    seq->product_latch_var_index =
        latch_var_indices(seq->product_network, seq->product_options, info->n_latch);
    return seq->product_range != nullptr;
}

// Must run while the range still holds the fault-free functions, before the first good_faulty_PMT,
// which restores from these copies after each fault.
void copy_orig_bdds(seq_info_t* seq) {
    range_data_t* range = seq->product_range;
    seq->saved_product_outputs = array_make(bdd_t*, array_length(range->output_fns));
    for (int i = 0; i < array_length(range->output_fns); i++)
        array_store_last(bdd_t*, seq->saved_product_outputs,
                         bdd_dup(array_item(bdd_t*, range->output_fns, i)));
    seq->saved_product_transitions = array_make(bdd_t*, array_length(range->transition_fns));
    for (int i = 0; i < array_length(range->transition_fns); i++)
        array_store_last(bdd_t*, seq->saved_product_transitions,
                         bdd_dup(array_item(bdd_t*, range->transition_fns, i)));
}

// Needs the range made by seq_setup. The reset state needs no inputs to be reached, so it is filed
// with an empty sequence, and it is the first member of the justified set and, where used, of the
// internal states. The tables take their own copies of the key.
void record_reset_state(seq_info_t* seq, atpg_info_t* info) {
    bdd_t* reset = seq->good_range->init_states;
    char* key = convert_bdd_to_key(seq, reset);
    st_insert(seq->just_table, util_strsav(key), (char*)array_make(unsigned*, 0));
    seq->justified_states = bdd_dup(reset);
    if (info->atpg_opt->use_internal_states) {
        seq->internal_states = bdd_dup(reset);
        st_insert(seq->internal_state_table, util_strsav(key), (char*)lsCreate());
    }
    FREE(key);
}

// Splits a step into what is new and what is known. On success both sets are replaced and the old
// ones released; on 0 both are untouched and still belong to the caller.
int use_cofactored_set(bdd_t** set, bdd_t** reached, bdd_t* (*cofactor)(bdd_t*, bdd_t*)) {
    bdd_t* now_reached = bdd_or(*set, *reached, 1, 1);
    bdd_t* unreached = bdd_not(*reached);
    // The cofactor agrees with the set on unreached states and is free on the others, which leaves
    // room for a smaller BDD. With reached {00} and set {00, 01}, the ring must contain 01, must
    // leave out 10 and 11, and may or may not contain 00.
    bdd_t* ring = unreached ? cofactor(*set, unreached) : nullptr;
    if (unreached)
        bdd_free(unreached);
    if (!now_reached || !ring) {
        if (now_reached)
            bdd_free(now_reached);
        if (ring)
            bdd_free(ring);
        return 0;
    }
    bdd_free(*set);
    bdd_free(*reached);
    *set = ring;
    *reached = now_reached;
    return 1;
}

// Step 0 is a copy of the start set and step i the image of ring i - 1, which must be in
// good_rings already. The result belongs to the caller, may include states reached before, and is
// null when the image fails.
bdd_t* seq_ring_step(seq_info_t* seq, bdd_t* start, int i) {
    if (i == 0)
        return bdd_dup(start);
    bdd_t* from = bdd_dup(array_item(bdd_t*, seq->good_rings, i - 1));
    bdd_t* image = product_compute_next_states(from, seq->good_range, seq->good_options);
    bdd_free(from);
    return image;
}

// Gives 1 at the fixed point, 0 when n_iter runs out first, and -1 on a failure or at the time
// limit, which leaves range->reached as it was. good_rings must be empty on entry, because ring i
// is appended and then read back at index i in the next step.
int calculate_reachable_states(seq_info_t* seq) {
    range_data_t* range = seq->good_range;
    bdd_t* reached = bdd_zero(range->manager);
    if (!reached)
        return -1;
    int result = 0;
    for (int i = 0; i < seq->good_options->n_iter; i++) {
        /* the states first reached in step i */
        bdd_t* states = seq_ring_step(seq, range->init_states, i);
        if (!states || util_time_limit_expired()) {
            if (states)
                bdd_free(states);
            bdd_free(reached);
            return -1;
        }

        /* the fixed point */
        if (bdd_leq(states, reached, 1, 1)) {
            // Every state of this step was known, so it is not stored as a ring.
            bdd_free(states);
            result = 1;
            break;
        }
        if (!use_cofactored_set(&states, &reached, bdd_cofactor)) {
            bdd_free(states);
            bdd_free(reached);
            return -1;
        }
        array_store_last(bdd_t*, seq->good_rings, states);
    }
    if (range->reached)
        bdd_free(range->reached);
    range->reached = reached;
    return result;
}

/* ------------------------------------------------------------------------ */
/* State keys                                                                */
/* ------------------------------------------------------------------------ */

char* convert_bdd_to_key(seq_info_t* seq, bdd_t* f) {
    std::string key;
    array_t* cube = nullptr;
    bdd_gen_t* gen = bdd_first_cube(f, &cube);
    bool found = bdd_gen_read_status(gen) == 1;
    // One character per latch, in latch order; literals of input variables are passed over. A
    // constant false f has no cube and gets a key of zeros, the same as the all-zero state.
    for (int g = 0; g < array_length(seq->latch_var_index); g++)
        key += key_char(found ? literal_of(cube, array_item(int, seq->latch_var_index, g)) : 0);
    // The cube array comes from the generator, so it is read completely before the generator goes.
    bdd_gen_free(gen);
    return util_strsav(key.c_str());
}

// Reads only the first n_latch state variables of the product, so the key describes the first
// state of the pair and has the same form as a key of the good machine.
char* convert_product_bdd_to_key(atpg_info_t* info, seq_info_t* seq, bdd_t* f) {
    std::string key;
    array_t* cube = nullptr;
    bdd_gen_t* gen = bdd_first_cube(f, &cube);
    bool found = bdd_gen_read_status(gen) == 1;
    for (int g = 0; g < info->n_latch; g++)
        key += key_char(found ? literal_of(cube, array_item(int, seq->product_latch_var_index, g))
                              : 0);
    bdd_gen_free(gen);
    return util_strsav(key.c_str());
}

// Gives the same string as convert_bdd_to_key for the same fully specified state, so either can be
// used to look up a sequence.
char* convert_values_to_key(array_t* values) { return util_strsav(values_key(values).c_str()); }

// The low state comes first: lo = 01 and hi = 11 give 01|11. Storing and looking up a propagation
// sequence must use the same order.
char* derive_prop_key(seq_info_t* seq) {
    std::string key = values_key(seq->pair_state_lo) + "|" + values_key(seq->pair_state_hi);
    return util_strsav(key.c_str());
}

// The key of the same pair with its states exchanged: lo = 01 and hi = 11 give 11|01.
char* derive_inverted_prop_key(seq_info_t* seq) {
    std::string key = values_key(seq->pair_state_hi) + "|" + values_key(seq->pair_state_lo);
    return util_strsav(key.c_str());
}

/* ------------------------------------------------------------------------ */
/* State sets                                                                */
/* ------------------------------------------------------------------------ */

bdd_t* convert_state_to_bdd(seq_info_t* seq, array_t* values) {
    return cube_of_values(seq->good_range->manager, seq->latch_var_index, values, 0,
                          array_length(seq->latch_var_index));
}

bdd_t* convert_states_to_product_bdd(seq_info_t* seq, array_t* first, array_t* second) {
    int n = array_length(first);
    // Indices of both halves are needed here, unlike in product_latch_var_index. With n = 3 the
    // first state takes entries 0 to 2 and the second entries 3 to 5.
    array_t* indices = latch_var_indices(seq->product_network, seq->product_options, 2 * n);
    bdd_manager_t* manager = seq->product_range->manager;
    bdd_t* lo = cube_of_values(manager, indices, first, 0, n);
    bdd_t* hi = cube_of_values(manager, indices, second, n, n);
    array_free(indices);
    bdd_t* both = lo && hi ? bdd_and(lo, hi, 1, 1) : nullptr;
    if (lo)
        bdd_free(lo);
    if (hi)
        bdd_free(hi);
    return both;
}

// Turns the solver's assignment into a set of states: latches with a value become literals, the
// others stay free, so the cube can cover many states. It is null when a BDD operation failed, and
// otherwise belongs to the caller.
bdd_t* seq_derive_excitation_states(atpg_sim_sat_info_t* sim_sat, seq_info_t* seq, int n) {
    /* the solver's values of the first n variables */
    st_table_t* values = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < n; i++) {
        atpg_sat_var_t var = array_item(atpg_sat_var_t, sim_sat->sat_vars, i);
        st_insert(values, (char*)var.node, (char*)(long)sat_get_value(sim_sat->sat, var.literal));
    }

    /* the cube of the latch outputs among the inputs */
    bdd_manager_t* manager = seq->good_range->manager;
    bdd_t* cube = bdd_one(manager);
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(sim_sat->network, gen, pi) {
        char* value;
        // A primary input without an entry, or with the value 2, puts no condition on the state.
        if (!st_lookup(values, (char*)pi, &value) || (long)value == 2)
            continue;
        // The solver's network and the good machine have different nodes, so they are matched by
        // name. Real inputs are passed over, since only latch outputs describe the state.
        node_t* good = network_find_node(seq->good_network, pi->name);
        if (!good || !network_latch_end(good))
            continue;
        cube = and_literal(cube, manager, var_index(seq->good_options, good), (int)(long)value);
    }
    st_free_table(values);
    return cube;
}

// Every variable in the table gets a literal, and free ones become 0: ids 0, 1 and 2 with the cube
// {1,2,0} give x0 AND NOT x1 AND NOT x2. The order in which the table is walked does not change
// the result.
bdd_t* seq_minterm_of_cube(bdd_manager_t* manager, array_t* cube, st_table_t* var_table) {
    bdd_t* minterm = bdd_one(manager);
    st_generator_t* gen = st_init_gen(var_table);
    char* key;
    while (st_gen(gen, &key, nullptr)) {
        int id = (int)(long)key;
        int literal = literal_of(cube, id);
        if (literal < 0 || literal > 2)
            fail("atpg/seq_states", __LINE__, "unexpected literal in get_one_minterm");
        minterm = and_literal(minterm, manager, id, literal == 1 ? 1 : 0);
    }
    st_free_gen(gen);
    return minterm;
}

bdd_t* seq_get_one_minterm(bdd_manager_t* manager, bdd_t* f, st_table_t* var_table) {
    array_t* cube = nullptr;
    bdd_gen_t* gen = bdd_first_cube(f, &cube);
    array_t* empty = array_make(int, 0);
    // Without a cube, as for a constant false f, the empty array makes every literal free, so the
    // result is the minterm with all variables at 0.
    bdd_t* minterm =
        seq_minterm_of_cube(manager, bdd_gen_read_status(gen) == 1 ? cube : empty, var_table);
    array_free(empty);
    // Released after the minterm is built, because the cube is read from the generator's array.
    bdd_gen_free(gen);
    return minterm;
}

// Null entries are allowed. The slots keep their old pointers, so the caller must free the array
// or reset its count, as seq_info_product_free does.
void free_bdds_in_array(array_t* bdds) {
    for (int i = 0; i < array_length(bdds); i++) {
        bdd_t* bdd = array_item(bdd_t*, bdds, i);
        if (bdd)
            bdd_free(bdd);
    }
}

// The caller owns the variable BDDs in the table and must release them before the table, as
// input_vars does.
st_table_t* get_pi_to_var_table(bdd_manager_t* manager, output_info_t* output_info) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    st_generator_t* gen = st_init_gen(output_info->pi_ordering);
    char* node;
    int index;
    while (st_gen_int(gen, &node, &index))
        st_insert(table, node, (char*)bdd_get_variable(manager, (unsigned)index));
    st_free_gen(gen);
    return table;
}

// The ids are the keys and carry no value, so the table is a set and a variable that occurs twice
// is entered once.
void bdd_add_varids_to_table(array_t* vars, st_table_t* table) {
    for (int i = 0; i < array_length(vars); i++)
        st_insert(table, (char*)(long)bdd_top_var_id(array_item(bdd_t*, vars, i)), nullptr);
}

// With a cofactor as fn, the result has to agree with a only outside f, the same idea
// use_cofactored_set applies to the reached states. It belongs to the caller; null means that the
// complement or fn failed.
bdd_t* find_good_constraint(bdd_t* a, bdd_t* f, bdd_t* (*fn)(bdd_t*, bdd_t*)) {
    bdd_t* not_f = bdd_not(f);
    if (!not_f)
        return nullptr;
    bdd_t* result = fn(a, not_f);
    bdd_free(not_f);
    return result;
}

network_t* convert_bdd_to_network(seq_info_t* seq, bdd_t* f) {
    /* the names of the good machine's variables by index */
    st_table_t* ordering = seq->good_options->output_info->pi_ordering;
    array_t* names = array_make(char*, ordering->num_entries);
    // The slots exist before the walk because the table yields the indices in no useful order; an
    // index no node claims keeps a null name.
    for (int i = 0; i < ordering->num_entries; i++)
        array_store_last(char*, names, (char*)nullptr);
    st_generator_t* gen = st_init_gen(ordering);
    char* node;
    int index;
    while (st_gen_int(gen, &node, &index))
        if (index >= 0)
            array_store(char*, names, index, (char*)node_long_name((node_t*)node));
    st_free_gen(gen);

    network_t* network = ntbdd_bdd_single_to_network(f, "bdd_out", names);
    // Only the array is released, as the names belong to the nodes of the good machine.
    array_free(names);
    lsGen_t* nodes;
    node_t* each;
    // The BDDs kept at the nodes are dropped before eliminate rewrites the node functions they
    // stand for.
    foreach_node(network, nodes, each) ntbdd_free_at_node(each);
    eliminate(network, 0, 10000);
    return network;
}

namespace {

// Every value 2 from position `position` down replaced once by 0 and once
// by 1; each completed state's pair (s, s) added to the product start
// states. False when the BDD engine gave up.
bool add_minterms_to_product_start_states(seq_info_t* seq, array_t* values, int position) {
    for (; position >= 0; position--)
        if (array_item(int, values, position) == 2)
            break;
    if (position < 0) {
        // Passing the same state twice is correct only now that no 2 is left. A free latch would
        // be free in each half by itself and would admit four combinations, two of them with
        // unequal states, where the start set must pair each state with itself.
        bdd_t* pair = convert_states_to_product_bdd(seq, values, values);
        bdd_t* both = pair ? bdd_or(seq->product_start_states, pair, 1, 1) : nullptr;
        if (pair)
            bdd_free(pair);
        if (!both)
            return false;
        bdd_free(seq->product_start_states);
        seq->product_start_states = both;
        return true;
    }
    bool done = true;
    for (int value = 0; value <= 1 && done; value++) {
        // Positions above this one are settled, so the recursion goes on below it. For {2,1,2} the
        // states 010, 110, 011 and 111 are added in turn; k free latches lead to 2 to the power k
        // pairs.
        array_store(int, values, position, value);
        done = add_minterms_to_product_start_states(seq, values, position - 1);
    }
    // The 2 is put back, also after a failure, so the calls further up find the array as they left
    // it.
    array_store(int, values, position, 2);
    return done;
}

} // namespace

// Needs the product range and the internal states. An earlier start set is replaced. On a failure
// the result is 0 and the set holds the pairs added so far.
int construct_product_start_states(seq_info_t* seq, int n) {
    if (seq->product_start_states)
        bdd_free(seq->product_start_states);
    seq->product_start_states = bdd_zero(seq->product_range->manager);
    if (!seq->product_start_states)
        return 0;

    /* each cube of the internal states, expanded into its states */
    array_t* values = array_make(int, n);
    // This only creates the n slots; the loop below overwrites them for each cube.
    for (int i = 0; i < n; i++)
        array_store_last(int, values, 2);
    array_t* cube = nullptr;
    bdd_gen_t* gen = bdd_first_cube(seq->internal_states, &cube);
    bool done = true;
    while (done && bdd_gen_read_status(gen) == 1) {
        // The cube is copied into values first, because the expansion writes into that array while
        // the generator still has to move on from its cube.
        for (int i = 0; i < n; i++)
            array_store(int, values, i, literal_of(cube, array_item(int, seq->latch_var_index, i)));
        done = add_minterms_to_product_start_states(seq, values, n - 1);
        bdd_next_cube(gen, &cube);
    }
    bdd_gen_free(gen);
    array_free(values);
    return done ? 1 : 0;
}

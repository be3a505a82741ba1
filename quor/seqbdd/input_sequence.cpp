// The input sequence for retiming: a cycle through the initial states,
// found forwards and walked backwards, and the latch values and input
// vectors that lead around it.

#include <cstdint>
#include <vector>

#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

const char seqbdd_cycle_file[] = "seqbdd/seqbdd_cycle";

// Null entries are expected: walk_cycle leaves them in the slots it did not reach.
void free_all(std::vector<bdd_t*>& bdds) {
    for (bdd_t* bdd : bdds)
        if (bdd)
            bdd_free(bdd);
    bdds.clear();
}

// Step 3: the rings of states reached until an image holds every initial
// state; the number of steps J, or 0 when the states never return (or the
// engine gave up).
int steps_back_to_start(range_data_t* data, verif_options_t* options, std::vector<bdd_t*>& rings) {
    bdd_t* current = bdd_dup(data->init_states);
    bdd_t* reached = bdd_dup(data->init_states);
    int steps = 0;
    for (int i = 1; current && reached; i++) {
        // Each ring is the whole set reached before step i, not just the newest states. Ring 0 is
        // therefore the initial states, and on success there are exactly J rings.
        rings.push_back(bdd_dup(reached));
        // Lent to the engine for this call only. The pointer is cleared at the end because the BDD
        // behind it is freed here.
        data->reached = reached;
        bdd_t* image = options->compute_next_states(current, data, options);
        if (!image)
            break;
        // Must precede the test for new states: in a cycle A, B, A the second image is A, which is
        // already reached and would otherwise end the search without success.
        if (bdd_leq(data->init_states, image, 1, 1)) {
            steps = i;
            bdd_free(image);
            break;
        }
        // The image adds no new state, so the search stops with 0.
        if (bdd_leq(image, reached, 1, 1)) {
            bdd_free(image);
            break;
        }
        bdd_t* unreached = bdd_not(reached);
        // Agrees with the image on unreached states and may take any value on reached ones, which
        // can keep the BDD small. The test above ensures that unreached is not empty.
        bdd_t* next = unreached ? bdd_cofactor(image, unreached) : nullptr;
        if (unreached)
            bdd_free(unreached);
        bdd_t* now_reached = bdd_or(image, reached, 1, 1);
        bdd_free(image);
        bdd_free(current);
        bdd_free(reached);
        // A null in either set ends the loop through its condition, with steps still 0.
        current = next;
        reached = now_reached;
    }
    if (current)
        bdd_free(current);
    if (reached)
        bdd_free(reached);
    data->reached = nullptr;
    return steps;
}

// Step 4: one state and input per step of the cycle, from its end back to
// its start.
bool walk_cycle(range_data_t* data, verif_options_t* options, std::vector<bdd_t*>& rings,
                array_t* state_vars, array_t* input_vars, std::vector<bdd_t*>& states,
                std::vector<bdd_t*>& inputs) {
    // Expects one ring per step, as steps_back_to_start leaves them on success. When it returns
    // false, the slots already filled stay for the caller to free.
    int steps = (int)rings.size();
    states.assign(steps, nullptr);
    inputs.assign(steps, nullptr);
    // Borrowed, never freed here: first the initial states, then entries of states.
    bdd_t* target = data->init_states;
    for (int index = steps - 1; index >= 0; index--) {
        bdd_t* before = options->compute_reverse_image(target, data, options);
        if (!before)
            return false;
        // Restricting the predecessors to ring index keeps the walk inside the states reached by
        // that step. At index 0 only initial states remain.
        bdd_t* bad = bdd_and(before, rings[index], 1, 1);
        bdd_free(before);
        if (!bad)
            return false;
        bool picked = pick_state_and_input(bad, state_vars, input_vars, seqbdd_cycle_file,
                                           &states[index], &inputs[index]);
        bdd_free(bad);
        if (!picked)
            return false;
        target = states[index];
    }
    return true;
}

// Steps 6 and 7: the latch values at the start and the vectors after it.
void fill_results(network_t* network, output_info_t* info, int n_steps,
                  st_table_t* input_positions, array_t* vectors, st_table_t* latch_values,
                  std::vector<bdd_t*>& states, std::vector<bdd_t*>& inputs, bdd_manager_t* manager) {
    // Must be at least 1, since it is the divisor below.
    int cycle = (int)states.size();
    // Picks the start so that n_steps steps end where the cycle closes. For n_steps = 5 and cycle
    // = 3, -5 % 3 is -2, adding 3 gives 1, and the inputs used are 1, 2, 0, 1, 2.
    int start = n_steps == 0 || cycle == 1 ? 0 : ((-n_steps) % cycle + cycle) % cycle;
    for (int k = 0; k < array_length(info->pis); k++) {
        node_t* input = array_item(node_t*, info->pis, k);
        if (network_is_real_pi(network, input))
            continue;
        array_t* one = array_make(node_t*, 1);
        array_store_last(node_t*, one, input);
        array_t* var = bdd_extract_var_array(manager, one, info->pi_ordering);
        // 1 when the state implies the variable, that is, when the latch holds 1 in it.
        int value = bdd_leq(states[start], array_item(bdd_t*, var, 0), 1, 1);
        // The table is keyed by latch, with the value itself stored in the pointer.
        st_insert(latch_values, (const char*)latch_from_node(input), (char*)(intptr_t)value);
        array_free(var);
        array_free(one);
    }
    int width = input_positions->num_entries;
    for (int t = 0; t < n_steps; t++) {
        bdd_t* vector = inputs[(start + t) % cycle];
        // Handed over to vectors, so it is not freed here. Bytes stay 0 for inputs without a BDD
        // or with a position out of range.
        char* bytes = ALLOC(char, width > 0 ? width : 1);
        for (int i = 0; i < width; i++)
            bytes[i] = 0;
        st_generator_t* gen = st_init_gen(input_positions);
        char* key;
        int position;
        while (st_gen_int(gen, &key, &position)) {
            bdd_t* var = ntbdd_at_node((node_t*)key);
            if (var && position >= 0 && position < width)
                bytes[position] = (char)bdd_leq(vector, var, 1, 1);
        }
        st_free_gen(gen);
        // Stored backwards: with n_steps = 5, the first vector to apply lands in slot 4 and the
        // last in slot 0.
        array_store(char*, vectors, n_steps - 1 - t, bytes);
    }
}

} // namespace

// Returns 0 on success and 1 otherwise. The network is changed by the extraction, while vectors
// and latch_values are written only on success.
int seqbdd_extract_input_sequence(network_t* network, int n_steps, st_table_t* input_positions,
                                  array_t* vectors, st_table_t* latch_values) {
    /* step 1: default options, the network prepared */
    verif_options_t options;
    // An argument list with just a command name leaves every option at its default.
    int argc = 1;
    char name[] = "seqbdd_extract_input_sequence";
    char* words[] = {name, nullptr};
    char** argv = words;
    // The option parser's state is global, and a caller may be partway through its own arguments,
    // so it is put back after the call.
    int saved_optind = util_optind;
    char* saved_optarg = util_optarg;
    bdd_range_fill_options(&options, &argc, &argv);
    util_optind = saved_optind;
    util_optarg = saved_optarg;
    options.does_verification = 0;
    output_info_t info;
    output_info_init(&info);
    options.output_info = &info;
    int complete = extract_network_info(network, &options);
    range_data_t* data = nullptr;
    // Both tests are needed: a badly initialized latch shows up only as a null init_po, not in the
    // return value.
    if (info.init_po && complete)
        data = options.alloc_range_data(network, &options);
    if (!data) {
        output_info_free(&info);
        bdd_range_free_options(&options);
        return 1;
    }

    /* step 2: state and input variables */
    array_t* state_nodes = array_make(node_t*, 0);
    array_t* input_nodes = array_make(node_t*, 0);
    for (int k = 0; k < array_length(info.pis); k++) {
        node_t* input = array_item(node_t*, info.pis, k);
        array_store_last(node_t*, network_is_real_pi(network, input) ? input_nodes : state_nodes,
                         input);
    }
    array_t* state_vars = bdd_extract_var_array(data->manager, state_nodes, info.pi_ordering);
    array_t* input_vars = bdd_extract_var_array(data->manager, input_nodes, info.pi_ordering);

    /* steps 3 to 7 */
    std::vector<bdd_t*> rings, states, inputs;
    int status = 1;
    if (steps_back_to_start(data, &options, rings) > 0 &&
        walk_cycle(data, &options, rings, state_vars, input_vars, states, inputs)) {
        fill_results(network, &info, n_steps, input_positions, vectors, latch_values, states,
                     inputs, data->manager);
        status = 0;
    }

    /* step 8 */
    free_all(rings);
    free_all(states);
    free_all(inputs);
    array_free(state_vars);
    array_free(input_vars);
    array_free(state_nodes);
    array_free(input_nodes);
    options.free_range_data(data, &options);
    output_info_free(&info);
    bdd_range_free_options(&options);
    return status;
}

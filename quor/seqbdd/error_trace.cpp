// The error trace of a failed verification: the rings of states reached
// step by step, one state and input picked backwards from the failure,
// and the input vectors written for simulation.
#include <vector>

#include "command/command.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

const char verif_util_file[] = "seqbdd/verif_util";

// Null entries are expected, as walk_back leaves them behind when it stops early.
void free_all(std::vector<bdd_t*>& bdds) {
    for (bdd_t* bdd : bdds)
        if (bdd)
            bdd_free(bdd);
    bdds.clear();
}

// Step 1: the traversal again, keeping the rings; the failing step's states
// in *current and the failing output in *failed. false when the engine gave
// up (or, which cannot happen after a failed traversal, nothing failed).
bool replay(range_data_t* data, verif_options_t* options, std::vector<bdd_t*>& rings,
            bdd_t** current_out, int* failed) {
    bdd_t* current = bdd_dup(data->init_states);
    bdd_t* reached = bdd_zero(data->manager);
    bool found = false;
    while (current && reached && !util_time_limit_expired()) {
        // The check comes before the containment test, so the initial states are examined even
        // when they have no successors.
        if (!options->check_output(current, data, failed, options)) {
            found = true;
            break;
        }
        // Nothing new was reached, so the traversal is complete without a failure.
        if (bdd_leq(current, reached, 1, 1))
            break;
        bdd_t* unreached = bdd_not(reached);
        // The cofactor equals current on the unreached states and is free to differ on the reached
        // ones, which may give a smaller BDD. Extra states let in this way have been reached
        // already, so they do no harm. In the first round reached is zero and from is just
        // current.
        bdd_t* from = unreached ? bdd_cofactor(current, unreached) : nullptr;
        if (unreached)
            bdd_free(unreached);
        bdd_t* now_reached = bdd_or(current, reached, 1, 1);
        bdd_free(current);
        bdd_free(reached);
        current = nullptr;
        reached = now_reached;
        if (!from || !reached) {
            if (from)
                bdd_free(from);
            break;
        }
        // rings[k] holds the states reachable in at most k steps, with the initial states in
        // rings[0]. A failure at the third check therefore finds two rings.
        rings.push_back(bdd_dup(reached));
        // The next-state method may read the reached set through data. It is only lent, and the
        // field is cleared after the loop because the set is freed there.
        data->reached = reached;
        current = options->compute_next_states(from, data, options);
        bdd_free(from);
    }
    if (reached)
        bdd_free(reached);
    data->reached = nullptr;
    // A set is handed out only together with a failure; the caller then has to free it.
    if (!found && current) {
        bdd_free(current);
        current = nullptr;
    }
    *current_out = current;
    return found;
}

// Steps 2 and 3: one input vector per step, from the failure back to the
// initial states.
bool walk_back(range_data_t* data, verif_options_t* options, std::vector<bdd_t*>& rings,
               bdd_t* current, int failed, array_t* input_vars, std::vector<bdd_t*>& vectors) {
    // The last argument negates the output function, leaving the states and inputs for which the
    // comparison gives 0.
    bdd_t* bad = bdd_and(current, array_item(bdd_t*, data->output_fns, failed), 1, 0);
    int steps = (int)rings.size();
    // There is one vector more than there are rings, because the failing step needs an input too.
    // Vectors already stored when the walk gives up are freed by the caller.
    vectors.assign(steps + 1, nullptr);
    for (int k = steps; bad; k--) {
        bdd_t* state;
        bdd_t* input;
        bool picked = pick_state_and_input(bad, data->state_vars, input_vars, verif_util_file,
                                           &state, &input);
        bdd_free(bad);
        bad = nullptr;
        if (!picked)
            return false;
        vectors[k] = input;
        if (k == 0) {
            bdd_free(state);
            return true;
        }
        // The result is read as pairs of a state and the input that leads from it to the chosen
        // state, so the next round can pick both at once.
        bdd_t* before = options->compute_reverse_image(state, data, options);
        bdd_free(state);
        if (!before)
            return false;
        // Keeping to rings[k - 1] brings the walk one step nearer to the start each time. At k = 1
        // this is the set of initial states, so the state picked at k = 0 is an initial one.
        bad = bdd_and(before, rings[k - 1], 1, 1);
        bdd_free(before);
    }
    return false;
}

// Steps 4 and 5: the vectors on standard output or in the -s file.
void write_vectors(range_data_t* data, verif_options_t* options, array_t* input_vars,
                   std::vector<bdd_t*>& vectors) {
    (void)data;
    fprintf(quorout, "\n");
    FILE* file = stdout;
    // If the file cannot be opened, the vectors go to standard output.
    if (options->sim_file) {
        char* real_name = nullptr;
        FILE* opened = com_open_file(options->sim_file, "w", &real_name, 0);
        if (opened) {
            file = opened;
            fprintf(quorout, "Simulation vectors saved in file %s\n", real_name);
        }
        FREE(real_name);
    }
    array_t* real_pis = options->output_info->real_pis;
    fprintf(file, "Input nodes: ");
    for (int i = 0; i < array_length(real_pis); i++)
        fprintf(file, "%s ", node_long_name(array_item(node_t*, real_pis, i)));
    fprintf(file, "\n");
    for (bdd_t* vector : vectors) {
        fprintf(file, "sim ");
        // Each vector fixes every input variable, so it lies either inside the variable or inside
        // its complement, and the test prints 1 or 0. The vector a & !b gives "1 0". The columns
        // match the header because input_vars was extracted from real_pis.
        for (int i = 0; i < array_length(input_vars); i++)
            fprintf(file, "%d ", bdd_leq(vector, array_item(bdd_t*, input_vars, i), 1, 1));
        fprintf(file, "\n");
    }
    if (file != stdout)
        fclose(file);
    else
        fflush(stdout);
}

} // namespace

// Picks one state and one input from bad, the state as a cube over state_vars and the input as one
// over input_vars. On success the caller owns both; on failure both are null. An empty set has no
// first cube and gives false.
bool pick_state_and_input(bdd_t* bad, array_t* state_vars, array_t* input_vars,
                          const char* source, bdd_t** state, bdd_t** input) {
    *state = *input = nullptr;
    array_t* cube = nullptr;
    bdd_gen_t* gen = bdd_first_cube(bad, &cube);
    if (!gen)
        return false;
    if (bdd_gen_read_status(gen) != 1) {
        bdd_gen_free(gen);
        return false;
    }
    bdd_t* minterm = bdd_one(bdd_get_manager(bad));
    for (array_t* vars : {state_vars, input_vars}) {
        for (int i = 0; minterm && i < array_length(vars); i++) {
            bdd_t* var = array_item(bdd_t*, vars, i);
            // The cube is indexed by variable id, not by position in vars. A 2 means the cube
            // leaves the variable open, and it is then taken as 0 like a real 0: the values 1, 0,
            // 2 for s, a, b give s & !a & !b, which still lies in the cube.
            int value = array_item(int, cube, bdd_top_var_id(var));
            if (value < 0 || value > 2)
                fail(source, __LINE__, "unexpected literal in get_one_minterm");
            bdd_t* literal = bdd_and(minterm, var, 1, value == 1);
            bdd_free(minterm);
            minterm = literal;
        }
    }
    // The generator is kept until here because the loop above still reads its cube.
    bdd_gen_free(gen);
    if (!minterm)
        return false;
    *state = bdd_smooth(minterm, input_vars);
    *input = bdd_smooth(minterm, state_vars);
    bdd_free(minterm);
    if (*state && *input)
        return true;
    if (*state)
        bdd_free(*state);
    if (*input)
        bdd_free(*input);
    *state = *input = nullptr;
    return false;
}

// Returns true only when a complete trace was written. The next-state and reverse-image methods in
// options must belong to the same machine as data, since the walk back relies on the rings of the
// replay.
bool seq_verify_error_trace(range_data_t* data, verif_options_t* options) {
    output_info_t* info = options->output_info;
    std::vector<bdd_t*> rings;
    std::vector<bdd_t*> vectors;
    bdd_t* current = nullptr;
    int failed = 0;
    bool traced = replay(data, options, rings, &current, &failed);
    // The array is freed below, but its variables are not.
    array_t* input_vars = bdd_extract_var_array(data->manager, info->real_pis, info->pi_ordering);
    if (traced)
        traced = walk_back(data, options, rings, current, failed, input_vars, vectors);
    if (traced)
        write_vectors(data, options, input_vars, vectors);
    if (current)
        bdd_free(current);
    free_all(rings);
    free_all(vectors);
    array_free(input_vars);
    if (traced)
        report_elapsed_time(options, "end error trace generation");
    return traced;
}

// The simulate command: one input vector applied to the network, advancing
// its latches, and to its state transition graph, advancing its state.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "sim/sim_internal.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

int simulate_usage() {
    fprintf(quorerr, "usage: simulate [-s] [-i] in1 in2 in3 ...\n");
    return 1;
}

// The value of an argument, or -1 when it is neither "0" nor "1".
int bit_value(const char* text) {
    if (strcmp(text, "0") == 0)
        return 0;
    if (strcmp(text, "1") == 0)
        return 1;
    return -1;
}

// The inputs' values: a latch output's from its latch, every other input's
// from the next argument. Null after a message.
array_t* network_input_values(network_t* network, int count, char** words) {
    int real_inputs = 0;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) real_inputs += network_is_real_pi(network, input);
    if (real_inputs != count) {
        fprintf(quorerr, "simulate network: network has %d inputs; %d values were supplied.\n",
                real_inputs, count);
        simulate_usage();
        return nullptr;
    }

    array_t* values = array_make(int, network_num_pi(network));
    int next_word = 0;
    foreach_primary_input(network, gen, input) {
        int value;
        if (!network_is_real_pi(network, input)) {
            value = latch_from_node(input)->current_value;
            if (value > 1) {
                fprintf(quorerr, "Some latch has the value 'don't care' or 'undefined'.\n");
                fprintf(quorerr, "Use set_state to put the network in a valid state.\n");
            }
        } else if ((value = bit_value(words[next_word])) < 0) {
            fprintf(quorerr, "simulate network: bad value '%s' -- should be 0 or 1\n",
                    words[next_word]);
            simulate_usage();
        }
        next_word += network_is_real_pi(network, input);
        if (value < 0 || value > 1) {
            lsFinish(gen);
            array_free(values);
            return nullptr;
        }
        array_store_last(int, values, value);
    }
    return values;
}

// The value computed for a latch's control node among the outputs' values;
// a control node that is no primary output has none and lets the latch
// update.
int control_value(network_t* network, latch_t* latch, array_t* outputs) {
    lsGen_t* gen;
    node_t* output;
    int i = 0;
    foreach_primary_output(network, gen, output) {
        if (output == latch->control) {
            lsFinish(gen);
            return array_item(int, outputs, i);
        }
        i++;
    }
    return 1;
}

// The latch whose input is the output, or null.
latch_t* latch_of_input(node_t* output) {
    latch_t* latch = latch_from_node(output);
    return latch && latch->latch_input == output ? latch : nullptr;
}

// One step of the network; 1 after a message.
int simulate_network_step(network_t* network, int count, char** words) {
    array_t* values = network_input_values(network, count, words);
    if (!values)
        return 1;
    array_t* order = network_dfs(network);
    array_t* outputs = simulate_network(network, order, values);
    array_free(order);
    array_free(values);

    /* latches take their inputs' values, unless their control is 0 */
    lsGen_t* gen;
    node_t* output;
    int i = 0;
    foreach_primary_output(network, gen, output) {
        latch_t* latch = latch_of_input(output);
        if (latch && (!latch->control || control_value(network, latch, outputs) != 0))
            latch->current_value = array_item(int, outputs, i);
        i++;
    }

    /* the real outputs' values and the new state */
    fprintf(quorout, "\nNetwork simulation:\nOutputs:");
    i = 0;
    foreach_primary_output(network, gen, output) {
        if (network_is_real_po(network, output))
            fprintf(quorout, " %d", array_item(int, outputs, i));
        i++;
    }
    fprintf(quorout, "\nNext state: ");
    foreach_primary_output(network, gen, output) {
        latch_t* latch = latch_of_input(output);
        if (latch)
            fprintf(quorout, "%d", latch->current_value);
    }
    fprintf(quorout, "\n");
    array_free(outputs);
    return 0;
}

// One step of the graph; 1 after a message.
int simulate_graph_step(stg_t* stg, int count, char** words) {
    int inputs = (int)(std::intptr_t)g_get_g_slot_static(stg, STG_NUM_INPUTS);
    if (inputs != count) {
        fprintf(quorerr, "simulate stg: stg has %d inputs; %d values were supplied.\n", inputs,
                count);
        return simulate_usage();
    }
    array_t* values = array_make(int, count);
    for (int i = 0; i < count; i++) {
        int value = bit_value(words[i]);
        if (value < 0) {
            fprintf(quorerr, "simulate stg: bad value '%s' -- should be 0 or 1\n", words[i]);
            array_free(values);
            return simulate_usage();
        }
        array_store_last(int, values, value);
    }

    vertex_t* state;
    array_t* outputs = simulate_stg(stg, values, &state);
    fprintf(quorout, "\nSTG simulation:\n");
    if (state) {
        fprintf(quorout, "Outputs:");
        for (int i = 0; i < array_length(outputs); i++)
            fprintf(quorout, " %c", array_item(char, outputs, i));
        fprintf(quorout, "\nNext state: %s (%s)\n\n", sim_state_name(state),
                sim_state_encoding(state));
    } else {
        fprintf(quorout, "Next state cannot be determined\n");
    }
    array_free(outputs);
    array_free(values);
    return 0;
}

} // namespace

int com_simulate(network_t** network, int argc, char** argv) {
    /* -s the graph only, -i the network only; neither or both: each that exists */
    int graph_only, network_only;
    if (!sim_read_part_options(argc, argv, &graph_only, &network_only))
        return simulate_usage();
    int count = argc - util_optind;
    char** words = argv + util_optind;

    /* the network first, then its graph */
    int simulate_net = network_only || (!graph_only && network_num_pi(*network) > 0);
    if (simulate_net && simulate_network_step(*network, count, words))
        return 1;
    stg_t* stg = network_stg(*network);
    if (!network_only && stg && simulate_graph_step(stg, count, words))
        return 1;
    return 0;
}

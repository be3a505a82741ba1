// Binding a library gate to a network node (a primary input becomes the
// output of a new latch implemented by the gate), and the debug prints of a
// gate and of a string table.
#include <cstring>
#include <string>

#include "error/error.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

void append_pin_error(const char* pin) {
    std::string message = std::string("lib_set_gate: pin '") + pin + "' not in formals list\n";
    error_append(message.c_str());
}

// The position of `name` among the first `count` formals, -1 when absent.
int formal_index(char** formals, int count, const char* name) {
    for (int j = 0; j < count; j++)
        if (strcmp(formals[j], name) == 0)
            return j;
    return -1;
}

// The node computing the gate's function: the driver of its first output.
node_t* gate_function_node(lib_gate_t* gate) {
    return node_get_fanin(network_get_po(gate->network, 0), 0);
}

// The new fanin array of a node implemented by the gate: for every fanin of
// the gate's function node the actual given for the formal of its name
// among the first `count`. A pin without an actual is connected to
// `feedback` when it is a latch end of the gate network and `feedback` is
// given; any other such pin is an error (null, message appended).
node_t** actual_fanins(node_t* function, char** formals, node_t** actuals, int count,
                       node_t* feedback) {
    node_t** fanins = function->nin > 0 ? ALLOC(node_t*, function->nin) : nullptr;
    for (int i = 0; i < function->nin; i++) {
        node_t* pin = function->fanin[i];
        int j = formal_index(formals, count, node_long_name(pin));
        if (j >= 0 && actuals[j]) {
            fanins[i] = actuals[j];
        } else if (feedback && network_latch_end(pin)) {
            fanins[i] = feedback;
        } else {
            append_pin_error(node_long_name(pin));
            FREE(fanins);
            return nullptr;
        }
    }
    return fanins;
}

// The node takes the function over the fanins and is bound to the gate.
void implement(node_t* node, lib_gate_t* gate, node_t* function, node_t** fanins) {
    node_replace_internal(node, fanins, function->nin, sf_save(function->F));
    map_alloc(node);
    map_record_of(node)->gate = gate;
}

} // namespace

int lib_set_gate(node_t* node, lib_gate_t* gate, char** formals, node_t** actuals, int count) {
    /* the inputs of the gate, the feedback pin included */
    bool feedback = node->type == NODE_PI && gate->latch_pin != -1;
    int given = count + (feedback ? 1 : 0);
    if (given != lib_gate_num_in(gate)) {
        error_append("lib_set_gate: number of inputs on gate is incorrect\n");
        return 0;
    }

    /* every pin matched before anything changes */
    node_t* function = gate_function_node(gate);
    node_t* latch_output = node->type == NODE_PI ? node : nullptr;
    node_t** fanins = actual_fanins(function, formals, actuals, given, latch_output);
    if (function->nin > 0 && !fanins)
        return 0;

    /* a gate node */
    if (node->type != NODE_PI) {
        implement(node, gate, function, fanins);
        return 1;
    }

    /* a latch gate: a new node drives the latch input, the node is its output */
    network_t* network = node->network;
    node_t* driver = node_alloc();
    network_add_node(network, driver);
    node_t* latch_input = network_add_primary_output(network, driver);
    latch_t* latch;
    network_create_latch(network, &latch, latch_input, node);
    latch->synch_type = gate->type;
    latch->gate = gate;
    implement(driver, gate, function, fanins);
    return 1;
}

void lib_dump_gate(lib_gate_t* gate) {
    /* name, type, feedback pin and clock */
    fprintf(quorout, "%s : type=", gate->name);
    fprintf(quorout, "%s", lib_gate_type_short_text(gate->type));
    fprintf(quorout, ", latch_pin # = %d, clock = %s\n", gate->latch_pin,
            gate->control_name ? gate->control_name : "NIL");

    /* setup and hold times */
    if (gate->latch_time_info) {
        int inputs = lib_gate_num_in(gate);
        for (int i = 0; i < inputs; i++) {
            lib_latch_time_t* time = gate->latch_time_info[i];
            if (time)
                fprintf(quorout, "  pin %d : setup = %4.2f, hold = %4.2f\n", i, time->setup,
                        time->hold);
        }
    }

    /* the clock's delay */
    if (gate->clock_delay) {
        delay_pin_t* clock = gate->clock_delay;
        fprintf(quorout, "  clock delay = %4.2f %4.2f %4.2f %4.2f %4.2f %4.2f\n", clock->block.rise,
                clock->block.fall, clock->drive.rise, clock->drive.fall, clock->load,
                clock->max_load);
    }
}

void st_print(st_table_t* table) {
    st_generator_t* gen = st_init_gen(table);
    char *key, *value;
    while (st_gen(gen, &key, &value))
        printf("key = %s, value = %s\n", key, value);
    st_free_gen(gen);
}

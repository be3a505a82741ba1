// The small mapping commands: _eat_buffer sweeps buffers at the outputs,
// _buffer puts inverter chains behind the primary inputs, timeout arms a
// time limit, _check_load_limit reports gates and inputs driving more load
// than they may.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "delay/delay.h"
#include "io/io.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

/* ---- _buffer ---- */

// The first inverter of largest area in the library, or null.
lib_gate_t* largest_inverter(library_t* library) {
    network_t* equation = read_eqn_string("f = !a;");
    lib_class_t* class_p = equation ? lib_get_class(equation, library) : nullptr;
    network_free(equation);
    if (!class_p)
        return nullptr;
    lib_gate_t* best = nullptr;
    double area = -1.0;
    for (lsHandle_t* item = class_p->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        if (gate->area > area) {
            area = gate->area;
            best = gate;
        }
    }
    return best;
}

// A new node of the network bound to the inverter gate, reading `input`.
node_t* new_inverter(network_t* network, lib_gate_t* gate, node_t* input) {
    node_t* node = node_literal(input, 0);
    network_add_node(network, node);
    char* formal = lib_gate_pin_name(gate, 0, 1);
    lib_set_gate(node, gate, &formal, &input, 1);
    return node;
}

// Moves every fanout of `from` that is not an inverter to `to`.
void move_non_inverter_fanouts(node_t* from, node_t* to) {
    for (node_t* fanout : node_fanouts(from)) {
        if (fanout != to && node_function(fanout) != FUNC_INV)
            node_patch_fanin(fanout, from, to);
    }
}

node_t* first_inverter_fanout(node_t* node) {
    for (node_t* fanout : node_fanouts(node))
        if (node_function(fanout) == FUNC_INV)
            return fanout;
    return nullptr;
}

void buffer_inputs(network_t* network, lib_gate_t* gate) {
    std::vector<node_t*> inputs;
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(network, gen, pi) inputs.push_back(pi);
    for (node_t* input : inputs) {
        node_t* first = first_inverter_fanout(input);
        bool existed = first != nullptr;
        if (!first)
            first = new_inverter(network, gate, input);
        node_t* second = new_inverter(network, gate, first);
        move_non_inverter_fanouts(input, second);
        if (existed) {
            node_t* third = new_inverter(network, gate, second);
            move_non_inverter_fanouts(first, third);
        }
    }
    network_cleanup(network);
}

/* ---- timeout ---- */

// Prepared when the alarm is armed; the handlers only write and signal.
char timeout_message[96];
size_t timeout_length = 0;

void interrupt_handler(int) {
    if (write(2, timeout_message, timeout_length) < 0) {
    }
    kill(getpid(), SIGINT);
}

void kill_handler(int) {
    if (write(2, timeout_message, timeout_length) < 0) {
    }
    kill(getpid(), SIGKILL);
}

void ignore_alarm(int) {}

void timeout_usage() {
    fprintf(quorerr, "usage: timeout [-t time_limit (seconds)] [-k]\n");
    fprintf(quorerr, "     -k\t kill the process instead of coming back to the prompt\n");
}

// The node's own gate implements it over its own fanins: not a cover
// annotation left by a covering run, whose gate spans other nodes.
bool bound_gate_by_gate(node_t* node) {
    map_t* record = map_record_of(node);
    return record && record->gate && !record->fanin_binding &&
           lib_gate_num_in(record->gate) == node->nin;
}

} // namespace

int com_eat_buffer(network_t** network, int argc, char**) {
    if (argc != 1) {
        fprintf(quorerr, "usage: _eat_buffer\n");
        return 1;
    }
    std::vector<node_t*> outputs;
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(*network, gen, po) outputs.push_back(po);
    for (node_t* output : outputs)
        network_sweep_node(output);
    network_cleanup(*network);
    return 0;
}

int com_buffer(network_t** network, int argc, char**) {
    if (argc != 1) {
        fprintf(quorerr, "usage: _buffer\n");
        return 1;
    }
    library_t* library = lib_get_library();
    if (!library) {
        fprintf(quorerr, "print_library: no current library\n");
        return 1;
    }
    lib_gate_t* gate = largest_inverter(library);
    if (!gate) {
        fprintf(quorerr, "_buffer: no inverter in the current library\n");
        return 1;
    }
    buffer_inputs(*network, gate);
    return 0;
}

int com_timeout(network_t**, int argc, char** argv) {
    if (argc == 1) {
        signal(SIGALRM, ignore_alarm);
        return 0;
    }
    long limit = 0;
    bool kill_process = false;
    int c;
    util_getopt_reset();
    while ((c = util_getopt(argc, argv, "t:k")) != -1) {
        if (c == 't') {
            limit = strtol(util_optarg, nullptr, 10);
            if (limit < 1 || limit > 31536000) {
                timeout_usage();
                return 1;
            }
        } else if (c == 'k') {
            kill_process = true;
        } else {
            timeout_usage();
            return 1;
        }
    }
    if (util_optind != argc) {
        timeout_usage();
        return 1;
    }

    /* the message is made now: the handler only writes it */
    snprintf(timeout_message, sizeof timeout_message, "time out has occurred: process %d %s\n",
             (int)getpid(), kill_process ? "killed" : "interrupted");
    timeout_length = strlen(timeout_message);
    fflush(quorerr);
    signal(SIGALRM, kill_process ? kill_handler : interrupt_handler);
    /* -k without -t sets the handler only: no alarm is armed */
    if (limit > 0)
        alarm((unsigned)limit);
    return 0;
}

int com_check_load_limit(network_t** network, int, char**) {
    /* every gate node bound */
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        if (node_type(node) == NODE_PI || node_type(node) == NODE_PO)
            continue;
        if (!bound_gate_by_gate(node)) {
            lsFinish(gen);
            fprintf(quorerr, "network not mapped\n");
            return 1;
        }
        map_record_of(node)->load = 0.0;
    }

    /* loads from the gates' pins */
    array_t* order = network_dfs(*network);
    for (int i = 0; i < array_length(order); i++) {
        node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_PO || node_type(node) == NODE_PI)
            continue;
        for (int j = 0; j < node->nin; j++) {
            node_t* fanin = node_get_fanin(node, j);
            if (node_type(fanin) != NODE_PI)
                map_record_of(fanin)->load += delay_get_load(lib_get_pin_delay(node, j));
        }
    }
    array_free(order);

    /* gates over their limit */
    foreach_node(*network, gen, node) {
        if (node_type(node) != NODE_INTERNAL || node->nin == 0)
            continue;
        double limit = delay_get_load_limit(lib_get_pin_delay(node, 0));
        double load = map_record_of(node)->load;
        if (load > limit)
            fprintf(quorout, "Load at node %s for gate %s exceeded: allowed %2.3f actual %2.3f\n",
                    node_name(node), lib_get_gate_name(node), limit, load);
    }

    /* primary inputs over their limit */
    foreach_primary_input(*network, gen, node) {
        double load = 0.0;
        for (node_t* fanout : node_fanouts(node)) {
            if (node_type(fanout) == NODE_PO)
                load += pipo_get_po_load(fanout);
            else
                load += delay_get_load(lib_get_pin_delay(fanout, node_get_fanin_index(fanout, node)));
        }
        double limit = pipo_get_pi_load_limit(node);
        if (load > limit)
            fprintf(quorout, "Load at PI %s exceeded: allowed %2.3f actual %2.3f\n", node_name(node),
                    limit, load);
    }
    return 0;
}

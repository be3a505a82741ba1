// Switching simulation of a mapped network for one input transition, the
// switching subnet behind an output, and the delays through that subnet.
#include <cstdint>
#include <cstdio>

#include "array/array.h"
#include "astg/astg.h"
#include "delay/delay.h"
#include "espresso/espresso.h"
#include "list/list.h"
#include "node/node.h"
#include "quor.h"
#include "sim/sim.h"
#include "st/st.h"

namespace {

// Moves a node's value towards 1 (target 1) or 0 (target 0).
void move_towards(node_t* node, int target) {
    int value = sim_get_value(node);
    int next = value;
    if (value & 4)
        next = target;
    else if (value == 0)
        next = target ? 3 : 0;
    else if (value == 1)
        next = target ? 1 : 2;
    else if ((value == 2 && target == 1) || (value == 3 && target == 0))
        fprintf(quorerr, "error: up and down transition for %s\n", node_name(node));
    sim_set_value(node, next);
}

// The node's value at debug level above 3 ("0", "1", "-" falling, "+" rising).
void print_value(node_t* node) {
    if (astg_debug_flag <= 3)
        return;
    static const char* const marks[] = {"0", "1", "-", "+"};
    int value = sim_get_value(node);
    if (value >= 0 && value <= 3)
        fprintf(quorout, "    %s %s\n", node_long_name(node), marks[value]);
}

// The two cube bits of a signal's variable: 0 or 1 for a known value, -1 otherwise.
int cube_value(set_t cube, int variable) {
    int zero = is_in_set(cube, 2 * variable);
    int one = is_in_set(cube, 2 * variable + 1);
    if (zero == one)
        return -1;
    return one;
}

// A primary input's value from the switching signal, the state cube, or 1
// when it is no signal.
void simulate_input(node_t* input, st_table_t* index, set_t cube, int switching, int e) {
    int variable;
    if (!st_lookup_int(index, bwd_po_name(node_long_name(input)), &variable)) {
        move_towards(input, 1);
        if (astg_debug_flag > 3)
            fprintf(quorout, "    %s 1 (test)\n", node_long_name(input));
        return;
    }
    if (variable == switching) {
        if ((e & 4) || (sim_get_value(input) & 4))
            sim_set_value(input, e);
        else
            move_towards(input, e);
    } else {
        int known = cube_value(cube, variable);
        if (known < 0) {
            sim_set_value(input, 4);
            return;
        }
        move_towards(input, known);
    }
    print_value(input);
}

// An internal node cofactored by its known fanins: moved when that leaves a constant.
void simulate_switching_node(node_t* node) {
    node_t* copy = node_dup(node);
    node_function_t function = node_function(copy);
    for (int i = 0; i < node_num_fanin(node) && function != FUNC_ZERO && function != FUNC_ONE;
         i++) {
        node_t* fanin = node_get_fanin(node, i);
        int value = sim_get_value(fanin);
        if (value & 4)
            continue;
        node_t* literal = node_literal(fanin, value & 1);
        node_t* cofactor = node_cofactor(copy, literal);
        node_free(copy);
        node_free(literal);
        copy = cofactor;
        function = node_function(copy);
    }
    if (function == FUNC_ZERO)
        move_towards(node, 0);
    else if (function == FUNC_ONE)
        move_towards(node, 1);
    print_value(node);
    node_free(copy);
}

double node_time(node_t* node) { return ((bwd_lp_node_t*)node->astg_slot)->time; }
void set_node_time(node_t* node, double time) { ((bwd_lp_node_t*)node->astg_slot)->time = time; }

// A node's time at debug level above 3, marked by its direction.
void print_time(node_t* node, int value) {
    if (astg_debug_flag > 3)
        fprintf(quorout, "%s%c %f\n", node_long_name(node), value == 3 ? '+' : '-',
                node_time(node));
}

// The rise or fall part of a pin delay, by the node's direction.
double pin_delay(node_t* node, int pin, int value) {
    delay_time_t delay = delay_node_pin(node, pin, DELAY_MODEL_LIBRARY);
    return value == 3 ? delay.rise : delay.fall;
}

} // namespace

void sim_network(lsList_t* inputs, array_t* nodes, st_table_t* index, set_t cube, int switching,
                 int e) {
    /* the inputs: no signal, the switching signal, or from the state cube */
    lsGen_t* gen = lsStart(inputs);
    node_t* input;
    while (lsNext(gen, (lsGeneric*)&input, nullptr) == LS_OK)
        simulate_input(input, index, cube, switching, e);
    lsFinish(gen);

    /* the internal nodes in order, each cofactored by its known fanins */
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_INTERNAL)
            simulate_switching_node(node);
    }
}

void find_subnet(node_t* node, st_table_t* subnet) {
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        int value = sim_get_value(fanin);
        if (value != 2 && value != 3)
            continue;
        if (astg_debug_flag > 2)
            fprintf(quorout, " %s%c", node_long_name(node), value == 2 ? '-' : '+');
        st_insert(subnet, (char*)fanin, (char*)(intptr_t)value);
        find_subnet(fanin, subnet);
    }
}

double subnet_delay(array_t* nodes, node_t* output, st_table_t* subnet, st_table_t* unscaled,
                    int mode, double factor) {
    /* no switching path has reached any node yet */
    for (int i = 0; i < array_length(nodes); i++)
        set_node_time(array_item(node_t*, nodes, i), -1.0);

    /* times through the subnet in order: minimum (mode 0) or maximum (mode 1) */
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        char* stored;
        if (!st_lookup(subnet, (char*)node, &stored))
            continue;
        int value = (int)(intptr_t)stored;
        if (node_num_fanin(node) == 0) {
            double delay = pin_delay(node, 0, value);
            set_node_time(node, mode == 0 ? delay * factor : delay);
            print_time(node, value);
            continue;
        }
        int changed = 0;
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            if (!st_lookup(subnet, (char*)fanin, nullptr))
                continue;
            changed++;
            double delay = pin_delay(node, j, value);
            double time = node_time(node);
            double candidate;
            if (mode == 1) {
                candidate = node_time(fanin) + delay;
                if (time < 0 || candidate > time)
                    set_node_time(node, candidate);
            } else {
                if (!st_lookup(unscaled, (char*)node, nullptr))
                    delay *= factor;
                candidate = node_time(fanin) + delay;
                if (time < 0 || candidate < time)
                    set_node_time(node, candidate);
            }
            if (astg_debug_flag > 4)
                fprintf(quorout, "%s%c from %s %f\n", node_long_name(node), value == 3 ? '+' : '-',
                        node_long_name(fanin), candidate);
        }
        if (changed > 1 && astg_debug_flag > 1)
            fprintf(quorout, "warning: more than one fanin of %s changed\n", node_long_name(node));
        print_time(node, value);
    }

    /* the time reached at the output's fanin */
    return node_time(node_get_fanin(output, 0));
}

// Stuck-at faults: the fault record and the collapsed target list of a
// network (checkpoint lines only, equivalent faults merged at AND and OR
// gates).
#include "atpg/atpg_internal.h"
#include "util/util.h"

namespace {

void append(lsList_t* list, node_t* node, node_t* fanin, int value, atpg_info_t* info) {
    lsNewEnd(list, (lsGeneric)new_fault(node, fanin, value, info), nullptr);
}

// The faults of an input line of an AND or OR gate with equivalent faults
// merged: the controlling-value fault only on fanin 0 (it stands for those
// of every input and of the output), then the non-controlling-value one.
// `node`/`fanin` name the line, `gate`/`position` its place in the gate.
void collapsed_pair(lsList_t* list, node_t* node, node_t* fanin, node_t* gate, node_t* input,
                    int position, atpg_info_t* info) {
    bool positive = node_input_phase(gate, input) == PHASE_POS_UNATE;
    bool is_and = node_function(gate) == FUNC_AND;
    int controlling = is_and == positive ? 0 : 1;
    if (position == 0)
        append(list, node, fanin, controlling, info);
    append(list, node, fanin, 1 - controlling, info);
}

bool is_and_or(node_t* node) {
    node_function_t function = node_function(node);
    return function == FUNC_AND || function == FUNC_OR;
}

void node_target_faults(lsList_t* list, node_t* node, atpg_info_t* info) {
    switch (node_function(node)) {
    case FUNC_COMPLEX:
        atpg_node_faults(list, node, info);
        break;
    case FUNC_PI: {
        if (node_num_fanout(node) == 0)
            break;
        node_t* gate = node_get_fanout(node, 0);
        if (node_num_fanout(node) == 1 && is_and_or(gate)) {
            int position = node_get_fanin_index(gate, node);
            collapsed_pair(list, node, nullptr, gate, node, position, info);
        } else {
            append(list, node, nullptr, 0, info);
            append(list, node, nullptr, 1, info);
        }
        break;
    }
    case FUNC_BUF:
    case FUNC_INV:
    case FUNC_AND:
    case FUNC_OR:
        /* fanout branches only */
        for (int i = 0; i < node_num_fanin(node); i++) {
            node_t* fanin = node_get_fanin(node, i);
            if (node_num_fanout(fanin) < 2)
                continue;
            if (is_and_or(node)) {
                collapsed_pair(list, node, fanin, node, fanin, i, info);
            } else {
                append(list, node, fanin, 0, info);
                append(list, node, fanin, 1, info);
            }
        }
        break;
    default: /* outputs and constants */
        break;
    }
}

} // namespace

fault_t* new_fault(node_t* node, node_t* fanin, int value, atpg_info_t* info) {
    fault_t* fault = ALLOC(fault_t, 1);
    fault->node = node;
    fault->fanin = fanin;
    fault->fanin_index = fanin ? node_get_fanin_index(node, fanin) : -1;
    fault->is_covered = 0;
    fault->value = value;
    fault->status = FAULT_UNTESTED;
    fault->pmt_redundant = 0;
    fault->sequence = nullptr;
    fault->detect_bit = 0;
    fault->state_words = ALLOC(unsigned, info->n_latch);
    for (int i = 0; i < info->n_latch; i++)
        fault->state_words[i] = 0;
    return fault;
}

void free_fault(fault_t* fault) {
    FREE(fault->state_words);
    FREE(fault);
}

void atpg_node_faults(lsList_t* list, node_t* node, atpg_info_t* info) {
    for (int i = 0; i < node_num_fanin(node); i++) {
        append(list, node, node_get_fanin(node, i), 0, info);
        append(list, node, node_get_fanin(node, i), 1, info);
    }
    append(list, node, nullptr, 0, info);
    append(list, node, nullptr, 1, info);
}

void atpg_gen_faults(atpg_info_t* info) {
    info->faults = lsCreate();
    array_t* order = network_dfs(info->network);
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        if (st_lookup(info->control_node_table, (char*)node, nullptr))
            continue;
        node_target_faults(info->faults, node, info);
    }
    array_free(order);
}

void atpg_gen_node_faults(atpg_info_t* info, array_t* nodes) {
    info->faults = lsCreate();
    for (int i = array_length(nodes) - 1; i >= 0; i--)
        atpg_node_faults(info->faults, array_item(node_t*, nodes, i), info);
}

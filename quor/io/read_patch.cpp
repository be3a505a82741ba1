// Completion of one model of a read: its inputs and outputs, latch controls,
// latch order and consistency checks, then its expansion into the models
// that call it, after which the model leaves the table.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

int stop_with_error(read_patch_context_t* context) {
    context->status = 1;
    return WALK_STOP;
}

// The storage of a latch gate's network: the output pin becomes the output
// of a latch bound to the gate, whose input is the gate's function. The
// library keeps a latch only when the function reads its own state (from
// the function to the output pin); its state node stays the feedback.
void add_gate_latch(network_t* network, lib_gate_t* gate) {
    node_t* output = network_get_po(network, 0);
    node_t* function = output->fanin[0];
    node_t* state;
    if (lsLength(network->latch) > 0) {
        latch_t* feedback = (latch_t*)network->latch->first->data;
        state = feedback->latch_output;
        network_delete_latch(network, feedback);
    } else {
        state = node_alloc();
        network_add_primary_input(network, state);
    }
    node_patch_fanin(output, function, state);
    latch_t* latch;
    network_create_latch(network, &latch, network_add_fake_primary_output(network, function),
                         state);
    latch->synch_type = gate->type;
    latch->gate = gate;
}

// A copy of the function network of the current library's gate of that
// name, its logic node bound to the gate, to stand for a model of that name;
// null when there is no such gate. The copy keeps the library's network out
// of the model's release.
network_t* library_gate_network(const char* name) {
    library_t* library = lib_get_library();
    lib_gate_t* gate = library ? lib_get_gate(library, name) : nullptr;
    if (!gate)
        return nullptr;
    network_t* network = network_dup(gate->network);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL)
            continue;
        map_alloc(node);
        map_record_of(node)->gate = gate;
    }
    if (gate->type != COMBINATIONAL)
        add_gate_latch(network, gate);
    return network;
}

// The gate's network in place of a model called but never defined; the
// model is then expanded at once.
int expand_library_gate(char* name, read_model_t* model, read_patch_context_t* context) {
    lsDestroy(model->outputs, nullptr);
    model->outputs = nullptr;
    if (!read_expand_model(name, model, context))
        return stop_with_error(context);
    read_model_discard(name, model, context->top);
    context->status = 2;
    return WALK_DELETE;
}

// 1 when some primary input of the network is read by a node.
int some_input_is_read(network_t* network) {
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        if (lsLength(((node_t*)item->data)->fanout) > 0)
            return 1;
    return 0;
}

// Deletes every node and latch of the network, each node after the nodes
// that read it. Nodes left on a cycle stay (the cycle check reports them).
void delete_every_node(network_t* network) {
    /* the latches first, with the table entries of their control outputs */
    while (lsLength(network->latch) > 0) {
        latch_t* latch = (latch_t*)network->latch->first->data;
        if (latch->control) {
            char* key = (char*)latch->control;
            st_delete(network->latch_table, &key, nullptr);
        }
        network_delete_latch(network, latch);
    }

    /* then the nodes that nothing reads, until none is left */
    std::vector<node_t*> unread;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        if (lsLength(((node_t*)item->data)->fanout) == 0)
            unread.push_back((node_t*)item->data);
    while (!unread.empty()) {
        node_t* node = unread.back();
        unread.pop_back();
        std::vector<node_t*> fanins(node->fanin, node->fanin + node->nin);
        std::sort(fanins.begin(), fanins.end());
        fanins.erase(std::unique(fanins.begin(), fanins.end()), fanins.end());
        network_delete_node(network, node);
        for (node_t* fanin : fanins)
            if (lsLength(fanin->fanout) == 0)
                unread.push_back(fanin);
    }
}

// The state graph takes its names from the network's real inputs and
// outputs; when their numbers do not match the graph's, the graph alone
// describes the model and the network's nodes go.
void save_stg_names(network_t* network) {
    stg_t* stg = network_stg(network);
    if (!stg)
        return;
    stg_release_names(stg, 1);
    stg_release_names(stg, 0);
    if (stg_save_names(network, stg, 0))
        delete_every_node(network);
}

// The network's latch list := the latches of the listed nodes in the listed
// order (a latch listed twice once), then the latches not listed in their
// order. 0 after a listed node that is no latch output.
int order_latches(const char* name, network_t* network, lsList_t* latch_order) {
    lsList_t* ordered = lsCreate();
    std::unordered_set<latch_t*> placed;
    int result = 1;
    for (lsHandle_t* item = latch_order->first; item && result; item = item->next) {
        node_t* node = (node_t*)item->data;
        latch_t* latch = latch_from_node(node);
        if (!latch || latch->latch_output != node) {
            read_error("model `%s': %s is not the output of a latch", name, node->name);
            result = 0;
        } else if (placed.insert(latch).second) {
            lsNewEnd(ordered, (lsGeneric)latch, nullptr);
        }
    }
    if (result) {
        for (lsHandle_t* item = network->latch->first; item; item = item->next)
            if (!placed.count((latch_t*)item->data))
                lsNewEnd(ordered, item->data, nullptr);
        std::swap(ordered, network->latch);
    }
    lsDestroy(ordered, nullptr);
    return result;
}

// The `.latch_order` list: unnecessary without a state graph or without
// nodes; with both, required when inputs drive logic, and then the order of
// the latches. 0 after an error.
int check_latch_order(const char* name, read_model_t* model) {
    network_t* network = model->network;
    int listed = model->latch_order && lsLength(model->latch_order) > 0;
    int described = network_stg(network) && lsLength(network->nodes) > 0;
    if (listed && !described)
        read_error("model `%s': .latch_order unnecessary", name);
    if (!described)
        return 1;
    if (!model->latch_order) {
        if (!some_input_is_read(network))
            return 1;
        read_error("model `%s': .latch_order & .code must be given w/ stg", name);
        return 0;
    }
    return order_latches(name, network, model->latch_order);
}

// The network passes its consistency check and has no cycle.
int check_model(const char* name, network_t* network) {
    if (!network_check(network)) {
        read_error("model `%s': network_check failed", name);
        return 0;
    }
    if (!network_is_acyclic(network)) {
        read_error("network `%s' contains a cycle", name);
        return 0;
    }
    return 1;
}

} // namespace

int read_patch_network(char* name, char* entry, char* arg) {
    read_model_t* model = (read_model_t*)entry;
    read_patch_context_t* context = (read_patch_context_t*)arg;

    /* a model called but never defined, unless a library gate stands for it */
    if (!model->network) {
        model->network = library_gate_network(name);
        if (model->network)
            return expand_library_gate(name, model, context);
        read_error("can't find model `%s' in files or library", name);
        return stop_with_error(context);
    }

    /* a model waits until every model it calls is expanded into it */
    if (model->pending > 0)
        return WALK_ON;
    network_t* network = model->network;

    /* inputs and outputs */
    if (!read_check_io_list(network, model->outputs, some_input_is_read(network)))
        return stop_with_error(context);
    read_hack_outputs(network, model->outputs);
    read_check_control_signals(network);
    lsDestroy(model->outputs, nullptr);
    model->outputs = nullptr;
    save_stg_names(network);

    /* latch order, consistency, timing constraints of the outputs */
    if (!check_latch_order(name, model) || !check_model(name, network))
        return stop_with_error(context);
    read_delay_cleanup(network);

    /* a library module becomes a gate of the current library */
    if (model->library && !slif_add_to_library(network))
        return stop_with_error(context);

    /* into every caller, then out of the table */
    if (!read_expand_model(name, model, context))
        return stop_with_error(context);
    read_model_discard(name, model, context->top);
    context->status = 2;
    return WALK_DELETE;
}

void read_check_control_signals(network_t* network) {
    st_table_t* removed = st_init_table(st_ptrcmp, st_ptrhash);
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        node_t* control = latch->control;
        if (!control)
            continue;

        /* a control output removed for an earlier latch */
        if (st_lookup(removed, (char*)control, nullptr)) {
            latch_set_control(latch, nullptr);
            continue;
        }

        /* a constant control: the latch loses it, the constant takes its name */
        node_t* driver = control->fanin[0];
        node_function_t function = node_function(driver);
        if (function != FUNC_ZERO && function != FUNC_ONE)
            continue;
        read_error("Warning: network `%s', latch control `%s' is constant (disconnecting)",
                   network_name(network), io_name(control, 0));
        latch_set_control(latch, nullptr);
        std::string control_name = control->name;
        st_insert(removed, (char*)control, nullptr);
        char* key = (char*)control;
        st_delete(network->latch_table, &key, nullptr);
        network_delete_node(network, control);
        network_change_node_name(network, driver, util_strsav(control_name.c_str()));
    }
    st_free_table(removed);
}

void read_delay_cleanup(network_t* network) {
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (!network_is_real_po(network, output))
            continue;

        /* the constraints given on the node `.outputs` named (a driver
           without settings or clock has none to give) */
        node_t* driver = node_get_fanin(output, 0);
        delay_node_t* record = (delay_node_t*)driver->delay_slot;
        if (!record || (!record->settings && !record->synch_clock_name))
            continue;
        delay_copy_terminal_constraints(output);

        /* on a latch output they are no arrival time */
        if (driver->type == NODE_PI && latch_from_node(driver)) {
            delay_set_parameter(driver, DELAY_ARRIVAL_RISE, DELAY_NOT_SET);
            delay_set_parameter(driver, DELAY_ARRIVAL_FALL, DELAY_NOT_SET);
        }
    }
}

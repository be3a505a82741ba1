// Completion of one model of a read: its inputs and outputs, latch controls,
// latch order and consistency checks, then its expansion into the models
// that call it, after which the model leaves the table.
#include <string>

#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// Answers of a table walk step (st_foreach).
constexpr int WALK_ON = 0;
constexpr int WALK_STOP = 1;
constexpr int WALK_DELETE = 2;

int stop_with_error(read_patch_context_t* context) {
    context->status = 1;
    return WALK_STOP;
}

// 1 when the current library has a gate of that name, whose function network
// then stands for a model of that name. Gates are not looked up by name
// while no library can be read.
int library_gate_stands_for(const char* name) { return 0; }

// 1 when some primary input of the network is read by a node.
int some_input_is_read(network_t* network) {
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        if (lsLength(((node_t*)item->data)->fanout) > 0)
            return 1;
    return 0;
}

// The names of the state graph come from the network's real inputs and
// outputs. The state-graph reader attaches graphs; a network read without
// one keeps its logic as it is.
void save_stg_names(network_t* network) {}

// The `.latch_order` list: unnecessary without a state graph; 0 after an
// error of the graph's latch order.
int check_latch_order(const char* name, read_model_t* model) {
    network_t* network = model->network;
    int listed = model->latch_order && lsLength(model->latch_order) > 0;
    if (listed && (!network->stg || lsLength(network->nodes) == 0))
        read_error("model `%s': .latch_order unnecessary", name);
    return 1;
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
        if (library_gate_stands_for(name))
            fail("io/read_patch", __LINE__, "read_patch_network: gates cannot stand for models");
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

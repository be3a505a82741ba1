// Expansion of a completed model into every network that calls it: the
// connections of each call matched to the model's inputs and outputs, its
// internal nodes and latches copied into the caller.
#include "espresso/espresso.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

#include <vector>

namespace {

// The model node's image in the caller lives in its copy field while one
// call is expanded.
void clear_images(network_t* model) {
    for (lsHandle_t* item = model->nodes->first; item; item = item->next)
        ((node_t*)item->data)->copy = nullptr;
}

// The image of a model node: the node it was connected to, or a new node of
// the caller, named like the model node when the caller has no such name.
node_t* image_of(node_t* node, network_t* caller) {
    if (node->copy)
        return node->copy;
    node_t* image = node_alloc();
    if (!network_find_node(caller, node->name))
        image->name = util_strsav(node->name);
    network_add_node(caller, image);
    node->copy = image;
    return image;
}

// 1 for a real primary input or output of the model.
int is_formal(network_t* model, node_t* node) {
    if (node->type == NODE_PI)
        return network_is_real_pi(model, node);
    if (node->type == NODE_PO)
        return network_is_real_po(model, node);
    return 0;
}

// Connects the model's inputs and outputs named by the call to the caller's
// nodes, from the last connection to the first; every error of the call is
// reported; 0 after one.
int map_formals(const char* name, network_t* model, read_patch_t* patch) {
    int errors = 0;
    for (int i = array_length(patch->formals) - 1; i >= 0; i--) {
        char* formal = array_item(char*, patch->formals, i);
        node_t* actual = array_item(node_t*, patch->actuals, i);
        node_t* node = network_find_node(model, formal);
        if (!node || !is_formal(model, node)) {
            read_error("model `%s', \".subckt %s\": formal argument \"%s\" not part of `%s'",
                       patch->caller, name, formal, name);
            errors++;
            continue;
        }

        /* an output: the caller's node takes its driver's function */
        node_t* driver = node->type == NODE_PO ? node->fanin[0] : nullptr;
        if (driver && node_function(actual) != FUNC_UNDEFINED) {
            read_error("model `%s', \".subckt %s\": in \"%s=%s\", \"%s\" is output but \"%s\" "
                       "already has function",
                       patch->caller, name, formal, actual->name, formal, node_name(actual));
            errors++;
            continue;
        }
        if (node->copy || (driver && driver->copy)) {
            read_error("model `%s', \".subckt %s\": formal argument \"%s\" specified twice",
                       patch->caller, name, formal);
            errors++;
            continue;
        }
        node->copy = actual;
        if (driver)
            driver->copy = actual;
    }
    return errors == 0;
}

// The inputs of a model bound by position (primary inputs that are no latch
// outputs), and its outputs (primary outputs that are neither latch inputs
// nor control outputs), in list order.
array_t* positional_inputs(network_t* model) {
    array_t* inputs = array_make(node_t*, 0);
    for (lsHandle_t* item = model->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        if (!latch_from_node(input))
            array_store_last(node_t*, inputs, input);
    }
    return inputs;
}

array_t* positional_outputs(network_t* model) {
    array_t* outputs = array_make(node_t*, 0);
    for (lsHandle_t* item = model->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (!latch_from_node(output) && !network_is_control(model, output))
            array_store_last(node_t*, outputs, output);
    }
    return outputs;
}

// Connects the call's first actuals to the model's inputs and the following
// ones to the drivers of its outputs, with a warning when their numbers
// differ. An actual that takes an output must have no function yet; a
// driver connected before (an input, or the driver of an earlier output)
// is buffered into it. 0 after an error.
int map_positional_actuals(const char* name, network_t* model, read_patch_t* patch) {
    array_t* inputs = positional_inputs(model);
    array_t* outputs = positional_outputs(model);
    int actual_count = array_length(patch->actuals);
    int output_actuals = actual_count - patch->input_count;
    if (patch->input_count != array_length(inputs))
        fprintf(quorerr, "Warning: wrong number of %s to `%s' in `%s'\n", "inputs", name,
                patch->caller);
    else if (output_actuals != array_length(outputs))
        fprintf(quorerr, "Warning: wrong number of %s to `%s' in `%s'\n", "outputs", name,
                patch->caller);

    /* the inputs */
    for (int i = 0; i < array_length(inputs) && i < patch->input_count; i++)
        array_item(node_t*, inputs, i)->copy = array_item(node_t*, patch->actuals, i);

    /* the drivers of the outputs */
    st_table_t* taken = st_init_table(st_ptrcmp, st_ptrhash);
    int status = 1;
    for (int i = 0; i < array_length(outputs) && i < output_actuals; i++) {
        node_t* actual = array_item(node_t*, patch->actuals, patch->input_count + i);
        if (node_function(actual) != FUNC_UNDEFINED || st_insert(taken, (char*)actual, nullptr)) {
            read_error("model `%s', \".call %s\": output \"%s\" already has function",
                       patch->caller, name, node_name(actual));
            status = 0;
            break;
        }
        node_t* driver = array_item(node_t*, outputs, i)->fanin[0];
        if (driver->copy)
            node_replace(actual, node_literal(driver->copy, 1));
        else
            driver->copy = actual;
    }
    st_free_table(taken);
    array_free(inputs);
    array_free(outputs);
    return status;
}

// The real inputs of the model that the call leaves unconnected.
void warn_undriven_inputs(const char* name, network_t* model, read_patch_t* patch) {
    for (lsHandle_t* item = model->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        if (!input->copy && network_is_real_pi(model, input))
            fprintf(quorerr, "Warning: `%s', \".subckt %s\": formal input \"%s\" not driven\n",
                    patch->caller, name, input->name);
    }
}

// Binds the image to the model node's gate again: its fanins, in pin order,
// are the actuals of the gate's input pins.
void bind_same_gate(node_t* image, lib_gate_t* gate) {
    int count = image->nin;
    std::vector<char*> formals(count);
    std::vector<node_t*> actuals(count);
    for (int i = 0; i < count; i++) {
        formals[i] = lib_gate_pin_name(gate, i, 1);
        actuals[i] = image->fanin[i];
    }
    if (!lib_set_gate(image, gate, formals.data(), actuals.data(), count))
        fail("io/read_expand", __LINE__, "read_expand_model: gate binding lost");
}

// Every internal node of the model gets its image in the caller, which takes
// the node's function over the images of its fanins.
void copy_internal_nodes(network_t* model, network_t* caller) {
    for (lsHandle_t* item = model->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL)
            continue;
        node_t* image = image_of(node, caller);
        node_t** fanin = node->nin > 0 ? ALLOC(node_t*, node->nin) : nullptr;
        for (int i = 0; i < node->nin; i++)
            fanin[i] = image_of(node->fanin[i], caller);
        node_replace_internal(image, fanin, node->nin, sf_save(node->F));
        lib_gate_t* gate = lib_gate_of(node);
        if (gate)
            bind_same_gate(image, gate);
        else
            node_scc(image);
    }
}

// Every latch of the model again between the images of its ends, with its
// values, type, gate and control.
void copy_latches(network_t* model, network_t* caller) {
    for (lsHandle_t* item = model->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        node_t* input =
            network_add_fake_primary_output(caller, image_of(latch->latch_input->fanin[0], caller));
        node_t* output = image_of(latch->latch_output, caller);
        network_change_node_type(caller, output, NODE_PI);
        latch_t* copy;
        network_create_latch(caller, &copy, input, output);
        copy->initial_value = latch->initial_value;
        copy->current_value = latch->current_value;
        copy->synch_type = latch->synch_type;
        copy->gate = latch->gate;

        /* the caller's control output on the image of the control's driver */
        node_t* control = nullptr;
        if (latch->control) {
            node_t* driver = image_of(latch->control->fanin[0], caller);
            control = network_get_control(caller, driver);
            if (!control)
                control = network_add_fake_primary_output(caller, driver);
        }
        latch_set_control(copy, control);
    }
}

} // namespace

int read_expand_model(const char* name, read_model_t* model, read_patch_context_t* context) {
    network_t* network = model->network;
    for (lsHandle_t* item = model->instances->first; item; item = item->next) {
        read_patch_t* patch = (read_patch_t*)item->data;

        /* the caller waits for one call less */
        char* entry;
        if (!st_lookup(context->models, patch->caller, &entry))
            fail("io/read_expand", __LINE__, "read_expand_model: calling model not in the table");
        read_model_t* caller = (read_model_t*)entry;
        caller->pending--;

        /* the connections */
        clear_images(network);
        int mapped = patch->formals ? map_formals(name, network, patch)
                                    : map_positional_actuals(name, network, patch);
        if (!mapped)
            return 0;
        warn_undriven_inputs(name, network, patch);

        /* the logic and the latches */
        copy_internal_nodes(network, caller->network);
        copy_latches(network, caller->network);
    }
    return 1;
}

// The completion of a model's inputs and outputs that every netlist reader
// runs: nodes used but never defined, the outputs of a model that declared
// none, and the primary outputs of the listed nodes.
#include <cstring>
#include <string>

#include "clock/clock.h"
#include "error/error.h"
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// 1 when the network has a real primary input other than a clock.
int has_inputs(network_t* network) {
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        if (network_is_real_pi(network, input) && !clock_get_by_name(network, input->name))
            return 1;
    }
    return 0;
}

// Binds the smallest library gate for constant 0 to the node of a mapped
// network; 0 with the message appended when the library has none. The
// search leaves the error buffer as it was.
int bind_constant_zero_gate(node_t* node) {
    std::string saved = error_string();
    library_t* library = lib_get_library();
    lib_gate_t* gate = library ? choose_smallest_gate(library, "f=0;") : nullptr;
    error_init();
    error_append(saved.c_str());
    if (!gate || !lib_set_gate(node, gate, nullptr, nullptr, 0)) {
        error_append("Unable to map constant 0 node\n");
        return 0;
    }
    return 1;
}

// "IN-" before the name, once more for as long as that name is taken.
char* free_input_name(network_t* network, const char* name) {
    std::string renamed = std::string("IN-") + name;
    while (network_find_node(network, renamed.c_str()))
        renamed = "IN-" + renamed;
    return util_strsav(renamed.c_str());
}

} // namespace

int read_check_io_list(network_t* network, lsList_t* outputs, int warn) {
    int no_inputs = !has_inputs(network);
    int declared_none = lsLength(outputs) == 0;
    int mapped = lib_network_is_mapped(network);

    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;

        /* used but never defined: an input, or constant 0 */
        if (node->type == NODE_INTERNAL && node_function(node) == FUNC_UNDEFINED) {
            if (no_inputs) {
                network_change_node_type(network, node, NODE_PI);
            } else {
                if (warn)
                    read_error("Warning: network `%s', node \"%s\" is not driven (zero assumed)",
                               network_name(network), io_name(node, 0));
                node_replace(node, node_constant(0));
                if (mapped && !bind_constant_zero_gate(node))
                    return 0;
            }
        }

        /* without declared outputs, every node that nothing reads */
        if (declared_none && node->type != NODE_PO && lsLength(node->fanout) == 0)
            lsNewEnd(outputs, (lsGeneric)node, nullptr);
    }
    return 1;
}

void read_hack_outputs(network_t* network, lsList_t* outputs) {
    for (lsHandle_t* item = outputs->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        node_t* output = network_add_primary_output(network, node);

        /* an input (no latch output) named like an output is renamed */
        if (network_is_real_pi(network, node)) {
            char* name = free_input_name(network, output->name);
            fprintf(quorerr, "Warning: input and output named \"%s\":  renaming input \"%s\"\n",
                    output->name, name);
            network_change_node_name(network, node, name);
        }
    }
}

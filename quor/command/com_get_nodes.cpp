// Node-list arguments of commands: the words after the command name turned
// into an array of nodes. "*" stands for every node, "i()" and "o()" for the
// inputs and outputs, "i(name)" and "o(name)" for a node's fanins and
// fanouts, any other word for the node of that name.
#include <cstdio>
#include <cstring>
#include <string>

#include "array/array.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"

namespace {

// How the three forms treat outputs and the input and output lists.
enum class outputs_t {
    drivers, // a named output stands for its driver; "o()" gives the drivers
    outputs, // outputs stand for themselves
    real_io, // as outputs, and "i()" and "o()" leave latch ends out
};

// The node of a name in the table of the current name mode, or null.
node_t* find_by_name(network_t* network, const char* name) {
    st_table_t* table =
        name_mode == LONG_NAME_MODE ? network->name_table : network->short_name_table;
    char* node;
    return st_lookup(table, name, &node) ? (node_t*)node : nullptr;
}

// The named node, an output replaced by its driver when asked; null after
// the not-found message.
node_t* named_node(network_t* network, const char* name, outputs_t form) {
    node_t* node = find_by_name(network, name);
    if (node && form == outputs_t::drivers && node->type == NODE_PO)
        node = node->nin == 1 ? node->fanin[0] : nullptr;
    if (!node)
        fprintf(quorerr, "'%s' not found\n", name);
    return node;
}

void add_all_nodes(network_t* network, array_t* nodes) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) array_store_last(node_t*, nodes, node);
}

void add_inputs(network_t* network, array_t* nodes, outputs_t form) {
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        if (form != outputs_t::real_io || network_is_real_pi(network, input))
            array_store_last(node_t*, nodes, input);
    }
}

void add_outputs(network_t* network, array_t* nodes, outputs_t form) {
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (form == outputs_t::drivers)
            array_store_last(node_t*, nodes, output->fanin[0]);
        else if (form == outputs_t::outputs || network_is_real_po(network, output))
            array_store_last(node_t*, nodes, output);
    }
}

void add_fanins(node_t* node, array_t* nodes) {
    int i;
    node_t* fanin;
    foreach_fanin(node, i, fanin) array_store_last(node_t*, nodes, fanin);
}

void add_fanouts(node_t* node, array_t* nodes) {
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) array_store_last(node_t*, nodes, fanout);
}

// One "i(" or "o(" word: the name runs from after the "(" to the word's
// last character, which is left out whatever it is.
void add_io_form(network_t* network, const char* word, outputs_t form, array_t* nodes) {
    std::size_t length = strlen(word);
    std::string name = length > 3 ? std::string(word + 2, length - 3) : std::string();
    bool inputs = word[0] == 'i';
    if (name.empty()) {
        if (inputs)
            add_inputs(network, nodes, form);
        else
            add_outputs(network, nodes, form);
        return;
    }
    node_t* node = named_node(network, name.c_str(), form);
    if (!node)
        return;
    if (inputs)
        add_fanins(node, nodes);
    else
        add_fanouts(node, nodes);
}

array_t* get_nodes(network_t* network, int argc, char** argv, outputs_t form) {
    array_t* nodes = array_make(node_t*, 32);
    if (argc <= 1) {
        add_all_nodes(network, nodes);
        return nodes;
    }
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        if (strcmp(word, "*") == 0) {
            add_all_nodes(network, nodes);
        } else if (strncmp(word, "i(", 2) == 0 || strncmp(word, "o(", 2) == 0) {
            add_io_form(network, word, form, nodes);
        } else if (node_t* node = named_node(network, word, form)) {
            array_store_last(node_t*, nodes, node);
        }
    }
    return nodes;
}

} // namespace

array_t* com_get_nodes(network_t* network, int argc, char** argv) {
    return get_nodes(network, argc, argv, outputs_t::drivers);
}

array_t* com_get_true_nodes(network_t* network, int argc, char** argv) {
    return get_nodes(network, argc, argv, outputs_t::outputs);
}

array_t* com_get_true_io_nodes(network_t* network, int argc, char** argv) {
    return get_nodes(network, argc, argv, outputs_t::real_io);
}

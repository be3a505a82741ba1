// The bdnet net list of a mapped network: its inputs and outputs and one
// instance per gate, cells and views named through the "OCT-" variables.
#include <cstdio>
#include <cstring>
#include <string>

#include "command/command.h"
#include "error/error.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"

namespace {

// The latch whose input is the node's first fanout, or null.
latch_t* first_fanout_latch(node_t* node) {
    if (lsLength(node->fanout) == 0)
        return nullptr;
    node_t* fanout = ((fanout_t*)node->fanout->first->data)->fanout;
    if (fanout->type != NODE_PO)
        return nullptr;
    latch_t* latch = latch_from_node(fanout);
    return latch && latch->latch_input == fanout ? latch : nullptr;
}

// 1 when every node bound to a sequential gate drives a latch through its
// first fanout; else 0 with the first such node reported.
int sequential_gates_drive_latches(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        lib_gate_t* gate = node->type == NODE_INTERNAL ? lib_gate_of(node) : nullptr;
        if (!gate || gate->type == COMBINATIONAL || first_fanout_latch(node))
            continue;
        std::string message = std::string("write_bdnet: node ") + node_long_name(node) +
                              " is bound to latch gate " + lib_gate_name(gate) +
                              " but drives no latch\n";
        error_append(message.c_str());
        return 0;
    }
    return 1;
}

// The header: the model, the technology lines that are set, the inputs and
// the outputs.
void write_header(FILE* file, network_t* network) {
    fprintf(file, "MODEL \"%s\";\n", network_name(network));
    static const struct {
        const char* variable;
        const char* format;
    } lines[] = {{"OCT-TECHNOLOGY", "    TECHNOLOGY %s;\n"},
                 {"OCT-VIEWTYPE", "    VIEWTYPE %s;\n"},
                 {"OCT-EDITSTYLE", "    EDITSTYLE %s;\n"}};
    for (const auto& line : lines) {
        const char* value = com_get_flag(line.variable);
        if (value)
            fprintf(file, line.format, value);
    }
    fprintf(file, "\n");

    fprintf(file, "INPUT");
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        if (network_is_real_pi(network, input))
            fprintf(file, "\n\t\"%s\"\t:\t\"%s\"", input->name, input->name);
    }
    fprintf(file, ";\n\n");
    fprintf(file, "OUTPUT");
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (network_is_real_po(network, output))
            fprintf(file, "\n\t\"%s\"\t:\t\"%s\"", output->name, output->fanin[0]->name);
    }
    fprintf(file, ";\n\n");
}

// "INSTANCE" with the cell (behind the cell path unless it begins with "/"
// or "~") and the view (after a colon of the gate name, else the default).
void write_instance_line(FILE* file, lib_gate_t* gate) {
    std::string cell = lib_gate_name(gate);
    std::string view;
    std::string::size_type colon = cell.find(':');
    if (colon != std::string::npos) {
        view = cell.substr(colon + 1);
        cell.erase(colon);
    } else {
        const char* default_view = com_get_flag("OCT-CELL-VIEW");
        view = default_view ? default_view : "physical";
    }
    const char* path = com_get_flag("OCT-CELL-PATH");
    if (path && cell[0] != '~' && cell[0] != '/')
        fprintf(file, "INSTANCE \"%s/%s\":\"%s\"\n", path, cell.c_str(), view.c_str());
    else
        fprintf(file, "INSTANCE \"%s\":\"%s\"\n", cell.c_str(), view.c_str());
}

// A pin name; a latch gate read without a clock pin has none.
const char* pin_text(const char* name) { return name ? name : "NIL"; }

// One instance: its input pins (without a latch gate's feedback pin), the
// clock pin of a clocked latch gate, and the output pin.
void write_instance(FILE* file, node_t* node) {
    lib_gate_t* gate = lib_gate_of(node);
    write_instance_line(file, gate);
    int sequential = gate->type != COMBINATIONAL;
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        if (sequential && i == gate->latch_pin)
            continue;
        fprintf(file, "\t\"%s\"\t:\t", lib_gate_pin_name(gate, i, 1));
        fprintf(file, "\"%s\";\n", node->fanin[i]->name);
    }
    node_t* output = node;
    if (sequential) {
        latch_t* latch = first_fanout_latch(node);
        if (gate->type != ASYNCH) {
            if (latch->control)
                fprintf(file, "\t\"%s\"\t:\t\"%s\";\n", pin_text(lib_gate_pin_name(gate, 0, 2)),
                        latch->control->fanin[0]->name);
            else
                fprintf(file, "\t\"%s\"\t:\tUNCONNECTED;\n",
                        pin_text(lib_gate_pin_name(gate, 0, 2)));
        }
        output = latch->latch_output;
    }
    fprintf(file, "\t\"%s\"\t:\t", lib_gate_pin_name(gate, 0, 0));
    fprintf(file, "\"%s\";\n\n", output->name);
}

} // namespace

int write_bdnet(FILE* file, network_t* network) {
    if (!lib_network_is_mapped(network)) {
        error_append("write_bdnet: network not mapped, cannot write netlist\n");
        return 0;
    }
    if (!sequential_gates_drive_latches(network))
        return 0;
    write_header(file, network);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type == NODE_INTERNAL && lib_gate_of(node))
            write_instance(file, node);
    }
    fprintf(file, "ENDMODEL;\n");
    return 1;
}

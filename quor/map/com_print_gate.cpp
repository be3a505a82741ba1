// The print_gate command: the gates that nodes are bound to, node by node
// or summed up per gate.
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "command/command.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

int print_gate_usage() {
    fprintf(quorerr, "usage: print_gate [-ps] n1 n2 ...\n");
    return 1;
}

// The node's gate and area, and with `pins` its pins and what they read.
void print_node_gate(node_t* node, bool pins) {
    lib_gate_t* gate = lib_gate_of(node);
    fprintf(quorout, "%-10s %-15s %4.2f\t", node_name(node), gate ? gate->name : "<none>",
            lib_gate_area(gate));
    if (pins && gate) {
        fprintf(quorout, "  (");
        // Pin j of the gate is paired with fanin j of the node, so the listing relies on the
        // fanins standing in the gate's pin order. A two-input gate prints in the form (a=n1
        // b=n2).
        for (int j = 0; j < node_num_fanin(node); j++)
            fprintf(quorout, "%s%s=%s", j ? " " : "", lib_gate_pin_name(gate, j, 1),
                    node_name(node_get_fanin(node, j)));
        fprintf(quorout, ")");
    }
    fprintf(quorout, "\n");
}

// The count of nodes per gate name, in name order, and the totals.
void print_summary(array_t* nodes) {
    std::map<std::string, std::pair<int, double>> gates;
    int count = 0;
    double area = 0.0;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type != NODE_INTERNAL)
            continue;
        lib_gate_t* gate = lib_gate_of(node);
        std::pair<int, double>& entry = gates[gate ? gate->name : "<none>"];
        entry.first++;
        // Assigned, not summed: the entry keeps the area of a single gate, while `area` adds up
        // all nodes. Three nodes bound to a gate of area 2.0 print a count of 3 with area=2.00 and
        // add 6.00 to the total.
        entry.second = lib_gate_area(gate);
        count++;
        area += lib_gate_area(gate);
    }
    for (const auto& gate : gates)
        fprintf(quorout, "%-15s : %4d (area=%4.2f)\n", gate.first.c_str(), gate.second.first,
                gate.second.second);
    fprintf(quorout, "Total: %d gates, %4.2f area\n", count, area);
}

} // namespace

int com_print_gate(network_t** network, int argc, char** argv) {
    bool pins = false, summary = false;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "ps")) != -1;) {
        if (c == 'p')
            pins = true;
        else if (c == 's')
            summary = true;
        else
            return print_gate_usage();
    }
    if (argc - util_optind < 1)
        return print_gate_usage();
    // The count and pointer include one slot before the first name, standing where a command name
    // would in an argument vector. For `print_gate -p n1 n2`, argc is 4 and util_optind is 2, so 3
    // words starting at argv[1] are passed.
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    // Names that select no node are answered with the usage text, and the empty array still has to
    // be freed first.
    if (array_length(nodes) == 0) {
        array_free(nodes);
        return print_gate_usage();
    }

    if (summary) {
        print_summary(nodes);
    } else {
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            if (node->type == NODE_INTERNAL)
                print_node_gate(node, pins);
        }
    }
    // Only the array is released; the nodes in it still belong to the network.
    array_free(nodes);
    return 0;
}

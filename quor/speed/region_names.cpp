// The naming convention that ties region terminals to the nodes of the
// network being sped up ("driver#position" for inputs, "sink%pin" for
// fanout outputs), the lookups through it, and the printing of a region.
#include <cstring>
#include <string>
#include <vector>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

// Builds and takes apart the names that link a region's terminals to nodes of the network, then
// finds, rewires or prints those nodes. sp_terminal_name appends a mark and index; nsp_base_name
// and nsp_get_orig_edge cut them off again before a lookup by name. The input mark is tried first,
// so "a%1#0" gives "a%1", while "a%1" gives "a" and an unmarked name comes back whole.
std::string nsp_base_name(const char* name) {
    const char* cut = strchr(name, SP_INPUT_MARK);
    if (!cut)
        cut = strchr(name, SP_OUTPUT_MARK);
    return cut ? std::string(name, cut - name) : std::string(name);
}

std::string sp_terminal_name(const char* node_name, char mark, int index) {
    return std::string(node_name) + mark + std::to_string(index);
}

int new_speed_is_fanout_po(node_t* node) {
    for (node_t* fanout : node_fanouts(node))
        if (fanout->type == NODE_PO)
            return 1;
    return 0;
}

node_t* nsp_network_find_node(network_t* network, const char* name) {
    return network_find_node(network, nsp_base_name(name).c_str());
}

// Splits at the first output mark: "g%2" looks up "g" and sets pin 2. Without a mark the node is
// null and the pin -1; with one, the pin is set even if the lookup finds nothing.
node_t* nsp_get_orig_edge(network_t* network, const char* name, node_t** node, int* pin) {
    const char* mark = strchr(name, SP_OUTPUT_MARK);
    if (!mark) {
        *node = nullptr;
        *pin = -1;
        return nullptr;
    }
    *node = network_find_node(network, std::string(name, mark - name).c_str());
    *pin = atoi(mark + 1);
    return *node;
}

node_t* nsp_find_equiv_node(network_t* network, st_table_t* aliases, const char* name) {
    node_t* node = network_find_node(network, name);
    if (node)
        return node;
    // Aliases are followed only when the name itself is not in the network. The chain must end,
    // since the loop stops only at a name without an entry.
    const char* last = name;
    char* next;
    while (st_lookup(aliases, last, &next))
        last = next;
    return network_find_node(network, last);
}

void sp_patch_fanouts_of_node(node_t* old_node, node_t* new_node) {
    // Patching changes the fanouts of old_node, so the loop walks a list taken beforehand.
    std::vector<node_t*> fanouts = node_fanouts(old_node);
    for (auto fanout = fanouts.rbegin(); fanout != fanouts.rend(); ++fanout)
        node_patch_fanin(*fanout, old_node, new_node);
}

void sp_print_network(network_t* network, const char* title) {
    /* the terminals */
    fprintf(quorout, "%s\n--in/outs\n    ", title);
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) fprintf(quorout, "%s ", node_long_name(node));
    fprintf(quorout, " -- ");
    foreach_primary_output(network, gen, node) fprintf(quorout, "%s ", node_long_name(node));
    fprintf(quorout, "\n--network\n");

    /* every node after its fanouts, with its gate when it has one */
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* member = array_item(node_t*, order, i);
        lib_gate_t* gate = lib_gate_of(member);
        if (gate)
            fprintf(quorout, "%s\t", lib_gate_name(gate));
        // The gate name goes to quorout but the node to stdout; flushing both each time keeps
        // their text in order when they share a destination.
        fflush(quorout);
        node_print(stdout, member);
        fflush(stdout);
    }
    array_free(order);
}

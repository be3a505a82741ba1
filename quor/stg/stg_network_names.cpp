// The names of a rebuilt network's inputs and outputs taken from the state
// transition graph: latch ends marked as such, real inputs and outputs
// named after the graph (and the network's own graph renamed alike).
#include <string>

#include "clock/clock.h"
#include "network/network.h"
#include "node/node.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// Renames the node, and the node of its old name in the don't-care network.
void rename_with_dc(network_t* network, node_t* node, const std::string& name) {
    network_t* dc = network_dc_network(network);
    node_t* dc_node = dc ? network_find_node(dc, node->name) : nullptr;
    if (dc_node)
        network_change_node_name(dc, dc_node, util_strsav(name.c_str()));
    network_change_node_name(network, node, util_strsav(name.c_str()));
}

// The name at the position in the other graph's names becomes `name`.
void rename_in_other(stg_t* other, int inputs, int position, const char* name) {
    array_t* names = other ? stg_get_names(other, inputs) : nullptr;
    if (!names || position >= array_length(names))
        return;
    char* old = array_item(char*, names, position);
    FREE(old);
    array_store(char*, names, position, util_strsav(name));
}

// Every node of the list takes the prefix; then the real ones (that name no
// clock, for inputs) take the graph's names in order.
void name_terminals(network_t* network, lsList_t* terminals, const char* prefix, stg_t* stg,
                    stg_t* other, int inputs) {
    for (lsHandle_t* item = terminals->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        rename_with_dc(network, node, prefix + std::string(node->name));
    }
    array_t* names = stg_get_names(stg, inputs);
    int position = 0;
    for (lsHandle_t* item = terminals->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        bool real =
            inputs ? network_is_real_pi(network, node) && !clock_get_by_name(network, node->name)
                   : network_is_real_po(network, node);
        if (!real || !names || position >= array_length(names))
            continue;
        const char* name = array_item(char*, names, position);
        rename_with_dc(network, node, name);
        rename_in_other(other, inputs, position, name);
        position++;
    }
}

} // namespace

void stg_set_network_pipo_names(network_t* network, stg_t* stg) {
    if (!stg)
        return;
    stg_t* other = network_stg(network) != stg ? network_stg(network) : nullptr;

    /* steps 1 to 3: latch outputs marked, real inputs after the graph */
    const bool had_inputs = network_num_pi(network) > 0;
    name_terminals(network, network->pi, "LatchOut_", stg, other, 1);

    /* step 4: an input per name for a network without any */
    array_t* input_names = stg_get_names(stg, 1);
    if (!had_inputs && input_names) {
        for (int i = 0; i < array_length(input_names); i++) {
            node_t* input = node_alloc();
            input->name = util_strsav(array_item(char*, input_names, i));
            network_add_primary_input(network, input);
        }
    }

    /* step 5: latch inputs marked, real outputs after the graph */
    const bool had_outputs = network_num_po(network) > 0;
    name_terminals(network, network->po, "LatchIn_", stg, other, 0);

    /* step 6: a constant-0 output per name for a network without any */
    array_t* output_names = stg_get_names(stg, 0);
    if (!had_outputs && output_names) {
        for (int i = 0; i < array_length(output_names); i++) {
            node_t* zero = node_constant(0);
            zero->name = util_strsav(array_item(char*, output_names, i));
            network_add_node(network, zero);
            network_add_primary_output(network, zero);
        }
    }
}

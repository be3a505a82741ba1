// Copying logic between networks for the Prl commands: unique names, the
// copy fields of the source, the shared copy of a node's fanin, and the
// clean-up of a don't-care network.
#include <string>

#include "network/network.h"
#include "node/node.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// The name with ":dup" appended while a node of the network other than
// self bears it.
std::string unique_name(network_t* network, const char* name, node_t* self) {
    std::string candidate = name;
    for (node_t* holder;
         (holder = network_find_node(network, candidate.c_str())) && holder != self;)
        candidate += ":dup";
    return candidate;
}

} // namespace

char* Prl_DisambiguateName(network_t* network, const char* name, node_t* self) {
    return util_strsav(unique_name(network, name, self).c_str());
}

void Prl_CleanupDcNetwork(network_t* network) {
    network_t* dc = network->dc_network;
    if (!dc)
        return;
    for (int i = network_num_pi(dc) - 1; i >= 0; i--) {
        node_t* input = network_get_pi(dc, i);
        if (node_num_fanout(input) == 0)
            network_delete_node(dc, input);
    }
    network_sweep(dc);
}

void Prl_SetupCopyFields(network_t* target, network_t* source) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(source, gen, node) node->copy = nullptr;
    foreach_primary_input(source, gen, node) {
        node_t* match = network_find_node(target, node_long_name(node));
        bool real = network_is_real_pi(source, node);
        if (real && match && match->type == NODE_PO && network_is_real_po(target, match)) {
            node->copy = match->fanin[0];
        } else if (real && match && match->type == NODE_PI) {
            node->copy = match;
        } else if (!node->copy) {
            node_t* input = node_alloc();
            std::string name = unique_name(target, node_long_name(node), nullptr);
            network_add_primary_input(target, input);
            network_change_node_name(target, input, util_strsav(name.c_str()));
            node->copy = input;
        }
    }
}

node_t* Prl_CopySubnetwork(network_t* target, node_t* node) {
    if (node->copy)
        return node->copy;
    node_t* copy = node_dup(node);
    node->copy = copy;
    /* the duplicate is in no network yet: its fanins carry no fanout
       records, and network_add_node enters them */
    for (int i = 0; i < node->nin; i++)
        copy->fanin[i] = Prl_CopySubnetwork(target, node->fanin[i]);
    if (copy->name && network_find_node(target, copy->name)) {
        std::string name = unique_name(target, copy->name, nullptr);
        node_name_free(copy->name);
        copy->name = util_strsav(name.c_str());
    }
    network_add_node(target, copy);
    return copy;
}

// Appending one network to another, joining nodes of equal long names.
#include <string>
#include <vector>

#include "error/error.h"
#include "latch/latch.h"
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// The first name "name-k", k = 0, 1, ..., not yet taken in the network.
char* numbered_free_name(network_t* network, const char* name) {
    for (int k = 0;; k++) {
        std::string candidate = std::string(name) + "-" + std::to_string(k);
        if (!network_find_node(network, candidate.c_str()))
            return util_strsav(candidate.c_str());
    }
}

// A copy of n added to the network under its own name or the given one;
// n and the copy point at the copy.
node_t* add_copy(network_t* network, node_t* n, char* name) {
    node_t* copy = node_dup(n);
    if (name) {
        node_name_free(copy->name);
        copy->name = name;
    }
    network_add_node(network, copy);
    n->copy = copy;
    copy->copy = copy;
    return copy;
}

// Matches every node of c against network1 by long name; 1 when a name
// driven in network1 is driven again.
int join_by_name(network_t* network1, network_t* c) {
    int doubly_driven = 0;
    std::vector<node_t*> nodes;
    for (lsHandle_t* item = c->nodes->first; item; item = item->next)
        nodes.push_back((node_t*)item->data);
    for (node_t* n : nodes) {
        node_t* m = network_find_node(network1, n->name);
        if (!m) {
            add_copy(network1, n, nullptr);
        } else if (n->type == NODE_PI) {
            n->copy = m;
        } else {
            node_t* s = add_copy(network1, n, numbered_free_name(network1, n->name));
            if (m->type != NODE_PI) {
                error_append("network_append: node '");
                error_append(n->name);
                error_append("' already driven\n");
                doubly_driven = 1;
            } else {
                m->copy = s;
                network_swap_names(network1, s, m);
            }
        }
    }
    return doubly_driven;
}

} // namespace

int network_append(network_t* network1, network_t* network2) {
    /* a copy of network2; network1 loses its state transition graph */
    network_t* c = network_dup(network2);
    stg_free(network1->stg);
    network1->stg = nullptr;

    /* every node of network1 is its own counterpart, then names are joined */
    for (lsHandle_t* item = network1->nodes->first; item; item = item->next)
        ((node_t*)item->data)->copy = (node_t*)item->data;
    int doubly_driven = join_by_name(network1, c);

    /* fanins to their counterparts, then past primary outputs */
    for (lsHandle_t* item = network1->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        for (int i = 0; i < node->nin; i++)
            node->fanin[i] = node->fanin[i]->copy;
    }
    for (lsHandle_t* item = network1->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        for (int i = 0; i < node->nin; i++)
            while (node->fanin[i]->type == NODE_PO)
                node->fanin[i] = node->fanin[i]->fanin[0];
    }

    /* the fanout records no longer match: dropped before inputs go */
    for (lsHandle_t* item = network1->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        node_discard_fanout_records(node);
    }

    /* inputs taken over by driven nodes of network2 go */
    lsGen_t* gen = lsStart(network1->nodes);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        node_t* node = (node_t*)data;
        if (node->type == NODE_PI && node->copy != node)
            network_delete_node_gen(network1, gen);
    }
    lsFinish(gen);

    /* fanout lists rebuilt from the fanins; latches copied */
    for (lsHandle_t* item = network1->nodes->first; item; item = item->next)
        fanin_add_fanout((node_t*)item->data);
    copy_latch_info(c->latch, network1->latch, network1->latch_table);

    int acyclic = network_is_acyclic(network1);
    network_free(c);
    return acyclic && !doubly_driven;
}

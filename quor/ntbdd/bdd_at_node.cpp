// The BDD slot of nodes, its daemons, and the managers that remember which
// networks hold their BDDs.
#include "ntbdd/ntbdd_internal.h"
#include "util/util.h"

namespace {

// Keeps a BDD handle in the slot of a node and lets a manager find the slots that hold its
// handles. Storing a handle also enters the node's network in the record hung on the manager's
// external hooks; ending the manager walks those networks and frees the handles that belong to it.
// The record is created by ntbdd_start_manager, and the manager ends either at once or together
// with its last handle.
const char* const source = "ntbdd/bdd_at_node";

ntbdd_manager_info_t* info_of(bdd_manager_t* manager) {
    return (ntbdd_manager_info_t*)bdd_get_external_hooks(manager)->network;
}

// Frees the record of networks and the manager.
void end_record_and_manager(bdd_manager_t* manager) {
    ntbdd_manager_info_t* info = info_of(manager);
    st_free_table(info->networks);
    FREE(info);
    // Cleared before bdd_end runs, so the hook never points to the freed record while the manager
    // is taken down.
    bdd_get_external_hooks(manager)->network = nullptr;
    bdd_end(manager);
}

} // namespace

bdd_t* ntbdd_at_node(node_t* node) {
    if (!node)
        fail(source, __LINE__, "ntbdd_at_node: NIL node");
    return (bdd_t*)node->bdd_slot;
}

void ntbdd_set_at_node(node_t* node, bdd_t* bdd) {
    if (!node)
        fail(source, __LINE__, "ntbdd_set_at_node: NIL node");
    bdd_t* stored = (bdd_t*)node->bdd_slot;
    if (stored == bdd)
        return;
    /* the handle is stored before the old one goes: freeing that one may end
       its manager */
    node->bdd_slot = bdd;
    ntbdd_manager_info_t* info = info_of(bdd_get_manager(bdd));
    network_t* network = node->network;
    // last_network spares a table insertion while nodes of one network are served in a row; a node
    // outside any network is not entered.
    if (info && network && network != info->last_network) {
        info->last_network = network;
        st_insert(info->networks, (const char*)network, nullptr);
    }
    if (stored)
        bdd_free(stored);
}

void ntbdd_free_at_node(node_t* node) {
    if (!node)
        fail(source, __LINE__, "ntbdd_free_at_node: NIL node");
    bdd_t* stored = (bdd_t*)node->bdd_slot;
    // Emptied first, because freeing the last handle may end the whole manager and the node must
    // not point into it.
    node->bdd_slot = nullptr;
    if (stored)
        bdd_free(stored);
}

void ntbdd_alloc_daemon(node_t* node, node_t*) { node->bdd_slot = nullptr; }

void ntbdd_free_daemon(node_t* node, node_t*) {
    if (!node)
        fail(source, __LINE__, "ntbdd_free_daemon: NIL node");
    ntbdd_free_at_node(node);
}

bdd_manager_t* ntbdd_start_manager(int num_variables) {
    bdd_manager_t* manager = bdd_start(num_variables);
    if (!manager)
        return nullptr;
    ntbdd_manager_info_t* info = ALLOC(ntbdd_manager_info_t, 1);
    info->last_network = nullptr;
    info->networks = st_init_table(st_ptrcmp, st_ptrhash);
    bdd_get_external_hooks(manager)->network = info;
    return manager;
}

void ntbdd_end_manager(bdd_manager_t* manager) {
    /* no handle left may end the manager on its own now */
    bdd_end_with_last_handle(manager, nullptr);
    ntbdd_manager_info_t* info = info_of(manager);
    st_generator_t* gen = st_init_gen(info->networks);
    char* key;
    while (st_gen(gen, &key, nullptr)) {
        network_t* network = (network_t*)key;
        node_t* node;
        lsGen_t* nodes;
        foreach_node(network, nodes, node) {
            bdd_t* bdd = (bdd_t*)node->bdd_slot;
            // A network can hold BDDs of several managers, so the handles of the others are left
            // in place.
            if (bdd && bdd_get_manager(bdd) == manager)
                ntbdd_free_at_node(node);
        }
    }
    st_free_gen(gen);
    end_record_and_manager(manager);
}

void ntbdd_end_manager_with_last_bdd(bdd_manager_t* manager) {
    // With no handle left, no later bdd_free could trigger the ending, so it is done here.
    if (bdd_num_handles(manager) == 0)
        end_record_and_manager(manager);
    else
        bdd_end_with_last_handle(manager, end_record_and_manager);
}

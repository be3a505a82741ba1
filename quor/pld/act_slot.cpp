// The node's ACT slot: its daemons, the release of the ACTs it holds, and
// the unregistered act_remove handler.
#include <cstdio>

#include "command/command.h"
#include "pld/act_internal.h"
#include "quor.h"
#include "util/util.h"

// Keeps up to two ACTs per node, a local and a global one, in a slot that is made on first use
// with both fields null; later calls return the same slot. Release goes through p_actDestroy,
// whether it starts at local_actFree, p_transitiveFree or the command handler. The order array is
// freed with a local ACT but not with a global one, so the own_order argument must match the field
// being released.
act_slot_t* act_slot_of(node_t* node) {
    if (!node->act_slot) {
        act_slot_t* slot = ALLOC(act_slot_t, 1);
        slot->global = nullptr;
        slot->local = nullptr;
        node->act_slot = slot;
    }
    return (act_slot_t*)node->act_slot;
}

void p_actAlloc(node_t* node, node_t* unused) {
    (void)unused;
    node->act_slot = nullptr;
}

void p_actFree(node_t* node, node_t* unused) {
    (void)unused;
    FREE(node->act_slot);
    node->act_slot = nullptr;
}

void p_actDup(node_t* old, node_t* copy) {
    (void)old;
    (void)copy;
}

// A null entry is accepted, so release can be repeated once the caller has cleared the field.
void p_actDestroy(act_entry_t** entry, int own_order) {
    if (!*entry)
        return;
    act_t* act = (*entry)->act;
    p_dagDestroy(act->root);
    if (own_order && act->order)
        array_free(act->order);
    FREE(act->name);
    FREE(act);
    FREE(*entry);
}

act_slot_t* local_actFree(node_t* node) {
    act_slot_t* slot = act_slot_of(node);
    p_actDestroy(&slot->local, 1);
    slot->local = nullptr;
    p_actDestroy(&slot->global, 0);
    slot->global = nullptr;
    return slot;
}

// The global field is cleared before the fanouts are visited, so a node reached again over a
// second path stops at once. A node without a global ACT also ends the walk there.
void p_transitiveFree(node_t* node) {
    act_slot_t* slot = act_slot_of(node);
    if (!slot->global)
        return;
    p_actDestroy(&slot->global, 0);
    slot->global = nullptr;
    if (!node_network(node))
        return;
    for (node_t* fanout : node_fanouts(node))
        p_transitiveFree(fanout);
}

void p_act_node_free(node_t* node) { p_actDestroy(&act_slot_of(node)->global, 0); }

int p_actRemove(network_t** network, int argc, char** argv) {
    /* -l the local ACT, -g (the default) the global one; the last wins */
    int local = 0;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "lg")) != -1) {
        switch (option) {
        case 'l':
            local = 1;
            break;
        case 'g':
            local = 0;
            break;
        default:
            fprintf(quorerr, "usage: act_remove [-l] [-g] nodelist\n"
                             "      -l          local\n"
                             "      -g          global\n");
            return 1;
        }
    }

    /* release the chosen ACT of every node named */
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    for (int i = 0; i < array_length(nodes); i++) {
        act_slot_t* slot = act_slot_of(array_item(node_t*, nodes, i));
        act_entry_t** field = local ? &slot->local : &slot->global;
        // The flag doubles as own_order: 1 frees the order array of a local ACT, 0 leaves that of
        // a global one.
        p_actDestroy(field, local);
        *field = nullptr;
    }
    array_free(nodes);
    return 0;
}

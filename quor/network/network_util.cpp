// Nodes of a network: adding, deleting, finding, renaming, swapping names,
// changing types, and the primary output forms.
#include <cstddef>
#include <utility>

#include "list/list_ahead.h"
#include "network/network.h"
#include "network/network_build.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char network_util_file[] = "network/network_util";

// Takes the node just before the cursor out of the network's node list and
// hands it out; its own item stays with it (and still names the list) until
// the node is released.
node_t* unlink_node_before(lsGen_t* gen) {
    lsHandle_t* item = gen->before;
    if (!item || item != &((node_t*)item->data)->net_item) {
        lsGeneric data;
        lsDelBefore(gen, &data);
        return (node_t*)data;
    }
    gen->before = item->prev;
    lsUnlinkItem(item);
    return (node_t*)item->data;
}

// Takes the node out of a list found by a scan; 0 when it is not there.
int remove_from_list(lsList_t* list, node_t* node) {
    for (lsHandle_t* item = list->first; item; item = item->next) {
        if (item->data == (lsGeneric)node) {
            lsGeneric data;
            lsRemoveItem(item, &data);
            return 1;
        }
    }
    return 0;
}

// 1 when a name is taken in the network or in its don't-care network.
int name_is_taken(network_t* network, const char* name) {
    char* record;
    if (st_lookup(network->name_table, name, &record))
        return 1;
    network_t* dc = network->dc_network;
    return dc && st_lookup(dc->name_table, name, &record);
}

// Draws made-up long names until one is free in the network and its
// don't-care network.
void assign_free_madeup_name(network_t* network, node_t* node) {
    do
        node_assign_name(node);
    while (name_is_taken(network, node->name));
}

void remove_name(st_table_t* table, char* name, int line, const char* message) {
    char* key = name;
    if (!st_delete(table, &key, nullptr))
        fail(network_util_file, line, message);
}

void enter_name(st_table_t* table, char* name, node_t* node, int line, const char* message) {
    if (st_insert(table, name, (char*)node))
        fail(network_util_file, line, message);
}

// The slot of the name's entry when it is keyed by this very string and
// holds the node, else null.
char** entry_of(st_table_t* table, char* name, node_t* node) {
    char** slot;
    if (!name || !st_find(table, name, &slot) || *slot != (char*)node)
        return nullptr;
    return st_slot_key(table, slot) == name ? slot : nullptr;
}

// 1 when both names of the node are entered under it.
int names_entered(network_t* network, node_t* node) {
    return entry_of(network->name_table, node->name, node) &&
           entry_of(network->short_name_table, node->short_name, node);
}

// Exchanges the long and the short names of two nodes that are both entered
// under them, by exchanging the entries' nodes (an entry's key is the name
// string, which moves with it); 0, nothing changed, when some name is not
// entered so.
int exchange_entered_names(network_t* network, node_t* node1, node_t* node2) {
    char** long1 = entry_of(network->name_table, node1->name, node1);
    char** long2 = entry_of(network->name_table, node2->name, node2);
    char** short1 = entry_of(network->short_name_table, node1->short_name, node1);
    char** short2 = entry_of(network->short_name_table, node2->short_name, node2);
    if (!long1 || !long2 || !short1 || !short2)
        return 0;
    std::swap(*long1, *long2);
    std::swap(*short1, *short2);
    std::swap(node1->name, node2->name);
    std::swap(node1->short_name, node2->short_name);
    return 1;
}

// The network whose nodes' names wait to be entered in its name tables
// (network_defer_names), and the name counters when the waiting began: a
// name drawn since is new to the network.
struct deferred_names_t {
    network_t* network = nullptr;
    int long_start = 0, short_start = 0;
};
deferred_names_t deferred;

bool names_deferred(network_t* network) { return network && deferred.network == network; }

// The index a short name of the letter-and-number form was drawn with (the
// letter alone for the first 26), or -1 when it has another form.
long short_name_index_of(const char* name) {
    if (name[0] < 'a' || name[0] > 'z')
        return -1;
    long letter = name[0] - 'a';
    if (name[1] == '\0')
        return letter;
    long number = 0;
    for (const char* c = name + 1; *c; c++) {
        if (*c < '0' || *c > '9' || number > 100000000L)
            return -1;
        number = number * 10 + (*c - '0');
    }
    return (number + 1) * 26 + letter;
}

// 1 when the names a node came with (a long one, a short one) may equal a
// name drawn while the names wait: a made-up long name or a short name of
// the drawn form at or beyond the counters of that moment.
bool may_meet_drawn_name(const char* long_name, const char* short_name) {
    int number;
    return (long_name && node_is_madeup_name(long_name, &number) &&
            number >= deferred.long_start) ||
           (short_name && short_name_index_of(short_name) >= deferred.short_start);
}

// Enters the node under its long and short names, renewing a made-up long
// name that is taken and a short name that is taken.
void enter_node_names(network_t* network, node_t* node) {
    char** slot;
    if (network->dc_network) {
        int number;
        if (node_is_madeup_name(node->name, &number) && name_is_taken(network, node->name))
            assign_free_madeup_name(network, node);
    }
    while (st_find_or_add(network->name_table, node->name, &slot)) {
        int number;
        if (network->dc_network || !node_is_madeup_name(node->name, &number))
            fail(network_util_file, 268,
                 "attempt to add node with same name as some existing node");
        assign_free_madeup_name(network, node);
    }
    *slot = (char*)node;
    while (st_find_or_add(network->short_name_table, node->short_name, &slot))
        node_assign_short_name(node);
    *slot = (char*)node;
}

// A new primary output of no network driven by node, without names.
node_t* new_output_node(node_t* node) {
    node_t* output = node_alloc();
    output->type = NODE_PO;
    output->nin = 1;
    output->fanin = ALLOC(node_t*, 1);
    output->fanin[0] = node;
    return output;
}

// A new primary output driven by node, entered with made-up names.
node_t* add_output_node(network_t* network, node_t* node) {
    node_t* output = new_output_node(node);
    network_add_node(network, output);
    return output;
}

// Puts a node of an assigned type in the network's lists and its fanins'
// fanout lists; its names are entered (or wait) already.
void add_to_lists(network_t* network, node_t* node) {
    if (node->type == NODE_PI)
        lsNewEnd(network->pi, (lsGeneric)node, nullptr);
    else if (node->type == NODE_PO)
        lsNewEnd(network->po, (lsGeneric)node, nullptr);
    lsAppendItem(network->nodes, &node->net_item, (lsGeneric)node);
    node->network = network;
    node->net_handle = &node->net_item;
    fanin_add_fanout(node);
}

} // namespace

void network_add_node(network_t* network, node_t* node) {
    /* type and missing names */
    if (node->type == NODE_UNASSIGNED)
        node->type = NODE_INTERNAL;
    const char* own_name = node->name;
    const char* own_short_name = node->short_name;
    if (!node->name)
        node_assign_name(node);
    if (!node->short_name)
        node_assign_short_name(node);

    /* the long name must be new, a made-up one is renewed until it is free
       here and in the don't-care network, and the short name is renewed
       until it is new; entering them is the lookup. While the network's
       names wait, they are entered later in the same order, unless the
       node's own names might meet a drawn one: then the waiting ends here */
    if (names_deferred(network) && may_meet_drawn_name(own_name, own_short_name))
        network_enter_deferred_names(network);
    if (!names_deferred(network))
        enter_node_names(network, node);

    /* the lists, then the fanout records of its fanins */
    add_to_lists(network, node);
}

void network_add_primary_input(network_t* network, node_t* node) {
    node->type = NODE_PI;
    node->nin = 0;
    node_free_fanin_array(node);
    network_add_node(network, node);
}

node_t* network_add_primary_output(network_t* network, node_t* node) {
    network_enter_deferred_names(network);
    node_t* output = add_output_node(network, node);

    /* the output takes over the driver's names */
    if (!exchange_entered_names(network, node, output))
        network_swap_names(network, node, output);
    return output;
}

node_t* network_add_named_primary_output(network_t* network, node_t* node, const char* name) {
    network_enter_deferred_names(network);
    char** long_slot = entry_of(network->name_table, node->name, node);
    char** short_slot = entry_of(network->short_name_table, node->short_name, node);
    if (!long_slot || !short_slot) {
        node_t* output = network_add_primary_output(network, node);
        if (node->type == NODE_PI)
            network_swap_names(network, node, output);
        network_change_node_name(network, output, util_strsav(name));
        return output;
    }

    /* the names network_add_primary_output would draw for the output, drawn
       again while they are taken: each name counter steps as it would */
    node_t* output = new_output_node(node);
    assign_free_madeup_name(network, output);
    node_assign_short_name(output);
    char* record;
    while (st_lookup(network->short_name_table, output->short_name, &record))
        node_assign_short_name(output);

    /* a driver that is no input takes the drawn names and hands its own
       short name to the output; an input keeps its names and the output
       keeps the drawn short name. Either way the output's long name is the
       one asked for, entered once, and the name it would have had in
       between is released as the rename would release it */
    char* drawn = output->name;
    char* released = drawn;
    if (node->type != NODE_PI) {
        released = node->name;
        char* key = node->name;
        st_delete(network->name_table, &key, nullptr);
        node->name = drawn;
        st_add_direct(network->name_table, drawn, (char*)node);
        *short_slot = (char*)output;
        std::swap(node->short_name, output->short_name);
        st_add_direct(network->short_name_table, node->short_name, (char*)node);
    } else {
        st_add_direct(network->short_name_table, output->short_name, (char*)output);
    }
    output->name = util_strsav(name);
    node_name_free(released);
    enter_name(network->name_table, output->name, output, 528,
               "network_change_name: node with same name already exists");
    add_to_lists(network, output);
    return output;
}

node_t* network_add_fake_primary_output(network_t* network, node_t* node) {
    node_t* output = add_output_node(network, node);

    /* the names go over and back: where the driver's names are entered under
       it, which the output's surely are, that changes nothing (so also where
       they wait to be entered under it) */
    if (names_deferred(network) && node->network == network)
        return output;
    if (!names_entered(network, node)) {
        network_swap_names(network, node, output);
        network_swap_names(network, node, output);
    }
    return output;
}

void network_delete_node(network_t* network, node_t* node) {
    if (node->network != network)
        fail(network_util_file, 364, "network_delete_node: attempt to delete node not in network");
    lsGeneric data;
    lsGen_t* gen = lsGenHandle(node->net_handle, &data, LS_AFTER);
    network_delete_node_gen(network, gen);
    lsFinish(gen);
}

void network_delete_node_gen(network_t* network, lsGen_t* gen) {
    network_enter_deferred_names(network);
    /* out of the node list, the input or output list and the name tables */
    node_t* node = unlink_node_before(gen);
    network_change_node_type(network, node, NODE_INTERNAL);
    remove_name(network->name_table, node->name, 400,
                "network_delete_node_gen: node name not in name table");
    remove_name(network->short_name_table, node->short_name, 403,
                "network_delete_node_gen: node short name not in name table");

    /* out of its fanins' fanout lists, then released */
    fanin_remove_fanout(node);
    node->net_item.list = nullptr;
    node->network = nullptr;
    node->net_handle = nullptr;
    node_free(node);
}

node_t* network_find_node(network_t* network, const char* name) {
    network_enter_deferred_names(network);
    char* node;
    return st_lookup(network->name_table, name, &node) ? (node_t*)node : nullptr;
}

void network_change_node_type(network_t* network, node_t* node, node_type_t type) {
    /* out of the old list */
    if (node->type == NODE_PI && !remove_from_list(network->pi, node))
        fail(network_util_file, 470, "network_change_node_type: PI node not in PI list");
    if (node->type == NODE_PO && !remove_from_list(network->po, node))
        fail(network_util_file, 476, "network_change_node_type: PO node not in PO list");

    /* into the new one */
    node->type = type;
    if (type == NODE_PI)
        lsNewEnd(network->pi, (lsGeneric)node, nullptr);
    else if (type == NODE_PO)
        lsNewEnd(network->po, (lsGeneric)node, nullptr);
}

void network_change_node_name(network_t* network, node_t* node, char* name) {
    network_enter_deferred_names(network);
    remove_name(network->name_table, node->name, 521,
                "network_change_name: node not found in name table");
    node_name_free(node->name);
    node->name = name;
    enter_name(network->name_table, name, node, 528,
               "network_change_name: node with same name already exists");
}

void network_change_node_short_name(network_t* network, node_t* node, char* name) {
    network_enter_deferred_names(network);
    remove_name(network->short_name_table, node->short_name, 545,
                "change_short_name: node not found in name table");
    node_name_free(node->short_name);
    node->short_name = name;
    enter_name(network->short_name_table, name, node, 552,
               "change_short_name: node with same name already exists");
}

void network_swap_names(network_t* network, node_t* node1, node_t* node2) {
    network_enter_deferred_names(network);
    /* out of both tables */
    char* key;
    key = node1->name, st_delete(network->name_table, &key, nullptr);
    key = node2->name, st_delete(network->name_table, &key, nullptr);
    key = node1->short_name, st_delete(network->short_name_table, &key, nullptr);
    key = node2->short_name, st_delete(network->short_name_table, &key, nullptr);

    /* exchanged, and in again */
    char* name = node1->name;
    node1->name = node2->name;
    node2->name = name;
    char* short_name = node1->short_name;
    node1->short_name = node2->short_name;
    node2->short_name = short_name;
    st_insert(network->name_table, node1->name, (char*)node1);
    st_insert(network->name_table, node2->name, (char*)node2);
    st_insert(network->short_name_table, node1->short_name, (char*)node1);
    st_insert(network->short_name_table, node2->short_name, (char*)node2);
}

void network_replace_io_fake_names(network_t* network) {
    network_enter_deferred_names(network);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->name[0] != ' ')
            continue;
        char* key = node->name;
        st_delete(network->name_table, &key, nullptr);
        assign_free_madeup_name(network, node);
        st_insert(network->name_table, node->name, (char*)node);
    }
}

int network_defer_names(network_t* network) {
    if (deferred.network || network->dc_network || lsLength(network->nodes) > 0)
        return 0;
    deferred.network = network;
    node_name_counters(&deferred.long_start, &deferred.short_start);
    return 1;
}

void network_enter_deferred_names(network_t* network) {
    if (!names_deferred(network))
        return;
    deferred.network = nullptr;

    /* in list order, which is the order the nodes were added in; the bins of
       the nodes a little ahead are asked for early */
    st_table_t* long_table = network->name_table;
    st_table_t* short_table = network->short_name_table;
    lsAhead_t<node_t> ahead(network->nodes, 16);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        if (node_t* node = ahead.step()) {
            st_prefetch(long_table, long_table->hash(node->name, long_table->num_bins), 0);
            st_prefetch(short_table, short_table->hash(node->short_name, short_table->num_bins), 0);
        }
        enter_node_names(network, (node_t*)item->data);
    }
}

// Latches of a network: creating and deleting them, cutting a connection
// into an output and an input and joining the two again, and the queries
// that tell real primary inputs and outputs from latch ends and control
// nodes.
#include <cstdlib>

#include "latch/latch.h"
#include "network/network.h"
#include "network/network_build.h"
#include "util/util.h"

namespace {

const char net_seq_file[] = "network/net_seq";

// The record of a node in the latch table: 1 when it is there (its record,
// null for a control node, through record).
int latch_entry(network_t* network, node_t* node, latch_t** record) {
    char* found;
    if (!st_lookup(network->latch_table, (char*)node, &found))
        return 0;
    *record = (latch_t*)found;
    return 1;
}

// The queries stop the process when the node belongs to another network.
void require_member(network_t* network, node_t* node) {
    if (node->network != network)
        abort();
}

// 1 for a node of the type that is no latch end or control node; a node of
// another type is not looked up.
int is_real(network_t* network, node_t* node, node_type_t type) {
    if (node->type != type)
        return 0;
    require_member(network, node);
    latch_t* record;
    return !latch_entry(network, node, &record);
}

// Both nodes must belong to one existing network; that network.
network_t* common_network(node_t* node1, node_t* node2, int line, const char* different,
                          const char* none) {
    if (node1->network != node2->network)
        fail(net_seq_file, line, different);
    if (!node1->network)
        fail(net_seq_file, line + 3, none);
    return node1->network;
}

// A new latch from the latch input to the latch output, entered in the
// table under both and appended to the latch list; `absent` when neither
// is in the table, so that the entries go in without a search.
latch_t* add_latch(network_t* network, node_t* input, node_t* output, bool absent = false) {
    latch_t* latch = latch_alloc();
    latch->latch_input = input;
    latch->latch_output = output;
    if (absent) {
        st_add_direct(network->latch_table, (char*)input, (char*)latch);
        st_add_direct(network->latch_table, (char*)output, (char*)latch);
    } else {
        st_insert(network->latch_table, (char*)input, (char*)latch);
        st_insert(network->latch_table, (char*)output, (char*)latch);
    }
    lsNewEnd(network->latch, (lsGeneric)latch, nullptr);
    return latch;
}

int is_fanout(node_t* node, node_t* candidate) {
    for (lsHandle_t* item = node->fanout->first; item; item = item->next)
        if (((fanout_t*)item->data)->fanout == candidate)
            return 1;
    return 0;
}

// 1 when `target` is reached forwards from `start`: the start itself or a
// node of its transitive fanout.
int reaches(network_t* network, node_t* start, node_t* target) {
    if (start == target)
        return 1;
    array_t* reached = network_tfo(start, lsLength(network->nodes));
    int found = 0;
    for (int i = 0; !found && i < array_length(reached); i++)
        found = array_item(node_t*, reached, i) == target;
    array_free(reached);
    return found;
}

} // namespace

void network_create_latch(network_t* network, latch_t** latch_out, node_t* node1, node_t* node2) {
    if (node1->network != network || node2->network != network)
        fail(net_seq_file, 42, "network_create_latch: nodes must both belong to the given network");

    /* a connection: cut into an output and an input joined by the latch */
    if (is_fanout(node1, node2)) {
        node_t *output, *input;
        network_disconnect(node1, node2, &output, &input);
        *latch_out = add_latch(network, output, input);
        return;
    }

    /* otherwise an output to an input */
    if (node1->type != NODE_PO || node2->type != NODE_PI)
        fail(net_seq_file, 58,
             "network_create_latch: latch cannot be added between those two node types");

    /* the same latch again is the one there */
    latch_t* latch1 = latch_from_node(node1);
    if (latch1 && latch1->latch_input == node1 && latch1->latch_output == node2) {
        *latch_out = latch1;
        return;
    }
    if (latch1)
        fail(net_seq_file, 68, "network_create_latch: input node is already part of a latch");
    if (latch_from_node(node2))
        fail(net_seq_file, 71, "network_create_latch: output node is already part of a latch");
    *latch_out = add_latch(network, node1, node2);
}

latch_t* network_create_new_latch(network_t* network, node_t* input, node_t* output) {
    if (input->network != network || output->network != network)
        fail(net_seq_file, 42, "network_create_latch: nodes must both belong to the given network");
    if (input->type != NODE_PO || output->type != NODE_PI)
        fail(net_seq_file, 58,
             "network_create_latch: latch cannot be added between those two node types");
    return add_latch(network, input, output, true);
}

void network_delete_latch(network_t* network, latch_t* latch) {
    if (!latch->latch_input)
        fail(net_seq_file, 88, "network_delete_latch: attempt to delete latch with no input");
    if (latch->latch_input->network != network)
        fail(net_seq_file, 91, "network_delete_latch: attempt to delete latch not in network");

    /* a record that is not on the list is not the network's: left alone */
    lsGen_t* gen = lsStart(network->latch);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        if ((latch_t*)data == latch) {
            network_delete_latch_gen(network, gen);
            break;
        }
    }
    lsFinish(gen);
}

void network_delete_latch_gen(network_t* network, lsGen_t* gen) {
    lsGeneric data;
    lsDelBefore(gen, &data);
    latch_t* latch = (latch_t*)data;
    char* key = (char*)latch->latch_input;
    if (!st_delete(network->latch_table, &key, nullptr))
        fail(net_seq_file, 117, "network_delete_latch_gen: latch input not in the table");
    key = (char*)latch->latch_output;
    if (!st_delete(network->latch_table, &key, nullptr))
        fail(net_seq_file, 121, "network_delete_latch_gen: latch_output not in the table");
    latch_free(latch);
}

void network_disconnect(node_t* node1, node_t* node2, node_t** po_out, node_t** pi_out) {
    network_t* network = common_network(
        node1, node2, 140, "network_disconnect: node1 and node2 do not belong to the same network",
        "network_disconnect: node1 and node2 do not belong to a network");

    /* an output of node1 with made-up names, a new input read by node2 */
    node_t* output = network_add_fake_primary_output(network, node1);
    node_t* input = node_alloc();
    network_add_primary_input(network, input);
    node_patch_fanin(node2, node1, input);
    *po_out = output;
    *pi_out = input;
}

void network_connect(node_t* po, node_t* pi) {
    network_t* network = common_network(
        po, pi, 170, "network_connect: node1 and node2 do not belong to the same network",
        "network_connect: node1 and node2 do not belong to a network");
    if (node_function(po) != FUNC_PO)
        fail(net_seq_file, 176, "network_connect: node1 not a PRIMARY OUTPUT");
    if (node_function(pi) != FUNC_PI)
        fail(net_seq_file, 179, "network_connect: node2 not a PRIMARY INPUT");
    node_t* driver = po->fanin[0];

    /* the driver must not be reached from the input: neither the input
       itself nor a reader of it nor anything after one */
    int cycle = driver == pi;
    for (lsHandle_t* item = pi->fanout->first; !cycle && item; item = item->next)
        cycle = reaches(network, ((fanout_t*)item->data)->fanout, driver);
    if (cycle)
        fail(net_seq_file, 190, "network_connect: connection would result in combinational cycles");

    /* the readers of the input read the driver; both ends go */
    int count = lsLength(pi->fanout);
    fanout_t* readers = ALLOC(fanout_t, count > 0 ? count : 1);
    int n = 0;
    for (lsHandle_t* item = pi->fanout->first; item; item = item->next)
        readers[n++] = *(fanout_t*)item->data;
    for (int i = 0; i < n; i++)
        node_patch_fanin_index(readers[i].fanout, readers[i].pin, driver);
    FREE(readers);
    network_delete_node(network, po);
    network_delete_node(network, pi);
}

int network_is_real_po(network_t* network, node_t* node) { return is_real(network, node, NODE_PO); }

int network_is_real_pi(network_t* network, node_t* node) { return is_real(network, node, NODE_PI); }

int network_is_control(network_t* network, node_t* node) {
    require_member(network, node);
    latch_t* record;
    return latch_entry(network, node, &record) && !record;
}

node_t* network_get_control(network_t* network, node_t* node) {
    require_member(network, node);
    node_t* examined = node->type == NODE_PO ? node->fanin[0] : node;
    for (lsHandle_t* item = examined->fanout->first; item; item = item->next) {
        node_t* fanout = ((fanout_t*)item->data)->fanout;
        if (fanout->type == NODE_PO && network_is_control(network, fanout))
            return fanout;
    }
    return nullptr;
}

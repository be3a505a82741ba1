// Forward retiming of latches across one node, the search for a node whose
// fanins are all latch outputs, and the local retiming pass of
// remove_latches.
#include <vector>

#include "io/io.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "sim/sim.h"
#include "st/st.h"

namespace {

bool is_latch_output(node_t* node) {
    return node_type(node) == NODE_PI && latch_from_node(node) != nullptr;
}

// The node's fanins, in fanin order.
std::vector<node_t*> fanins_of(node_t* node) {
    std::vector<node_t*> fanins;
    node_t* fanin;
    int i;
    foreach_fanin(node, i, fanin) fanins.push_back(fanin);
    return fanins;
}

bool all_fanins_latch_outputs(node_t* node) {
    node_t* fanin;
    int i;
    foreach_fanin(node, i, fanin) {
        if (!is_latch_output(fanin))
            return false;
    }
    return true;
}

// The value the node takes when every fanin holds its latch's initial
// value: the initial value of the latch moved past the node.
int initial_value_after(node_t* node, int verbose) {
    for (node_t* fanin : fanins_of(node)) {
        sim_set_value(fanin, latch_from_node(fanin)->initial_value);
        if (verbose > 1)
            fprintf(quorout, "fanin %s\n", io_name(fanin, 0));
    }
    simulate_node(node);
    return sim_get_value(node);
}

// A new latch on the node's output: every reader of the node reads a
// buffer of it, and the latch sits between the node and the buffer.
void add_latch_after(network_t* network, node_t* node, int value) {
    node_t* buffer = node_literal(node, 1);
    network_add_node(network, buffer);
    for (node_t* fanout : node_fanouts(node)) {
        if (fanout == buffer)
            continue;
        node_patch_fanin(fanout, node, buffer);
        node_scc(fanout);
    }
    node_t* po;
    node_t* pi;
    network_disconnect(node, buffer, &po, &pi);
    latch_t* latch;
    network_create_latch(network, &latch, po, pi);
    latch->initial_value = value;
    latch->current_value = value;
}

// The latches that fed the node go: the node reads, through a buffer each,
// the drivers of their inputs, all at once (a driver may be another of the
// node's fanins, so one fanin after the other would mix them up); a latch
// read only by the node is then deleted with its ends.
void bypass_fanin_latches(network_t* network, node_t* node) {
    struct fanin_latch_t {
        node_t* output;
        latch_t* latch;
        bool only_reader;
    };
    std::vector<fanin_latch_t> latches;
    for (node_t* fanin : fanins_of(node))
        latches.push_back({fanin, latch_from_node(fanin), node_num_fanout(fanin) == 1});
    for (const fanin_latch_t& entry : latches) {
        node_t* buffer = node_literal(node_get_fanin(entry.latch->latch_input, 0), 1);
        network_add_node(network, buffer);
        node_patch_fanin(node, entry.output, buffer);
    }
    node_scc(node);
    for (const fanin_latch_t& entry : latches) {
        if (!entry.only_reader)
            continue;
        node_t* input = entry.latch->latch_input;
        network_delete_latch(network, entry.latch);
        network_connect(input, entry.output);
    }
}

// The first internal node in depth-first order whose fanins are all latch
// outputs, at least two of them latch outputs with a single fanout; null
// when there is none.
node_t* local_retiming_candidate(network_t* network) {
    array_t* order = network_dfs(network);
    node_t* found = nullptr;
    for (int i = 0; i < array_length(order) && !found; i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL || !all_fanins_latch_outputs(node))
            continue;
        int single_fanout = 0;
        for (node_t* fanin : fanins_of(node))
            single_fanout += node_num_fanout(fanin) == 1;
        if (single_fanout >= 2)
            found = node;
    }
    array_free(order);
    return found;
}

} // namespace

void move_latches_forward(network_t* network, node_t* node, int verbose) {
    if (verbose > 0)
        fprintf(quorout, "latches moved forward node %s\n", io_name(node, 0));
    int value = initial_value_after(node, verbose);
    add_latch_after(network, node, value);
    bypass_fanin_latches(network, node);
}

node_t* get_candidate_node_rec(node_t* node, st_table_t* visited) {
    if (st_lookup(visited, (char*)node, nullptr))
        return nullptr;
    if (node_type(node) == NODE_INTERNAL && all_fanins_latch_outputs(node))
        return node;
    for (node_t* fanin : fanins_of(node)) {
        if (node_t* found = get_candidate_node_rec(fanin, visited))
            return found;
    }
    st_insert(visited, (char*)node, nullptr);
    return nullptr;
}

void Prl_LocalRetime(network_t* network, int verbose) {
    network_sweep(network);
    while (node_t* node = local_retiming_candidate(network)) {
        move_latches_forward(network, node, verbose);
        network_sweep(network);
    }
}

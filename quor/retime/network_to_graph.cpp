// The retiming graph of a network: a vertex per input, output and
// combinational node, an edge per connection weighted by the latches it
// crosses, found by searches from the inputs, the latches and, for rings
// of latches, temporary buffer nodes.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

// A connection found by a search: the sink, the input it reads and the
// latches crossed on the way.
struct connection_t {
    node_t* sink;
    int position;
    int count;
};

// The latch ends and control outputs of a network, looked up many times by
// the searches.
class latch_index_t {
  public:
    latch_index_t(network_t* network, lib_gate_t* flip_flop) : flip_flop(flip_flop) {
        for (lsHandle_t* item = network->latch->first; item; item = item->next) {
            latch_t* latch = (latch_t*)item->data;
            other_end[latch->latch_input] = latch->latch_output;
            other_end[latch->latch_output] = latch->latch_input;
            if (latch->control)
                controls.insert(latch->control);
        }
    }
    node_t* end(node_t* node) const {
        auto found = other_end.find(node);
        return found == other_end.end() ? nullptr : found->second;
    }
    bool is_latch_input(node_t* node) const { return node->type == NODE_PO && end(node); }
    bool is_latch_output(node_t* node) const { return node->type == NODE_PI && end(node); }
    bool is_control(node_t* node) const { return controls.count(node) > 0; }
    // The gate in front of a latch in a mapped network.
    bool is_flip_flop_node(node_t* node) const {
        return flip_flop && node->type == NODE_INTERNAL && lib_gate_of(node) == flip_flop &&
               node->fanout->first && end(((fanout_t*)node->fanout->first->data)->fanout);
    }

  private:
    lib_gate_t* flip_flop;
    std::unordered_map<node_t*, node_t*> other_end;
    std::unordered_set<node_t*> controls;
};

// The latches a connection crossed, walking back from the sink's input,
// the one nearest the source first; they leave the latch table.
latch_t** crossed_latches(const connection_t& connection, st_table_t* latch_table,
                          const latch_index_t& latches_of) {
    latch_t** latches = ALLOC(latch_t*, connection.count);
    for (int k = 0; k < connection.count; k++)
        latches[k] = nullptr;
    node_t* current = connection.sink->fanin[connection.position];
    for (int k = connection.count - 1; k >= 0; k--) {
        if (latches_of.is_flip_flop_node(current))
            current = current->fanin[0];
        latch_t* latch = latch_from_node(current);
        if (!latch)
            break;
        latches[k] = latch;
        char* key = (char*)latch;
        st_delete(latch_table, &key, nullptr);
        current = latch->latch_input->fanin[0];
    }
    return latches;
}

// The state of the explorations of one search, kept from one start node to
// the next: the latches crossed to reach each node, valid for the nodes
// stamped by the current exploration, and the queue.
struct exploration_t {
    std::unordered_map<node_t*, std::pair<int, int>> crossed; // node -> (stamp, count)
    std::vector<node_t*> queue;
    int stamp = 0;

    // Enters the node with the count unless the current exploration has it.
    bool enter(node_t* node, int count) {
        std::pair<int, int>& entry = crossed[node];
        if (entry.first == stamp)
            return false;
        entry = {stamp, count};
        queue.push_back(node);
        return true;
    }
};

// Explores from one node through latches and flip-flop nodes up to the next
// combinational nodes; the connections in the order found.
std::vector<connection_t> explore(node_t* start, const latch_index_t& latches_of,
                                  exploration_t& state) {
    state.stamp++;
    state.queue.clear();
    state.enter(start, 0);
    std::vector<connection_t> connections;

    for (size_t head = 0; head < state.queue.size(); head++) {
        node_t* current = state.queue[head];
        auto found = state.crossed.find(current);
        if (found == state.crossed.end() || found->second.first != state.stamp) {
            fprintf(quorout, latches_of.is_latch_input(current) ? "Hey !! po not in table \n"
                                                                : "Hey !! node not in table \n");
        }
        int count = found == state.crossed.end() ? 0 : found->second.second;

        /* a latch input continues at the latch's output, one latch further */
        if (latches_of.is_latch_input(current)) {
            state.enter(latches_of.end(current), count + 1);
            continue;
        }

        /* latch ends and flip-flop nodes are passed, other fanouts are sinks */
        lsGen_t* gen;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(current, gen, fanout, pin) {
            if (latches_of.end(fanout) || latches_of.is_flip_flop_node(fanout))
                state.enter(fanout, count);
            else if (!latches_of.is_control(fanout))
                connections.push_back({fanout, pin, count});
        }
    }
    return connections;
}

// A temporary buffer taking over every fanout of a latch output, so that a
// ring of latches gets a vertex to start from.
node_t* add_temporary_node(network_t* network, node_t* output) {
    std::vector<std::pair<node_t*, int>> readers;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    foreach_fanout_pin(output, gen, fanout, pin) readers.emplace_back(fanout, pin);

    node_t* temporary = node_literal(output, 1);
    network_add_node(network, temporary);
    std::string name = std::string(node_long_name(output)) + " temp";
    network_change_node_name(network, temporary, util_strsav(name.c_str()));
    for (auto [reader, position] : readers)
        node_patch_fanin_index(reader, position, temporary);
    return temporary;
}

} // namespace

void re_graph_add_node(re_graph_t* graph, node_t* node, int mapped, lib_gate_t* flip_flop,
                       st_table_t* node_table) {
    re_node_t* vertex = retime_alloc_node();
    vertex->id = array_length(graph->nodes);
    vertex->node = node;
    array_store_last(re_node_t*, graph->nodes, vertex);
    st_insert(node_table, (const char*)node, (char*)(long)vertex->id);

    if (node->type == NODE_PI) {
        vertex->type = RE_PRIMARY_INPUT;
        vertex->constraint = retime_get_user_constraint(node);
        array_store_last(re_node_t*, graph->primary_inputs, vertex);
    } else if (node->type == NODE_PO) {
        vertex->type = RE_PRIMARY_OUTPUT;
        vertex->constraint = retime_get_user_constraint(node);
        array_store_last(re_node_t*, graph->primary_outputs, vertex);
    } else if (mapped) {
        lib_gate_t* gate = lib_gate_of(node);
        vertex->area = lib_gate_area(gate);
        vertex->delay = gate ? retime_simulate_gate(gate, retime_get_gate_load(node, flip_flop))
                             : 0.0;
    } else {
        vertex->area = node_num_literal(node);
        vertex->delay = 1.0 + 0.2 * retime_node_num_fanout(node);
    }
}

int re_table_to_array(char* latch, char* value, char* arg) {
    re_listing_t* listing = (re_listing_t*)arg;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(((latch_t*)latch)->latch_output, gen, fanout) {
        if (fanout->type != NODE_INTERNAL)
            continue;
        if (st_insert(listing->listed, (const char*)fanout, nullptr) == 0)
            array_store_last(node_t*, listing->list, fanout);
    }
    return 0;
}

void retime_add_bfs_nodes(re_graph_t* graph, array_t* start, st_table_t* latch_table,
                          st_table_t* node_table, lib_gate_t* flip_flop) {
    if (array_length(start) == 0)
        return;
    latch_index_t latches_of(array_item(node_t*, start, 0)->network, flip_flop);
    exploration_t exploration;
    std::unordered_set<node_t*> done;
    for (int i = 0; i < array_length(start); i++) {
        node_t* node = array_item(node_t*, start, i);
        if (done.count(node) || latches_of.is_latch_input(node) || latches_of.is_latch_output(node))
            continue;

        /* the connections from the node, taken from the last found */
        std::vector<connection_t> connections = explore(node, latches_of, exploration);
        for (auto it = connections.rbegin(); it != connections.rend(); ++it) {
            if (!done.count(it->sink))
                array_store_last(node_t*, start, it->sink);
            re_edge_t* edge =
                re_graph_add_edge(graph, node, it->sink, it->count, 1.0, it->position, node_table);
            if (edge && it->count > 0 && !edge->latches)
                edge->latches = crossed_latches(*it, latch_table, latches_of);
        }
        done.insert(node);
    }
}

re_graph_t* retime_network_to_graph(network_t* network, int flag, int mapped) {
    re_graph_t* graph = re_graph_alloc();

    /* the latch type and the clock, from the latches' outputs */
    node_t* clock_candidate = nullptr;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        latch_t* latch = latch_from_node(node);
        if (!latch || latch->latch_output != node)
            continue;
        if (latch->synch_type != UNKNOWN)
            graph->latch_type = latch->synch_type;
        if (latch->control)
            clock_candidate = latch->control;
    }
    if (clock_candidate && clock_candidate->nin > 0)
        graph->clock_name = util_strsav(node_long_name(clock_candidate->fanin[0]));

    /* the flip-flop of the mapped model */
    lib_gate_t* flip_flop = nullptr;
    if (mapped) {
        flip_flop = retime_flip_flop(graph->latch_type);
        if (!flip_flop) {
            fprintf(quorerr, "%s D-FlipFlop not present in library\n",
                    graph->latch_type == RISING_EDGE ? "rising edge" : "falling_edge");
            re_graph_free(graph);
            return nullptr;
        }
    }

    /* a vertex for every node that is no latch end, control or flip-flop */
    latch_index_t latches_of(network, flip_flop);
    st_table_t* node_table = st_init_table(st_ptrcmp, st_ptrhash);
    foreach_node(network, gen, node) {
        if (latches_of.end(node) || latches_of.is_control(node) || latches_of.is_flip_flop_node(node))
            continue;
        re_graph_add_node(graph, node, mapped, flip_flop, node_table);
    }

    /* search from the true inputs and the constants */
    array_t* start = array_make(node_t*, 0);
    foreach_node(network, gen, node) {
        if (!latches_of.end(node) && node->nin == 0)
            array_store_last(node_t*, start, node);
    }
    st_table_t* latch_table = st_init_table(st_ptrcmp, st_ptrhash);
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        st_insert(latch_table, (const char*)item->data, nullptr);
    retime_add_bfs_nodes(graph, start, latch_table, node_table, flip_flop);
    array_free(start);

    /* then from the logic behind the latches not reached, in latch order */
    if (latch_table->num_entries > 0) {
        re_listing_t listing{array_make(node_t*, 0), st_init_table(st_ptrcmp, st_ptrhash)};
        for (lsHandle_t* item = network->latch->first; item; item = item->next)
            if (st_lookup(latch_table, (const char*)item->data, nullptr))
                re_table_to_array((char*)item->data, nullptr, (char*)&listing);
        retime_add_bfs_nodes(graph, listing.list, latch_table, node_table, flip_flop);
        array_free(listing.list);
        st_free_table(listing.listed);
    }

    /* then from temporary buffers on the rings of latches still left */
    if (latch_table->num_entries > 0) {
        array_t* rings = array_make(node_t*, 0);
        for (lsHandle_t* item = network->latch->first; item; item = item->next) {
            latch_t* latch = (latch_t*)item->data;
            if (!st_lookup(latch_table, (const char*)latch, nullptr) ||
                node_num_fanout(latch->latch_output) <= 1)
                continue;
            node_t* temporary = add_temporary_node(network, latch->latch_output);
            re_graph_add_node(graph, temporary, mapped, flip_flop, node_table);
            re_node_t* vertex = array_item_last(re_node_t*, graph->nodes);
            vertex->area = vertex->delay = 0.0;
            array_store_last(node_t*, rings, temporary);
        }
        retime_add_bfs_nodes(graph, rings, latch_table, node_table, flip_flop);
        array_free(rings);
    }

    st_free_table(latch_table);
    st_free_table(node_table);
    return graph;
}

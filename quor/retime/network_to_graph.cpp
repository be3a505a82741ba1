// The retiming graph of a network: a vertex per input, output and
// combinational node, an edge per connection weighted by the latches it
// crosses, found by searches from the inputs, the latches and, for rings
// of latches, temporary buffer nodes.
#include <algorithm>
#include <string>
#include <unordered_map>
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
    node_t* sink; // null when the number is given
    int position;
    int count;
    int number; // the sink's number, or -1 when not looked up
    int reader; // the number of the node the sink reads there, or -1 when not looked up
};

void prefetch(const void* address) { __builtin_prefetch(address); }

// How far ahead records are asked for in a pass over many of them.
constexpr int AHEAD = 8;

// A new vertex for the node, appended to the graph: an input or output
// with its given time, a gate with its area and its delay at the load it
// drives as `load` finds it (mapped), or a node with its literals and 1.0 +
// 0.2 per fanout counted by `fanouts` (unmapped).
template <typename FanoutCount, typename Load>
re_node_t* new_vertex(re_graph_t* graph, node_t* node, int mapped, FanoutCount fanouts, Load load) {
    re_node_t* vertex = re_graph_block_vertex(graph);
    vertex->id = array_length(graph->nodes);
    vertex->node = node;
    array_store_last(re_node_t*, graph->nodes, vertex);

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
        vertex->delay = gate ? retime_simulate_gate(gate, load(node)) : 0.0;
    } else {
        vertex->area = node_num_literal(node);
        vertex->delay = 1.0 + 0.2 * fanouts(node);
    }
    return vertex;
}

// The nodes of a network in the order of its node list, with their ids and
// the first items of their fanout lists read on the same walk.
struct node_list_t {
    std::vector<node_t*> nodes;
    std::vector<int> ids;
    std::vector<lsHandle_t*> first_fanouts;

    explicit node_list_t(network_t* network) {
        size_t count = network_num_internal(network) + network_num_pi(network) +
                       network_num_po(network);
        nodes.reserve(count);
        ids.reserve(count);
        first_fanouts.reserve(count);
        for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
            node_t* node = (node_t*)item->data;
            nodes.push_back(node);
            ids.push_back(node->id);
            first_fanouts.push_back(node->fanout->first);
        }
    }
};

// Dense numbers for the nodes of a network, in the order of its node list,
// found through the nodes' ids: a table by id while the ids lie close
// together, else a hash table. Nodes added later get the next numbers.
class node_numbers_t {
  public:
    // Numbers the nodes of a list in its order, given their ids.
    explicit node_numbers_t(const std::vector<int>& ids) {
        int count = (int)ids.size();
        int low = count > 0 ? *std::min_element(ids.begin(), ids.end()) : 0;
        int high = count > 0 ? *std::max_element(ids.begin(), ids.end()) : -1;
        base = low;
        dense = high - low < 4 * (long)count + 4096;
        if (dense)
            slots.assign(count > 0 ? high - low + 1 : 0, -1);
        for (int k = 0; k < count; k++)
            add_id(ids[k]);
    }
    int count() const { return size; }
    // The node's number, or -1.
    int of(const node_t* node) const {
        if (dense) {
            long slot = (long)node->id - base;
            return slot >= 0 && slot < (long)slots.size() ? slots[slot] : -1;
        }
        auto found = sparse.find(node->id);
        return found == sparse.end() ? -1 : found->second;
    }
    // Gives the node the next number.
    int add(const node_t* node) { return add_id(node->id); }

  private:
    int add_id(int id) {
        long slot = (long)id - base;
        if (dense && slot >= (long)slots.size() && slot < 4 * (long)(size + 1) + 4096)
            slots.resize(slot + 1, -1);
        if (dense && slot >= 0 && slot < (long)slots.size()) {
            slots[slot] = size;
        } else {
            make_sparse();
            sparse[id] = size;
        }
        return size++;
    }

    void make_sparse() {
        if (!dense)
            return;
        for (size_t slot = 0; slot < slots.size(); slot++)
            if (slots[slot] >= 0)
                sparse[(int)(base + slot)] = slots[slot];
        slots.clear();
        dense = false;
    }

    long base = 0;
    bool dense = true;
    int size = 0;
    std::vector<int> slots;
    std::unordered_map<int, int> sparse;
};

// What the searches ask of a node, by the node's number.
struct node_info_t {
    int latch = -1;         // a latch end: its latch by number
    int seen = 0;           // stamp of the exploration that entered the node
    int crossed = 0;        // latches crossed to reach it in that exploration
    bool control = false;   // the control output of a latch
    bool flip_flop = false; // the flip-flop node in front of a latch (mapped)
    bool unreached = false; // a latch output whose latch no edge has crossed yet
    bool latch_input = false; // an output that is a latch's input
    int input = -1;           // a flip-flop node's first fanin, by number (dense arrays)
};

// What the searches ask of every sink they find, kept apart in small
// entries by the node's number.
struct node_mark_t {
    int vertex = -1; // the node's vertex id
    int done = 0;    // number of the search that started from it
};

// The state of the graph construction: the network's nodes by number with
// their latch ends, controls and vertices, the latches not crossed yet, and
// the searches' marks and work lists.
class graph_builder_t {
  public:
    graph_builder_t(re_graph_t* graph, network_t* network, int mapped, lib_gate_t* flip_flop)
        : graph_builder_t(graph, node_list_t(network), mapped, flip_flop, network) {}
    graph_builder_t(re_graph_t* graph, node_list_t&& listed, int mapped, lib_gate_t* flip_flop,
                    network_t* network)
        : graph(graph), mapped(mapped), flip_flop(flip_flop), by_number(std::move(listed.nodes)),
          numbers(listed.ids) {
        nodes.resize(numbers.count());
        marks.resize(numbers.count());
        for (lsHandle_t* item = network->latch->first; item; item = item->next) {
            latch_t* latch = (latch_t*)item->data;
            info(latch->latch_input).latch = info(latch->latch_output).latch = (int)latches.size();
            latches.push_back(latch);
            info(latch->latch_output).unreached = true;
            if (latch->control)
                info(latch->control).control = true;
        }
        unreached = lsLength(network->latch);
        if (flip_flop)
            for (size_t k = 0; k < by_number.size(); k++)
                nodes[k].flip_flop = is_flip_flop_node(by_number[k]);
        for (latch_t* latch : latches)
            for (node_t* node : {latch->latch_input, latch->latch_output})
                info(node).latch_input = is_latch_input(node);
        read_fanouts(listed.first_fanouts);
    }

    // The searches from here on follow the fanout lists themselves (the
    // temporary nodes change them).
    void use_lists() { flat = false; }

    // A node gets a number on its first use (the temporary nodes).
    node_info_t& info(node_t* node) { return nodes[number_of(node)]; }
    // The latch of a latch end, or null.
    latch_t* latch_of(node_t* node) {
        int latch = info(node).latch;
        return latch >= 0 ? latches[latch] : nullptr;
    }
    // The other end of the latch of a latch end, or null.
    node_t* end(node_t* node) {
        latch_t* latch = latch_of(node);
        return !latch                       ? nullptr
               : latch->latch_input == node ? latch->latch_output
                                            : latch->latch_input;
    }
    bool is_latch_input(node_t* node) { return node->type == NODE_PO && end(node); }
    bool is_latch_output(node_t* node) { return node->type == NODE_PI && end(node); }
    bool latches_left() const { return unreached > 0; }
    bool is_unreached(latch_t* latch) { return info(latch->latch_output).unreached; }

    // The vertex of a node (unit-fanout delays counted through latches).
    re_node_t* add_vertex(node_t* node) {
        re_node_t* vertex = new_vertex(
            graph, node, mapped,
            [this](node_t* node) {
                int number = flat ? numbers.of(node) : -1;
                return number >= 0 ? flat_fanout_count(number) : fanout_count(node);
            },
            [this](node_t* node) {
                return re_gate_load(node, [this](node_t* fanout) { return register_end(fanout); });
            });
        marks[number_of(node)].vertex = vertex->id;
        return vertex;
    }

    // The vertices of the listed nodes that have one, in list order, the
    // nodes and their covers asked for ahead; the graph's blocks sized for
    // them and for an edge per fanout.
    void add_listed_vertices() {
        int count = (int)by_number.size();
        re_graph_reserve(graph, count, flat ? fanout_first[count] : 0);
        if (flat)
            made_edges.reserve(fanout_first[count]);
        for (int k = 0; k < count; k++) {
            if (k + 3 * AHEAD < count) {
                prefetch(&by_number[k + 3 * AHEAD]->type);
                prefetch(&by_number[k + 3 * AHEAD]->F);
            }
            if (k + 2 * AHEAD < count && by_number[k + 2 * AHEAD]->F)
                prefetch(by_number[k + 2 * AHEAD]->F);
            if (k + AHEAD < count && by_number[k + AHEAD]->F &&
                by_number[k + AHEAD]->type == NODE_INTERNAL)
                prefetch(by_number[k + AHEAD]->F->data);
            /* no vertex for latch ends, control outputs and flip-flop nodes */
            node_info_t& entry = nodes[k];
            if (!(entry.latch >= 0 || entry.control || entry.flip_flop))
                add_vertex(by_number[k]);
        }
    }
    // The listed nodes the first search starts from, with their numbers:
    // the true inputs and the constants, in list order.
    void listed_starts(std::vector<node_t*>& start, std::vector<int>& start_numbers) {
        for (size_t k = 0; k < by_number.size(); k++) {
            if (nodes[k].latch < 0 && by_number[k]->nin == 0) {
                start.push_back(by_number[k]);
                start_numbers.push_back((int)k);
            }
        }
    }

    // Explores from the node, whose number is given or -1 when not known
    // (the node may be null when the number is given).
    void explore(node_t* start, int number);
    // The node's number; a node gets one on its first use.
    int number_of(node_t* node) {
        int number = numbers.of(node);
        return number >= 0 ? number : add_number(node);
    }
    node_info_t& at(int number) { return nodes[number]; }
    // A listed node by its number.
    node_t* listed(int number) { return by_number[number]; }
    node_mark_t& mark(int number) { return marks[number]; }
    // Ask for what exploring a node will read, in three stages taken at
    // falling distances ahead, so that each stage finds in the cache what
    // the one before asked for instead of waiting for it: the node's
    // entries and where its readers are listed; then the list of its
    // readers; then what the readers are and their marks.
    void prefetch_entries(int number) {
        if (number < 0)
            return;
        prefetch(&nodes[number]);
        prefetch(&marks[number]);
        if (flat)
            prefetch(&fanout_first[number]);
    }
    void prefetch_reader_list(int number) {
        if (number < 0 || !flat || fanout_first[number] == fanout_first[number + 1])
            return;
        prefetch(&fanout_number[fanout_first[number]]);
        prefetch(&fanout_pin[fanout_first[number]]);
    }
    void prefetch_readers(int number) {
        if (number < 0 || !flat)
            return;
        for (int k = fanout_first[number]; k < fanout_first[number + 1]; k++) {
            prefetch(&reader_kind[fanout_number[k]]);
            prefetch(&marks[fanout_number[k]]);
        }
    }
    // Notes an edge made for the sink vertex's fanin array.
    // The edge from the source vertex to input `position` of the sink
    // vertex with `weight` registers, as the index of its note: an equal
    // edge noted before is handed out again, else a new one is noted. The
    // edges are made at the end.
    int add_edge(int source, int sink, int weight, int position);
    // The latches a noted edge crossed, null until given.
    latch_t**& edge_latches(int at) { return made_edges[at].latches; }
    void enter_edges();
    latch_t** crossed_latches(const connection_t& connection);

    re_graph_t* graph;
    std::vector<connection_t> connections; // of the last exploration
    int search = 0;                        // number of the current search

  private:
    void read_fanouts(const std::vector<lsHandle_t*>& first_fanouts);
    void explore_lists(node_t* start);
    void explore_flat(int start);
    void crossed_flat(const connection_t& connection, latch_t** crossed);

    int add_number(node_t* node) {
        nodes.emplace_back();
        marks.emplace_back();
        return numbers.add(node);
    }

    // The other end of the latch of a latch end or of a flip-flop node.
    node_t* register_end(node_t* node) {
        node_info_t& entry = info(node);
        if (entry.latch >= 0)
            return end(node);
        return entry.flip_flop ? end(((fanout_t*)node->fanout->first->data)->fanout) : nullptr;
    }

    // The gate in front of a latch in a mapped network.
    bool is_flip_flop_node(node_t* node) {
        return node->type == NODE_INTERNAL && lib_gate_of(node) == flip_flop &&
               node->fanout->first && end(((fanout_t*)node->fanout->first->data)->fanout);
    }

    int fanout_count(node_t* node) {
        return re_count_fanouts(node, [this](node_t* fanout) { return end(fanout); });
    }
    // The same on the dense arrays.
    int flat_fanout_count(int number) {
        int count = 0;
        pending_numbers.clear();
        pending_numbers.push_back(number);
        while (!pending_numbers.empty()) {
            int current = pending_numbers.back();
            pending_numbers.pop_back();
            for (int k = fanout_first[current]; k < fanout_first[current + 1]; k++) {
                int reader = fanout_number[k];
                if (reader_kind[reader] != LATCH_END) {
                    count++;
                    continue;
                }
                int latch = nodes[reader].latch;
                if (latch_input_number[latch] == reader)
                    pending_numbers.push_back(latch_output_number[latch]);
                else
                    pending_numbers.push_back(latch_input_number[latch]);
            }
        }
        return count;
    }

    // Enters the node with the count unless the current exploration has it.
    void enter(node_t* node, int count) {
        node_info_t& entry = info(node);
        if (entry.seen == stamp)
            return;
        entry.seen = stamp;
        entry.crossed = count;
        queue.push_back(node);
    }

    int mapped;
    lib_gate_t* flip_flop;
    std::vector<node_t*> by_number; // the nodes by number
    node_numbers_t numbers;
    std::vector<node_info_t> nodes;
    std::vector<node_mark_t> marks;
    std::vector<latch_t*> latches;
    int unreached = 0;
    int stamp = 0;
    std::vector<node_t*> queue;

    // The readers of every node by number with the inputs they read, in
    // fanout-list order, while `flat`; the output, the input and the input's
    // driver of every latch by number.
    bool flat = false;
    std::vector<int> fanout_first, fanout_number, fanout_pin;
    // What each node is as a reader: a sink, a latch end or a flip-flop
    // node (passed by the searches), or a control output (left).
    enum reader_kind_t : unsigned char { SINK, LATCH_END, CONTROL, FLIP_FLOP };
    std::vector<unsigned char> reader_kind;
    std::vector<int> latch_output_number, latch_input_number;
    std::vector<int> latch_driver_number; // the first fanin of each latch's input
    std::vector<int> number_queue;
    std::vector<int> pending_numbers; // of a fanout count

    // The edges made, with their sinks' ids, not yet in the sinks' fanin
    // arrays: entered at the end vertex by vertex (in the order made), so
    // that the sinks' records are walked in order instead of one miss for
    // every edge made.
    // The edges noted, in the order noted (that of their ids); those of one
    // source chained for the search for an equal edge (the first and last
    // of every source's chain by vertex id, -1 when none).
    struct made_edge_t {
        latch_t** latches; // crossed, the source's first, or null
        int source, sink, weight, position;
        int next; // of the same source, -1 at the end
    };
    std::vector<made_edge_t> made_edges;
    std::vector<int> chain_first, chain_last;

    void enter_number(int number, int count) {
        node_info_t& entry = nodes[number];
        if (entry.seen == stamp)
            return;
        entry.seen = stamp;
        entry.crossed = count;
        number_queue.push_back(number);
    }
};

// Reads the readers of every node once, in node-list order, the records
// asked for ahead, so that the searches walk dense arrays instead of
// chasing the network's records one miss at a time. A node numbered
// outside the node list, or a reader or latch output without a number,
// leaves the searches on the lists.
void graph_builder_t::read_fanouts(const std::vector<lsHandle_t*>& first_fanouts) {
    int count = numbers.count();
    if (count != (int)by_number.size())
        return;
    fanout_first.assign(count + 1, 0);
    std::vector<node_t*> readers;
    /* these walks do little for each item, so they ask further ahead */
    for (int k = 0; k < count; k++) {
        if (k + 4 * AHEAD < count && first_fanouts[k + 4 * AHEAD])
            prefetch(first_fanouts[k + 4 * AHEAD]);
        for (lsHandle_t* item = first_fanouts[k]; item; item = item->next) {
            fanout_t* record = (fanout_t*)item->data;
            readers.push_back(record->fanout);
            fanout_pin.push_back(record->pin);
        }
        fanout_first[k + 1] = (int)readers.size();
    }
    fanout_number.resize(readers.size());
    for (size_t j = 0; j < readers.size(); j++) {
        if (j + 8 * AHEAD < readers.size())
            prefetch(&readers[j + 8 * AHEAD]->id);
        fanout_number[j] = numbers.of(readers[j]);
        if (fanout_number[j] < 0)
            return;
    }
    for (size_t l = 0; l < latches.size(); l++) {
        if (l + AHEAD < latches.size())
            prefetch(latches[l + AHEAD]->latch_input);
        latch_t* latch = latches[l];
        node_t* input = latch->latch_input;
        latch_output_number.push_back(numbers.of(latch->latch_output));
        latch_input_number.push_back(numbers.of(input));
        latch_driver_number.push_back(input->nin == 1 ? numbers.of(input->fanin[0]) : -1);
        if (latch_output_number.back() < 0 || latch_input_number.back() < 0 ||
            latch_driver_number.back() < 0)
            return;
    }
    for (int k = 0; k < count; k++) {
        if (!nodes[k].flip_flop)
            continue;
        node_t* node = by_number[k];
        nodes[k].input = node->nin > 0 ? numbers.of(node->fanin[0]) : -1;
        if (nodes[k].input < 0)
            return;
    }
    reader_kind.resize(count);
    for (int k = 0; k < count; k++)
        reader_kind[k] = nodes[k].latch >= 0 ? LATCH_END
                         : nodes[k].flip_flop ? FLIP_FLOP
                         : nodes[k].control   ? CONTROL
                                              : SINK;
    flat = true;
}

int graph_builder_t::add_edge(int source, int sink, int weight, int position) {
    if ((int)chain_first.size() <= source) {
        chain_first.resize(source + 1, -1);
        chain_last.resize(source + 1, -1);
    }
    for (int at = chain_first[source]; at >= 0; at = made_edges[at].next) {
        const made_edge_t& earlier = made_edges[at];
        if (earlier.sink == sink && earlier.weight == weight && earlier.position == position)
            return at;
    }
    int at = (int)made_edges.size();
    made_edges.push_back({nullptr, source, sink, weight, position, -1});
    if (chain_last[source] >= 0)
        made_edges[chain_last[source]].next = at;
    else
        chain_first[source] = at;
    chain_last[source] = at;
    return at;
}

// Makes the edges noted, in the order of their sinks' ids (each sink's in
// the order noted), so that the walks over the fanin edges of the vertices
// in id order read the records in order; appends them to the graph's edges
// in the order noted, which is that of their ids, and enters them in the
// ends' edge arrays vertex by vertex in id order, each vertex's in the
// order noted.
void graph_builder_t::enter_edges() {
    int count = array_length(graph->nodes);
    re_node_t** vertices = (re_node_t**)graph->nodes->data;
    int made = (int)made_edges.size();
    int base = array_length(graph->edges);

    /* the edges noted, by sink */
    std::vector<int> first_in(count + 1, 0);
    for (const made_edge_t& noted : made_edges)
        first_in[noted.sink + 1]++;
    for (int i = 0; i < count; i++)
        first_in[i + 1] += first_in[i];
    std::vector<int> by_sink(made);
    {
        std::vector<int> next(first_in.begin(), first_in.end() - 1);
        for (int at = 0; at < made; at++)
            by_sink[next[made_edges[at].sink]++] = at;
    }

    /* the records, in that order; the notes, taken by sink, and their
       sources' vertices are asked for ahead */
    std::vector<re_edge_t*> records(made);
    for (int k = 0; k < made; k++) {
        if (k + 4 * AHEAD < made)
            prefetch(&made_edges[by_sink[k + 4 * AHEAD]]);
        if (k + 2 * AHEAD < made)
            prefetch(&vertices[made_edges[by_sink[k + 2 * AHEAD]].source]);
        int at = by_sink[k];
        const made_edge_t& noted = made_edges[at];
        re_edge_t* edge =
            re_graph_block_edge(graph, base + at, vertices[noted.source], vertices[noted.sink],
                                noted.position, noted.weight, 1.0);
        edge->latches = noted.latches;
        records[at] = edge;
    }
    for (int at = 0; at < made; at++)
        array_store_last(re_edge_t*, graph->edges, records[at]);

    /* the fanouts */
    std::vector<int> first_out(count + 1, 0);
    for (const made_edge_t& noted : made_edges)
        first_out[noted.source + 1]++;
    for (int i = 0; i < count; i++)
        first_out[i + 1] += first_out[i];
    std::vector<re_edge_t*> sorted(made);
    for (int at = 0; at < made; at++)
        sorted[first_out[made_edges[at].source]++] = records[at];
    made_edges.clear();
    int at = 0;
    for (int i = 0; i < count; i++) {
        if (i + 2 * AHEAD < count)
            prefetch(&vertices[i + 2 * AHEAD]->fanouts);
        if (i + AHEAD < count)
            prefetch(vertices[i + AHEAD]->fanouts);
        for (; at < first_out[i]; at++)
            array_store_last(re_edge_t*, vertices[i]->fanouts, sorted[at]);
    }

    /* the fanins */
    for (int i = 0; i < count; i++) {
        if (i + 2 * AHEAD < count)
            prefetch(&vertices[i + 2 * AHEAD]->fanins);
        if (i + AHEAD < count)
            prefetch(vertices[i + AHEAD]->fanins);
        for (int k = first_in[i]; k < first_in[i + 1]; k++) {
            if (k + 4 * AHEAD < made)
                prefetch(&records[by_sink[k + 4 * AHEAD]]);
            array_store_last(re_edge_t*, vertices[i]->fanins, records[by_sink[k]]);
        }
    }
}

// Explores from one node through latches and flip-flop nodes up to the next
// combinational nodes; the connections in the order found.
void graph_builder_t::explore(node_t* start, int number) {
    if (flat && number < 0)
        number = numbers.of(start);
    if (flat && number >= 0)
        explore_flat(number);
    else
        explore_lists(start ? start : by_number[number]);
}

// The exploration on the dense arrays: the same steps as on the lists.
void graph_builder_t::explore_flat(int start) {
    stamp++;
    number_queue.clear();
    connections.clear();
    enter_number(start, 0);

    for (size_t head = 0; head < number_queue.size(); head++) {
        int current = number_queue[head];
        node_info_t& entry = nodes[current];
        if (entry.seen != stamp) {
            fprintf(quorout, entry.latch_input ? "Hey !! po not in table \n"
                                               : "Hey !! node not in table \n");
        }
        int count = entry.crossed;

        /* a latch input continues at the latch's output, one latch further */
        if (entry.latch_input) {
            enter_number(latch_output_number[entry.latch], count + 1);
            continue;
        }

        /* latch ends and flip-flop nodes are passed, other fanouts are sinks */
        for (int k = fanout_first[current]; k < fanout_first[current + 1]; k++) {
            int number = fanout_number[k];
            int kind = reader_kind[number];
            if (kind == LATCH_END || kind == FLIP_FLOP)
                enter_number(number, count);
            else if (kind == SINK)
                connections.push_back({nullptr, fanout_pin[k], count, number, current});
        }
    }
}

// The exploration on the fanout lists.
void graph_builder_t::explore_lists(node_t* start) {
    stamp++;
    queue.clear();
    connections.clear();
    enter(start, 0);

    for (size_t head = 0; head < queue.size(); head++) {
        node_t* current = queue[head];
        node_info_t& entry = info(current);
        if (entry.seen != stamp) {
            fprintf(quorout, entry.latch_input ? "Hey !! po not in table \n"
                                               : "Hey !! node not in table \n");
        }
        int count = entry.crossed;

        /* a latch input continues at the latch's output, one latch further */
        if (entry.latch_input) {
            enter(latches[entry.latch]->latch_output, count + 1);
            continue;
        }

        /* latch ends and flip-flop nodes are passed, other fanouts are sinks */
        lsGen_t* gen;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(current, gen, fanout, pin) {
            node_info_t& reader = info(fanout);
            if (reader.latch >= 0 || reader.flip_flop)
                enter(fanout, count);
            else if (!reader.control)
                connections.push_back({fanout, pin, count, -1, -1});
        }
    }
}

// The latches a connection crossed, walking back from the sink's input,
// the one nearest the source first; they count as reached.
latch_t** graph_builder_t::crossed_latches(const connection_t& connection) {
    latch_t** latches = ALLOC(latch_t*, connection.count);
    for (int k = 0; k < connection.count; k++)
        latches[k] = nullptr;
    if (connection.reader >= 0) {
        crossed_flat(connection, latches);
        return latches;
    }
    node_t* current = connection.sink->fanin[connection.position];
    for (int k = connection.count - 1; k >= 0; k--) {
        if (info(current).flip_flop)
            current = current->fanin[0];
        latch_t* latch = latch_of(current);
        if (!latch)
            break;
        latches[k] = latch;
        node_info_t& output = info(latch->latch_output);
        if (output.unreached) {
            output.unreached = false;
            unreached--;
        }
        current = latch->latch_input->fanin[0];
    }
    return latches;
}

// The same walk on the dense arrays, from the number of the node the sink
// reads.
void graph_builder_t::crossed_flat(const connection_t& connection, latch_t** crossed) {
    int current = connection.reader;
    for (int k = connection.count - 1; k >= 0; k--) {
        if (nodes[current].flip_flop)
            current = nodes[current].input;
        int latch = nodes[current].latch;
        if (latch < 0)
            break;
        crossed[k] = latches[latch];
        node_info_t& output = nodes[latch_output_number[latch]];
        if (output.unreached) {
            output.unreached = false;
            unreached--;
        }
        current = latch_driver_number[latch];
    }
}

// Creates the edges reachable from the nodes of `start` (a work list that
// grows while it is processed): every path through latches from a node to
// the next combinational node becomes one edge with the latches it crossed.
// The numbers of the start nodes may be given (-1 where not known).
void retime_add_bfs_nodes(graph_builder_t& builder, std::vector<node_t*>& start,
                          std::vector<int> numbers = {}) {
    int search = ++builder.search;
    numbers.resize(start.size(), -1); // the nodes' numbers where known, else -1
    for (size_t i = 0; i < start.size(); i++) {
        if (i + 2 * AHEAD < start.size() && numbers[i + 2 * AHEAD] < 0)
            prefetch(&start[i + 2 * AHEAD]->id);
        if (i + 3 * AHEAD < start.size())
            builder.prefetch_entries(numbers[i + 3 * AHEAD]);
        if (i + 2 * AHEAD < start.size())
            builder.prefetch_reader_list(numbers[i + 2 * AHEAD]);
        if (i + AHEAD < start.size())
            builder.prefetch_readers(numbers[i + AHEAD]);
        int number = numbers[i] >= 0 ? numbers[i] : builder.number_of(start[i]);
        if (builder.mark(number).done == search)
            continue;
        if (builder.at(number).latch >= 0) {
            node_t* node = start[i] ? start[i] : builder.listed(number);
            if (builder.is_latch_input(node) || builder.is_latch_output(node))
                continue;
        }

        /* the connections from the node, taken from the last found */
        builder.explore(start[i], number);
        int source = builder.mark(number).vertex;
        for (auto it = builder.connections.rbegin(); it != builder.connections.rend(); ++it) {
            int sink_number = it->number >= 0 ? it->number : builder.number_of(it->sink);
            node_mark_t sink = builder.mark(sink_number);
            if (sink.done != search) {
                start.push_back(it->sink);
                numbers.push_back(sink_number);
            }
            if (source < 0 || sink.vertex < 0)
                continue;
            int edge = builder.add_edge(source, sink.vertex, it->count, it->position);
            if (it->count > 0 && !builder.edge_latches(edge))
                builder.edge_latches(edge) = builder.crossed_latches(*it);
        }
        builder.mark(number).done = search;
    }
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
    re_node_t* vertex =
        new_vertex(graph, node, mapped, retime_node_num_fanout,
                   [flip_flop](node_t* node) { return retime_get_gate_load(node, flip_flop); });
    st_insert(node_table, (const char*)node, (char*)(long)vertex->id);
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
    graph_builder_t builder(graph, network, mapped, flip_flop);
    builder.add_listed_vertices();

    /* search from the true inputs and the constants */
    std::vector<node_t*> start;
    std::vector<int> start_numbers;
    builder.listed_starts(start, start_numbers);
    retime_add_bfs_nodes(builder, start, std::move(start_numbers));

    /* then from the logic behind the latches not reached, in latch order */
    if (builder.latches_left()) {
        re_listing_t listing{array_make(node_t*, 0), st_init_table(st_ptrcmp, st_ptrhash)};
        for (lsHandle_t* item = network->latch->first; item; item = item->next)
            if (builder.is_unreached((latch_t*)item->data))
                re_table_to_array((char*)item->data, nullptr, (char*)&listing);
        start.clear();
        for (int i = 0; i < array_length(listing.list); i++)
            start.push_back(array_item(node_t*, listing.list, i));
        array_free(listing.list);
        st_free_table(listing.listed);
        retime_add_bfs_nodes(builder, start);
    }

    /* then from temporary buffers on the rings of latches still left */
    if (builder.latches_left()) {
        builder.use_lists();
        start.clear();
        for (lsHandle_t* item = network->latch->first; item; item = item->next) {
            latch_t* latch = (latch_t*)item->data;
            if (!builder.is_unreached(latch) || node_num_fanout(latch->latch_output) <= 1)
                continue;
            node_t* temporary = add_temporary_node(network, latch->latch_output);
            re_node_t* vertex = builder.add_vertex(temporary);
            vertex->area = vertex->delay = 0.0;
            start.push_back(temporary);
        }
        retime_add_bfs_nodes(builder, start);
    }
    builder.enter_edges();
    return graph;
}

// A network rebuilt from a retiming graph: copies of the inputs and the
// combinational vertices, a chain of latches for every edge with registers,
// the outputs in their old order and names, and the latches' clock and type.
#include <cstdint>
#include <cstring>
#include <vector>

#include "delay/delay.h"
#include "error/error.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "network/network_build.h"
#include "node/node_internal.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "speed/speed.h"
#include "util/util.h"
#include "util/util_large_pages.h"

namespace {

// The initial value of an edge's register k (0 next to the source): its
// own, else that of the latch it crossed, else don't care.
int register_initial_value(re_edge_t* edge, int k) {
    if (edge->initial_values)
        return k < edge->num_initial_values ? edge->initial_values[k] : 2;
    return edge->latches && edge->latches[k] ? edge->latches[k]->initial_value : 2;
}

// The initial values of an edge's registers, the source's first, in a
// buffer the caller keeps from edge to edge.
int* edge_initial_values(re_edge_t* edge, std::vector<int>& values) {
    values.resize(edge->weight > 0 ? edge->weight : 1);
    for (int k = 0; k < edge->weight; k++)
        values[k] = register_initial_value(edge, k);
    return values.data();
}

// The input position of the vertex's one-register edge back to itself, -1.
int feedback_position(re_node_t* vertex) {
    for (int i = 0; i < array_length(vertex->fanouts); i++) {
        re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, i);
        if (!re_ignore_edge(edge) && edge->to == vertex && edge->weight == 1)
            return edge->fanin_index;
    }
    return -1;
}

bool has_feedback_pin(lib_gate_t* gate) { return gate && gate->latch_pin >= 0; }

bool is_register_gate(lib_gate_t* gate) { return !gate || gate->type != COMBINATIONAL; }

bool is_latch_input(node_t* node) {
    if (node->type != NODE_PO)
        return false;
    latch_t* latch = latch_from_node(node);
    return latch && latch->latch_input == node;
}

// The copies of the graph's vertices and their types by id, so that the
// copy of a vertex or of an edge's source is found without reaching the
// original node (nor, for a source, its record): a vertex's id comes from
// its place in the graph's vertex blocks (the construction takes its
// vertices there in id order, one for each node it takes), checked against
// the graph's vertex at that id. Any other vertex is found through its
// record and its original node's copy.
class vertex_copies_t {
  public:
    explicit vertex_copies_t(re_graph_t* graph)
        : places_(graph), copies_(array_length(graph->nodes), nullptr),
          types_(array_length(graph->nodes), -1) {}

    // Notes the type of the vertex and its copy, if any.
    void note(re_node_t* vertex, node_t* copy) {
        types_[vertex->id] = (signed char)vertex->type;
        if (!copy)
            return;
        vertex->node->copy = copy;
        copies_[vertex->id] = copy;
    }

    // The vertex's id when it lies in the blocks at its place, else -1.
    int place_of(const re_node_t* vertex) const { return places_.place_of(vertex); }
    // The vertex's type and copy, from the notes at its place (-1: none).
    int type(const re_node_t* vertex, int place) const {
        return place >= 0 ? types_[place] : vertex->type;
    }
    node_t* copy(const re_node_t* vertex, int place) const {
        return place >= 0 && copies_[place] ? copies_[place] : vertex->node->copy;
    }
    // The copy noted at place `id`, or null.
    node_t* noted(int id) const { return copies_[id]; }
    // The copy of an edge's source.
    node_t* of(const re_node_t* from) const { return copy(from, place_of(from)); }

  private:
    re_vertex_places_t places_;
    std::vector<node_t*> copies_;
    std::vector<signed char> types_;
};

/* ------------------------------------------------------------------------ */
/* Copies of the vertices                                                    */
/* ------------------------------------------------------------------------ */

// How far ahead records are asked for in a pass over many of them.
constexpr int AHEAD = 8;

// Copies of the inputs and combinational vertices in id order, made as
// copies that go into a network are (their names in the node package's
// store, their inputs in their blocks of fanout records). The inputs
// of a combinational copy read `unconnected` until its edges are built;
// mapped copies are bound to their gates again (a gate read in pin order
// over those inputs as they stand: all of them read `unconnected`).
void copy_vertices(re_graph_t* graph, network_t* network, int mapped, node_t* unconnected,
                   const std::vector<lib_gate_t*>& gates, re_rebuild_t& rebuild,
                   vertex_copies_t& copies) {
    re_node_t** vertices = (re_node_t**)graph->nodes->data;
    int count = array_length(graph->nodes);
    for (int i = 0; i < count; i++) {
        re_node_t* vertex = vertices[i];
        if (vertex->type != RE_PRIMARY_INPUT && vertex->type != RE_INTERNAL) {
            copies.note(vertex, nullptr);
            continue;
        }
        node_t* copy = node_dup_for_network(vertex->node);
        copies.note(vertex, copy);
        if (!mapped)
            map_invalid(copy);
        if (vertex->type == RE_PRIMARY_INPUT) {
            network_add_primary_input(network, copy);
            continue;
        }
        for (int j = 0; j < copy->nin; j++)
            copy->fanin[j] = unconnected;
        network_add_node(network, copy);
        if (!mapped)
            continue;
        lib_gate_t* gate = gates[vertex->id];
        if (gate) {
            node_t* function = rebuild.bindings.function(gate);
            if (function && function->nin == copy->nin)
                re_bind_in_pin_order(copy, gate, function, nullptr);
            else
                retime_lib_set_gate(copy, gate,
                                    has_feedback_pin(gate) ? feedback_position(vertex) : -1);
        }
        if (copy->type == NODE_INTERNAL && is_register_gate(lib_gate_of(copy)))
            rebuild.register_nodes.push_back(copy);
    }
}

// The node that drives each output (through its registers), by the
// output's position among the graph's outputs; the clock's own output is
// left to the latches' control. `output_edges` are the counting edges from
// an input or combinational vertex to an output, in id order of their
// sources and each source's fanout order.
std::vector<node_t*> output_drivers(re_graph_t* graph, network_t* network, lib_gate_t* flip_flop,
                                    const std::vector<re_edge_t*>& output_edges,
                                    const vertex_copies_t& copies, re_rebuild_t& rebuild) {
    std::vector<int> position(array_length(graph->nodes), -1);
    for (int i = 0; i < array_length(graph->primary_outputs); i++)
        position[array_item(re_node_t*, graph->primary_outputs, i)->id] = i;
    std::vector<node_t*> drivers(array_length(graph->primary_outputs), nullptr);
    std::vector<int> values;
    for (re_edge_t* edge : output_edges) {
        node_t* copy = copies.of(edge->from);
        if (graph->clock_name && strcmp(graph->clock_name, node_long_name(copy)) == 0)
            continue;
        node_t* driver = copy;
        if (edge->weight > 0)
            re_add_register_chain(network, copy, &driver, 0, edge->weight, flip_flop,
                                  edge_initial_values(edge, values), rebuild);
        drivers[position[edge->to->id]] = driver;
    }
    return drivers;
}

// Asks for what adding the output of position `i` reads, in stages at
// falling distances ahead of the walk (each stage needs what the one before
// asked for): the output's vertex; its old node and the driver's record;
// their names; the bins of the name tables where the driver's names are
// found and the old name is entered; the entries those bins name.
void prefetch_output(network_t* network, re_node_t** outputs, int count,
                     const std::vector<node_t*>& drivers, int i) {
    constexpr int STEP = 4;
    if (i + 5 * STEP < count)
        __builtin_prefetch(outputs[i + 5 * STEP]);
    if (i + 4 * STEP < count) {
        __builtin_prefetch(&outputs[i + 4 * STEP]->node->name);
        if (node_t* driver = drivers[i + 4 * STEP])
            __builtin_prefetch(&driver->name);
    }
    if (i + 3 * STEP < count) {
        __builtin_prefetch(outputs[i + 3 * STEP]->node->name);
        if (node_t* driver = drivers[i + 3 * STEP]) {
            __builtin_prefetch(driver->name);
            __builtin_prefetch(driver->short_name);
        }
    }
    st_table_t* names = network->name_table;
    st_table_t* short_names = network->short_name_table;
    for (int step = 0; step < 2; step++) {
        int at = i + (2 - step) * STEP;
        if (at >= count)
            continue;
        if (const char* name = outputs[at]->node->name)
            st_prefetch(names, names->hash(name, names->num_bins), step);
        node_t* driver = drivers[at];
        if (driver && driver->name && driver->short_name) {
            st_prefetch(names, names->hash(driver->name, names->num_bins), step);
            st_prefetch(short_names, short_names->hash(driver->short_name, short_names->num_bins),
                        step);
        }
    }
}

// The outputs in the graph's order, with their names and delay settings.
void add_outputs(re_graph_t* graph, network_t* network, const std::vector<node_t*>& drivers) {
    re_node_t** outputs = (re_node_t**)graph->primary_outputs->data;
    int count = array_length(graph->primary_outputs);
    for (int i = 0; i < count; i++) {
        prefetch_output(network, outputs, count, drivers, i);
        node_t* old_output = outputs[i]->node;
        if (!drivers[i]) {
            fprintf(quorout, "E: PO %s not found in new network\n", node_long_name(old_output));
            continue;
        }
        node_t* output =
            network_add_named_primary_output(network, drivers[i], node_long_name(old_output));
        delay_dup(old_output, output);
    }
}

// Puts the chosen inputs of a copy in place, the last position first, so
// that each input's fanout list gets the copy's records in the order in
// which entering the copy's fanout records would append them; the records
// are moved, not made again. A position left to `unconnected` stays so.
void patch_fanins(node_t* copy, const std::vector<node_t*>& inputs, node_t* unconnected) {
    int distinct = copy->fanins_distinct;
    for (int j = copy->nin - 1; j >= 0; j--)
        if (inputs[j] != unconnected)
            node_patch_fanin_index(copy, j, inputs[j]);
    copy->fanins_distinct = distinct;
}

// Asks for what entering the inputs of the vertex at place `i` reads of
// their sources' copies, in two stages ahead of the walk: the record that
// holds a copy's fanout list, then the list's last item, behind which the
// reader's record goes.
void prefetch_sources(re_node_t** vertices, int count, const vertex_copies_t& copies, int i) {
    for (int stage = 0; stage < 2; stage++) {
        int at = i + (stage == 0 ? AHEAD : AHEAD / 2);
        if (at >= count || vertices[at]->type != RE_INTERNAL)
            continue;
        re_node_t* vertex = vertices[at];
        re_edge_t** fanins = (re_edge_t**)vertex->fanins->data;
        for (int j = 0; j < vertex->fanins->count; j++) {
            int place = copies.place_of(fanins[j]->from);
            node_t* source = place >= 0 ? copies.noted(place) : nullptr;
            if (!source)
                continue;
            if (stage == 0)
                __builtin_prefetch(&source->fanout);
            else if (lsHandle_t* last = source->fanout->last)
                __builtin_prefetch(last);
        }
    }
}

// The inputs of every combinational copy: the source's copy directly or
// through a chain of registers. A mapped copy of a gate that reads its own
// output through a latch has its inputs entered again as a whole.
void connect_fanins(re_graph_t* graph, network_t* network, int mapped, lib_gate_t* flip_flop,
                    node_t* unconnected, const std::vector<lib_gate_t*>& gates,
                    const vertex_copies_t& copies, re_rebuild_t& rebuild) {
    std::vector<int> values;
    std::vector<node_t*> inputs;
    re_node_t** vertices = (re_node_t**)graph->nodes->data;
    int count = array_length(graph->nodes);
    for (int i = 0; i < count; i++) {
        prefetch_sources(vertices, count, copies, i);
        re_node_t* vertex = vertices[i];
        if (vertex->type != RE_INTERNAL)
            continue;
        node_t* copy = copies.copy(vertex, copies.place_of(vertex));
        bool whole = mapped && has_feedback_pin(gates[vertex->id]);
        node_t** fanins = copy->fanin;
        if (whole) {
            fanin_remove_fanout(copy);
        } else {
            inputs.assign(copy->fanin, copy->fanin + copy->nin);
            fanins = inputs.data();
        }
        for (int j = 0; j < array_length(vertex->fanins); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanins, j);
            /* whether the edge counts, and its source's copy, from the
               notes of the copies where they hold the source */
            int place = copies.place_of(edge->from);
            if (copies.type(edge->from, place) == RE_IGNORE ||
                (edge->to == vertex ? vertex->type : edge->to->type) == RE_IGNORE)
                continue;
            node_t* source = copies.copy(edge->from, place);
            if (edge->weight == 0) {
                fanins[edge->fanin_index] = source;
            } else if (mapped && edge->weight == 1 && edge->from == vertex &&
                       has_feedback_pin(gates[vertex->id])) {
                /* the latch of the gate's own feedback takes the value */
                latch_t* latch = latch_from_node(node_get_fanout(copy, 0));
                if (latch)
                    latch->initial_value = latch->current_value = register_initial_value(edge, 0);
            } else {
                re_add_register_chain(network, source, fanins, edge->fanin_index, edge->weight,
                                      flip_flop, edge_initial_values(edge, values), rebuild);
            }
        }
        if (whole)
            fanin_add_fanout(copy);
        else
            patch_fanins(copy, inputs, unconnected);
    }
}

/* ------------------------------------------------------------------------ */
/* Mapped clean-up                                                           */
/* ------------------------------------------------------------------------ */

// Maps the node's function alone and splices the gates in; 0 when the
// mapping fails.
int remap_node(network_t* network, node_t* node) {
    network_t* single = network_create_from_node(node);
    network_t* mapped = map_network(single, lib_get_library(), 0.0, 1, 0);
    network_free(single);
    if (!mapped) {
        error_append("Unable to remap complex latch\n");
        return 0;
    }
    st_table_t* gates = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* copies = network_and_node_to_array(mapped, node, gates);
    node_t* root = array_length(copies) > 1 ? array_item(node_t*, copies, 1) : nullptr;
    int result = root && root->type != NODE_PI;
    if (!result)
        error_append("Unable to remap complex latch\n");

    /* the gates below the root join the network; the root's function goes to the node */
    for (int i = 0; i < array_length(copies); i++) {
        node_t* copy = array_item(node_t*, copies, i);
        char* gate = nullptr;
        st_lookup(gates, (const char*)copy, &gate);
        if (i >= 2 && result && copy->type != NODE_PI) {
            network_add_node(network, copy);
            buf_add_implementation(copy, (lib_gate_t*)gate);
        } else if (i == 1 && result) {
            node_replace(node, copy);
            buf_add_implementation(node, (lib_gate_t*)gate);
        } else {
            node_free(copy);
        }
    }
    array_free(copies);
    st_free_table(gates);
    network_free(mapped);
    return result;
}

void print_remap_warning(lib_gate_t* gate, const char* where) {
    fprintf(quorout, "WARNING: complex latch %s at %s had to be remapped\n",
            gate ? lib_gate_name(gate) : "(none)", where);
}

// Register gates left on combinational nodes: buffers are bypassed (except
// in front of a latch), other nodes remapped, and a latch whose driver has
// other readers gets a flip-flop node of its own. The nodes to look at are
// the internal nodes of no gate or a register gate, in node-list order (the
// rebuild notes them as it makes them), but for the flip-flop nodes of the
// register chains, which read into their latch alone and are left as they
// are. 0 after a failed remapping.
int clean_up_mapped(network_t* network, lib_gate_t* flip_flop,
                    const std::vector<node_t*>& register_nodes) {
    for (node_t* current : register_nodes) {
        lib_gate_t* gate = lib_gate_of(current);
        if (!is_register_gate(gate))
            continue;
        int fanouts = node_num_fanout(current);
        node_t* first = fanouts > 0 ? node_get_fanout(current, 0) : nullptr;
        if (node_function(current) == FUNC_BUF) {
            if (fanouts == 1 && first->type == NODE_PO && !network_is_real_po(network, first))
                continue;
            node_t* fanin = current->fanin[0];
            lsGen_t* readers;
            node_t* reader;
            int pin;
            std::vector<std::pair<node_t*, int>> uses;
            foreach_fanout_pin(current, readers, reader, pin) uses.emplace_back(reader, pin);
            for (auto [user, position] : uses)
                node_patch_fanin_index(user, position, fanin);
            network_delete_node(network, current);
        } else if (!first || !is_latch_input(first)) {
            print_remap_warning(gate, node_name(current));
            if (!remap_node(network, current))
                return 0;
        }
    }

    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        node_t* driver = latch->latch_input->fanin[0];
        if (node_num_fanout(driver) <= 1)
            continue;
        print_remap_warning(latch->gate, io_name(latch->latch_output, 0));
        if (is_register_gate(lib_gate_of(driver)) && !remap_node(network, driver))
            return 0;
        node_t* buffer = node_literal(driver, 1);
        network_add_node(network, buffer);
        retime_lib_set_gate(buffer, flip_flop, -1);
        node_patch_fanin_index(latch->latch_input, 0, buffer);
        latch->gate = flip_flop;
    }
    return 1;
}

/* ------------------------------------------------------------------------ */
/* Outputs and clock                                                         */
/* ------------------------------------------------------------------------ */

// The latches' control (one output of the clock signal) and type.
void restore_clock(re_graph_t* graph, network_t* network) {
    node_t* control = nullptr;
    if (graph->clock_name && lsLength(network->latch) > 0) {
        node_t* clock = network_find_node(network, graph->clock_name);
        if (!clock)
            fprintf(quorerr, "Cannot recover control signal for latches\n");
        else
            control = network_add_fake_primary_output(network, clock);
    }
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (control)
            latch_set_control(latch, control);
        latch->synch_type = graph->latch_type;
    }
}

// The registers the chains out of one source make, chains sharing their
// registers as far as their initial values agree: the vertices of a trie of
// the value sequences, its root (the source) left out. The trie is kept
// between sources so that its storage is reused.
class register_trie_t {
  public:
    void start_source() { cells_.assign(1, cell_t{-1, -1, 0}); }
    // Follows (and extends) the path of an edge's values.
    void add_edge(re_edge_t* edge) {
        int at = 0;
        for (int k = 0; k < edge->weight; k++)
            at = child(at, register_initial_value(edge, k));
    }
    int registers() const { return (int)cells_.size() - 1; }

  private:
    struct cell_t {
        int first_child, next_sibling, value;
    };
    int child(int parent, int value) {
        int last = -1;
        for (int at = cells_[parent].first_child; at >= 0; at = cells_[at].next_sibling) {
            if (cells_[at].value == value)
                return at;
            last = at;
        }
        int made = (int)cells_.size();
        cells_.push_back(cell_t{-1, -1, value});
        if (last < 0)
            cells_[parent].first_child = made;
        else
            cells_[last].next_sibling = made;
        return made;
    }
    std::vector<cell_t> cells_;
};

// Asks for the fanout edges of a vertex whose edge array was asked for a
// little before, or for the edges' sinks when `sinks`.
void prefetch_fanouts(re_node_t* vertex, bool sinks) {
    re_edge_t** fanouts = (re_edge_t**)vertex->fanouts->data;
    for (int j = 0; j < vertex->fanouts->count; j++)
        __builtin_prefetch(sinks ? (const void*)&fanouts[j]->to->type : (const void*)fanouts[j]);
}

// What the rebuild makes: nodes and latches, and among the nodes the
// outputs of the graph's outputs.
struct rebuilt_size_t {
    long nodes = 0;
    long latches = 0;
    long outputs = 0;
};

// At most what the rebuild makes: a copy of every input and combinational
// vertex, an output for every output edge and one for the clock, an output
// and an input (and, mapped, a flip-flop node) per register of the shared
// chains, and mapped, for a gate reading its own output, the latch of its
// feedback with its ends and the flip-flop node the clean-up puts in front.
// On the way it notes, mapped, the gate of every combinational vertex by id,
// and the edges to outputs (for output_drivers), so that the later walks do
// not go back to the original nodes or over all edges for them.
rebuilt_size_t rebuilt_size(re_graph_t* graph, int mapped, std::vector<lib_gate_t*>& gates,
                            std::vector<re_edge_t*>& output_edges) {
    rebuilt_size_t size;
    register_trie_t trie;
    long registers = 0;
    gates.assign(array_length(graph->nodes), nullptr);
    int count = array_length(graph->nodes);
    re_node_t** vertices = (re_node_t**)graph->nodes->data;
    for (int i = 0; i < count; i++) {
        if (i + 3 * AHEAD < count)
            __builtin_prefetch(vertices[i + 3 * AHEAD]->fanouts);
        if (i + 2 * AHEAD < count)
            __builtin_prefetch(vertices[i + 2 * AHEAD]->fanouts->data);
        if (i + AHEAD < count)
            prefetch_fanouts(vertices[i + AHEAD], false);
        if (i + AHEAD / 2 < count)
            prefetch_fanouts(vertices[i + AHEAD / 2], true);
        re_node_t* vertex = vertices[i];
        if (vertex->type != RE_PRIMARY_INPUT && vertex->type != RE_INTERNAL)
            continue;
        size.nodes++;
        if (mapped && vertex->type == RE_INTERNAL)
            gates[vertex->id] = lib_gate_of(vertex->node);
        if (has_feedback_pin(gates[vertex->id])) {
            size.nodes += 3;
            size.latches++;
        }
        trie.start_source();
        for (int j = 0; j < array_length(vertex->fanouts); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, j);
            if (re_ignore_edge(edge))
                continue;
            if (edge->to->type == RE_PRIMARY_OUTPUT) {
                size.nodes++;
                size.outputs++;
                output_edges.push_back(edge);
            } else if (edge->to->type != RE_INTERNAL) {
                continue;
            }
            trie.add_edge(edge);
        }
        registers += trie.registers();
    }
    size.latches += registers;
    size.nodes += 1 + registers * (mapped ? 3 : 2);
    return size;
}

// A count of name-table bins (32-bit words) raised, when they take half a
// large page or more, to one less than fills whole large pages (odd, as a
// table's count is): such bins are mapped on their own, and filling their
// pages lets the system back them by large pages, so that entering the
// names takes a few page faults instead of one per small page, and the
// lookups that land anywhere in them few translation misses.
long whole_large_pages(long bins) {
    long words = (long)(util_large_page_bytes / sizeof(std::uint32_t));
    if (2 * bins < words)
        return bins;
    return (bins + words) / words * words - 1;
}

// Replaces the empty name and latch tables of a new network by tables with
// two bins for every name and latch end it will hold (as full as a table
// grown by doubling is right after it grew, so that chains stay short),
// with a little room for the nodes a remapping adds: filling them never
// regrows them. Their blocks of entries get room at once for every node
// and, in the table of long names, for the made-up name an output's driver
// takes (the driver's entry under its old name stays behind as a gap): a
// large block then fills its large pages with a few page faults instead of
// one per small page, and is never moved.
void size_tables(network_t* network, const rebuilt_size_t& size) {
    long names = 2 * size.nodes + size.nodes / 32 + 16;
    long ends = 2 * (2 * size.latches + 1);
    int most = 1 << 24;
    names = whole_large_pages(names);
    st_free_table(network->name_table);
    st_free_table(network->short_name_table);
    network->name_table = node_name_table_alloc(names < most ? (int)names : most);
    network->short_name_table = node_name_table_alloc(names < most ? (int)names : most);
    long entries = size.nodes + size.outputs + 16;
    long short_entries = size.nodes + 16;
    st_slot_reserve(network->name_table, entries < most ? (int)entries : most);
    st_slot_reserve(network->short_name_table, short_entries < most ? (int)short_entries : most);
    st_free_table(network->latch_table);
    network->latch_table =
        st_init_table_with_params(st_ptrcmp, st_ptrhash, ends < most ? (int)ends : most, 1, 2.0, 0);
}

} // namespace

network_t* retime_graph_to_network(re_graph_t* graph, int mapped) {
    /* the flip-flop of the mapped model */
    lib_gate_t* flip_flop = nullptr;
    if (mapped) {
        flip_flop = retime_flip_flop(graph->latch_type);
        if (!flip_flop) {
            error_append("No D flip-flop present in library\n");
            return nullptr;
        }
    }

    /* copies, the registers in front of the outputs, every copy's inputs;
       the names of all these nodes are entered in one pass at the end (the
       copies bring the distinct names of the graph's nodes) */
    network_t* network = network_alloc();
    std::vector<lib_gate_t*> gates; // the gate of every mapped combinational vertex, by id
    std::vector<re_edge_t*> output_edges;
    size_tables(network, rebuilt_size(graph, mapped, gates, output_edges));
    node_t* unconnected = node_alloc();
    re_rebuild_t rebuild;
    if (!mapped)
        rebuild.hung_base = (long)unconnected->id + 1; // every node made from here on
    network_defer_names(network);
    vertex_copies_t copies(graph);
    copy_vertices(graph, network, mapped, unconnected, gates, rebuild, copies);
    std::vector<node_t*> drivers =
        output_drivers(graph, network, flip_flop, output_edges, copies, rebuild);
    connect_fanins(graph, network, mapped, flip_flop, unconnected, gates, copies, rebuild);
    network_enter_deferred_names(network);
    bool broken = lsLength(unconnected->fanout) > 0; // an input the graph left open
    node_free(unconnected);
    if (broken) {
        error_append("retime: a node input has no connection in the graph\n");
        network_free(network);
        return nullptr;
    }

    /* the outputs in their old order, then register gates left on
       combinational nodes */
    add_outputs(graph, network, drivers);
    if (mapped && !clean_up_mapped(network, flip_flop, rebuild.register_nodes)) {
        network_free(network);
        return nullptr;
    }

    /* the check and the latches' clock */
    if (!network_check(network))
        fprintf(quorerr, "%s", error_string());
    if (mapped && !lib_network_is_mapped(network))
        error_append("Network is not mapped after conversion\n");
    restore_clock(graph, network);
    return network;
}

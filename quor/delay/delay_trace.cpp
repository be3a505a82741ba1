// The timing analysis of a network under a delay model: the load every node
// drives, then arrival times forwards, required times backwards and slacks.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "array/array.h"
#include "delay/delay_internal.h"
#include "error/error.h"
#include "map/map.h"
#include "util/util_large_pages.h"
#include "network/network_ahead.h"

namespace {

// The stamp of the latest analysis; each analysis takes the next one.
long long last_trace_stamp = 0;

// One fanout of a node: the reading node, its record, the input it reads
// and whether it is a primary output.
struct trace_edge_t {
    node_t* fanout;
    delay_node_t* record;
    int pin;
    bool is_output;
};

// One analysis: its model and stamp, the order with each node's record and
// whether it is a primary output, and the fanouts of every node, gathered
// once for the loads and read again for the required times (those of the
// node at position i are edges[first_edge[i]] up to edges[first_edge[i + 1]]),
// so that the required times read the delay records alone, not the nodes.
// The arrays are read at random places (and are large for a large network),
// so they lie on large pages.
struct trace_t {
    delay_model_t model;
    long long stamp;
    bool keeps_pins; // gate-input records are stored arrays under the model
    util_large_vector_t<node_t*> order;
    util_large_vector_t<delay_node_t*> records;
    util_large_vector_t<char> is_output;
    util_large_vector_t<trace_edge_t> edges;
    util_large_vector_t<int> first_edge;
    // Under the unit models a gate input's record follows from its phase in
    // the node's function alone. The arrivals note the phases of each node's
    // inputs by position (two bits an input, for nodes of at most
    // phase_word_inputs inputs; 0 where none are noted), so that the
    // required times read one word instead of the reader's function.
    bool notes_phases;
    delay_pin_t noted_pin; // the record noted_gate_pin gave last, in this analysis
    util_large_vector_t<std::uint64_t> phase_words;
};

constexpr int phase_word_inputs = 32;

// The analyses' working arrays, one set per level of analyses running one
// inside another, kept with their capacity from one analysis to the next.
std::vector<std::unique_ptr<trace_t>> trace_sets;
int trace_depth = 0;

// Hands out the emptied set of the next level while it lives.
struct trace_set_guard {
    trace_t* trace;
    trace_set_guard() {
        if ((int)trace_sets.size() == trace_depth)
            trace_sets.push_back(std::make_unique<trace_t>());
        trace = trace_sets[trace_depth++].get();
        trace->order.clear();
        trace->records.clear();
        trace->is_output.clear();
        trace->edges.clear();
        trace->first_edge.clear();
        trace->phase_words.clear();
    }
    ~trace_set_guard() { trace_depth--; }
    trace_set_guard(const trace_set_guard&) = delete;
    trace_set_guard& operator=(const trace_set_guard&) = delete;
};

// The record of a gate input under the analysis's model. The first look-up
// of a node goes through the model (which reports what is missing, or
// derives the records); the library, mapped and tdc models keep their
// records in arrays, which the node's record then holds for the rest of
// the analysis. The unit models build a record per look-up.
const delay_pin_t* gate_pin(trace_t& trace, node_t* node, delay_node_t* record, int pin) {
    if (record->trace_stamp == trace.stamp && record->trace_pins && record->trace_pins[pin])
        return record->trace_pins[pin];
    delay_pin_t* found = delay_model_pin(node, pin, trace.model);
    if (trace.keeps_pins && record->trace_stamp == trace.stamp) {
        lib_gate_t* gate = trace.model == DELAY_MODEL_TDC ? nullptr : lib_gate_of(node);
        record->trace_pins = gate ? gate->delay_info : record->pins;
    }
    return found;
}

/* the order */

// Steps of asking for memory early are always inlined: the compiler takes a
// function that only asks for memory for one without effects and drops the
// calls.
#define PREFETCH_STEP __attribute__((always_inline)) inline

// The order of network_dfs (the cones of the primary outputs in output
// order, then those of the nodes nobody reads in node order), each node's
// record made, marked as this analysis's and given its position. On a
// cycle network_dfs reports it.
// The order jumps about the memory: the word of each node's record is asked
// for place_far_ahead positions ahead, the record place_near_ahead ahead.
constexpr int place_far_ahead = 16, place_near_ahead = 8;

void place_nodes(trace_t& trace, network_t* network) {
    array_t* order = network_dfs(network);
    node_t* const* nodes = (node_t* const*)order->data;
    int count = array_length(order);
    for (int i = 0; i < count; i++) {
        if (i + place_far_ahead < count)
            prefetch_bytes(&nodes[i + place_far_ahead]->slot_block, sizeof(void**));
        if (i + place_near_ahead < count) {
            const void* record = nodes[i + place_near_ahead]->delay_slot.get();
            if (record)
                prefetch_span(record, sizeof(delay_node_t));
        }
        node_t* node = array_item(node_t*, order, i);
        delay_node_t* record = delay_node_record(node);
        record->trace_stamp = trace.stamp;
        record->trace_position = i;
        record->trace_pins = nullptr;
        trace.order.push_back(node);
    }
    array_free(order);
}

/* the passes */

// Gathers the fanouts of the node at position i in list order as its edges.
void gather_fanouts(trace_t& trace, int i) {
    delay_fanout_walk walk(trace.order[i]);
    node_t* fanout;
    int pin;
    while (walk.next(&fanout, &pin))
        trace.edges.push_back({fanout, delay_node_record(fanout), pin, fanout->type == NODE_PO});
    trace.first_edge.push_back((int)trace.edges.size());
}

// The load of a gate input: the unit models give every input the load of
// their record, whatever its phase.
double gate_input_load(trace_t& trace, const trace_edge_t& edge) {
    if (trace.model == DELAY_MODEL_UNIT)
        return delay_unit_pin.load;
    if (trace.model == DELAY_MODEL_UNIT_FANOUT)
        return delay_unit_fanout_pin.load;
    return gate_pin(trace, edge.fanout, edge.record, edge.pin)->load;
}

// The load the node at position i drives: the wire plus each fanout's load
// (an output's, or the pin load of the input it reads), summed in fanout
// order; none under the tdc model.
double driven_load(trace_t& trace, int i) {
    node_t* node = trace.order[i];
    network_t* network = node->network;
    if (trace.model == DELAY_MODEL_TDC || !network)
        return 0.0;

    double load = compute_wire_load(network, trace.first_edge[i + 1] - trace.first_edge[i]);
    for (int e = trace.first_edge[i]; e < trace.first_edge[i + 1]; e++) {
        const trace_edge_t& edge = trace.edges[e];
        if (!edge.is_output) {
            load += gate_input_load(trace, edge);
            continue;
        }
        double output_load = delay_output_load(edge.fanout);
        if (delay_given(output_load))
            load += output_load;
    }
    return load;
}

// The arrival of the node at position i: a terminal's as the rules give it,
// an internal node's the latest over its inputs. Answers the phases of the
// inputs as the phase words hold them (0 for none).
std::uint64_t set_arrival(trace_t& trace, int i) {
    node_t* node = trace.order[i];
    if (node->type == NODE_PI || node->type == NODE_PO) {
        delay_set_arrival(node, trace.model);
        return 0;
    }

    delay_node_t* record = trace.records[i];
    delay_time_t arrival = {-DELAY_INFINITY, -DELAY_INFINITY};
    std::uint64_t phases = 0;
    int pin;
    node_t* fanin;
    foreach_fanin(node, pin, fanin) {
        const delay_pin_t* pin_delay = gate_pin(trace, node, record, pin);
        if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
            delay_error("set_arrival_time: bad pin phase\n");
        if (pin < phase_word_inputs)
            phases |= (std::uint64_t)pin_delay->phase << (2 * pin);
        delay_time_t delay = delay_at_load(pin_delay, record->load, true);
        arrival = delay_time_max(
            arrival, delay_forward(delay_node_record(fanin)->arrival, delay, pin_delay->phase));
    }
    record->arrival = arrival;
    return node->nin <= phase_word_inputs ? phases : 0;
}

// The largest arrival edge over the primary outputs.
double latest_output_arrival(network_t* network) {
    double latest = -DELAY_INFINITY;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t arrival = delay_node_record(output)->arrival;
        latest = std::max(latest, std::max(arrival.rise, arrival.fall));
    }
    return latest;
}

// The record of the gate input an edge reaches from the phase the arrivals
// noted for it, or null when they noted none. The record is the one the
// unit model gives for that phase.
const delay_pin_t* noted_gate_pin(trace_t& trace, const trace_edge_t& edge) {
    if (!trace.notes_phases || edge.pin >= phase_word_inputs ||
        edge.record->trace_stamp != trace.stamp)
        return nullptr;
    std::uint64_t word = trace.phase_words[edge.record->trace_position];
    if (!word)
        return nullptr;
    trace.noted_pin = delay_unit_model_pin(trace.model, (int)((word >> (2 * edge.pin)) & 3));
    return &trace.noted_pin;
}

// A primary output's given required time, else the default, else the
// latest output arrival; any other node's the earliest its fanouts allow.
delay_time_t required_time(trace_t& trace, int i, double latest) {
    if (trace.is_output[i]) {
        node_t* node = trace.order[i];
        network_t* network = node->network;
        if (delay_pair_given(delay_settings(node)->user_time))
            return delay_settings(node)->user_time;
        if (network->default_delay && delay_pair_given(network->default_delay->default_required))
            return network->default_delay->default_required;
        return {latest, latest};
    }

    delay_time_t required = {DELAY_INFINITY, DELAY_INFINITY};
    for (int e = trace.first_edge[i]; e < trace.first_edge[i + 1]; e++) {
        const trace_edge_t& edge = trace.edges[e];
        if (edge.is_output) {
            required = delay_time_min(required, edge.record->required);
            continue;
        }
        const delay_pin_t* pin_delay = noted_gate_pin(trace, edge);
        if (!pin_delay)
            pin_delay = gate_pin(trace, edge.fanout, edge.record, edge.pin);
        if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
            delay_error("set_required_time: bad pin phase\n");
        delay_time_t delay = delay_at_load(pin_delay, edge.record->load, true);
        required = delay_time_min(required,
                                  delay_backward(edge.record->required, delay, pin_delay->phase));
    }
    return required;
}

/* asking early for what the passes read */

// The passes take the nodes in the order of the search, which jumps about
// the memory; each asks for what it reads a few positions ahead, each step
// with what the step before brought. (The distances are in positions.)
constexpr int far_ahead = 16, mid_ahead = 10, near_ahead = 5;

// The node's delay record as it stands, without making one.
const void* record_if_any(const node_t* node) { return node->delay_slot.get(); }

PREFETCH_STEP void prefetch_record(const void* record) {
    if (record)
        prefetch_span(record, sizeof(delay_node_t));
}

// The node's cover: its header, then the first cubes.
PREFETCH_STEP void prefetch_cover(const node_t* node) {
    if (node->F)
        __builtin_prefetch(node->F);
}

PREFETCH_STEP void prefetch_cover_cubes(const node_t* node) {
    if (node->F && node->F->data)
        __builtin_prefetch(node->F->data);
}

// The fanout item after the first `skip` ones of the node's list (those
// have come already), when there is one.
PREFETCH_STEP void prefetch_later_fanout_item(const node_t* node, int skip) {
    const lsHandle_t* item = node->fanout.list.first;
    for (int k = 0; item && k < skip; k++)
        item = item->next;
    if (item)
        prefetch_span(item, sizeof(node_fanout_item_t));
}

// The fanout items are linked one to the next, so each is asked for a few
// positions after the one before it: the list head, then the first, second,
// third and fourth items, then the readers of all items (and the further
// items one by one).
constexpr int list_ahead = 26, first_item_ahead = 21, second_item_ahead = 17, third_item_ahead = 13,
              fourth_item_ahead = 9;

// For the fanouts and loads, the node at each of those positions ahead: its
// fanout list and the word of its record, then its record and first fanout
// item, its second to fourth items, then (near_ahead) the fanouts' records'
// words and types and the further items.
PREFETCH_STEP void prefetch_for_fanouts(const trace_t& trace, int i, int count) {
    if (i + list_ahead < count) {
        const node_t* node = trace.order[i + list_ahead];
        prefetch_node_fanouts(node);
        prefetch_bytes(&node->slot_block, sizeof(void**));
    }
    if (i + first_item_ahead < count) {
        const node_t* node = trace.order[i + first_item_ahead];
        prefetch_record(record_if_any(node));
        if (lsHandle_t* first = node->fanout.list.first)
            prefetch_span(first, sizeof(node_fanout_item_t));
    }
    if (i + second_item_ahead < count)
        prefetch_later_fanout_item(trace.order[i + second_item_ahead], 1);
    if (i + third_item_ahead < count)
        prefetch_later_fanout_item(trace.order[i + third_item_ahead], 2);
    if (i + fourth_item_ahead < count)
        prefetch_later_fanout_item(trace.order[i + fourth_item_ahead], 3);
    if (i + near_ahead < count) {
        const node_t* node = trace.order[i + near_ahead];
        for (lsHandle_t* item = node->fanout.list.first; item; item = item->next) {
            const node_t* reader = ((const fanout_t*)item->data)->fanout;
            __builtin_prefetch(&reader->type);
            prefetch_bytes(&reader->slot_block, sizeof(void**));
            if (item->next)
                prefetch_span(item->next, sizeof(node_fanout_item_t));
        }
    }
}

// For the arrivals, the node at position i + heads_ahead, i + far_ahead, i +
// mid_ahead and i + near_ahead: its head (fanin count, fanin array and cover
// pointers), then its record, fanin array and cover, then the words of its
// fanins' records and its cubes, then the fanins' records.
constexpr int heads_ahead = 24;

PREFETCH_STEP void prefetch_for_arrivals(const trace_t& trace, int i, int count) {
    if (i + heads_ahead < count) {
        const node_t* node = trace.order[i + heads_ahead];
        prefetch_node_head(node);
        prefetch_bytes(&node->F, sizeof(set_family_t*));
    }
    if (i + far_ahead < count) {
        const node_t* node = trace.order[i + far_ahead];
        prefetch_record(trace.records[i + far_ahead]);
        if (node->fanin)
            prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
        prefetch_cover(node);
    }
    if (i + mid_ahead < count) {
        const node_t* node = trace.order[i + mid_ahead];
        for (int k = 0; k < node->nin; k++)
            prefetch_bytes(&node->fanin[k]->slot_block, sizeof(void**));
        prefetch_cover_cubes(node);
    }
    if (i + near_ahead < count) {
        const node_t* node = trace.order[i + near_ahead];
        for (int k = 0; k < node->nin; k++)
            prefetch_record(record_if_any(node->fanin[k]));
    }
}

// For the required times (positions taken backwards), the node at position
// i - far_ahead and i - mid_ahead: the records of its fanouts and the words
// of their cover and fanin array, then their covers, cubes and fanin arrays;
// with the phases noted, the records and then the fanouts' phase words.
PREFETCH_STEP void prefetch_for_required(const trace_t& trace, int i) {
    if (trace.notes_phases) {
        if (i - far_ahead >= 0) {
            int at = i - far_ahead;
            for (int e = trace.first_edge[at]; e < trace.first_edge[at + 1]; e++)
                prefetch_record(trace.edges[e].record);
        }
        if (i - mid_ahead >= 0) {
            int at = i - mid_ahead;
            for (int e = trace.first_edge[at]; e < trace.first_edge[at + 1]; e++) {
                const delay_node_t* record = trace.edges[e].record;
                unsigned position = (unsigned)record->trace_position;
                if (record->trace_stamp == trace.stamp && position < trace.phase_words.size())
                    __builtin_prefetch(&trace.phase_words[position]);
            }
        }
        return;
    }
    if (i - far_ahead >= 0) {
        int at = i - far_ahead;
        for (int e = trace.first_edge[at]; e < trace.first_edge[at + 1]; e++) {
            prefetch_record(trace.edges[e].record);
            __builtin_prefetch(&trace.edges[e].fanout->F);
            __builtin_prefetch(&trace.edges[e].fanout->fanin);
        }
    }
    if (i - mid_ahead >= 0) {
        int at = i - mid_ahead;
        for (int e = trace.first_edge[at]; e < trace.first_edge[at + 1]; e++) {
            prefetch_cover(trace.edges[e].fanout);
            __builtin_prefetch(trace.edges[e].fanout->fanin);
        }
    }
}

} // namespace

int delay_trace(network_t* network, delay_model_t model) {
    /* a fresh error buffer and this analysis's error exit */
    error_init();
    delay_analysis_scope scope;
    try {
        delay_network_record(network);
        trace_set_guard set;
        trace_t& trace = *set.trace;
        trace.model = model;
        trace.stamp = ++last_trace_stamp;
        trace.keeps_pins =
            model == DELAY_MODEL_LIBRARY || model == DELAY_MODEL_MAPPED || model == DELAY_MODEL_TDC;
        trace.notes_phases =
            (model == DELAY_MODEL_UNIT || model == DELAY_MODEL_UNIT_FANOUT) && !delay_arrival_hook;
        /* the arrays are sized up front, so that growing them does not
           copy them again and again: the order holds each node once, the
           edges are guessed at four a node */
        const std::size_t nodes = (std::size_t)lsLength(network->nodes);
        trace.order.reserve(nodes);
        place_nodes(trace, network);
        const int count = (int)trace.order.size();
        trace.records.reserve(count);
        trace.is_output.reserve(count);
        trace.first_edge.reserve(count + 1);
        trace.edges.reserve(4 * (std::size_t)count);
        if (trace.notes_phases)
            trace.phase_words.reserve(count);

        /* the fanouts and the load of every node */
        trace.first_edge.push_back(0);
        for (int i = 0; i < count; i++) {
            prefetch_for_fanouts(trace, i, count);
            node_t* node = trace.order[i];
            gather_fanouts(trace, i);
            trace.records.push_back(delay_node_record(node));
            trace.is_output.push_back(node->type == NODE_PO);
            trace.records[i]->load = driven_load(trace, i);
        }

        /* arrivals, each node after its fanins */
        for (int i = 0; i < count; i++) {
            prefetch_for_arrivals(trace, i, count);
            if (delay_arrival_hook)
                delay_arrival_hook(trace.order[i], model);
            std::uint64_t phases = set_arrival(trace, i);
            if (trace.notes_phases)
                trace.phase_words.push_back(phases);
        }

        /* required times, each node after its fanouts: the same order
           backwards; a node's slack once its required time is known */
        double latest = latest_output_arrival(network);
        for (int i = count - 1; i >= 0; i--) {
            prefetch_for_required(trace, i);
            delay_node_t* record = trace.records[i];
            record->required = required_time(trace, i, latest);
            record->slack = {record->required.rise - record->arrival.rise,
                             record->required.fall - record->arrival.fall};
        }
        return 1;
    } catch (const delay_error_exit&) {
        return 0;
    }
}

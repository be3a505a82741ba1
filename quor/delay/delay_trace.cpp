// The timing analysis of a network under a delay model: the load every node
// drives, then arrival times forwards, required times backwards and slacks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "array/array.h"
#include "delay/delay_internal.h"
#include "error/error.h"
#include "map/map.h"
#include "network/network_ahead.h"
#include "util/util_large_pages.h"

namespace {

// The stamp of the latest analysis; each analysis takes the next one.
long long last_trace_stamp = 0;

// One analysis: its model and stamp, the order (network_dfs's array) with
// each node's record. The loads walk each node's fanouts; the required times
// then run the order backwards and hand each node's required time, once it
// is known, through the node's own inputs to its fanins (so that they read
// the fanin arrays the arrivals read, not the fanout lists again): each
// fanin keeps the earliest time handed to it so far in its record. The
// records array is read at random places (and is large for a large
// network), so it lies on large pages.
struct trace_t {
    delay_model_t model;
    long long stamp;
    bool keeps_pins; // gate-input records are stored arrays under the model
    array_t* order_array;
    node_t* const* order;
    int count;
    util_large_vector_t<delay_node_t*> records;
    // Under the unit models a gate input's record follows from its phase in
    // the node's function alone. The arrivals note the phases of each node's
    // inputs by position (two bits an input, for nodes of at most
    // phase_word_inputs inputs; 0 where none are noted), so that the
    // required times read one word instead of the node's function.
    bool notes_phases;
    util_large_vector_t<std::uint64_t> phase_words;
    // The records of the nodes handed two equal times of different signs
    // (a zero and a minus zero), whose required times are then taken from
    // their fanouts in fanout order; normally none.
    std::unordered_set<const delay_node_t*> signed_ties;
    // The network's node list, and whether the required times are taken
    // from each node's fanouts instead: when the order is not the listed
    // nodes (a fanin off the list, a listed node no output or unread node
    // reaches) or a node is read off the list, the fanouts are not the
    // order's alone.
    const lsList_t* listed;
    bool pulls_required;
    // The fanouts of the node whose load is being summed.
    std::vector<std::pair<node_t*, int>> fanouts;
    // Under the unit models (with no nested analysis), when the order is
    // the listed nodes and every fanout is one of them, the passes work on
    // positions. A first pass reads each node once: its fanins as the
    // positions of their records (node by node in the order, pin by pin,
    // from edge_starts[i] to edge_starts[i + 1]), the phases of its inputs,
    // its marks and its load. The arrivals and required times then read
    // the nodes' records and these arrays in order, and the times (one a
    // position, the arrivals while they are set, then the earliest required
    // time handed to each node) at the fanins' positions: small enough to
    // stay mostly in the cache.
    bool dense;
    util_large_vector_t<int> edges;
    util_large_vector_t<int> edge_starts;
    util_large_vector_t<unsigned char> marks;
    util_large_vector_t<double> loads;
    util_large_vector_t<delay_time_t> times;
};

// The marks of a position: the node is a primary output; an output reads
// the node (whose load then takes the output's from its fanout list); the
// node is a primary input.
constexpr unsigned char mark_output = 1, mark_read_by_output = 2, mark_input = 4;

constexpr int phase_word_inputs = 32;

// The load of every gate input under one of the unit models.
double unit_input_load(delay_model_t model) {
    return model == DELAY_MODEL_UNIT ? delay_unit_pin.load : delay_unit_fanout_pin.load;
}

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
        trace->order_array = nullptr;
        trace->order = nullptr;
        trace->count = 0;
        trace->records.clear();
        trace->phase_words.clear();
        trace->signed_ties.clear();
        trace->pulls_required = false;
        trace->dense = false;
        trace->edges.clear();
        trace->edge_starts.clear();
        trace->marks.clear();
        trace->loads.clear();
        trace->times.clear();
    }
    ~trace_set_guard() {
        if (trace->order_array)
            array_free(trace->order_array);
        trace->order_array = nullptr;
        trace_depth--;
    }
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

// Marks a node's record as this analysis's, at position i, its gate-input
// records not yet looked up.
void stamp_record(const trace_t& trace, delay_node_t* record, int i) {
    record->trace_stamp = trace.stamp;
    record->trace_position = i;
    record->trace_pins = nullptr;
}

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

// The order of network_dfs, taken as the order of the analysis.
void take_order(trace_t& trace, network_t* network) {
    trace.listed = network->nodes;
    trace.order_array = network_dfs(network);
    trace.order = (node_t* const*)trace.order_array->data;
    trace.count = array_length(trace.order_array);
}

void place_nodes(trace_t& trace, network_t* network) {
    take_order(trace, network);
    node_t* const* nodes = trace.order;
    int count = trace.count;
    trace.records.reserve(count);
    for (int i = 0; i < count; i++) {
        if (i + place_far_ahead < count)
            prefetch_bytes(&nodes[i + place_far_ahead]->slot_block, sizeof(void**));
        if (i + place_near_ahead < count) {
            const void* record = nodes[i + place_near_ahead]->delay_slot.get();
            if (record)
                prefetch_span(record, sizeof(delay_node_t));
        }
        if (nodes[i]->net_item.list != trace.listed)
            trace.pulls_required = true;
        delay_node_t* record = delay_node_record(nodes[i]);
        stamp_record(trace, record, i);
        trace.records.push_back(record);
    }
    if (count != lsLength(network->nodes))
        trace.pulls_required = true;
}

// The order, each node's record made, and each node's position in its
// spare field (as -1 - position, a value no stamp of the depth-first
// searches takes), from which its readers, all later in the order, take
// their fanins' positions. Each node's load is taken as though no output
// read it (the wire, then each reader's input load in turn; the arrivals
// take the loads of the nodes an output reads from their fanouts), and the
// phases of a gate's inputs are noted as the arrivals would note them. The
// passes then work on positions when every node is listed and the nodes'
// fanout records are as many as their fanin positions (so that every
// reader is one of them).
// The node's fields that the pass reads are asked for place_far_ahead
// positions ahead, its fanin array and cover place_mid_ahead, its fanins'
// spare fields and its cubes place_fanins_ahead ahead.
constexpr int place_mid_ahead = 10, place_fanins_ahead = 5;

PREFETCH_STEP void prefetch_for_places(const trace_t& trace, int i, int count) {
    if (i + place_far_ahead < count) {
        const node_t* node = trace.order[i + place_far_ahead];
        prefetch_node_head(node);
        prefetch_bytes(&node->fanout.list.length, sizeof(int));
        prefetch_bytes(&node->net_item.list, sizeof(lsList_t*));
        prefetch_bytes(&node->slot_block, sizeof(void**));
    }
    if (i + place_mid_ahead < count) {
        const node_t* node = trace.order[i + place_mid_ahead];
        if (node->fanin)
            prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
        if (node->F)
            __builtin_prefetch(node->F);
    }
    if (i + place_fanins_ahead < count) {
        const node_t* node = trace.order[i + place_fanins_ahead];
        for (int k = 0; k < node->nin; k++)
            if (const node_t* fanin = node->fanin[k])
                __builtin_prefetch(&fanin->spare);
        if (node->F && node->F->data)
            __builtin_prefetch(node->F->data);
    }
}

void place_nodes_by_position(trace_t& trace, network_t* network) {
    take_order(trace, network);
    node_t* const* nodes = trace.order;
    int count = trace.count;
    trace.records.reserve(count);
    trace.edge_starts.reserve((std::size_t)count + 1);
    trace.marks.reserve(count);
    trace.loads.reserve(count);
    trace.phase_words.reserve(count);
    trace.edges.reserve(4 * (std::size_t)count);
    const double pin_load = unit_input_load(trace.model);
    long long fanin_positions = 0, fanout_records = 0;
    bool positions_hold = true;
    for (int i = 0; i < count; i++) {
        prefetch_for_places(trace, i, count);
        node_t* node = nodes[i];
        if (node->net_item.list != trace.listed)
            trace.pulls_required = true;
        trace.records.push_back(delay_node_record(node));
        node->spare = -1 - i;

        /* the fanins' positions */
        trace.edge_starts.push_back((int)trace.edges.size());
        bool output = node->type == NODE_PO;
        trace.marks.push_back(output ? mark_output : node->type == NODE_PI ? mark_input : 0);
        for (int k = 0; k < node->nin; k++) {
            const node_t* fanin = node->fanin[k];
            int place = fanin ? -1 - fanin->spare : -1;
            if (place < 0 || place >= i) {
                positions_hold = false;
                place = 0;
            }
            trace.edges.push_back(place);
            if (output)
                trace.marks[place] |= mark_read_by_output;
        }

        /* the load unless an output reads the node */
        int readers = node->fanout.list.length;
        fanin_positions += node->nin;
        fanout_records += readers;
        double load = compute_wire_load(network, readers);
        for (int k = 0; k < readers; k++)
            load += pin_load;
        trace.loads.push_back(load);

        /* the phases of a gate's inputs */
        std::uint64_t phases = 0;
        if (node->type != NODE_PI && node->type != NODE_PO && node->nin <= phase_word_inputs)
            for (int pin = 0; pin < node->nin; pin++) {
                int phase = delay_model_pin(node, pin, trace.model)->phase;
                if (phase == DELAY_PHASE_NOT_GIVEN)
                    delay_error("set_arrival_time: bad pin phase\n");
                phases |= (std::uint64_t)phase << (2 * pin);
            }
        trace.phase_words.push_back(phases);
    }
    trace.edge_starts.push_back((int)trace.edges.size());
    if (count != lsLength(network->nodes))
        trace.pulls_required = true;
    trace.dense = positions_hold && !trace.pulls_required && fanin_positions == fanout_records;
}

/* the passes */

// The load of a gate input: the unit models give every input the load of
// their record, whatever its phase.
double gate_input_load(trace_t& trace, node_t* fanout, int pin) {
    if (trace.model == DELAY_MODEL_UNIT || trace.model == DELAY_MODEL_UNIT_FANOUT)
        return unit_input_load(trace.model);
    return gate_pin(trace, fanout, delay_node_record(fanout), pin)->load;
}

// The load the node at position i drives: the wire plus each fanout's load
// (an output's, or the pin load of the input it reads), summed in fanout
// order; none under the tdc model. The fanouts are walked in any case.
double driven_load(trace_t& trace, int i) {
    node_t* node = trace.order[i];
    trace.fanouts.clear();
    delay_fanout_walk walk(node);
    node_t* fanout;
    int pin;
    while (walk.next(&fanout, &pin)) {
        trace.fanouts.push_back({fanout, pin});
        if (fanout->net_item.list != trace.listed)
            trace.pulls_required = true;
    }

    network_t* network = node->network;
    if (trace.model == DELAY_MODEL_TDC || !network)
        return 0.0;
    double load = compute_wire_load(network, (int)trace.fanouts.size());
    for (const std::pair<node_t*, int>& reader : trace.fanouts) {
        if (reader.first->type != NODE_PO) {
            load += gate_input_load(trace, reader.first, reader.second);
            continue;
        }
        double output_load = delay_output_load(reader.first);
        if (delay_given(output_load))
            load += output_load;
    }
    return load;
}

// The arrival of the node at position i: a terminal's as the rules give it,
// an internal node's the latest over its inputs.
void set_arrival(trace_t& trace, int i) {
    node_t* node = trace.order[i];
    if (node->type == NODE_PI || node->type == NODE_PO) {
        delay_set_arrival(node, trace.model);
        return;
    }

    delay_node_t* record = trace.records[i];
    delay_time_t arrival = {-DELAY_INFINITY, -DELAY_INFINITY};
    int pin;
    node_t* fanin;
    foreach_fanin(node, pin, fanin) {
        const delay_pin_t* pin_delay = gate_pin(trace, node, record, pin);
        if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
            delay_error("set_arrival_time: bad pin phase\n");
        delay_time_t delay = delay_at_load(pin_delay, record->load, true);
        arrival = delay_time_max(
            arrival, delay_forward(delay_node_record(fanin)->arrival, delay, pin_delay->phase));
    }
    record->arrival = arrival;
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

// A primary output's given required time, else the default, else the
// latest output arrival.
delay_time_t output_required(node_t* output, double latest) {
    network_t* network = output->network;
    if (delay_pair_given(delay_settings(output)->user_time))
        return delay_settings(output)->user_time;
    if (network->default_delay && delay_pair_given(network->default_delay->default_required))
        return network->default_delay->default_required;
    return {latest, latest};
}

// The record of a gate input whose phase the node's phase word notes.
inline delay_pin_t noted_pin(const trace_t& trace, std::uint64_t phases, int pin) {
    return delay_unit_model_pin(trace.model, (int)((phases >> (2 * pin)) & 3));
}

// The time a node must see at its fanin through input `pin` for the node's
// required time to hold: an output's own; through a gate, its required time
// less the input's delay at the node's load. The input's record comes from
// the phase noted for it in `phases` (the node's phase word, 0 for none)
// when there is one, else through the model.
delay_time_t time_for_fanin(trace_t& trace, node_t* node, delay_node_t* record,
                            std::uint64_t phases, int pin) {
    if (node->type == NODE_PO)
        return record->required;
    delay_pin_t noted;
    const delay_pin_t* pin_delay;
    if (phases && pin < phase_word_inputs) {
        noted = noted_pin(trace, phases, pin);
        pin_delay = &noted;
    } else {
        pin_delay = gate_pin(trace, node, record, pin);
    }
    if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
        delay_error("set_required_time: bad pin phase\n");
    delay_time_t delay = delay_at_load(pin_delay, record->load, true);
    return delay_backward(record->required, delay, pin_delay->phase);
}

// Whether two times are equal but for their signs (a zero and a minus zero).
inline bool differ_in_sign(double a, double b) {
    return a == b && std::signbit(a) != std::signbit(b);
}

// Hands a time to a fanin's record, which keeps the earliest. The earliest
// of equal times is the first in fanout order, which the order of handing
// does not follow: equal times that differ (zeros of both signs) mark the
// fanin, whose required time is then taken from its fanouts.
inline void hand_to_fanin(trace_t& trace, delay_node_t* fanin, delay_time_t time) {
    delay_time_t& required = fanin->required;
    if (differ_in_sign(time.rise, required.rise) || differ_in_sign(time.fall, required.fall))
        trace.signed_ties.insert(fanin);
    required = delay_time_min(required, time);
}

// A node's required time from its fanouts in fanout order, the earliest
// each allows (for the nodes handed times of both signs).
delay_time_t required_from_fanouts(trace_t& trace, node_t* node) {
    delay_time_t required = {DELAY_INFINITY, DELAY_INFINITY};
    delay_fanout_walk walk(node);
    node_t* fanout;
    int pin;
    while (walk.next(&fanout, &pin)) {
        delay_node_t* record = delay_node_record(fanout);
        std::uint64_t phases = trace.notes_phases && record->trace_stamp == trace.stamp
                                   ? trace.phase_words[record->trace_position]
                                   : 0;
        required = delay_time_min(required, time_for_fanin(trace, fanout, record, phases, pin));
    }
    return required;
}

// The required time of the node at position i, every fanout's known: an
// output's as given, any other node's the earliest its fanouts allow (held
// in its record, or taken from the fanouts). Then the node's slack, and the
// times its fanins must see.
void set_required(trace_t& trace, int i, double latest) {
    node_t* node = trace.order[i];
    delay_node_t* record = trace.records[i];
    if (node->type == NODE_PO)
        record->required = output_required(node, latest);
    else if (trace.pulls_required ||
             (!trace.signed_ties.empty() && trace.signed_ties.count(record)))
        record->required = required_from_fanouts(trace, node);
    record->slack = {record->required.rise - record->arrival.rise,
                     record->required.fall - record->arrival.fall};
    if (trace.pulls_required)
        return;
    std::uint64_t phases = trace.notes_phases ? trace.phase_words[i] : 0;
    int pin;
    node_t* fanin;
    foreach_fanin(node, pin, fanin) {
        hand_to_fanin(trace, delay_node_record(fanin),
                      time_for_fanin(trace, node, record, phases, pin));
    }
}

/* the passes over positions */

// The record of a gate input of the node at position i: from its noted
// phase, else (for a node of more inputs than the phase words hold) through
// the model.
inline const delay_pin_t* pin_by_position(trace_t& trace, int i, std::uint64_t phases, int pin,
                                          delay_pin_t* noted) {
    if (phases) {
        *noted = noted_pin(trace, phases, pin);
        return noted;
    }
    const delay_pin_t* pin_delay = gate_pin(trace, trace.order[i], trace.records[i], pin);
    if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
        delay_error("set_arrival_time: bad pin phase\n");
    return pin_delay;
}

// The load and arrival of the node at position i as driven_load and
// set_arrival find them, the fanins' arrivals read by position; the load
// from the node's fanouts when an output reads the node.
void set_arrival_by_position(trace_t& trace, int i) {
    delay_node_t* record = trace.records[i];
    unsigned char marks = trace.marks[i];
    if (marks & mark_read_by_output)
        trace.loads[i] = driven_load(trace, i);
    record->load = trace.loads[i];
    stamp_record(trace, record, i);
    const int* fanins = trace.edges.data() + trace.edge_starts[i];
    int inputs = trace.edge_starts[i + 1] - trace.edge_starts[i];
    if (marks & mark_input) {
        delay_set_arrival(trace.order[i], trace.model);
    } else if (marks & mark_output) {
        if (inputs == 1)
            record->arrival = trace.times[fanins[0]];
        else
            delay_set_arrival(trace.order[i], trace.model);
    } else {
        delay_time_t arrival = {-DELAY_INFINITY, -DELAY_INFINITY};
        std::uint64_t phases = trace.phase_words[i];
        for (int pin = 0; pin < inputs; pin++) {
            delay_pin_t noted;
            const delay_pin_t* pin_delay = pin_by_position(trace, i, phases, pin, &noted);
            delay_time_t delay = delay_at_load(pin_delay, record->load, true);
            arrival = delay_time_max(
                arrival, delay_forward(trace.times[fanins[pin]], delay, pin_delay->phase));
        }
        record->arrival = arrival;
    }
    record->required = {DELAY_INFINITY, DELAY_INFINITY};
    trace.times.push_back(record->arrival);
}

// Hands a time to the node at a position as hand_to_fanin does to a record.
inline void hand_to_position(trace_t& trace, int place, delay_time_t time) {
    delay_time_t& required = trace.times[place];
    if (differ_in_sign(time.rise, required.rise) || differ_in_sign(time.fall, required.fall))
        trace.signed_ties.insert(trace.records[place]);
    required = delay_time_min(required, time);
}

// The required time of the node at position i as set_required finds it,
// the times handed to each node held by position; the node itself is read
// only when it is an output, was handed times of both signs or has more
// inputs than the phase words hold.
void set_required_by_position(trace_t& trace, int i, double latest) {
    delay_node_t* record = trace.records[i];
    unsigned char marks = trace.marks[i];
    if (marks & mark_output)
        record->required = output_required(trace.order[i], latest);
    else if (!trace.signed_ties.empty() && trace.signed_ties.count(record))
        record->required = required_from_fanouts(trace, trace.order[i]);
    else
        record->required = trace.times[i];
    record->slack = {record->required.rise - record->arrival.rise,
                     record->required.fall - record->arrival.fall};
    int first = trace.edge_starts[i], end = trace.edge_starts[i + 1];
    const int* edges = trace.edges.data();
    if (marks & mark_output) {
        for (int e = first; e < end; e++)
            hand_to_position(trace, edges[e], record->required);
        return;
    }
    std::uint64_t phases = trace.phase_words[i];
    double load = trace.loads[i];
    for (int e = first; e < end; e++) {
        delay_pin_t noted;
        const delay_pin_t* pin_delay = pin_by_position(trace, i, phases, e - first, &noted);
        delay_time_t delay = delay_at_load(pin_delay, load, true);
        hand_to_position(trace, edges[e],
                         delay_backward(record->required, delay, pin_delay->phase));
    }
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
// item, its second to fourth items, then (near_ahead) the fanouts' types
// and list items and the further items (and the words of the fanouts'
// records, unless the model is a unit model, whose loads need no
// gate-input records).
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
            prefetch_bytes(&reader->net_item.list, sizeof(lsList_t*));
            if (!trace.notes_phases)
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
// i - heads_ahead, i - far_ahead, i - mid_ahead and i - near_ahead: its
// head, then its record and fanin array, then the words of its fanins'
// records, then the required times in those records.
PREFETCH_STEP void prefetch_for_required(const trace_t& trace, int i) {
    if (i - heads_ahead >= 0)
        prefetch_node_head(trace.order[i - heads_ahead]);
    if (i - far_ahead >= 0) {
        const node_t* node = trace.order[i - far_ahead];
        prefetch_record(trace.records[i - far_ahead]);
        if (node->fanin)
            prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
    }
    if (i - mid_ahead >= 0) {
        const node_t* node = trace.order[i - mid_ahead];
        for (int k = 0; k < node->nin; k++)
            prefetch_bytes(&node->fanin[k]->slot_block, sizeof(void**));
    }
    if (i - near_ahead >= 0) {
        const node_t* node = trace.order[i - near_ahead];
        for (int k = 0; k < node->nin; k++)
            if (const delay_node_t* record = (const delay_node_t*)record_if_any(node->fanin[k]))
                prefetch_bytes(&record->required, sizeof(delay_time_t));
    }
}

// For the arrivals over positions, the record at position i + far_ahead
// and the times of the fanins of the node at i + mid_ahead.
PREFETCH_STEP void prefetch_times_of_fanins(const trace_t& trace, int i) {
    const int* edges = trace.edges.data();
    const delay_time_t* times = trace.times.data();
    for (int e = trace.edge_starts[i]; e < trace.edge_starts[i + 1]; e++)
        prefetch_bytes(times + edges[e], sizeof(delay_time_t));
}

PREFETCH_STEP void prefetch_for_arrivals_by_position(const trace_t& trace, int i, int count) {
    if (i + far_ahead < count)
        prefetch_record(trace.records[i + far_ahead]);
    if (i + mid_ahead < count)
        prefetch_times_of_fanins(trace, i + mid_ahead);
}

// For the required times over positions (taken backwards), the times (with
// the arrival) of the record at i - far_ahead and the times of the fanins
// of the node at i - mid_ahead.
PREFETCH_STEP void prefetch_for_required_by_position(const trace_t& trace, int i) {
    if (i - far_ahead >= 0)
        prefetch_bytes(trace.records[i - far_ahead], offsetof(delay_node_t, pin_tag));
    if (i - mid_ahead >= 0)
        prefetch_times_of_fanins(trace, i - mid_ahead);
}

// The arrivals, then the required times and slacks, over positions.
void trace_by_position(trace_t& trace, network_t* network) {
    const int count = trace.count;
    trace.times.reserve(count);
    for (int i = 0; i < count; i++) {
        prefetch_for_arrivals_by_position(trace, i, count);
        set_arrival_by_position(trace, i);
    }
    std::fill(trace.times.begin(), trace.times.end(), delay_time_t{DELAY_INFINITY, DELAY_INFINITY});
    double latest = latest_output_arrival(network);
    for (int i = count - 1; i >= 0; i--) {
        prefetch_for_required_by_position(trace, i);
        set_required_by_position(trace, i, latest);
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
        if (trace.notes_phases)
            place_nodes_by_position(trace, network);
        else
            place_nodes(trace, network);
        if (trace.dense) {
            trace_by_position(trace, network);
            return 1;
        }
        const int count = trace.count;
        if (trace.notes_phases)
            for (int i = 0; i < count; i++)
                stamp_record(trace, trace.records[i], i);

        /* the load of every node */
        for (int i = 0; i < count; i++) {
            prefetch_for_fanouts(trace, i, count);
            trace.records[i]->load = driven_load(trace, i);
        }

        /* arrivals, each node after its fanins; under the unit models
           (which end no analysis here, and whose phase words the placing
           noted) each record's required time starts as the latest possible
           while its arrival is set */
        for (int i = 0; i < count; i++) {
            prefetch_for_arrivals(trace, i, count);
            if (delay_arrival_hook)
                delay_arrival_hook(trace.order[i], model);
            set_arrival(trace, i);
            if (trace.notes_phases)
                trace.records[i]->required = {DELAY_INFINITY, DELAY_INFINITY};
        }
        if (!trace.notes_phases)
            for (int i = 0; i < count; i++)
                trace.records[i]->required = {DELAY_INFINITY, DELAY_INFINITY};

        /* required times, each node after its fanouts: the same order
           backwards; a node's slack once its required time is known */
        double latest = latest_output_arrival(network);
        for (int i = count - 1; i >= 0; i--) {
            prefetch_for_required(trace, i);
            set_required(trace, i, latest);
        }
        return 1;
    } catch (const delay_error_exit&) {
        return 0;
    }
}

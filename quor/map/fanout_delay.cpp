// The fanout delay model: the table of the library's buffers and inverters
// followed by the sources of the current fanout problem, its accessors and
// lookups, and the best number of parallel copies of a buffer.
#include <cmath>

#include "latch/latch.h"
#include "map/map_delay_internal.h"
#include "network/network.h"
#include "util/util.h"

// Keeps one table of heap-allocated entries that the rest of the model addresses by index: buffers
// first, then inverters, then positive sources, then negative ones. n_gates holds the boundaries
// between these ranges, so the table and the counts must change together. fanout_delay_init fills
// the buffer part once from the library; sources are then added for a problem and dropped by
// fanout_delay_free_sources, which leaves the buffer indices valid. The accessors and
// compute_best_number_of_inverters read this shared state and need the table to exist.
array_t* gate_array = nullptr;

map_options_t fanout_delay::global = DEFAULT_OPTIONS;
int fanout_delay::n_gates[6] = {0, 0, 0, 0, 0, 0};

using fanout_delay::n_gates;

namespace {

constexpr char fanout_delay_file[] = "map/fanout_delay";

delay_gate_t* new_entry(int type) {
    // The whole record is reset after allocation, so free_entry can release input_arrivals even
    // for entries that never set it.
    delay_gate_t* entry = ALLOC(delay_gate_t, 1);
    *entry = delay_gate_t{};
    entry->type = type;
    return entry;
}

// Appends an entry for every gate of the class of an equation.
void add_buffers(library_t* library, const char* equation) {
    if (!library)
        return;
    // A null library or an equation without a class adds no entries, which leaves that range of
    // the table empty.
    lib_class_t* class_p = lib_class_of_equation(library, equation, COMBINATIONAL);
    if (!class_p)
        return;
    for (lsHandle_t* item = class_p->gates->first; item; item = item->next) {
        delay_gate_t* entry = new_entry(DELAY_GATE_BUFFER);
        entry->gate = (lib_gate_t*)item->data;
        array_store_last(delay_gate_t*, gate_array, entry);
    }
}

// The delays of a buffer entry from its gate's first pin; a pin that gives
// no phase takes the polarity of the class the entry came from.
void fill_buffer(delay_gate_t* entry, int class_inverting) {
    delay_pin_t* pin = entry->gate->delay_info[0];
    entry->load_limit = delay_get_load_limit(pin);
    entry->area = lib_gate_area(entry->gate);
    entry->load = delay_get_load(pin);
    entry->block = delay_get_block(pin);
    entry->drive = delay_get_drive(pin);
    switch (delay_get_polarity(pin)) {
    case DELAY_PHASE_INVERTING:
        entry->inverting = 1;
        break;
    case DELAY_PHASE_NONINVERTING:
        entry->inverting = 0;
        break;
    case DELAY_PHASE_NEITHER:
        // The pin allows both phases here, so the flag follows the equation: 0 for entries from
        // "f=a;", 1 for those from "f=!a;".
        entry->inverting = class_inverting;
        break;
    default:
        fail(fanout_delay_file, __LINE__, "unexpected pin polarity");
    }
    fanout_delay_set_buffer_functions(entry);
}

void check_polarity(int polarity) {
    if (polarity != 0 && polarity != 1)
        fail(fanout_delay_file, __LINE__, "illegal polarity in fanout_delay_add_source");
}

// Appends a source of a polarity where it belongs: the positive sources
// come before the negative ones.
void insert_source(delay_gate_t* entry, int polarity) {
    if (polarity == 0 && n_gates[END_NEGATIVE_SOURCES] > n_gates[END_POSITIVE_SOURCES])
        fail(fanout_delay_file, __LINE__,
             "fanout_delay_add_source: should add positive sources first");
    entry->polarity = polarity;
    array_store_last(delay_gate_t*, gate_array, entry);
    if (polarity == 0)
        n_gates[END_POSITIVE_SOURCES]++;
    // A positive source also shifts the end of the negative range, since that range starts where
    // the positive one stops.
    n_gates[END_NEGATIVE_SOURCES]++;
    n_gates[END_GATES]++;
}

// A primary-input source: its settings or the run's defaults.
delay_gate_t* primary_input_source(node_t* node) {
    delay_gate_t* entry = new_entry(DELAY_GATE_SOURCE);
    entry->source_type = SOURCE_PRIMARY_INPUT;
    entry->node = node;
    entry->arrival = pipo_get_pi_arrival(node);
    entry->pi_drive = pipo_get_pi_drive(node);
    entry->load_limit = pipo_get_pi_load_limit(node);
    fanout_delay_set_source_functions(entry);
    return entry;
}

// A mapped-gate source over the fanin arrivals saved in the node's record.
delay_gate_t* mapped_gate_source(node_t* node) {
    lib_gate_t* gate = lib_gate_of(node);
    if (!gate)
        fail(fanout_delay_file, __LINE__, "fanout_delay_add_source: node is not mapped");
    map_t* record = map_record_of(node);
    delay_gate_t* entry = new_entry(DELAY_GATE_SOURCE);
    entry->source_type = SOURCE_MAPPED_GATE;
    entry->node = node;
    entry->gate = gate;
    entry->n_inputs = lib_gate_num_in(gate);
    entry->pins = gate->delay_info;
    entry->load_limit =
        entry->n_inputs > 0 ? delay_get_load_limit(gate->delay_info[0]) : PWL_INFINITY;
    if (entry->n_inputs > 0) {
        // The array always has one slot per gate pin; a pin without a saved arrival gets a null
        // pointer.
        entry->input_arrivals = ALLOC(delay_time_t*, entry->n_inputs);
        for (int i = 0; i < entry->n_inputs; i++)
            entry->input_arrivals[i] = record->fanin_arrivals && i < record->ninputs
                                           ? &record->fanin_arrivals[i]
                                           : nullptr;
    }
    fanout_delay_set_source_functions(entry);
    return entry;
}

// A source given by the node's arrival curve.
delay_gate_t* pwl_source(node_t* node) {
    delay_gate_t* entry = new_entry(DELAY_GATE_SOURCE);
    entry->source_type = SOURCE_PWL;
    entry->node = node;
    bin_data_t* data = bin_data_of(node);
    // A node without bin data gets a null curve, which is passed on as it is at evaluation.
    entry->pwl = data ? data->arrival_pwl : nullptr;
    entry->load_limit = PWL_INFINITY;
    fanout_delay_set_source_functions(entry);
    return entry;
}

// Releases the entry and its array of pointers only; the arrivals, gate, pins, curve and node it
// refers to are borrowed.
void free_entry(delay_gate_t* entry) {
    FREE(entry->input_arrivals);
    FREE(entry);
}

} // namespace

// The pointer stays owned by the table: a source entry lives until fanout_delay_free_sources, a
// buffer entry until fanout_delay_end.
delay_gate_t* fanout_delay_entry(int i) { return array_item(delay_gate_t*, gate_array, i); }

// The options are copied, so later changes to the caller's structure have no effect. Calling this
// again first frees the old table, including its sources.
void fanout_delay_init(map_options_t* options) {
    fanout_delay::global = *options;
    if (gate_array)
        fanout_delay_end();
    gate_array = array_make(delay_gate_t*, 0);

    /* the buffers, then the inverters */
    library_t* library = lib_get_library();
    add_buffers(library, "f=a;");
    // This count must be taken between the two add_buffers calls, because it is the only mark of
    // where inverters begin.
    n_gates[N_BUFFERS] = array_length(gate_array);
    add_buffers(library, "f=!a;");
    // With no sources yet, the remaining boundaries all coincide at the end of the inverters.
    for (int k = N_BUFFERS_INVERTERS; k <= END_GATES; k++)
        n_gates[k] = array_length(gate_array);

    for (int i = 0; i < n_gates[N_BUFFERS_INVERTERS]; i++)
        fill_buffer(fanout_delay_entry(i), i >= n_gates[N_BUFFERS]);
}

// Does nothing when there is no table, so repeated calls are harmless. The counts are cleared too,
// as they would otherwise describe entries that are gone.
void fanout_delay_end() {
    if (!gate_array)
        return;
    for (int i = 0; i < array_length(gate_array); i++)
        free_entry(fanout_delay_entry(i));
    array_free(gate_array);
    gate_array = nullptr;
    for (int& count : n_gates)
        count = 0;
}

void fanout_delay_add_source(node_t* node, int polarity) {
    check_polarity(polarity);
    insert_source(node->type == NODE_PI ? primary_input_source(node) : mapped_gate_source(node),
                  polarity);
}

// A primary input keeps its primary-input model even here; only other nodes are evaluated through
// their arrival curve.
void fanout_delay_add_pwl_source(node_t* node, int polarity) {
    check_polarity(polarity);
    insert_source(node->type == NODE_PI ? primary_input_source(node) : pwl_source(node), polarity);
}

void fanout_delay_free_sources() {
    if (!gate_array)
        return;
    for (int i = n_gates[FIRST_SOURCE]; i < array_length(gate_array); i++)
        free_entry(fanout_delay_entry(i));
    // Lowering the count after freeing the entries keeps the dangling pointers out of reach and
    // lets the next source reuse the same index.
    gate_array->count = n_gates[FIRST_SOURCE]; // the buffer entries stay
    n_gates[END_POSITIVE_SOURCES] = n_gates[END_NEGATIVE_SOURCES] = n_gates[END_GATES] =
        n_gates[FIRST_SOURCE];
}

double fanout_delay_get_buffer_load(int i) { return fanout_delay_entry(i)->load; }

double fanout_delay_get_area(int i) {
    delay_gate_t* entry = fanout_delay_entry(i);
    // Sources add no area, so a sum over a tree counts just its buffers and inverters.
    return entry->type == DELAY_GATE_SOURCE ? 0.0 : entry->area;
}

lib_gate_t* fanout_delay_get_gate(int i) { return fanout_delay_entry(i)->gate; }

int fanout_delay_get_buffer_polarity(int i) { return fanout_delay_entry(i)->inverting; }

node_t* fanout_delay_get_source_node(int i) { return fanout_delay_entry(i)->node; }

int fanout_delay_get_source_polarity(int i) { return fanout_delay_entry(i)->polarity; }

// The search stops before the sources, so a mapped source that uses the same gate is not returned.
// The result is -1 when the gate is no buffer or inverter.
int fanout_delay_get_buffer_index(lib_gate_t* gate) {
    for (int i = 0; i < n_gates[N_BUFFERS_INVERTERS]; i++)
        if (fanout_delay_entry(i)->gate == gate)
            return i;
    return -1;
}

// If a node was added in both polarities, the positive source is found first. The result is -1 for
// a node that is no source.
int fanout_delay_get_source_index(node_t* node) {
    for (int i = n_gates[FIRST_SOURCE]; i < n_gates[END_GATES]; i++)
        if (fanout_delay_entry(i)->node == node)
            return i;
    return -1;
}

// The caller's array must have room for six counts.
void fanout_delay_get_n_gates(int* out) {
    for (int k = 0; k < 6; k++)
        out[k] = n_gates[k];
}

// Tries k parallel copies that share the load evenly, driven by a source or by another buffer.
// More copies lower each copy's delay but load the driver more.
int compute_best_number_of_inverters(int source, int buffer, double load, int count) {
    delay_gate_t* b = fanout_delay_entry(buffer);
    if (b->type != DELAY_GATE_BUFFER)
        fail(fanout_delay_file, __LINE__, "unexpected buffer type");
    double buffer_load = b->load;

    /* the range of counts: estimated from a buffer source, else all */
    int start = 1, end = count;
    if (source < n_gates[FIRST_SOURCE]) {
        delay_gate_t* s = fanout_delay_entry(source);
        double c = buffer_load + map_compute_wire_load(1);
        double x = load * (b->inverting ? b->drive.fall : b->drive.rise);
        double y = load * (b->inverting ? b->drive.rise : b->drive.fall);
        // The sum of driver delay k*c*Rs and copy delay load*Rb/k is smallest at k =
        // sqrt(load*Rb/(c*Rs)). A driver resistance near zero would divide by zero, so count
        // stands in for the estimate. For an inverter, x and y swap transitions because a rising
        // driver makes the copy's output fall.
        double t1 = fabs(c * s->drive.rise) < 0.0001 ? count : sqrt(x / (c * s->drive.rise));
        double t2 = fabs(c * s->drive.fall) < 0.0001 ? count : sqrt(y / (c * s->drive.fall));
        // The range spans both estimates, with room above. With t1 = t2 = 4 and count 10, it is 4
        // to 5; with count 3, high drops to 3, low is cut to 3 as well, and 3 is returned without
        // a search.
        int high = (int)floor(fmax(t1, t2) + 1);
        if (count < high)
            high = count;
        int low = (int)floor(fmin(t1, t2));
        if (low < 1)
            low = 1;
        start = low < high ? low : high;
        end = high;
    }
    if (start == end)
        return start;
    // For a real source, a count of 0 gives the empty range 1 to 0 and so -1.
    if (start > end)
        return -1;

    /* the count whose worse transition leaves the most slack */
    int best = start;
    double best_value = MINUS_INFINITY.rise;
    for (int k = start; k <= end; k++) {
        // A required time of zero at the copies' outputs is enough, since only differences between
        // the values of k matter.
        delay_time_t required = fanout_delay_backward_intrinsic(
            fanout_delay_backward_load_dependent(ZERO_DELAY, buffer, load / k), buffer);
        double source_load = k * buffer_load + map_compute_wire_load(k);
        delay_time_t value = fanout_delay_backward_load_dependent(required, source, source_load);
        double smaller = fmin(value.rise, value.fall);
        // The strict comparison keeps the smaller number of copies on a tie.
        if (smaller > best_value) {
            best_value = smaller;
            best = k;
        }
    }
    return best;
}

// The mapped delay model for a node bound to no gate: each input gets the
// delay, drive and load it shows when the node alone is mapped onto the
// current gate library.
#include <string>
#include <unordered_map>
#include <vector>

#include "delay/delay_internal.h"
#include "error/error.h"
#include "io/io.h"
#include "map/map.h"

network_t* (*delay_mapper)(network_t*, library_t*, double, int, int) = map_network;

namespace {

// The node alone, mapped with the given covering mode; a delay error (the
// mapper's message in the error buffer) when the mapper gives none.
network_t* map_node_alone(node_t* node, library_t* library, double mode) {
    network_t* alone = network_create_from_node(node);
    network_t* mapped = delay_mapper(alone, library, mode, 1, 0);
    network_free(alone);
    if (!mapped)
        delay_error();
    return mapped;
}

// Every primary input of the mapped network at the given arrival.
void set_input_arrivals(network_t* network, double time) {
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, time);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, time);
    }
}

// The fanin position of the node named like the input of the mapped
// network (by long name, or by the name in use with `by_node_name`).
int fanin_named(node_t* node, node_t* input, bool by_node_name) {
    std::string name = by_node_name ? node_name(input) : node_long_name(input);
    for (int i = 0; i < node->nin; i++) {
        node_t* fanin = node->fanin[i];
        if (name == (by_node_name ? node_name(fanin) : node_long_name(fanin)))
            return i;
    }
    delay_error("Severe internal error in mapped delay model");
}

// The record of one input: its phase in the node, then the arrival at the
// mapped output and the output's drive with that input alone switching at
// time 0, and the load it drives in the mapped network.
int time_one_input(node_t* node, network_t* mapped, node_t* input, bool by_node_name) {
    int pin = fanin_named(node, input, by_node_name);
    delay_pin_t* record = delay_node_record(node)->pins[pin];
    record->phase = delay_cover_phase(node, node->fanin[pin]);

    delay_set_parameter(input, DELAY_ARRIVAL_RISE, 0.0);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, 0.0);
    delay_trace(mapped, DELAY_MODEL_LIBRARY);
    node_t* output = network_get_po(mapped, 0);
    record->block = delay_arrival_time(output);
    record->drive = get_pin_delay(output, 0, DELAY_MODEL_LIBRARY)->drive;
    record->load = delay_load(input);
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, -DELAY_INFINITY);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, -DELAY_INFINITY);
    return pin;
}

// Steps shared by the derivation and the decomposition: the node's pin
// records from its mapped one-node network, which is returned; `written`,
// when given, marks the pins given a record.
network_t* derive_from_mapping(node_t* node, double mode, bool by_node_name,
                               std::vector<char>* written = nullptr) {
    delay_node_t* record = delay_node_record(node);
    delay_size_pins(record, node->nin);
    library_t* library = lib_get_library();
    if (!library)
        delay_error("Mapped Delay model: no current library\n");

    network_t* mapped = map_node_alone(node, library, mode);
    set_input_arrivals(mapped, -DELAY_INFINITY);
    for (lsHandle_t* item = mapped->pi->first; item; item = item->next) {
        int pin = time_one_input(node, mapped, (node_t*)item->data, by_node_name);
        if (written)
            (*written)[pin] = 1;
    }
    return mapped;
}

/* derived records kept by cover */

// The records a derivation wrote (pin by pin, absent where the mapped
// network has no input for the pin) and what else it left behind: the names
// and node numbers it drew, the error buffer and the reader's file name and
// line.
struct derived_pins_t {
    std::vector<delay_pin_t> pins;
    std::vector<char> written;
    int long_names;
    int short_names;
    int node_ids;
    std::string errors;
    bool has_filename;
    std::string filename;
    int lineno;
    bool steady = false; // taken from a derivation that was not the first
};

// Derivations by mapper, library, the node's cover and its cover flags: a
// node alone is mapped the same whichever network it lies in and whatever
// its fanins are called, so like nodes share one derivation. The first
// derivation of a cover may also fill the mapper's own caches (the default
// inverter, for one), drawing names and node numbers later ones do not;
// only what the second one left behind is replayed.
std::unordered_map<std::string, derived_pins_t> derived_by_cover;
const std::size_t DERIVED_LIMIT = 1u << 16;

// The key of a node's derivation, or false when the node's cover cannot be
// read as one.
bool derivation_key(node_t* node, library_t* library, std::string& key) {
    set_family_t* cover = node->F;
    if (!cover || cover->sf_size != 2 * node->nin)
        return false;
    int words = (2 * node->nin + 31) / 32;
    unsigned int last_mask = (2 * node->nin) % 32 ? (1u << ((2 * node->nin) % 32)) - 1 : ~0u;
    key.clear();
    auto put = [&key](const void* bytes, std::size_t size) {
        key.append((const char*)bytes, size);
    };
    auto mapper = delay_mapper;
    put(&mapper, sizeof mapper);
    put(&library, sizeof library);
    int head[4] = {node->nin, cover->count, (int)node->cover_minimal, (int)node->fanins_distinct};
    put(head, sizeof head);
    for (int c = 0; c < cover->count; c++) {
        const unsigned int* cube = sf_set(cover, c);
        for (int w = 1; w <= words; w++) {
            unsigned int word = w == words ? cube[w] & last_mask : cube[w];
            put(&word, sizeof word);
        }
    }
    return true;
}

void replay(node_t* node, const derived_pins_t& known) {
    delay_node_t* record = delay_node_record(node);
    delay_size_pins(record, node->nin);
    for (int i = 0; i < node->nin; i++) {
        if (!known.written[i])
            continue;
        delay_pin_t* pin = record->pins[i];
        const delay_pin_t& from = known.pins[i];
        pin->phase = from.phase;
        pin->block = from.block;
        pin->drive = from.drive;
        pin->load = from.load;
    }
    error_init();
    if (!known.errors.empty())
        error_append(known.errors.c_str());
    read_register_filename(known.has_filename ? known.filename.c_str() : nullptr);
    read_lineno = known.lineno;
    node_advance_name_counters(known.long_names, known.short_names);
    node_skip_ids(known.node_ids);
}

} // namespace

void delay_derive_mapped_pins(node_t* node) {
    std::string key;
    bool keyed = derivation_key(node, lib_get_library(), key);
    if (keyed) {
        auto known = derived_by_cover.find(key);
        if (known != derived_by_cover.end() && known->second.steady) {
            replay(node, known->second);
            delay_node_record(node)->pin_tag = DELAY_MODEL_MAPPED;
            return;
        }
    }

    int long_before, short_before;
    node_name_counters(&long_before, &short_before);
    int id_before = node_next_id();
    derived_pins_t known;
    known.written.assign(node->nin, 0);
    network_free(derive_from_mapping(node, 0.0, false, &known.written));
    delay_node_t* record = delay_node_record(node);
    record->pin_tag = DELAY_MODEL_MAPPED;
    if (!keyed)
        return;

    /* the first derivation of a cover is only noted: it also fills the
       mapper's own caches, so what it drew is not what a later one draws */
    auto first = derived_by_cover.find(key);
    if (first == derived_by_cover.end()) {
        if (derived_by_cover.size() >= DERIVED_LIMIT)
            derived_by_cover.clear();
        derived_by_cover.emplace(std::move(key), derived_pins_t{});
        return;
    }
    known.pins.resize(node->nin);
    for (int i = 0; i < node->nin; i++)
        known.pins[i] = *record->pins[i];
    int long_after, short_after;
    node_name_counters(&long_after, &short_after);
    known.long_names = long_after - long_before;
    known.short_names = short_after - short_before;
    known.node_ids = node_next_id() - id_before;
    const char* errors = error_string();
    known.errors = errors ? errors : "";
    known.has_filename = read_filename != nullptr;
    known.filename = read_filename ? read_filename : "";
    known.lineno = read_lineno;
    known.steady = true;
    first->second = std::move(known);
}

void delay_forget_derived_pins() { derived_by_cover.clear(); }

network_t* delay_generate_decomposition(node_t* node, double mode) {
    return derive_from_mapping(node, mode, true);
}

int delay_cover_phase(node_t* node, node_t* fanin) {
    node_t *positive, *negative, *rest;
    node_algebraic_cofactor(node, fanin, &positive, &negative, &rest);
    int phase = node_function(negative) == FUNC_ZERO   ? DELAY_PHASE_NONINVERTING
                : node_function(positive) == FUNC_ZERO ? DELAY_PHASE_INVERTING
                                                       : DELAY_PHASE_NEITHER;
    node_free(positive);
    node_free(negative);
    node_free(rest);
    return phase;
}

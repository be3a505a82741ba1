// Library loading: the models of a library BLIF stream become gates, the
// forms of each gate patterns (shared between gates of one shape), gates of
// one function classes, and each class is linked to the class of its dual
// function. A failed load leaves the library as it was.
#include <cstring>
#include <vector>

#include "delay/delay.h"
#include "error/error.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "util/util.h"

st_table_t* clock_table = nullptr;

namespace {

constexpr int NO_FANOUT_LIMIT = 1 << 30;
const char WIRE_NAME[] = "**wire**";
const char WIRE_EQUATION[] = "NAME = \"**wire**\"; Z = ! o1; o1 = ! a;";

/* ------------------------------------------------------------------------ */
/* Clock records                                                             */
/* ------------------------------------------------------------------------ */

// The clock of a latch model until its gate takes the name and the record.
struct clock_record_t {
    char* pin_name;
    delay_pin_t* delay;
};

int free_clock_entry(char* key, char* value, char*) {
    clock_record_t* record = (clock_record_t*)value;
    FREE(record->pin_name);
    FREE(record->delay);
    FREE(record);
    FREE(key);
    return 0;
}

// Releases the table with what no gate took over.
void release_clock_table() {
    st_foreach(clock_table, free_clock_entry, nullptr);
    st_free_table(clock_table);
    clock_table = nullptr;
}

// The clock pin name of a latch's control node: its shown name (the clock
// input's, in braces) without the bracket or brace pair around it.
char* clock_pin_name(node_t* control) {
    const char* name = node_name(control);
    size_t length = strlen(name);
    if ((name[0] == '[' || name[0] == '{') && length >= 2) {
        char* inner = ALLOC(char, length - 1);
        memcpy(inner, name + 1, length - 2);
        inner[length - 2] = '\0';
        return inner;
    }
    return util_strsav(name);
}

// The delay record of a clock input from its parameters.
delay_pin_t* clock_delay_of(node_t* clock) {
    delay_pin_t* pin = ALLOC(delay_pin_t, 1);
    *pin = delay_pin_t{};
    pin->block.rise = delay_get_parameter(clock, DELAY_BLOCK_RISE);
    pin->block.fall = delay_get_parameter(clock, DELAY_BLOCK_FALL);
    pin->drive.rise = delay_get_parameter(clock, DELAY_DRIVE_RISE);
    pin->drive.fall = delay_get_parameter(clock, DELAY_DRIVE_FALL);
    pin->load = delay_get_parameter(clock, DELAY_INPUT_LOAD);
    pin->max_load = delay_get_parameter(clock, DELAY_MAX_INPUT_LOAD);
    int phase = ((delay_node_t*)clock->delay_slot)->settings->phase;
    bool known = phase == DELAY_PHASE_INVERTING || phase == DELAY_PHASE_NONINVERTING ||
                 phase == DELAY_PHASE_NEITHER;
    pin->phase = known ? phase : 0;
    return pin;
}

/* ------------------------------------------------------------------------ */
/* Undoing a failed load                                                     */
/* ------------------------------------------------------------------------ */

// The sizes of a library's lists before a load.
struct load_mark_t {
    int classes;
    int gates;
    int patterns;
    std::vector<int> class_gates;   // per class present then
    std::vector<int> pattern_gates; // per pattern present then
};

load_mark_t mark_library(library_t* library) {
    load_mark_t mark{
        lsLength(library->classes), lsLength(library->gates), lsLength(library->patterns), {}, {}};
    for (lsHandle_t* item = library->classes->first; item; item = item->next)
        mark.class_gates.push_back(lsLength(((lib_class_t*)item->data)->gates));
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        mark.pattern_gates.push_back(lsLength(((prim_t*)item->data)->gates));
    return mark;
}

void truncate_list(lsList_t* list, int length) {
    lsGeneric data;
    while (lsLength(list) > length)
        lsDelEnd(list, &data);
}

void free_class(lib_class_t* class_p) {
    network_free(class_p->network);
    lsDestroy(class_p->gates, nullptr);
    FREE(class_p);
}


// Removes and releases everything added since the mark: gate list entries
// of older classes and patterns, then new patterns, gates and classes.
void undo_load(library_t* library, const load_mark_t& mark) {
    int i = 0;
    for (lsHandle_t* item = library->classes->first; item && i < mark.classes; item = item->next)
        truncate_list(((lib_class_t*)item->data)->gates, mark.class_gates[i++]);
    i = 0;
    for (lsHandle_t* item = library->patterns->first; item && i < mark.patterns; item = item->next)
        truncate_list(((prim_t*)item->data)->gates, mark.pattern_gates[i++]);

    lsGeneric data;
    while (lsLength(library->patterns) > mark.patterns) {
        lsDelEnd(library->patterns, &data);
        prim_free((prim_t*)data);
    }
    while (lsLength(library->gates) > mark.gates) {
        lsDelEnd(library->gates, &data);
        lib_free_gate((lib_gate_t*)data);
    }
    while (lsLength(library->classes) > mark.classes) {
        lsDelEnd(library->classes, &data);
        free_class((lib_class_t*)data);
    }
}

/* ------------------------------------------------------------------------ */
/* Models                                                                    */
/* ------------------------------------------------------------------------ */

library_t* new_library(int use_nand, int add_inverters) {
    library_t* library = ALLOC(library_t, 1);
    library->classes = lsCreate();
    library->gates = lsCreate();
    library->patterns = lsCreate();
    library->nand_flag = use_nand;
    library->add_inverters = add_inverters;
    return library;
}

// The first primary output that is a latch input, or null.
node_t* first_latch_input(network_t* network) {
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (network_latch_end(output)) {
            lsFinish(gen);
            return output;
        }
    }
    return nullptr;
}

node_t* driver_of(node_t* output) { return node_get_fanin(output, 0); }

// 1 when parameters were set on the node (reading one would make the
// record, and with it a pin record for the gate).
bool has_settings(node_t* node) {
    delay_node_t* record = (delay_node_t*)node->delay_slot;
    return record && record->settings;
}

// The node a pattern is laid onto in a model of the given type.
node_t* model_root(network_t* network, int type) {
    node_t* output = network_get_po(network, 0);
    return type == COMBINATIONAL ? driver_of(output) : output;
}

// The first pattern of the library with the model's shape, or null.
prim_t* matching_pattern(library_t* library, network_t* network) {
    int type = network_gate_type(network);
    for (lsHandle_t* item = library->patterns->first; item; item = item->next) {
        prim_t* pattern = (prim_t*)item->data;
        if (pattern->ninputs != network_num_pi(network) ||
            pattern->noutputs != network_num_po(network) || pattern->type != type)
            continue;
        match_flag = 0;
        gen_all_matches(model_root(network, type), pattern, found_match, 0, 0, NO_FANOUT_LIMIT);
        if (match_flag)
            return pattern;
    }
    return nullptr;
}

// An output read straight from an input gets a buffer between them.
void buffer_wire(network_t* network) {
    if (network_num_internal(network) != 0)
        return;
    node_t* output = network_get_po(network, 0);
    node_t* input = driver_of(output);
    node_t* buffer = node_literal(input, 1);
    network_add_node(network, buffer);
    node_patch_fanin(output, input, buffer);
}

// Puts a gate without a class into the first class of its function, or
// into a new class of its own.
void assign_class(library_t* library, lib_gate_t* gate) {
    if (gate->class_p)
        return;
    lib_class_t* class_p = find_class(library->classes, gate->network);
    if (class_p) {
        network_free(gate->network);
        gate->network = class_p->network;
    } else {
        class_p = ALLOC(lib_class_t, 1);
        class_p->network = gate->network;
        class_p->dual = nullptr;
        class_p->gates = lsCreate();
        class_p->library = library;
        lsNewEnd(library->classes, class_p, nullptr);
    }
    lsNewEnd(class_p->gates, gate, nullptr);
    gate->class_p = class_p;
}

// A model without inputs: a constant gate, which has no pattern.
int process_constant(library_t* library, network_t* network) {
    if (network_num_po(network) != 1) {
        error_append("no-input function is not single-output ?\n");
        network_free(network);
        return 0;
    }
    node_function_t function = node_function(driver_of(network_get_po(network, 0)));
    if (function != FUNC_ZERO && function != FUNC_ONE) {
        error_append("no-input function is not a constant ?\n");
        network_free(network);
        return 0;
    }
    lib_gate_t* gate = lib_get_gate(library, network_name(network));
    if (gate) {
        network_free(network);
    } else if (!(gate = find_or_create_gate(library, network))) {
        return 0;
    }
    assign_class(library, gate);
    return 1;
}

// One model of the stream; it is taken over either way.
int process_model(library_t* library, network_t* network) {
    if (!st_lookup(network_type_table, network_name(network), nullptr))
        lib_register_type(network);
    if (network_num_pi(network) == 0)
        return process_constant(library, network);
    if (!map_check_form(network, library->nand_flag)) {
        network_free(network);
        return 0;
    }
    if (library->add_inverters)
        map_add_inverter(network, 0);
    return process_pattern(library, network);
}

// The wire gate, unless the library has one: 1 when the duals are to be
// computed (a wire was added or models were read), -1 when they are not, 0
// after a failure.
int add_wire_gate(library_t* library, int models) {
    network_t* network = read_eqn_string(WIRE_EQUATION);
    network->area = 0.0;
    network->area_given = 1;
    if (lib_get_gate(library, WIRE_NAME)) {
        network_free(network);
        return models > 0 ? 1 : -1;
    }
    lib_register_type(network);
    return process_pattern(library, network);
}

// The copy of a class function with every input and every output
// complemented, collapsed.
network_t* dual_function(network_t* network) {
    network_t* copy = network_dup(network);
    std::vector<node_t*> inputs, outputs;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(copy, gen, node) inputs.push_back(node);
    foreach_primary_output(copy, gen, node) outputs.push_back(node);

    for (node_t* input : inputs) {
        node_t* inverse = node_literal(input, 0);
        std::vector<node_t*> readers = node_fanouts(input);
        network_add_node(copy, inverse);
        for (node_t* reader : readers)
            node_patch_fanin(reader, input, inverse);
    }
    for (node_t* output : outputs) {
        node_t* driver = driver_of(output);
        node_t* inverse = node_literal(driver, 0);
        network_add_node(copy, inverse);
        node_patch_fanin(output, driver, inverse);
    }
    network_collapse(copy);
    return copy;
}

void link_dual_classes(library_t* library) {
    for (lsHandle_t* item = library->classes->first; item; item = item->next) {
        lib_class_t* class_p = (lib_class_t*)item->data;
        network_t* dual = dual_function(class_p->network);
        class_p->dual = find_class(library->classes, dual);
        network_free(dual);
    }
}

// Every model of the stream; the number read goes to *models.
int read_models(library_t* library, FILE* file, const char* file_name, int* models) {
    for (;;) {
        network_t* network = nullptr;
        int status = read_blif_first(file, &network);
        /* the reader forgets the file after a model; messages keep naming it */
        int line = read_lineno;
        read_register_filename(file_name);
        read_lineno = line;
        if (status == -1)
            return 1;
        if (status == 0 || !network) {
            network_free(network);
            return 0;
        }
        ++*models;
        if (!process_model(library, network))
            return 0;
    }
}

} // namespace

void lib_free_gate(lib_gate_t* gate) {
    int inputs = network_num_pi(gate->network);
    for (int i = 0; i < inputs; i++) {
        if (gate->delay_info)
            FREE(gate->delay_info[i]);
        if (gate->latch_time_info)
            FREE(gate->latch_time_info[i]);
    }
    FREE(gate->delay_info);
    FREE(gate->latch_time_info);
    FREE(gate->clock_delay);
    FREE(gate->control_name);
    FREE(gate->name);
    /* a gate in a class shares the class's network */
    if (!gate->class_p)
        network_free(gate->network);
    FREE(gate);
}

/* ------------------------------------------------------------------------ */
/* Steps of a load                                                           */
/* ------------------------------------------------------------------------ */

void lib_register_type(network_t* network) {
    node_t* latch_input = first_latch_input(network);
    int* type = ALLOC(int, 1);
    *type = latch_input ? latch_from_node(latch_input)->synch_type : COMBINATIONAL;
    char* key = util_strsav(network_name(network));
    char* old_key = key;
    char* old_type;
    if (st_delete(network_type_table, &old_key, &old_type)) {
        FREE(old_key);
        FREE(old_type);
    }
    st_insert(network_type_table, key, (char*)type);
}

int lib_reduce_network(network_t* network) {
    if (network_gate_type(network) == COMBINATIONAL)
        return 1;

    /* the latch input; the function node takes the output's name */
    node_t* latch_input = first_latch_input(network);
    if (!latch_input) {
        read_error("latch network '%s' has no latch input", network_name(network));
        return 0;
    }
    network_swap_names(network, latch_input, driver_of(latch_input));
    latch_t* latch = latch_from_node(latch_input);
    if (!latch) {
        read_error("latch network '%s' has no latch", network_name(network));
        return 0;
    }

    /* the clock: its pin and delay kept for the gate, its nodes deleted */
    node_t* control = latch->control;
    if (control) {
        node_t* clock = driver_of(control);
        if (!st_lookup(clock_table, network_name(network), nullptr)) {
            clock_record_t* record = ALLOC(clock_record_t, 1);
            record->pin_name = clock_pin_name(control);
            record->delay = clock_delay_of(clock);
            st_insert(clock_table, util_strsav(network_name(network)), (char*)record);
        }
        latch_set_control(latch, nullptr);
        char* key = (char*)control;
        st_delete(network->latch_table, &key, nullptr);
        network_delete_node(network, control);
        if (node_num_fanout(clock) == 0)
            network_delete_node(network, clock);
    }

    /* an unused latch output: the latch goes and the model is combinational
       logic in front of the latch input */
    node_t* unused = network_find_node(network, "ANY");
    if (!unused)
        return 1;
    network_delete_latch(network, latch);
    node_t* unused_driver = node_num_fanin(unused) > 0 ? node_get_fanin(unused, 0) : nullptr;
    network_delete_node(network, unused);
    if (unused_driver)
        network_delete_node(network, unused_driver);
    if (network_num_pi(network) == 1)
        network_csweep(network);
    return 1;
}

lib_class_t* find_class(lsList_t* classes, network_t* network) {
    int type = network_gate_type(network);
    for (lsHandle_t* item = classes->first; item; item = item->next) {
        lib_class_t* class_p = (lib_class_t*)item->data;
        network_t* candidate = class_p->network;
        if (network_num_pi(candidate) != network_num_pi(network) ||
            network_num_po(candidate) != network_num_po(network) ||
            network_gate_type(candidate) != type)
            continue;

        /* every output computed alike, pins matched by name */
        bool equal = true;
        lsGen_t* gen;
        node_t* output;
        foreach_primary_output(network, gen, output) {
            node_t* other = network_find_node(candidate, node_long_name(output));
            if (!other || other->type != NODE_PO ||
                !node_equal_by_name(driver_of(output), driver_of(other))) {
                equal = false;
                lsFinish(gen);
                break;
            }
        }
        if (equal)
            return class_p;
    }
    return nullptr;
}

lib_gate_t* find_or_create_gate(library_t* library, network_t* network) {
    /* the collapsed function and the model's parameters */
    node_lib_process(network);
    lib_gate_t* gate = ALLOC(lib_gate_t, 1);
    *gate = lib_gate_t{};
    gate->network = network;
    gate->name = util_strsav(network_name(network));
    gate->area = network->area;
    gate->type = network_gate_type(network);
    gate->latch_pin = -1;
    int inputs = network_num_pi(network);
    std::vector<node_t*> pins(inputs);
    for (int i = 0; i < inputs; i++) {
        pins[i] = network_get_pi(network, i);
        if (gate->latch_pin == -1 && network_latch_end(pins[i]))
            gate->latch_pin = i;
    }
    bool sequential = gate->type != COMBINATIONAL;
    bool clocked = sequential && gate->type != ASYNCH;

    /* setup and hold times of the data inputs */
    if (clocked) {
        gate->latch_time_info = ALLOC(lib_latch_time_t*, inputs);
        for (int i = 0; i < inputs; i++) {
            gate->latch_time_info[i] = nullptr;
            if (network_latch_end(pins[i]) || !has_settings(pins[i]))
                continue;
            double setup = delay_get_parameter(pins[i], DELAY_ARRIVAL_RISE);
            double hold = delay_get_parameter(pins[i], DELAY_ARRIVAL_FALL);
            if (setup == DELAY_NOT_SET || hold == DELAY_NOT_SET)
                continue;
            gate->latch_time_info[i] = ALLOC(lib_latch_time_t, 1);
            *gate->latch_time_info[i] = {setup, hold};
        }
    }

    /* the clock pin */
    clock_record_t* clock;
    if (st_lookup(clock_table, gate->name, (char**)&clock)) {
        gate->control_name = clock->pin_name;
        gate->clock_delay = clock->delay;
        clock->pin_name = nullptr;
        clock->delay = nullptr;
    }

    /* pin records; a feedback pin neither inverts nor follows */
    if (sequential) {
        for (node_t* pin : pins) {
            if (!network_latch_end(pin))
                continue;
            for (delay_param_t code : {DELAY_BLOCK_RISE, DELAY_BLOCK_FALL, DELAY_DRIVE_RISE,
                                       DELAY_DRIVE_FALL, DELAY_INPUT_LOAD, DELAY_MAX_INPUT_LOAD})
                delay_set_parameter(pin, code, 0.0);
            delay_set_parameter(pin, DELAY_PHASE, DELAY_PHASE_VALUE_NEITHER);
        }
    }
    gate->delay_info = delay_giveaway_pin_delay(network);
    lsNewEnd(library->gates, gate, nullptr);

    /* the checks */
    if (!network->area_given) {
        read_error("'%s': area not given", gate->name);
        return nullptr;
    }
    if (strcmp(gate->name, WIRE_NAME) == 0)
        return gate;
    for (int i = inputs - 1; i >= 0; i--) {
        if (!gate->delay_info[i]) {
            read_error("'%s': missing delay information for pin '%s'", gate->name,
                       node_long_name(pins[i]));
            return nullptr;
        }
        if (clocked && i != gate->latch_pin && !gate->latch_time_info[i]) {
            read_error("'%s': missing latch time for pin '%s'", gate->name,
                       node_long_name(pins[i]));
            return nullptr;
        }
    }
    return gate;
}

int process_pattern(library_t* library, network_t* network) {
    /* fresh records, and a latch model reduced to its function */
    map_setup_network(network);
    if (!lib_reduce_network(network)) {
        network_free(network);
        return 0;
    }

    /* a pattern of the same shape, or a new one */
    prim_t* pattern = matching_pattern(library, network);
    if (!pattern) {
        if (!map_network_to_prim(network, &pattern)) {
            network_free(network);
            return 0;
        }
        lsNewEnd(library->patterns, pattern, nullptr);
    }
    buffer_wire(network);

    /* the gate, made on its first form */
    lib_gate_t* gate = lib_get_gate(library, network_name(network));
    if (gate)
        network_free(network);
    else if (!(gate = find_or_create_gate(library, network)))
        return 0;
    assign_class(library, gate);
    lsNewEnd(pattern->gates, gate, nullptr);
    return 1;
}

/* ------------------------------------------------------------------------ */
/* The load                                                                  */
/* ------------------------------------------------------------------------ */

int lib_read_blif(FILE* file, const char* file_name, int add_inverters, int use_nand,
                  library_t** library_ref) {
    /* caches of the old library go; the library to fill */
    lib_release_choice_caches();
    clock_table = st_init_table(strcmp, st_strhash);
    library_t* library = *library_ref ? *library_ref : new_library(use_nand, add_inverters);
    load_mark_t mark = mark_library(library);
    read_register_filename(file_name);

    /* the models, the wire gate and the duals */
    int models = 0;
    int loaded = read_models(library, file, file_name, &models);
    if (loaded) {
        int wire = add_wire_gate(library, models);
        loaded = wire != 0;
        if (wire == 1)
            link_dual_classes(library);
    }
    release_clock_table();

    /* a failed load leaves no trace */
    if (!loaded) {
        undo_load(library, mark);
        if (library != *library_ref)
            lib_free(library);
        return 0;
    }
    *library_ref = library;
    return 1;
}

void lib_free(library_t* library) {
    lsGeneric data;
    while (lsDelBegin(library->gates, &data) == LS_OK)
        lib_free_gate((lib_gate_t*)data);
    lsDestroy(library->gates, nullptr);
    while (lsDelBegin(library->classes, &data) == LS_OK)
        free_class((lib_class_t*)data);
    lsDestroy(library->classes, nullptr);
    while (lsDelBegin(library->patterns, &data) == LS_OK)
        prim_free((prim_t*)data);
    lsDestroy(library->patterns, nullptr);
    lib_forget_class_answers();
    FREE(library);
}

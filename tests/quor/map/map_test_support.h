// Helpers of the map tests: the map and delay packages started once per
// process, gate libraries built by hand (gate networks from cube texts,
// gates with pin records, latch gates), gate types registered by model
// name, and the text a call prints on quorout or quorerr.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "delay/delay.h"
#include "error/error.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace map_test {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Registers the delay commands (in the command table, made first), the
// delay and mapping daemons and makes the gate-type table, once per process;
// quorout and quorerr default to the standard streams.
inline void start_map() {
    if (!quorout)
        quorout = stdout;
    if (!quorerr)
        quorerr = stderr;
    static bool started = (init_command(0), init_delay(), init_map(), true);
    (void)started;
}

// The truth table of every primary output over the primary inputs, each
// as "name=table ".
inline std::string functions_of(network_t* network) {
    std::vector<node_t*> leaves;
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        leaves.push_back((node_t*)item->data);
    std::string text;
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* po = (node_t*)item->data;
        text += std::string(po->name) + "=" + network_test::truth_table(po, leaves) + " ";
    }
    return text;
}

// Registers (or re-registers) the gate type of a model name.
inline void register_type(const char* name, int type) {
    int* value = ALLOC(int, 1);
    *value = type;
    char* key = util_strsav(name);
    char* old_key = key;
    char* old_value;
    if (st_delete(network_type_table, &old_key, &old_value)) {
        FREE(old_key);
        FREE(old_value);
    }
    st_insert(network_type_table, key, (char*)value);
}

// A gate network named `name`: inputs `pins`, one internal node "f" over
// them with the given cubes, and the output `output` driven by it.
inline network_t* gate_network(const char* name, const std::vector<const char*>& pins,
                               const std::vector<std::string>& cubes, const char* output = "O") {
    network_t* network = network_alloc();
    network_set_name(network, name);
    std::vector<node_t*> inputs;
    for (const char* pin : pins)
        inputs.push_back(add_input(network, pin));
    node_t* function = add_internal(network, "f", inputs, cubes);
    add_output(network, function, output);
    return network;
}

// A pin record with the given block delay and input load.
inline delay_pin_t* pin_record(double block, double load) {
    delay_pin_t* pin = ALLOC(delay_pin_t, 1);
    *pin = {{block, block}, {1.0, 1.0}, DELAY_PHASE_INVERTING, load, 10.0, {0.0, 0.0}};
    return pin;
}

// A combinational gate over a gate network: a pin record per input (block
// delay 1.0 + i, load 1.0), no latch data.
inline lib_gate_t* make_gate(const char* name, network_t* network, double area) {
    lib_gate_t* gate = ALLOC(lib_gate_t, 1);
    *gate = lib_gate_t{};
    gate->network = network;
    gate->name = util_strsav(name);
    int inputs = network_num_pi(network);
    gate->delay_info = ALLOC(delay_pin_t*, inputs);
    for (int i = 0; i < inputs; i++)
        gate->delay_info[i] = pin_record(1.0 + i, 1.0);
    gate->area = area;
    gate->type = COMBINATIONAL;
    gate->latch_pin = -1;
    return gate;
}

// A rising-edge latch gate "dlatch" whose next state N = E D + !E Q reads
// its own output Q (inputs D, E, Q; Q is the feedback pin), with setup and
// hold times on D and E and a clock pin "CK".
inline lib_gate_t* make_latch_gate() {
    network_t* network = network_alloc();
    network_set_name(network, "dlatch");
    node_t* d = add_input(network, "D");
    node_t* e = add_input(network, "E");
    node_t* q = add_input(network, "Q");
    node_t* next = add_internal(network, "f", {d, e, q}, {"11-", "-01"});
    node_t* latch_input = add_output(network, next, "N");
    latch_t* latch;
    network_create_latch(network, &latch, latch_input, q);

    lib_gate_t* gate = make_gate("dlatch", network, 5.0);
    gate->type = RISING_EDGE;
    gate->latch_pin = 2;
    gate->latch_time_info = ALLOC(lib_latch_time_t*, 3);
    gate->latch_time_info[0] = ALLOC(lib_latch_time_t, 1);
    *gate->latch_time_info[0] = {0.5, 0.25};
    gate->latch_time_info[1] = ALLOC(lib_latch_time_t, 1);
    *gate->latch_time_info[1] = {1.5, 0.75};
    gate->latch_time_info[2] = nullptr;
    gate->clock_delay = ALLOC(delay_pin_t, 1);
    *gate->clock_delay = {{1.0, 2.0}, {3.0, 4.0}, DELAY_PHASE_NEITHER, 5.0, 6.0, {0.0, 0.0}};
    gate->control_name = util_strsav("CK");
    return gate;
}

// A library of hand-made gates, released with them.
struct hand_library {
    library_t library{};

    hand_library() {
        library.classes = lsCreate();
        library.gates = lsCreate();
        library.patterns = lsCreate();
    }
    ~hand_library() {
        for (lsHandle_t* item = library.gates->first; item; item = item->next)
            lib_free_gate((lib_gate_t*)item->data);
        lsDestroy(library.gates, nullptr);
        lsDestroy(library.classes, nullptr);
        lsDestroy(library.patterns, nullptr);
    }
    hand_library(const hand_library&) = delete;
    hand_library& operator=(const hand_library&) = delete;

    lib_gate_t* add(lib_gate_t* gate) {
        lsNewEnd(library.gates, gate, nullptr);
        return gate;
    }
    // inv (O = !a), nand2 (O = !(a b)), nor2 (O = !(a + b)).
    void add_basic_gates() {
        add(make_gate("inv", gate_network("inv", {"a"}, {"0"}), 1.0));
        add(make_gate("nand2", gate_network("nand2", {"a", "b"}, {"0-", "-0"}), 2.0));
        add(make_gate("nor2", gate_network("nor2", {"a", "b"}, {"00"}), 2.5));
    }
};

// A new empty network `name` whose gate type is registered as `type`.
inline network_t* named_form(const char* name, int type) {
    register_type(name, type);
    network_t* network = network_alloc();
    network_set_name(network, name);
    return network;
}

// A form network `name` registered as combinational: inputs a, b,
// inverters i1 = !a and i2 = !b (or only i1, with b read directly, when
// `one_sided`), and r = !(i1 + i2) driving the output O.
inline network_t* nor_of_inverters_form(const char* name, bool one_sided = false) {
    network_t* network = named_form(name, COMBINATIONAL);
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* i1 = add_internal(network, "i1", {a}, {"0"});
    node_t* i2 = one_sided ? b : add_internal(network, "i2", {b}, {"0"});
    node_t* r = add_internal(network, "r", {i1, i2}, {"00"});
    add_output(network, r, "O");
    return network;
}

// A library loaded by a test, released at the end of the scope.
using library_ptr = std::unique_ptr<library_t, void (*)(library_t*)>;
inline library_ptr no_library() { return library_ptr(nullptr, lib_free); }

// The outcome of a load: its result and the error buffer.
struct load_result {
    int status;
    std::string errors;
};

// Loads library BLIF text registered as "t.blif" into *library (a new
// library when it is null).
inline load_result load_blif(const std::string& text, library_ptr& library, int use_nand = 0,
                             int add_inverters = 1) {
    FILE* file = tmpfile();
    fputs(text.c_str(), file);
    rewind(file);
    error_init();
    library_t* target = library.get();
    load_result result{lib_read_blif(file, "t.blif", add_inverters, use_nand, &target), ""};
    result.errors = error_string();
    fclose(file);
    read_register_filename(nullptr);
    if (target != library.get())
        library.reset(target);
    return result;
}

// The same for gate-library text, converted to BLIF models first (NOR
// forms unless use_nand).
inline load_result load_genlib(const std::string& text, library_ptr& library, int use_nand = 0,
                               int add_inverters = 1) {
    FILE* in = fmemopen((void*)text.data(), text.size(), "r");
    FILE* blif = tmpfile();
    error_init();
    int converted = genlib_parse_library(in, "t.genlib", blif, !use_nand);
    fclose(in);
    std::string models;
    rewind(blif);
    for (int c; (c = getc(blif)) != EOF;)
        models += (char)c;
    fclose(blif);
    if (!converted)
        return {0, error_string()};
    return load_blif(models, library, use_nand, add_inverters);
}

// The pin line every combinational test gate carries.
constexpr const char* ANY_PIN = "PIN * INV 1 999 1 0.2 1 0.2\n";

// A gate of library text with that pin line.
inline std::string genlib_gate(const std::string& name, const std::string& area,
                               const std::string& function) {
    return "GATE " + name + " " + area + " " + function + "\n" + ANY_PIN;
}

// The library printed as print_library prints it.
inline std::string dump_of(library_t* library) {
    return quor_test::quor_streams_of([&] { lib_dump(quorout, library, 0); }).first;
}

// A network released at the end of the scope.
using network_ptr = std::unique_ptr<network_t, void (*)(network_t*)>;
inline network_ptr owned(network_t* network) { return network_ptr(network, network_free); }

using quor_test::quor_streams_of;

inline std::string quorout_of(const std::function<void()>& run) {
    return quor_streams_of(run).first;
}

// Constants, an inverter, and NAND and NOR gates.
inline const std::string BASE_LIBRARY = "GATE zero 0 O=CONST0;\n"
                                        "GATE one 0 O=CONST1;\n" +
                                        genlib_gate("inv", "1", "O=!a;") +
                                        genlib_gate("nand2", "2", "O=!(a*b);") +
                                        genlib_gate("nor2", "2", "O=!(a+b);");

// Makes a loaded library current while a test runs.
struct current_library {
    explicit current_library(library_t* library) : previous(lib_current_library) {
        lib_current_library = library;
    }
    ~current_library() { lib_current_library = previous; }
    library_t* previous; // the library current before, current again afterwards
};

// A network read from BLIF text.
inline network_ptr network_of_blif(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    read_blif(file, &network);
    fclose(file);
    read_register_filename(nullptr);
    return owned(network);
}

} // namespace map_test

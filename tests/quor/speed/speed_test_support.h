// Helpers of the speed tests: the environment started once, a small gate
// library made current, networks from BLIF text with nodes found by name,
// and speed-up options at their defaults under a chosen delay model.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../map/map_test_support.h"
#include "command/command.h"
#include "speed/speed.h"

namespace speed_test {

using map_test::network_of_blif;
using map_test::network_ptr;
using quor_test::quor_streams_of;

// Pin lines of the form "PIN * phase load max rise-block rise-drive
// fall-block fall-drive".
inline const std::string SPEED_LIBRARY = "GATE zero 0 O=CONST0;\n"
                                         "GATE one 0 O=CONST1;\n"
                                         "GATE inv_big 3 O=!a;\n"
                                         "PIN * INV 2 999 0.5 0.1 0.6 0.1\n"
                                         "GATE inv 1 O=!a;\n"
                                         "PIN * INV 1.5 999 1 0.2 1.2 0.3\n"
                                         "GATE inv_twin 1 O=!a;\n"
                                         "PIN * INV 9 999 9 9 9 9\n"
                                         "GATE buf 2 O=a;\n"
                                         "PIN * NONINV 1 999 2 0.2 2 0.2\n"
                                         "GATE nor2 2 O=!(a+b);\n"
                                         "PIN * INV 2.5 999 1.5 0.4 1.7 0.5\n"
                                         "GATE nand2 2 O=!(a*b);\n"
                                         "PIN * INV 1 999 1 0.2 1 0.2\n"
                                         "GATE and3 4 O=a*b*c;\n"
                                         "PIN * NONINV 1 999 3 0.3 3 0.3\n";

// A library loaded from gate-library text, current while the object lives.
struct loaded_library {
    map_test::library_ptr library = map_test::no_library();
    library_t* saved;
    explicit loaded_library(const std::string& text = SPEED_LIBRARY) {
        map_test::load_result result = map_test::load_genlib(text, library);
        EXPECT_EQ(result.status, 1) << result.errors;
        saved = lib_current_library;
        lib_current_library = library.get();
    }
    ~loaded_library() { lib_current_library = saved; }
};

// The node of a long name (an output's name gives the output).
inline node_t* node_named(network_t* network, const char* name) {
    node_t* node = network_find_node(network, name);
    EXPECT_NE(node, nullptr) << name;
    return node;
}

// Default options under a delay model.
inline speed_options_t options_for(delay_model_t model) {
    speed_options_t options{};
    speed_set_default_options(&options);
    options.model = model;
    return options;
}

inline std::string time_text(delay_time_t time) {
    char text[64];
    snprintf(text, sizeof text, "%.3f:%.3f", time.rise, time.fall);
    return text;
}

// The stored arrival of a node, as text.
inline std::string arrival_text(node_t* node, speed_options_t* options) {
    delay_time_t arrival;
    std::string messages =
        quor_streams_of([&] { speed_delay_arrival_time(node, options, &arrival); }).first;
    return time_text(arrival) + messages;
}

// The text of a fixture file of data/.
inline std::string read_fixture(const std::string& name) {
    std::string path = std::string(getenv("TESTS_DIR")) + "/data/" + name;
    FILE* file = fopen(path.c_str(), "r");
    EXPECT_NE(file, nullptr) << path;
    std::string text;
    if (!file)
        return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    fclose(file);
    return text;
}

// Makes the fixture library of data/ current, read for mapping onto NAND
// gates and inverters.
inline void read_nand_library(const std::string& name) {
    network_t* network = nullptr;
    std::string line = "read_library -n " + std::string(getenv("TESTS_DIR")) + "/data/" + name;
    ASSERT_EQ(com_execute(&network, line.c_str()), 0);
    network_free(network);
}

// Every output's truth table over the inputs.
inline std::string functions_of(network_t* network) { return map_test::functions_of(network); }

} // namespace speed_test

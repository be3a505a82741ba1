// Helpers of the retime tests: the environment started once, networks read
// from fixtures and texts through the interpreter, command lines with what
// they print, sequential comparison against a file, and small retiming
// graphs built by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "latch/latch.h"
#include "network/network.h"
#include "retime/retime_internal.h"

namespace retime_test {

using quor_test::quor_streams_of;

inline const bool environment_started = quor_test::start_environment_once();

inline std::string fixture(const std::string& name) {
    return std::string(getenv("TESTS_DIR")) + "/data/" + name;
}

// What a command line printed and returned.
struct command_run {
    int status = 0;
    std::string out, err;
};

inline command_run run(network_t** network, const std::string& line) {
    command_run result;
    auto texts = quor_streams_of([&] { result.status = com_execute(network, line.c_str()); });
    result.out = texts.first;
    result.err = texts.second;
    return result;
}

// A new file holding the text; the caller removes it.
inline std::string text_file(const std::string& text, const char* suffix = ".blif") {
    std::string name = std::string("/tmp/retime_test_XXXXXX") + suffix;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = mkstemps(buffer.data(), (int)strlen(suffix));
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
    return std::string(buffer.data());
}

// The network a reading command leaves for the file; null when it failed.
inline network_t* read_file(const std::string& path, const char* command = "read_blif") {
    network_t* network = network_alloc();
    command_run result = run(&network, std::string(command) + " " + path);
    EXPECT_EQ(result.status, 0) << result.err;
    if (result.status != 0) {
        network_free(network);
        return nullptr;
    }
    return network;
}

inline network_t* read_fixture(const std::string& name, const char* command = "read_blif") {
    return read_file(fixture(name), command);
}

inline network_t* read_text(const std::string& text) {
    std::string path = text_file(text);
    network_t* network = read_file(path);
    unlink(path.c_str());
    return network;
}

// 1 when verify_fsm finds the network and the file alike from their
// initial states (the network itself is not changed).
inline bool same_behaviour(network_t* network, const std::string& path) {
    network_t* copy = network_dup(network);
    command_run result = run(&copy, "verify_fsm -m product " + path);
    network_free(copy);
    return result.status == 0 &&
           result.err.find("have the same sequential behavior") != std::string::npos;
}

inline bool same_behaviour_as_text(network_t* network, const std::string& text) {
    std::string path = text_file(text);
    bool same = same_behaviour(network, path);
    unlink(path.c_str());
    return same;
}

// Loads the test library (current for the rest of the process).
inline void load_library() {
    network_t* none = network_alloc();
    command_run result = run(&none, "read_library " + fixture("retime_library.genlib"));
    EXPECT_EQ(result.status, 0) << result.err;
    network_free(none);
}

// A table of a rebuilt network made for the entries it holds: about two
// bins per entry, neither regrown while filling nor much larger.
inline void expect_fitted(st_table_t* table, const std::string& what) {
    EXPECT_GE(table->num_bins, 2 * table->num_entries) << what;
    EXPECT_LE(table->num_bins, 2 * table->num_entries + table->num_entries / 8 + 32) << what;
}

// The latches as print_latch lists them.
inline std::string latch_listing(network_t* network) {
    return run(&network, "print_latch").out;
}

/* graphs by hand: vertices without network nodes */
inline re_node_t* add_vertex(re_graph_t* graph, int type, double delay = 0.0,
                             double constraint = RETIME_NOT_SET) {
    re_node_t* vertex = retime_alloc_node();
    vertex->id = array_length(graph->nodes);
    vertex->type = type;
    vertex->delay = delay;
    vertex->constraint = constraint;
    array_store_last(re_node_t*, graph->nodes, vertex);
    if (type == RE_PRIMARY_INPUT)
        array_store_last(re_node_t*, graph->primary_inputs, vertex);
    if (type == RE_PRIMARY_OUTPUT)
        array_store_last(re_node_t*, graph->primary_outputs, vertex);
    return vertex;
}

inline re_edge_t* add_edge(re_graph_t* graph, re_node_t* from, re_node_t* to, int weight,
                           int fanin_index = 0) {
    return re_create_edge(graph, from, to, fanin_index, weight, 1.0);
}

// The weights of the graph's edges in id order, separated by blanks.
inline std::string weights_of(re_graph_t* graph) {
    std::string text;
    for (int i = 0; i < array_length(graph->edges); i++)
        text += (i ? " " : "") + std::to_string(array_item(re_edge_t*, graph->edges, i)->weight);
    return text;
}

} // namespace retime_test

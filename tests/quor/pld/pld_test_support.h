// Helpers of the pld tests: the environment started once per program,
// networks from BLIF text or from the fixtures, nodes found by name, and the
// comparison of two networks' functions.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../environment_once.h"
#include "error/error.h"
#include "io/io.h"
#include "network/network.h"
#include "pld/pld_internal.h"

namespace pld_test {

using network_ptr = std::unique_ptr<network_t, void (*)(network_t*)>;
inline network_ptr owned(network_t* network) { return network_ptr(network, network_free); }

// A network read from BLIF text.
inline network_ptr network_of_blif(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    EXPECT_EQ(read_blif(file, &network), 1) << text;
    fclose(file);
    read_register_filename(nullptr);
    return owned(network);
}

// The path of a fixture of the pld tests.
inline std::string fixture_path(const std::string& name) {
    const char* dir = getenv("TESTS_DIR");
    return std::string(dir ? dir : ".") + "/fixtures/" + name;
}

// A network read from a fixture file.
inline network_ptr network_of_fixture(const std::string& name) {
    network_t* network = io_read_blif_file(fixture_path(name).c_str());
    EXPECT_NE(network, nullptr) << name;
    return owned(network);
}

// The node of a long name.
inline node_t* node_named(network_t* network, const char* name) {
    node_t* node = network_find_node(network, name);
    EXPECT_NE(node, nullptr) << name;
    return node;
}

// The node of a long name, or the node driving the output of that name.
inline node_t* internal_named(network_t* network, const char* name) {
    node_t* node = node_named(network, name);
    return node && node_type(node) == NODE_PO ? node_get_fanin(node, 0) : node;
}

// Whether two networks compute the same functions at their outputs; the
// error buffer's reason otherwise.
inline ::testing::AssertionResult same_functions(network_t* a, network_t* b) {
    error_init();
    if (network_verify(a, b, 1))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (error_string() ? error_string() : "differ");
}

// The long names of an array of nodes, separated by blanks.
inline std::string names_of(array_t* nodes) {
    std::string names;
    for (int i = 0; i < array_length(nodes); i++)
        names += (i ? " " : "") + std::string(node_long_name(array_item(node_t*, nodes, i)));
    return names;
}

} // namespace pld_test

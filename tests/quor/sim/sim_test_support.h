// Helpers of the simulation tests: the whole environment started once per
// test program, and networks built from node tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../network/network_test_support.h"
#include "network/network.h"
#include "sim/sim.h"

namespace sim_test {

// The environment as the converter starts it, once for the program.
inline bool start_once() { return quor_test::start_environment_once(); }

// The environment's fatal report from `unit`, whatever the line.
inline std::string fatal_report(const std::string& unit, const std::string& message) {
    std::string head = quor_test::exact("Fatal error: file " + unit + ", line ");
    std::string tail = quor_test::exact("\n" + message + "\n");
    return head.substr(0, head.size() - 1) + "[0-9]+" + tail.substr(1);
}

// A network of inputs named a, b, c, ... and one output f computing the
// cover (cube texts over the inputs, as network_test::add_cube reads them).
inline network_t* cover_network(int inputs, const std::vector<std::string>& cubes) {
    network_t* network = network_alloc();
    std::vector<node_t*> fanins;
    for (int i = 0; i < inputs; i++)
        fanins.push_back(network_test::add_input(network, std::string(1, (char)('a' + i)).c_str()));
    node_t* node = network_test::add_internal(network, "n", fanins, cubes);
    if (cubes.empty())
        node->F = sf_new(0, 2 * inputs);
    network_test::add_output(network, node, "f");
    return network;
}

// A chain of `length` inverters from input a to output f.
inline network_t* inverter_chain(int length) {
    network_t* network = network_alloc();
    node_t* last = network_test::add_input(network, "a");
    for (int i = 0; i < length; i++)
        last =
            network_test::add_internal(network, ("n" + std::to_string(i)).c_str(), {last}, {"0"});
    network_test::add_output(network, last, "f");
    return network;
}

} // namespace sim_test

// The don't-care network operations, checked with truth tables: outputs ORed
// with their don't-care functions, and the don't-care function of one output
// over the network's inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::invariant_faults;
using network_test::truth_table;

// The truth table of a network's output over its inputs named a, b, c.
std::string output_table(network_t* network, const char* output) {
    std::vector<node_t*> inputs;
    for (const char* name : {"a", "b", "c"})
        inputs.push_back(network_find_node(network, name));
    return truth_table(network_find_node(network, output), inputs);
}

// Inputs a, b, c; outputs f = a b, g = a c, h = b (driven by the input).
// The don't-care network has inputs a, b, c and z (which the network lacks)
// and outputs g and h: h driven by its input c, and g = a' b + z, in two
// levels or, when `collapsed`, by one node over the inputs.
network_t* network_with_dont_cares(bool collapsed) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    add_output(network, add_internal(network, "fd", {a, b}, {"11"}), "f");
    add_output(network, add_internal(network, "gd", {a, c}, {"11"}), "g");
    add_output(network, b, "h");

    network_t* dc = network->dc_network = network_alloc();
    node_t* dc_a = add_input(dc, "a");
    node_t* dc_b = add_input(dc, "b");
    node_t* dc_c = add_input(dc, "c");
    node_t* dc_z = add_input(dc, "z");
    node_t* dc_g;
    if (collapsed) {
        dc_g = add_internal(dc, "d", {dc_z, dc_b, dc_a}, {"-10", "1--"});
    } else {
        node_t* first = add_internal(dc, "d1", {dc_a, dc_b}, {"01"});
        dc_g = add_internal(dc, "d2", {first, dc_z}, {"1-", "-1"});
    }
    add_output(dc, dc_g, "g");
    add_output(dc, dc_c, "h");
    return network;
}

TEST(NetworkDc, OutputsAreOredWithTheirDontCareFunctions) {
    for (bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed ? "collapsed" : "two levels");
        network_t* network = network_with_dont_cares(collapsed);
        network_t* ored = or_net_dcnet(network);

        /* f has no partner; g is a c + a' b; h is b + c */
        EXPECT_EQ(output_table(ored, "f"), "00000011");
        EXPECT_EQ(output_table(ored, "g"), "00110101");
        EXPECT_EQ(output_table(ored, "h"), "01110111");
        EXPECT_EQ(network_num_pi(ored), 3);
        EXPECT_EQ(network_num_po(ored), 3);
        EXPECT_EQ(invariant_faults(ored), "");
        ASSERT_NE(ored->dc_network, nullptr);
        EXPECT_EQ(invariant_faults(ored->dc_network), "");

        /* the network itself is unchanged */
        EXPECT_EQ(output_table(network, "g"), "00000101");
        EXPECT_EQ(output_table(network, "h"), "00110011");
        network_free(ored);
        network_free(network);
    }
}

TEST(NetworkDc, WithoutADontCareNetworkTheCopyIsPlain) {
    network_t* network = network_with_dont_cares(false);
    network_free(network->dc_network);
    network->dc_network = nullptr;
    network_t* copy = or_net_dcnet(network);
    EXPECT_EQ(output_table(copy, "g"), "00000101");
    EXPECT_EQ(network_num_internal(copy), network_num_internal(network));
    network_free(copy);
    network_free(network);
}

TEST(NetworkDc, DontCareFunctionOfOneOutputOverTheInputs) {
    network_t* network = network_with_dont_cares(true);
    st_table_t* table = attach_dcnetwork_to_network(network);
    struct Case {
        const char* what;
        const char* output;
        st_table_t* table;
        const char* function;
    };
    const Case cases[] = {
        {"an output without a partner", "f", table, "00000000"},
        {"no pairing table", "g", nullptr, "00000000"},
        {"a driver over don't-care inputs", "g", table, "00110000"},
        {"a don't-care input as driver gives 0", "h", table, "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* output = network_find_node(network, c.output);
        node_t* function = find_ex_dc(output, c.table);
        EXPECT_EQ(function->network, nullptr);
        EXPECT_EQ(function->name, nullptr);
        for (int i = 0; i < function->nin; i++)
            EXPECT_EQ(function->fanin[i]->network, network);
        std::vector<node_t*> inputs;
        for (const char* name : {"a", "b", "c"})
            inputs.push_back(network_find_node(network, name));
        EXPECT_EQ(truth_table(function, inputs), c.function);
        node_free(function);
    }
    st_free_table(table);
    network_free(network);
}

} // namespace

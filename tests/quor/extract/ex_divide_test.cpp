// Substitution of a new divisor into the nodes of the extraction network:
// which targets take it, whether it joins the network, and its diagnostics
// at each debug level.
#include <gtest/gtest.h>

#include <string>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "../quor_streams.h"
#include "extract/extract.h"
#include "extract_test_support.h"
#include "network/network.h"

namespace {

using extract_test::matrix_of;
using network_test::add_input;
using network_test::add_internal;
using network_test::invariant_faults;
using network_test::node_of;

// Inputs a, b, c, d (indices 0 to 3); f = a b + a c + d (index 4) and
// k = a d (index 5).
network_t* division_network() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* d = add_input(network, "d");
    add_internal(network, "f", {a, b, c, d}, {"11--", "1-1-", "---1"});
    add_internal(network, "k", {a, d}, {"11"});
    return network;
}

// The divisor b + c in the columns of inputs b and c.
sm_matrix_t* b_plus_c() { return matrix_of({{2}, {4}}); }

array_t* targets_of(std::initializer_list<int> indices) {
    array_t* targets = array_make(int, 2);
    for (int index : indices)
        array_store_last(int, targets, index);
    return targets;
}

std::string printed_node(node_t* node) { return node_test::printed(node_print, node); }

TEST(ExtractDivide, DivisorThatDividesNothingIsDropped) {
    network_t* network = division_network();
    ex_setup_globals(network, 0);
    sm_matrix_t* D = b_plus_c();
    array_t* targets = targets_of({5});
    int nodes = lsLength(network->nodes);

    int result = 0;
    auto texts = quor_test::quor_streams_of(
        [&] { result = ex_divide_function_into_network(D, targets, nullptr, 1); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(texts.first, "warning: divided only 0 of 1\n");
    EXPECT_EQ(lsLength(network->nodes), nodes);
    EXPECT_EQ(node_test::rhs(network_find_node(network, "k")), "a d");

    array_free(targets);
    sm_free_space(D);
    ex_free_globals(0);
    network_free(network);
}

TEST(ExtractDivide, DivisorJoinsTheNetworkWithItsDiagnostics) {
    for (int debug = 0; debug <= 3; debug++) {
        SCOPED_TRACE("debug " + std::to_string(debug));
        network_t* network = division_network();
        node_t* f = network_find_node(network, "f");
        node_t* k = network_find_node(network, "k");
        ex_setup_globals(network, 0);
        sm_matrix_t* D = b_plus_c();
        array_t* targets = targets_of({4, 5});

        int result = 0;
        auto texts = quor_test::quor_streams_of(
            [&] { result = ex_divide_function_into_network(D, targets, nullptr, debug); });

        /* the divisor is the next index, internal in the network, read by f */
        ASSERT_EQ(result, 6);
        node_t* divisor = nodeindex_nodeof(global_node_index, 6);
        EXPECT_EQ(divisor->network, network);
        EXPECT_EQ(divisor->type, NODE_INTERNAL);
        EXPECT_EQ(node_test::rhs(divisor), "b + c");
        EXPECT_EQ(node_test::rhs(f), std::string(divisor->name) + " a + d");
        EXPECT_EQ(invariant_faults(network), "");

        /* what each level prints */
        std::string divisor_line = "     " + std::string(divisor->name) + " = b + c\n";
        std::string expected;
        if (debug > 1)
            expected += "\nnew factor is" + divisor_line + "fanout #0 is f\nliterals = 5\n";
        if (debug > 2)
            expected += "     f = a b + a c + d\nAfter weak division\n" + printed_node(f) +
                        "literals = 3\n";
        if (debug > 1)
            expected += "fanout #1 is k\nliterals = 2\n";
        if (debug > 2)
            expected += "     k = a d\n";
        if (debug > 1)
            expected += "***** DID NOT DIVIDE *****\n";
        if (debug > 2)
            expected += "After weak division\n     k = a d\nliterals = 2\n";
        if (debug > 0)
            expected += "warning: divided only 1 of 2\n";
        EXPECT_EQ(texts.first, expected);
        EXPECT_EQ(node_test::rhs(k), "a d");

        array_free(targets);
        sm_free_space(D);
        ex_free_globals(0);
        network_free(network);
    }
}

TEST(ExtractDivide, CoveredCubesOfTheSavedFunctionAreAddedBack) {
    /* f lost its cube a b to an earlier divisor; the row of f lists cube 0
       of its saved function a b + a c + d */
    network_t* network = division_network();
    node_t* f = network_find_node(network, "f");
    ex_setup_globals(network, 1);
    node_replace(f, node_of(nullptr, {f->fanin[0], f->fanin[2], f->fanin[3]}, {"11-", "--1"}));
    sm_matrix_t* D = b_plus_c();
    array_t* targets = targets_of({4});
    array_t* rows = array_make(sm_row_t*, 1);
    sm_row_t* covered = sm_row_alloc();
    sm_row_insert(covered, 0);
    array_store_last(sm_row_t*, rows, covered);

    int result = 0;
    auto texts = quor_test::quor_streams_of(
        [&] { result = ex_divide_function_into_network(D, targets, rows, 2); });
    ASSERT_EQ(result, 6);
    node_t* divisor = nodeindex_nodeof(global_node_index, 6);
    EXPECT_EQ(node_test::rhs(f), std::string(divisor->name) + " a + d");
    EXPECT_EQ(node_test::rhs(array_item(node_t*, global_old_fct, 4)), "a b + a c + d");

    /* the cubes added back are printed as a node of their own */
    std::string out = texts.first;
    std::string head = "\nnew factor is     " + std::string(divisor->name) +
                       " = b + c\nfanout #0 is f\nliterals = 3\ncovers cubes  0\n"
                       "duplicating these cubes ...\n     [";
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_NE(out.find("] = a b\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("DID NOT DIVIDE"), std::string::npos) << out;

    sm_row_free(covered);
    array_free(rows);
    array_free(targets);
    sm_free_space(D);
    ex_free_globals(1);
    network_free(network);
}

} // namespace

// Delay records made on first use: the nodes of a network read from BLIF or
// copied start without a record unless the text or the source gave them
// one, and the settings, the queries and the analysis answer as they do for
// nodes that got a record at allocation.
#include <gtest/gtest.h>

#include <string>

#include "../io/io_test_support.h"
#include "delay/delay_internal.h"
#include "delay_test_support.h"

namespace {

using namespace delay_test;

// The long names of the nodes that carry a delay record, in node order.
std::string nodes_with_records(network_t* network) {
    std::string names;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->delay_slot)
            names += std::string(names.empty() ? "" : " ") + node->name;
    }
    return names;
}

const char chain_text[] = ".model chain\n"
                          ".inputs a b\n"
                          ".outputs y\n"
                          ".input_arrival a 1 2\n"
                          ".names a b x\n"
                          "11 1\n"
                          ".names x b y\n"
                          "1- 1\n"
                          "-0 1\n"
                          ".end\n";

TEST(DeferredDelayRecords, ReadAndCopiedNodesGetRecordsOnFirstUse) {
    start_delay();
    io_test::ReadOutcome read = io_test::read_blif_text(chain_text);
    ASSERT_EQ(read.status, 1) << read.errors;
    network_t* network = read.network;

    /* only the input given an arrival time carries a record, in the copy too */
    EXPECT_EQ(nodes_with_records(network), "a");
    network_t* copy = network_dup(network);
    EXPECT_EQ(nodes_with_records(copy), "a");
    EXPECT_EQ(delay_get_parameter(network_find_node(copy, "a"), DELAY_ARRIVAL_FALL), 2.0);

    /* a setting makes the record of the node it is given on */
    node_t* b = network_find_node(copy, "b");
    delay_set_parameter(b, DELAY_ARRIVAL_RISE, 0.5);
    delay_set_parameter(b, DELAY_ARRIVAL_FALL, 0.5);
    EXPECT_EQ(nodes_with_records(copy), "a b");

    /* the analysis makes the others, with the times of the unit model */
    ASSERT_TRUE(delay_trace(copy, DELAY_MODEL_UNIT));
    node_t* x = network_find_node(copy, "x");
    EXPECT_NE(x->delay_slot, nullptr);
    EXPECT_EQ(time_text(delay_arrival_time(x)), "(2 3)");
    EXPECT_EQ(time_text(delay_arrival_time(network_get_po(copy, 0))), "(3 4)");
    ASSERT_TRUE(delay_trace(network, DELAY_MODEL_UNIT));
    EXPECT_EQ(time_text(delay_arrival_time(network_get_po(network, 0))), "(3 4)");

    /* a copy of traced nodes keeps their times */
    network_t* traced_copy = network_dup(copy);
    EXPECT_EQ(times_of(traced_copy), times_of(copy));
    network_free(traced_copy);
    network_free(copy);
    network_free(network);
}

TEST(DeferredDelayRecords, DeferralScopesNest) {
    start_delay();
    node_t* nodes[4];
    {
        delay_records_deferred_t outer;
        {
            delay_records_deferred_t inner;
            nodes[0] = node_alloc();
        }
        nodes[1] = node_alloc();
    }
    nodes[2] = node_alloc();
    EXPECT_EQ(nodes[0]->delay_slot, nullptr);
    EXPECT_EQ(nodes[1]->delay_slot, nullptr);
    EXPECT_NE(nodes[2]->delay_slot, nullptr);

    /* a node without a record answers from the defaults, then gets one */
    EXPECT_EQ(delay_get_parameter(nodes[0], DELAY_BLOCK_RISE), DELAY_NOT_SET);
    EXPECT_NE(nodes[0]->delay_slot, nullptr);
    nodes[3] = node_dup(nodes[1]);
    EXPECT_EQ(nodes[3]->delay_slot, nullptr);
    for (node_t* node : nodes)
        node_free(node);
}

} // namespace

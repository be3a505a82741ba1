// Copies and release of whole networks: what a copy keeps, what it
// rebuilds, and a copy-and-release loop over a large network for the leak
// checker.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "network/network.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::fanouts_of;
using network_test::invariant_faults;
using network_test::names_of;

TEST(NetworkDup, CopyKeepsNamesOrdersAndRebuildsFanouts) {
    EXPECT_EQ(network_dup(nullptr), nullptr);
    network_free(nullptr);

    network_t* network = network_alloc();
    network_set_name(network, "model");
    network->area = 12.5;
    network->area_given = 1;
    node_t* b = add_input(network, "b");
    node_t* a = add_input(network, "a");
    node_t* f = add_internal(network, "f", {a, b}, {"1-", "01"});
    node_t* g = add_internal(network, "g", {f, a}, {"11"});
    add_internal(network, "h", {a, f}, {"01"});
    network_add_fake_primary_output(network, g);
    network_add_fake_primary_output(network, f);
    /* g's use of a moves to the end of a's fanout list */
    node_patch_fanin(g, a, b);
    node_patch_fanin(g, b, a);
    network_add_bdd(network, network);
    network->dc_network = network_alloc();
    add_input(network->dc_network, "a");
    network->original = network_alloc();

    network_t* copy = network_dup(network);
    EXPECT_EQ(invariant_faults(copy), "");
    EXPECT_STREQ(network_name(copy), "model");
    EXPECT_NE(copy->name, network->name);
    EXPECT_EQ(copy->area, 12.5);
    EXPECT_EQ(copy->area_given, 1);
    EXPECT_EQ(lsLength(network_bdd_list(copy)), 0);
    EXPECT_EQ(names_of(copy->nodes), names_of(network->nodes));
    EXPECT_EQ(names_of(copy->pi), "b a");
    EXPECT_EQ(names_of(copy->po), names_of(network->po));

    /* every source node points at its copy, which has its names and copied covers */
    std::set<node_t*> copies;
    for (lsHandle_t* item = copy->nodes->first; item; item = item->next)
        copies.insert((node_t*)item->data);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        SCOPED_TRACE(node->name);
        ASSERT_TRUE(copies.count(node->copy));
        EXPECT_STREQ(node->copy->name, node->name);
        EXPECT_STREQ(node->copy->short_name, node->short_name);
        EXPECT_EQ(node->copy->type, node->type);
        EXPECT_TRUE(node->F == nullptr || (node->copy->F && node->copy->F != node->F));
        for (int i = 0; i < node->nin; i++)
            EXPECT_EQ(node->copy->fanin[i], node->fanin[i]->copy);
    }

    /* fanouts rebuilt from the fanins in node-list order */
    EXPECT_EQ(fanouts_of(a), "f:0 h:0 g:1");
    EXPECT_EQ(fanouts_of(a->copy), "f:0 g:1 h:0");
    EXPECT_EQ(fanouts_of(f->copy), fanouts_of(f));

    /* the networks it carries are copies too */
    ASSERT_NE(copy->dc_network, nullptr);
    EXPECT_NE(copy->dc_network, network->dc_network);
    EXPECT_EQ(names_of(copy->dc_network->pi), "a");
    ASSERT_NE(copy->original, nullptr);
    EXPECT_NE(copy->original, network->original);

    /* independent: the source can go first */
    network_free(network);
    EXPECT_EQ(invariant_faults(copy), "");
    network_free(copy);
}

TEST(NetworkDup, CopyAndReleaseOfALargeNetworkLeaveNothingBehind) {
    network_t* network = network_test::generated_network(100000);
    EXPECT_EQ(lsLength(network->nodes), 100000);
    for (int round = 0; round < 2; round++) {
        network_t* copy = network_dup(network);
        ASSERT_EQ(lsLength(copy->nodes), 100000);
        network_free(copy);
    }
    network_free(network);
}

} // namespace

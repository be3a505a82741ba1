// Deleting unused nodes and latches: network_cleanup and network_ccleanup.
#include <gtest/gtest.h>

#include <string>

#include "latch/latch.h"
#include "network/network.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::invariant_faults;
using network_test::names_of;

// Inputs a and q; f = a read by output o; an unused chain n1 <- n2 <- n3
// over a, added in that order so that each round frees only the last; a
// latch from li (driven by d = a) to q, whose output q feeds nothing.
struct Untidy {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    node_t* f = add_internal(network, "f", {a}, {"1"});
    node_t* o = add_output(network, f, "o");
    node_t* n1 = add_internal(network, "n1", {a}, {"0"});
    node_t* n2 = add_internal(network, "n2", {n1}, {"0"});
    node_t* n3 = add_internal(network, "n3", {n2}, {"0"});
    node_t* d = add_internal(network, "d", {a}, {"0"});
    node_t* li = add_output(network, d, "li");
    latch_t* latch = nullptr;

    Untidy() { network_create_latch(network, &latch, li, q); }
    ~Untidy() { network_free(network); }
};

TEST(NetworkCleanup, UnusedNodesGoRoundAfterRoundAndUnreadLatchesWithCleanupOnly) {
    struct Case {
        const char* title;
        int (*cleanup)(network_t*);
        const char* nodes_left;
        int latches_left;
    };
    const Case cases[] = {
        {"cleanup", network_cleanup, "a f o", 0},
        {"ccleanup", network_ccleanup, "a q f o d li", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Untidy untidy;
        EXPECT_EQ(c.cleanup(untidy.network), 1);
        EXPECT_EQ(names_of(untidy.network->nodes), c.nodes_left);
        EXPECT_EQ(lsLength(untidy.network->latch), c.latches_left);
        EXPECT_EQ(invariant_faults(untidy.network), "");
    }
}

TEST(NetworkCleanup, LatchRemovalFreesTheDontCareNetwork) {
    Untidy untidy;
    network_t* dc = network_alloc();
    node_t* q = add_input(dc, "q");
    add_output(dc, add_internal(dc, "x", {q}, {"1"}), "o");
    untidy.network->dc_network = dc;

    EXPECT_EQ(network_ccleanup(untidy.network), 1);
    EXPECT_EQ(untidy.network->dc_network, dc);
    EXPECT_EQ(network_cleanup(untidy.network), 1);
    EXPECT_EQ(untidy.network->dc_network, nullptr);
}

TEST(NetworkCleanup, ACleanNetworkGivesZeroAndStaysAsItIs) {
    Untidy untidy;
    network_t* network = untidy.network;
    network_cleanup(network);
    const std::string nodes = names_of(network->nodes);
    EXPECT_EQ(network_cleanup(network), 0);
    EXPECT_EQ(network_ccleanup(network), 0);
    EXPECT_EQ(names_of(network->nodes), nodes);
    EXPECT_EQ(invariant_faults(network), "");

    /* a latch whose output is read stays with either */
    network_t* looped = network_alloc();
    node_t* q = add_input(looped, "q");
    node_t* n = add_internal(looped, "n", {q}, {"0"});
    add_output(looped, n, "o");
    latch_t* latch = nullptr;
    network_create_latch(looped, &latch, add_output(looped, n, "li"), q);
    EXPECT_EQ(network_cleanup(looped), 0);
    EXPECT_EQ(network_ccleanup(looped), 0);
    EXPECT_EQ(names_of(looped->nodes), "q n o li");
    EXPECT_EQ(lsLength(looped->latch), 1);
    network_free(looped);
}

} // namespace

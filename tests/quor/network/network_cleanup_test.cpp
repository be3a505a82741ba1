// Deleting unused nodes and latches: network_cleanup and network_ccleanup.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// The ids of the nodes released while `released` is set, in order.
std::vector<int>* released = nullptr;

void record_release(node_t* node, node_t*) {
    if (released)
        released->push_back(node->id);
}

// The order in which rounds of deletion, each a walk of the node list that
// deletes every internal node nothing reads at the moment it is reached,
// release the nodes, worked out on a copy of the structure.
std::vector<int> rounds_of_deletion(network_t* network) {
    struct entry_t {
        int id;
        bool internal;
        std::vector<node_t*> fanins;
        bool gone = false;
    };
    std::vector<entry_t> list;
    std::map<node_t*, int> readers;
    std::map<node_t*, std::size_t> position;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        position[node] = list.size();
        list.push_back({node->id, node->type == NODE_INTERNAL, {}});
        for (int i = 0; i < node->nin; i++) {
            list.back().fanins.push_back(node->fanin[i]);
            readers[node->fanin[i]]++;
        }
    }
    std::vector<node_t*> at(list.size());
    for (auto& [node, k] : position)
        at[k] = node;
    std::vector<int> order;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t k = 0; k < list.size(); k++) {
            entry_t& entry = list[k];
            if (entry.gone || !entry.internal || readers[at[k]] > 0)
                continue;
            entry.gone = changed = true;
            order.push_back(entry.id);
            for (node_t* fanin : entry.fanins)
                readers[fanin]--;
        }
    }
    return order;
}

// A network of `size` nodes over four inputs, each internal node reading
// one to three nodes of lower rank (most of them close by), one output in
// forty. The list holds the nodes in the order of their ranks shuffled
// within runs of sixteen, so that some fanins come after their readers; the
// ids grow along the list unless `shuffled`, where the nodes were made in a
// random order.
network_t* tangled_network(int size, unsigned seed, bool shuffled) {
    std::mt19937 random(seed);
    std::vector<node_t*> made(size); // by place in the list
    std::vector<int> making(size);
    for (int k = 0; k < size; k++)
        making[k] = k;
    if (shuffled)
        std::shuffle(making.begin(), making.end(), random);
    for (int k : making)
        made[k] = node_alloc();
    std::vector<int> rank_at(size), place_of(size);
    for (int k = 0; k < size; k++)
        rank_at[k] = k;
    for (int k = 0; k < size; k += 16)
        std::shuffle(rank_at.begin() + k, rank_at.begin() + std::min(size, k + 16), random);
    for (int k = 0; k < size; k++)
        place_of[rank_at[k]] = k;

    network_t* network = network_alloc();
    const int inputs = 4;
    for (int k = 0; k < size; k++) {
        node_t* node = made[k];
        int rank = rank_at[k];
        node->name = util_strsav(("n" + std::to_string(k)).c_str());
        if (rank < inputs) {
            network_add_primary_input(network, node);
            continue;
        }
        node->nin = 1 + (int)(random() % 3);
        node->fanin = ALLOC(node_t*, node->nin);
        std::string cube;
        for (int i = 0; i < node->nin; i++) {
            int window = random() % 4 ? std::min(rank, 8) : rank;
            node->fanin[i] = made[place_of[rank - 1 - (int)(random() % window)]];
            cube += '1';
        }
        node->F = network_test::cover_of(node->nin, {cube});
        network_add_node(network, node);
    }
    for (int rank = size - 1; rank >= inputs; rank -= 40)
        network_add_primary_output(network, made[place_of[rank]]);
    return network;
}

TEST(NetworkCleanup, UnusedNodesGoInTheOrderOfRoundsOfWalks) {
    static bool registered = false;
    if (!registered) {
        node_register_daemon(DAEMON_FREE, record_release);
        registered = true;
    }
    struct Case {
        int size;
        unsigned seed;
        bool shuffled;
        int (*cleanup)(network_t*);
    };
    const Case cases[] = {
        {60, 1, false, network_ccleanup}, {400, 2, false, network_cleanup},
        {400, 3, true, network_ccleanup}, {2000, 4, false, network_ccleanup},
        {2000, 5, true, network_cleanup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " seed " + std::to_string(c.seed));
        network_t* network = tangled_network(c.size, c.seed, c.shuffled);
        std::vector<int> expected = rounds_of_deletion(network);
        ASSERT_GT(expected.size(), 10u);
        std::vector<int> order;
        released = &order;
        EXPECT_EQ(c.cleanup(network), 1);
        released = nullptr;
        EXPECT_EQ(order, expected);
        EXPECT_EQ(invariant_faults(network), "");
        network_free(network);
    }
}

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

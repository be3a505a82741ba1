// The node record: ids, copies, fanin replacement, fanout lists, cover
// access and node daemons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::fanouts_of;
using network_test::invariant_faults;
using network_test::node_of;

TEST(Node, IdsAreConsecutiveAndACopyGetsANewOne) {
    node_t* first = node_alloc();
    node_t* second = node_alloc();
    EXPECT_EQ(second->id, first->id + 1);
    EXPECT_EQ(first->type, NODE_UNASSIGNED);
    EXPECT_EQ(lsLength(first->fanout), 0);

    node_t* copy = node_dup(second);
    EXPECT_EQ(copy->id, second->id + 1);
    EXPECT_EQ(copy->nin, 0);
    EXPECT_EQ(copy->fanin, nullptr);
    EXPECT_EQ(node_dup(nullptr), nullptr);
    for (node_t* node : {first, second, copy})
        node_free(node);
}

TEST(Node, CopyKeepsFaninsNamesFlagsAndCopiesCovers) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, b}, {"1-", "01"});
    f->D = network_test::cover_of(2, {"11"});
    f->fanins_distinct = 1;
    f->cover_minimal = 1;

    node_t* copy = node_dup(f);
    EXPECT_STREQ(copy->name, "f");
    EXPECT_NE(copy->name, f->name);
    EXPECT_STREQ(copy->short_name, f->short_name);
    EXPECT_EQ(copy->type, NODE_INTERNAL);
    EXPECT_EQ(copy->fanins_distinct, 1);
    EXPECT_EQ(copy->cover_minimal, 1);
    ASSERT_EQ(copy->nin, 2);
    EXPECT_NE(copy->fanin, f->fanin);
    EXPECT_EQ(copy->fanin[0], a);
    EXPECT_EQ(copy->fanin[1], b);

    /* covers equal in content, owned by the copy */
    ASSERT_NE(copy->F, f->F);
    ASSERT_EQ(copy->F->count, 2);
    for (int i = 0; i < 2; i++)
        EXPECT_TRUE(setp_equal(sf_set(copy->F, i), sf_set(f->F, i)));
    ASSERT_NE(copy->D, nullptr);
    EXPECT_NE(copy->D, f->D);
    EXPECT_EQ(copy->R, nullptr);

    /* outside any network, with no fanout records of its own or at its fanins */
    EXPECT_EQ(copy->network, nullptr);
    EXPECT_EQ(copy->copy, nullptr);
    EXPECT_EQ(lsLength(copy->fanout), 0);
    EXPECT_EQ(fanouts_of(a), "f:0");
    node_free(copy);
    network_free(network);
}

TEST(Node, PatchFaninReplacesTheFirstPositionOnly) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, a}, {"10"});
    f->fanins_distinct = 1;

    EXPECT_EQ(node_patch_fanin(f, b, a), 0); // b is no fanin of f
    EXPECT_EQ(node_patch_fanin(f, a, b), 1);
    EXPECT_EQ(f->fanin[0], b);
    EXPECT_EQ(f->fanin[1], a);
    EXPECT_EQ(f->fanins_distinct, 0);
    EXPECT_EQ(fanouts_of(a), "f:1");
    EXPECT_EQ(fanouts_of(b), "f:0");
    EXPECT_EQ(invariant_faults(network), "");

    /* by position: nin is past the end and changes nothing */
    EXPECT_EQ(node_patch_fanin_index(f, 2, b), 0);
    EXPECT_EQ(node_patch_fanin_index(f, -1, b), 0);
    EXPECT_EQ(f->fanin[1], a);
    EXPECT_EQ(node_patch_fanin_index(f, 1, b), 1);
    EXPECT_EQ(fanouts_of(a), "");
    EXPECT_EQ(fanouts_of(b), "f:0 f:1");
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(Node, FanoutsFollowTheOrderOfAddition) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* x = add_internal(network, "x", {a, b}, {"11"});
    add_internal(network, "y", {b, a}, {"11"});
    add_internal(network, "z", {a, a}, {"10"}); // the last fanin enters first

    EXPECT_EQ(fanouts_of(a), "x:0 y:1 z:1 z:0");
    EXPECT_EQ(node_num_fanout(a), 4);
    EXPECT_STREQ(node_get_fanout(a, 1)->name, "y");

    std::string seen;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    foreach_fanout_pin(a, gen, fanout, pin) seen += std::string(fanout->name) + std::to_string(pin);
    EXPECT_EQ(seen, "x0y1z1z0");

    /* fanin access */
    EXPECT_EQ(node_get_fanin(x, 1), b);
    EXPECT_EQ(node_get_fanin_index(x, b), 1);
    EXPECT_EQ(node_get_fanin_index(x, x), -1);
    std::vector<node_t*> fanins;
    int i;
    node_t* fanin;
    foreach_fanin(x, i, fanin) fanins.push_back(fanin);
    EXPECT_EQ(fanins, (std::vector<node_t*>{a, b}));
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(Node, CubesAndLiteralsReadBackFromTheCover) {
    node_t* f = node_of("f", {nullptr, nullptr, nullptr}, {"10-", "-01"});
    struct Case {
        int cube, variable, literal;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 2}, {1, 0, 2}, {1, 1, 0}, {1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cube) + "/" + std::to_string(c.variable));
        EXPECT_EQ(node_get_literal(node_get_cube(f, c.cube), c.variable), c.literal);
    }
    node_free(f);
}

// Daemon calls are recorded as text: kind letter, daemon number, node id
// and, for copies, the copy's id.
std::string daemon_calls;

void record(const char* daemon, node_t* node, node_t* copy) {
    daemon_calls += std::string(daemon) + ":" + std::to_string(node->id) +
                    (copy ? ">" + std::to_string(copy->id) : "") + " ";
}

TEST(Node, DaemonsOfOneKindRunNewestFirst) {
    node_register_daemon(DAEMON_ALLOC, [](node_t* n, node_t* c) { record("a1", n, c); });
    node_register_daemon(DAEMON_ALLOC, [](node_t* n, node_t* c) { record("a2", n, c); });
    node_register_daemon(DAEMON_FREE, [](node_t* n, node_t* c) { record("f1", n, c); });
    node_register_daemon(DAEMON_DUP, [](node_t* n, node_t* c) { record("d1", n, c); });
    node_register_daemon(DAEMON_INVALID, [](node_t* n, node_t* c) { record("i1", n, c); });
    node_register_daemon(DAEMON_INVALID, [](node_t* n, node_t* c) { record("i2", n, c); });

    node_t* node = node_alloc();
    int id = node->id;
    node->D = network_test::cover_of(1, {"1"});
    node->R = network_test::cover_of(1, {"0"});
    node->fanins_distinct = node->flag_reserved = node->cover_minimal = 1;
    node_invalid(node);
    EXPECT_EQ(node->D, nullptr);
    EXPECT_EQ(node->R, nullptr);
    EXPECT_EQ(node->fanins_distinct + node->flag_reserved + node->cover_minimal, 0);

    node_t* copy = node_dup(node);
    node_free(copy);
    node_free(node);
    node_discard_all_daemons();
    node_free(node_alloc()); // no daemon left

    std::string n = std::to_string(id), c = std::to_string(id + 1);
    EXPECT_EQ(daemon_calls, "a2:" + n + " a1:" + n + " i2:" + n + " i1:" + n + " a2:" + c +
                                " a1:" + c + " d1:" + n + ">" + c + " f1:" + c + " f1:" + n + " ");
}

} // namespace

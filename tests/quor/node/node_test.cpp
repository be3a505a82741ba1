// The node record: ids, copies, package slots, fanin replacement, fanout
// lists, cover access and node daemons.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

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

// A node's records at its fanins live in one block made for its fanin
// count; the counts change under it by replacement, and released blocks are
// taken again by other nodes. Each row gives the fanin counts a node takes
// in turn (over inputs i0, i1, ...; 7 and more are past the pooled sizes).
TEST(Node, FaninRecordBlocksFollowTheFaninCount) {
    const std::vector<std::vector<int>> rows = {
        {1, 6, 7, 2}, {8, 3, 1, 5}, {2, 2, 9, 4}, {4, 1, 6, 6}};
    for (const std::vector<int>& counts : rows) {
        network_t* network = network_alloc();
        std::vector<node_t*> inputs;
        for (int i = 0; i < 10; i++)
            inputs.push_back(add_input(network, ("i" + std::to_string(i)).c_str()));
        lsList_t* list_of_i0 = inputs[0]->fanout; // stays where it is
        node_t* f = add_internal(network, "f", {inputs[0]}, {"1"});
        std::string trail;
        for (int count : counts) {
            std::vector<node_t*> fanins(inputs.begin(), inputs.begin() + count);
            node_replace(f, node_of(nullptr, fanins, {std::string(count, '1')}));
            /* a neighbour with as many fanins takes a block released before */
            node_t* g = add_internal(network, "g", fanins, {std::string(count, '0')});
            std::string expected;
            for (int i = 0; i < count; i++)
                expected += " f:" + std::to_string(i) + " g:" + std::to_string(i);
            std::string seen;
            for (int i = 0; i < count; i++)
                seen += " " + fanouts_of(inputs[i]);
            trail += std::to_string(count) + (seen == expected ? " ok " : " wrong:" + seen + " ");
            EXPECT_EQ(invariant_faults(network), "") << count;
            network_delete_node(network, g);
            EXPECT_EQ(fanouts_of(inputs[count - 1]), "f:" + std::to_string(count - 1));
        }
        std::string want;
        for (int count : counts)
            want += std::to_string(count) + " ok ";
        EXPECT_EQ(trail, want);
        EXPECT_EQ(list_of_i0, (lsList_t*)inputs[0]->fanout);
        network_free(network);
    }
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
// One slot member of the node record with its index.
struct SlotMember {
    node_slot_index_t index;
    void* (*read)(node_t*);
    void (*write)(node_t*, void*);
};

#define SLOT_MEMBER(member, index)                                                                 \
    SlotMember {                                                                                   \
        index, [](node_t* n) -> void* { return n->member; },                                       \
            [](node_t* n, void* value) { n->member = value; }                                      \
    }

// The package slots: a node nothing annotated has no side block, and writing
// null makes none; each slot member then holds what was written to it alone,
// read through the member and by index; the delay slot lives apart.
TEST(Node, PackageSlotsStartEmptyAndEachHoldsItsOwnValue) {
    const SlotMember members[] = {
        SLOT_MEMBER(sim_slot, NODE_SIM_SLOT),
        SLOT_MEMBER(factor_slot, NODE_FACTOR_SLOT),
        SLOT_MEMBER(map_slot, NODE_MAP_SLOT),
        SLOT_MEMBER(simplify_slot, NODE_SIMPLIFY_SLOT),
        SLOT_MEMBER(bdd_slot, NODE_BDD_SLOT),
        SLOT_MEMBER(act_slot, NODE_ACT_SLOT),
        SLOT_MEMBER(ite_slot, NODE_ITE_SLOT),
        SLOT_MEMBER(buffer_slot, NODE_BUFFER_SLOT),
        SLOT_MEMBER(dc_slot, NODE_DC_SLOT),
        SLOT_MEMBER(fanout_est_slot, NODE_FANOUT_EST_SLOT),
        SLOT_MEMBER(atpg_slot, NODE_ATPG_SLOT),
        SLOT_MEMBER(astg_slot, NODE_ASTG_SLOT),
    };
    static_assert(sizeof members / sizeof members[0] == NODE_SLOT_COUNT, "every slot listed");
    int values[NODE_SLOT_COUNT];

    node_t* node = node_alloc();
    for (const SlotMember& member : members) {
        member.write(node, nullptr);
        EXPECT_EQ(member.read(node), nullptr);
    }
    EXPECT_EQ(node->slot_block, nullptr);

    int delay = 0;
    node->delay_slot = &delay;
    for (int k = 0; k < NODE_SLOT_COUNT; k++) {
        members[k].write(node, &values[k]);
        for (int j = 0; j < NODE_SLOT_COUNT; j++) {
            void* expected = j <= k ? &values[j] : nullptr;
            EXPECT_EQ(members[j].read(node), expected) << "slot " << j << " after " << k;
            EXPECT_EQ(node_slot_get(node, members[j].index), expected);
        }
    }
    EXPECT_EQ(node->delay_slot, &delay);
    members[3].write(node, nullptr);
    EXPECT_EQ(node_slot_get(node, NODE_SIMPLIFY_SLOT), nullptr);
    EXPECT_EQ(node_slot_get(node, NODE_BDD_SLOT), &values[4]);
    node_free(node);
}

// A slot member reads and writes as a pointer member would: tests, casts,
// small numbers, comparisons and assignment from another node's member.
TEST(Node, SlotMembersBehaveAsPointerMembers) {
    node_t* one = node_alloc();
    node_t* two = node_alloc();
    EXPECT_FALSE(one->dc_slot);
    EXPECT_TRUE(!one->dc_slot);
    EXPECT_TRUE(one->dc_slot == nullptr && nullptr == one->dc_slot);
    EXPECT_TRUE(one->dc_slot == two->dc_slot);

    double value = 2.5;
    one->dc_slot = &value;
    EXPECT_TRUE(one->dc_slot);
    EXPECT_EQ(*(double*)one->dc_slot, 2.5);
    EXPECT_TRUE(one->dc_slot != nullptr && one->dc_slot != two->dc_slot);
    EXPECT_TRUE(one->dc_slot == &value);
    EXPECT_EQ(two->slot_block, nullptr);
    two->dc_slot = one->dc_slot;
    EXPECT_TRUE(two->dc_slot == &value);
    one->dc_slot = two->dc_slot = nullptr;
    EXPECT_EQ(node_slot_get(one, NODE_DC_SLOT), nullptr);
    EXPECT_EQ(node_slot_get(two, NODE_DC_SLOT), nullptr);

    one->sim_slot = (void*)(intptr_t)-7;
    EXPECT_EQ((int)(intptr_t)one->sim_slot, -7);
    char* blocked = ALLOC(char, 4);
    one->act_slot = blocked;
    FREE(one->act_slot);
    EXPECT_EQ(node_slot_get(one, NODE_ACT_SLOT), nullptr);
    node_free(one);
    node_free(two);
}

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

// Orderings of a network's nodes by level: the elimination order, levels,
// values and the comparisons over the ordering record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../factor/factor_test_support.h"
#include "../network/network_test_support.h"
#include "network/network.h"
#include "simplify/simplify.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::names_of;

// The from-input order's names.
std::string from_input(network_t* network) { return names_of(network_dfs_from_input(network)); }

TEST(NodeOrdering, EliminationOrder) {
    factor_test::register_daemons();

    /* inputs only: all at level 0, later in the from-input order first */
    network_t* inputs = network_alloc();
    add_input(inputs, "a");
    add_input(inputs, "b");
    add_input(inputs, "c");
    EXPECT_EQ(from_input(inputs), "a b c");
    EXPECT_EQ(names_of(order_nodes_elim(inputs)), "c b a");
    network_free(inputs);

    /* levels first, then the later node in the from-input order */
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* x = add_internal(network, "x", {a, b}, {"11"});
    node_t* y = add_internal(network, "y", {a, b}, {"1-", "-1"});
    node_t* z = add_internal(network, "z", {x, y}, {"11"});
    add_output(network, z, "o");
    std::string order = from_input(network);
    EXPECT_EQ(order, "o z x y a b");
    EXPECT_EQ(names_of(order_nodes_elim(network)), "b a y x z");

    /* the records are gone from the slot */
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        EXPECT_EQ(((node_t*)item->data)->dc_slot, nullptr);
    network_free(network);
}

TEST(NodeOrdering, LevelsAndValues) {
    factor_test::register_daemons();
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* x = add_internal(network, "x", {a, b}, {"11"});
    node_t* y = add_internal(network, "y", {x, a}, {"11", "00"});
    node_t* z = add_internal(network, "z", {y, x}, {"1-", "-1"});
    node_t* o = add_output(network, z, "o");
    add_output(network, x, "ox");
    std::vector<node_t*> nodes = {a, b, x, y, z, o};
    for (node_t* node : nodes)
        odc_alloc(node);
    find_odc_level(network);
    std::string levels;
    for (node_t* node : nodes)
        levels += std::to_string(((odc_t*)node->dc_slot)->level);
    EXPECT_EQ(levels, "001234");

    /* uses in the fanouts' factored forms; outputs count for nothing */
    EXPECT_EQ(odc_value(x), 3);
    EXPECT_EQ(odc_value(a), 3);
    EXPECT_EQ(odc_value(z), VALUE_INFINITY);
    EXPECT_EQ(odc_value(o), VALUE_INFINITY);
    for (node_t* node : nodes)
        odc_free(node);
    network_free(network);
}

TEST(NodeOrdering, Comparisons) {
    // Records (index, level, value) on nodes with 2 and 3 cubes.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* two = add_internal(network, "two", {a, b}, {"1-", "-1"});
    node_t* three = add_internal(network, "three", {a, b}, {"11", "00", "10"});
    struct Case {
        int (*compare)(const void*, const void*);
        odc_t x, y; // records of `two` and of `three`
        int sign;
    };
    const Case cases[] = {
        {level_elim_cmp, {0, 1, 0}, {1, 2, 0}, -1}, // lower level first
        {level_elim_cmp, {0, 1, 0}, {1, 1, 0}, 1},  // then higher index
        {level_node_cmp2, {0, 1, 0}, {1, 2, 0}, 1}, // higher level first
        {level_node_cmp2, {5, 1, 0}, {1, 1, 0}, -1},
        {level_node_cmp1, {0, 1, 9}, {1, 1, 3}, -1}, // then higher value
        {level_node_cmp1, {0, 1, 3}, {1, 1, 3}, 1},  // then higher index
        {level_node_cmp3, {0, 1, 0}, {1, 1, 0}, -1}, // fewer cubes
        {level_node_cmp3, {0, 2, 0}, {1, 1, 0}, 1},  // lower level first
    };
    for (const Case& t : cases) {
        odc_t x = t.x, y = t.y;
        two->dc_slot = &x;
        three->dc_slot = &y;
        int result = t.compare(&two, &three);
        EXPECT_EQ((result > 0) - (result < 0), t.sign);
        EXPECT_EQ(t.compare(&three, &two) * t.sign < 0, true);
    }
    two->dc_slot = three->dc_slot = nullptr;
    network_free(network);
}

} // namespace

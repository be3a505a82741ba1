// Cube and fanin-set utilities, network tables and the balanced tree builder
// shared by the FPGA mappers.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "../network/network_test_support.h"
#include "decomp/decomp.h"
#include "pld_test_support.h"

namespace {

// Small networks, built by hand or read from BLIF text and fixtures, are passed to the pld
// helpers, and the resulting arrays, tables and trees are compared as text, counts or pointers.
// Ownership shapes the tests: nodes made outside a network are freed one by one, while nodes
// inside one go with it. function_of and shape turn nodes into strings so that one comparison
// covers fanins and structure together. The initializer below starts the environment before the
// tests run, and the address of the variable later serves as a marker for untouched outputs.
const bool environment = quor_test::start_environment_once();

using network_test::cubes_of;
using pld_test::names_of;
using pld_test::network_of_blif;
using pld_test::network_of_fixture;
using pld_test::network_ptr;
using pld_test::internal_named;
using pld_test::node_named;

// The fanin names and cubes of a node, as "fanins: cubes".
std::string function_of(node_t* node) {
    // Fanins keep their node order, and a cube has one character for each of them: a node on a and
    // c that is 1 when both are 0 reads "a c: 00".
    std::string text;
    for (int i = 0; i < node_num_fanin(node); i++)
        text += (i ? " " : "") + std::string(node_long_name(node_get_fanin(node, i)));
    return text + ": " + cubes_of(node);
}

// A network with inputs a, b, c and one node "x" of the given cubes over
// them, driving the output.
struct ThreeInputNode {
    // The member initializer allocates the network before the constructor body runs, so the nodes
    // can be added to it there.
    network_t* network = network_alloc();
    node_t *a, *b, *c, *x;
    // Each cube string needs three characters, for a, b and c in that order: 1 is the plain
    // literal, 0 the complemented one and - an absent input.
    explicit ThreeInputNode(const std::vector<std::string>& cubes) {
        a = network_test::add_input(network, "a");
        b = network_test::add_input(network, "b");
        c = network_test::add_input(network, "c");
        x = network_test::add_internal(network, "x", {a, b, c}, cubes);
        network_test::add_output(network, x, "o");
    }
    // The nodes a, b, c and x belong to the network and go with it. Nodes derived from x still
    // refer to its inputs, so the tests free them before this object leaves scope.
    ~ThreeInputNode() { network_free(network); }
};

// The three cubes use different pairs of inputs, so both the reversed order and the dropping of
// unused fanins show: the last cube "0-0" comes first, as a node on a and c alone.
TEST(PldCubes, NodesAndCubesComeLastCubeFirst) {
    ThreeInputNode net({"11-", "-01", "0-0"});
    array_t* nodes = pld_nodes_from_cubes(net.x);
    ASSERT_EQ(array_length(nodes), 3);
    EXPECT_EQ(function_of(array_item(node_t*, nodes, 0)), "a c: 00");
    EXPECT_EQ(function_of(array_item(node_t*, nodes, 1)), "b c: 01");
    EXPECT_EQ(function_of(array_item(node_t*, nodes, 2)), "a b: 11");
    // The product nodes are separate from the network, so each is freed here before the array that
    // lists them.
    for (int i = 0; i < array_length(nodes); i++)
        node_free(array_item(node_t*, nodes, i));
    array_free(nodes);

    // Unlike the nodes above, these entries are pointers to the cubes stored in x itself, which
    // the pointer comparison below confirms. Only the array may be freed.
    array_t* cubes = pld_cubes_of_node(net.x);
    ASSERT_EQ(array_length(cubes), 3);
    // Entry i is cube 2 - i, so entry 0 is cube 2 and entry 2 is cube 0.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(array_item(set_t, cubes, i), node_get_cube(net.x, 2 - i));
    // Cube 0 is "11-": the absent c is not counted, which leaves two.
    EXPECT_EQ(pld_num_fanin_cube(net.x, node_get_cube(net.x, 0)), 2);
    array_free(cubes);

    /* a cube without literals is the constant 1 */
    ThreeInputNode one({"---"});
    // With no literal left the product has nothing to restrict it, so the result must be
    // recognised as constant 1 and the literal count must be 0.
    node_t* product = pld_make_node_from_cube(one.x, node_get_cube(one.x, 0));
    EXPECT_EQ(node_function(product), FUNC_ONE);
    EXPECT_EQ(pld_num_fanin_cube(one.x, node_get_cube(one.x, 0)), 0);
    node_free(product);
}

// In the chain n1 reads a and b, and n2 reads n1 and c. The expected names follow from these two
// nodes.
TEST(PldFanins, ArraysSubsetsAndMembership) {
    network_ptr network = network_of_fixture("chain4.blif");
    node_t* n1 = node_named(network.get(), "n1");
    node_t* n2 = node_named(network.get(), "n2");
    node_t* a = node_named(network.get(), "a");

    // A primary input gives a null pointer, whereas a constant node further down gives an empty
    // array that has to be freed. Callers must tell the two apart.
    EXPECT_EQ(pld_get_array_of_fanins(a), nullptr);
    array_t* fanins = pld_get_array_of_fanins(n2);
    EXPECT_EQ(names_of(fanins), "n1 c");
    EXPECT_TRUE(pld_is_node_in_array(n1, fanins));
    EXPECT_FALSE(pld_is_node_in_array(a, fanins));
    // The result holds the fanins of n1 that are missing from the array. Neither a nor b is in
    // {n1, c}, so both are returned.
    array_t* others = pld_get_non_common_fanins(n1, fanins);
    EXPECT_EQ(names_of(others), "a b");
    array_free(others);
    // Adding a to the array makes it common, so the same call now leaves only b.
    array_store_last(node_t*, fanins, a);
    others = pld_get_non_common_fanins(n1, fanins);
    EXPECT_EQ(names_of(others), "b");
    array_free(others);
    array_free(fanins);

    /* a constant has an empty fanin array and is a subset of everything */
    node_t* constant = node_constant(1);
    fanins = pld_get_array_of_fanins(constant);
    ASSERT_NE(fanins, nullptr);
    EXPECT_EQ(array_length(fanins), 0);
    array_free(fanins);
    EXPECT_EQ(pld_is_fanin_subset(constant, n1), 1);
    // n1 reads a and b, n2 reads n1 and c; being a fanin of n2 does not make n1's own fanins a
    // subset.
    EXPECT_EQ(pld_is_fanin_subset(n1, n2), 0);
    node_free(constant);

    network_ptr pair = network_of_fixture("pair2.blif");
    node_t* f = internal_named(pair.get(), "f");
    // This single-fanin node on b lies within the fanins of f, but f reads more than b, so the
    // relation holds in one direction only.
    node_t* literal = node_literal(node_named(pair.get(), "b"), 0);
    EXPECT_EQ(pld_is_fanin_subset(literal, f), 1);
    EXPECT_EQ(pld_is_fanin_subset(f, literal), 0);
    node_free(literal);
}

// Equality of constants must rest on the value alone: the two zeros have one and two fanins, and
// the ones have one and none.
TEST(PldFanins, ConstantsAreEqualWhateverTheirFanins) {
    network_ptr network = network_of_fixture("pair2.blif");
    node_t* a = node_named(network.get(), "a");
    node_t* b = node_named(network.get(), "b");
    node_t* zero_a = network_test::node_of(nullptr, {a});
    // A cover without cubes is constant 0. Its set size is two bits per fanin, hence 2 here and 4
    // for the node on a and b.
    zero_a->F = sf_new(0, 2);
    node_t* zero_ab = network_test::node_of(nullptr, {a, b});
    zero_ab->F = sf_new(0, 4);
    // One cube without literals makes this constant 1 although a is still listed as a fanin.
    node_t* one = network_test::node_of(nullptr, {a}, {"-"});
    node_t* also_one = node_constant(1);
    EXPECT_EQ(my_node_equal(zero_a, zero_ab), 1);
    EXPECT_EQ(my_node_equal(one, also_one), 1);
    EXPECT_EQ(my_node_equal(zero_a, one), 0);
    EXPECT_EQ(my_node_equal(internal_named(network.get(), "f"), internal_named(network.get(), "g")), 0);
    // These nodes were created without a network, so nothing else frees them.
    for (node_t* node : {zero_a, zero_ab, one, also_one})
        node_free(node);
}

// The composite fanins are those left when x and y are merged: x's come first, then y's. If one
// node feeds the other, it is dropped from the list, so n2 with n1 gives "c a b". n1 and n3 are
// not adjacent, so n2 stays in as an input.
TEST(PldFanins, CompositeFaninsOfANodeAndAFanout) {
    network_ptr chain = network_of_fixture("chain4.blif");
    network_ptr pair = network_of_fixture("pair2.blif");
    node_t* n1 = node_named(chain.get(), "n1");
    node_t* n2 = node_named(chain.get(), "n2");
    node_t* n3 = node_named(chain.get(), "n3");
    struct Case {
        node_t *x, *y;
        const char* names;
    } cases[] = {
        {n1, n2, "a b c"},
        {n2, n1, "c a b"},
        {n1, n3, "a b n2 d"},
        {internal_named(pair.get(), "f"), internal_named(pair.get(), "g"), "a b c"},
    };
    for (const Case& c : cases) {
        array_t* fanins = xln_composite_fanin(c.x, c.y);
        EXPECT_EQ(names_of(fanins), c.names);
        // The counting function must agree with the length of the list in both the adjacent and
        // the separate cases.
        EXPECT_EQ(xln_num_composite_fanin(c.x, c.y), array_length(fanins));
        array_free(fanins);
    }
}

// Node x drives an output and also feeds y, so one output among the fanouts is enough. Input a
// feeds only x and gives 0.
TEST(PldFanins, FanoutToAPrimaryOutput) {
    network_ptr network = network_of_blif(".model m\n.inputs a b c\n.outputs x y\n"
                                          ".names a b x\n11 1\n.names x c y\n11 1\n.end\n");
    // The name x can belong to the output node, so internal_named steps back to the node that
    // drives it.
    EXPECT_EQ(is_anyfo_PO(internal_named(network.get(), "x")), 1);
    EXPECT_EQ(is_anyfo_PO(internal_named(network.get(), "y")), 1);
    EXPECT_EQ(is_anyfo_PO(node_named(network.get(), "a")), 0);
}

TEST(PldNetworks, FeasibilityAndNodeTables) {
    network_ptr chain = network_of_fixture("chain4.blif");
    network_ptr wide = network_of_fixture("wide7.blif");
    // Each limit is tried on both sides of the boundary: the chain's nodes have two fanins, so 2
    // passes and 1 fails, and the wide network passes at 7 but not at 6.
    EXPECT_EQ(xln_is_network_feasible(chain.get(), 2), 1);
    EXPECT_EQ(xln_is_network_feasible(chain.get(), 1), 0);
    EXPECT_EQ(xln_is_network_feasible(wide.get(), 6), 0);
    EXPECT_EQ(xln_is_network_feasible(wide.get(), 7), 1);

    st_table_t* table = pld_insert_intermediate_nodes_in_table(chain.get());
    // The four entries are n1, n2, n3 and the node driving o; primary inputs are left out.
    EXPECT_EQ(table->num_entries, 4);
    node_t* n2 = node_named(chain.get(), "n2");
    char* value = nullptr;
    EXPECT_TRUE(st_lookup(table, (char*)n2, &value));
    // Each node is stored as its own value, so the table works as a set.
    EXPECT_EQ(value, (char*)n2);
    array_t* gone = array_make(node_t*, 0);
    array_store_last(node_t*, gone, n2);
    // Input a was never in the table. Asking to delete it is harmless: the call still returns 0
    // and the count falls by one, from 4 to 3.
    array_store_last(node_t*, gone, node_named(chain.get(), "a"));
    EXPECT_EQ(pld_delete_array_nodes_from_table(table, gone), 0);
    EXPECT_EQ(table->num_entries, 3);
    EXPECT_FALSE(st_lookup(table, (char*)n2, &value));
    array_free(gone);
    st_free_table(table);
}

// The cover is ab + ac + abc' + ac'. Since ac + ac' = a and the other cubes lie inside a, one cube
// is enough.
TEST(PldNetworks, SimplificationKeepsTheFunctions) {
    network_ptr network = network_of_blif(".model s\n.inputs a b c\n.outputs f\n"
                                          ".names a b c f\n11- 1\n1-1 1\n110 1\n1-0 1\n.end\n");
    // Simplification changes the network in place, so a second copy of the same text is kept for
    // the comparison.
    network_ptr reference = network_of_blif(".model s\n.inputs a b c\n.outputs f\n"
                                            ".names a b c f\n11- 1\n1-1 1\n110 1\n1-0 1\n.end\n");
    pld_simplify_network_without_dc(network.get());
    EXPECT_EQ(node_num_cube(internal_named(network.get(), "f")), 1);
    EXPECT_TRUE(pld_test::same_functions(network.get(), reference.get()));
}

// The tree's shape: leaves by their position, inner nodes as their
// children in parentheses.
std::string shape(node_t* node, array_t* leaves) {
    // Leaves are matched by pointer before any descent; otherwise a leaf would be printed as
    // parentheses around its fanins instead of its position.
    for (int i = 0; i < array_length(leaves); i++)
        if (array_item(node_t*, leaves, i) == node)
            return std::to_string(i);
    std::string text = "(";
    for (int i = 0; i < node_num_fanin(node); i++)
        text += (i ? " " : "") + shape(node_get_fanin(node, i), leaves);
    return text + ")";
}

// The shapes follow chunks of n / limit rounded up: 5 leaves with limit 2 split into 3 and 2, and
// the 3 into 2 and 1. A chunk of one leaf is attached directly, without a node of its own. The
// node count is leaves plus inner nodes, here 5 + 4 = 9.
TEST(PldBalancedTree, ChunksOfLeavesUnderEachRoot) {
    struct Case {
        int n, limit;
        const char* shape;
        int nodes;
    } cases[] = {
        {5, 2, "(((0 1) 2) (3 4))", 9},
        {1, 2, "0", 1},
        {4, 4, "(0 1 2 3)", 5},
        {7, 3, "((0 1 2) (3 4 5) 6)", 10},
    };
    for (const Case& c : cases) {
        node_t* root;
        array_t *all, *leaves;
        balanced_tree(c.n, c.limit, node_and, &root, &all, &leaves);
        EXPECT_EQ(shape(root, leaves), c.shape) << c.n << " " << c.limit;
        EXPECT_EQ(array_length(leaves), c.n);
        ASSERT_EQ(array_length(all), c.nodes);
        // The root comes first in the list of nodes, also when it is the only leaf.
        EXPECT_EQ(array_item(node_t*, all, 0), root);
        // The list contains the leaves too, so one pass frees the whole tree. Freeing them again
        // through the leaves array would be a double free.
        for (int i = 0; i < array_length(all); i++)
            node_free(array_item(node_t*, all, i));
        array_free(all);
        array_free(leaves);
    }
}

TEST(PldBalancedTree, NothingForNoLeaves) {
    // The address is only a recognisable marker and is never dereferenced. If it is still there
    // after the call, the output was not written.
    node_t* root = (node_t*)&environment;
    array_t* all = (array_t*)&environment;
    array_t* leaves = (array_t*)&environment;
    for (int n : {0, -3}) {
        balanced_tree(n, 2, node_or, &root, &all, &leaves);
        EXPECT_EQ(root, (node_t*)&environment);
        EXPECT_EQ(all, (array_t*)&environment);
        EXPECT_EQ(leaves, (array_t*)&environment);
    }

}

// With a limit of 1 a node could not join two leaves, so the call must abort. EXPECT_EXIT runs it
// in a child process, which keeps the abort away from the test program.
TEST(PldBalancedTreeDeathTest, FailsBelowTwoInputs) {
    node_t* root;
    array_t *all, *leaves;
    EXPECT_EXIT(balanced_tree(3, 1, node_and, &root, &all, &leaves),
                testing::KilledBySignal(SIGABRT),
                testing::ContainsRegex("balanced_tree: fanin limit below 2"));
}

} // namespace

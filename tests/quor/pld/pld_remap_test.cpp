// Rebuilding nodes through a correspondence table and splicing small
// networks and node arrays into a node; every splice keeps the outer
// network's functions.
#include <gtest/gtest.h>

#include <string>

#include "../network/network_test_support.h"
#include "pld_test_support.h"

namespace {

// Each splice test takes the four-node chain, replaces the function of n2 by a small network or an
// array of nodes, and verifies the outputs against a chain written out with the wanted n2. Node
// counts show whether inner nodes were added, and invariant_faults checks that the links are still
// consistent. The first two tests cover the step beneath: a table maps the small network's inputs
// to outer nodes, and a node is rebuilt over those images.
const bool environment = quor_test::start_environment_once();

using pld_test::network_of_blif;
using pld_test::network_of_fixture;
using pld_test::network_ptr;
using pld_test::node_named;
using pld_test::same_functions;

// chain4 with n2 = n1 c replaced by the given two-input function of n1, c.
network_ptr chain_with_n2(const char* rows) {
    // The next .names line follows directly, so rows must end in a newline. The first column is n1
    // and the second c: "-1 1\n" makes n2 equal to c.
    return network_of_blif(std::string(".model chain4\n.inputs a b c d e\n.outputs o\n"
                                       ".names a b n1\n11 1\n.names n1 c n2\n") +
                           rows + ".names n2 d n3\n11 1\n.names n3 e o\n11 1\n.end\n");
}

TEST(PldRemap, CorrespondenceAndRebuiltNode) {
    network_ptr big = network_of_fixture("chain4.blif");
    network_ptr small = network_of_blif(".model s\n.inputs n1 d zz\n.outputs y\n"
                                        ".names n1 d zz y\n10- 1\n-11 1\n.end\n");
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    // Inputs of the small network are paired with outer nodes by name. zz has no namesake, yet it
    // still gets an entry, with a null image, which makes three.
    pld_remap_init_corr(table, big.get(), small.get());
    EXPECT_EQ(table->num_entries, 3);
    char* image = nullptr;
    ASSERT_TRUE(st_lookup(table, (char*)node_named(small.get(), "n1"), &image));
    EXPECT_EQ((node_t*)image, node_named(big.get(), "n1"));
    ASSERT_TRUE(st_lookup(table, (char*)node_named(small.get(), "zz"), &image));
    EXPECT_EQ(image, nullptr);

    /* y over the images of its fanins: n1 d' + d (zz read as a) */
    st_insert(table, (char*)node_named(small.get(), "zz"), (char*)node_named(big.get(), "a"));
    // The name y finds the output node; its only fanin is the node holding the function.
    node_t* y = node_get_fanin(node_named(small.get(), "y"), 0);
    node_t* rebuilt = pld_remap_get_node(y, table);
    // The rebuilt node belongs to no network and has no name, so the test frees it itself.
    EXPECT_EQ(rebuilt->network, nullptr);
    EXPECT_EQ(rebuilt->name, nullptr);
    node_t* n1 = node_named(big.get(), "n1");
    node_t* d = node_named(big.get(), "d");
    node_t* a = node_named(big.get(), "a");
    std::vector<node_t*> leaves = {n1, d, a};
    // Cube "10-" becomes n1 d' and "-11" becomes d a. Counting with n1 as the highest bit, then d,
    // then a, the function is 1 at 011, 100, 101 and 111.
    EXPECT_EQ(network_test::truth_table(rebuilt, leaves), "00011101");
    node_free(rebuilt);
    st_free_table(table);
}

// Each input takes two bits of a cube, so b, the second, has bits 2 and 3. Clearing both leaves a
// literal that allows neither value, which must stop the rebuild with status 1.
TEST(PldRemap, EmptyLiteralEndsTheProcess) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        network_ptr big = network_of_fixture("and2.blif");
        node_t* a = node_named(big.get(), "a");
        node_t* b = node_named(big.get(), "b");
        node_t* broken = network_test::node_of(nullptr, {a, b}, {"1-"});
        set_remove(node_get_cube(broken, 0), 2);
        set_remove(node_get_cube(broken, 0), 3);
        st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
        // Both inputs map to themselves, so the lookups succeed and only the damaged literal can
        // cause the exit.
        st_insert(table, (char*)a, (char*)a);
        st_insert(table, (char*)b, (char*)b);
        pld_remap_get_node(broken, table);
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "error in the cube\n");
}

// A network with one inner node needs no new nodes: n2 stays the same object under the same name
// and only its cover changes. The small network lists c before n1, while n2 reads n1 first.
TEST(PldRemap, OneNodeNetworkOnlyReplacesTheFunction) {
    network_ptr network = network_of_fixture("chain4.blif");
    network_ptr xor_net = network_of_blif(".model x\n.inputs c n1\n.outputs y\n"
                                          ".names c n1 y\n10 1\n01 1\n.end\n");
    node_t* n2 = node_named(network.get(), "n2");
    int nodes_before = lsLength(network->nodes);
    pld_replace_node_by_network(n2, xor_net.get());
    EXPECT_EQ(lsLength(network->nodes), nodes_before);
    EXPECT_EQ(node_named(network.get(), "n2"), n2);
    EXPECT_EQ(node_num_cube(n2), 2);
    network_ptr expected = chain_with_n2("10 1\n01 1\n");
    EXPECT_TRUE(same_functions(network.get(), expected.get()));
    EXPECT_EQ(network_test::invariant_faults(network.get()), "");
}

// The inner nodes t1 and t2 join the outer network, while the function of y moves into n2, hence
// two more nodes and not three.
TEST(PldRemap, LargerNetworkAddsItsInnerNodesUnderFreshNames) {
    network_ptr network = network_of_fixture("chain4.blif");
    network_ptr xor_net = network_of_blif(".model x\n.inputs n1 c\n.outputs y\n"
                                          ".names n1 c t1\n10 1\n.names n1 c t2\n01 1\n"
                                          ".names t1 t2 y\n1- 1\n-1 1\n.end\n");
    node_t* n2 = node_named(network.get(), "n2");
    int nodes_before = lsLength(network->nodes);
    pld_replace_node_by_network(n2, xor_net.get());
    EXPECT_EQ(lsLength(network->nodes), nodes_before + 2);
    // The small network's inner names are not carried over, since they could clash with names
    // already in use outside.
    EXPECT_EQ(network_find_node(network.get(), "t1"), nullptr);
    for (int i = 0; i < node_num_fanin(n2); i++) {
        int number;
        EXPECT_TRUE(node_is_madeup_name(node_long_name(node_get_fanin(n2, i)), &number));
    }
    network_ptr expected = chain_with_n2("10 1\n01 1\n");
    EXPECT_TRUE(same_functions(network.get(), expected.get()));
    EXPECT_EQ(network_test::invariant_faults(network.get()), "");
}

// Here the output is driven by an input directly, so there is no inner node whose function could
// be copied. n2 becomes a buffer of the outer c, and no node is added or removed.
TEST(PldRemap, OutputReadFromAnInputMakesABuffer) {
    network_ptr network = network_of_fixture("chain4.blif");
    network_t* pass = network_alloc();
    network_test::add_input(pass, "n1");
    node_t* c = network_test::add_input(pass, "c");
    network_test::add_output(pass, c, "y");
    node_t* n2 = node_named(network.get(), "n2");
    int nodes_before = lsLength(network->nodes);
    pld_replace_node_by_network(n2, pass);
    // The small network is freed before the checks, so the result must not depend on its nodes.
    network_free(pass);
    EXPECT_EQ(lsLength(network->nodes), nodes_before);
    EXPECT_EQ(node_function(n2), FUNC_BUF);
    EXPECT_EQ(node_get_fanin(n2, 0), node_named(network.get(), "c"));
    network_ptr expected = chain_with_n2("-1 1\n");
    EXPECT_TRUE(same_functions(network.get(), expected.get()));
}

// The nodes are made over the outer network's own n1 and c, so no matching by name is needed.
TEST(PldRemap, ArraySplice) {
    network_ptr network = network_of_fixture("chain4.blif");
    node_t* n1 = node_named(network.get(), "n1");
    node_t* c = node_named(network.get(), "c");
    node_t* n2 = node_named(network.get(), "n2");

    /* n2 = t1 + t2 with t1 = n1 c', t2 = n1' c */
    node_t* t1 = network_test::node_of(nullptr, {n1, c}, {"10"});
    node_t* t2 = network_test::node_of(nullptr, {n1, c}, {"01"});
    // The literals only serve to build top as t1 + t2. They are temporary and are freed once
    // node_or has made its result.
    node_t* literal1 = node_literal(t1, 1);
    node_t* literal2 = node_literal(t2, 1);
    node_t* top = node_or(literal1, literal2);
    node_free(literal1);
    node_free(literal2);
    array_t* nodes = array_make(node_t*, 0);
    // The order matters: the first node gives n2 its new function, and the others are added to the
    // network as new nodes.
    for (node_t* node : {top, t1, t2})
        array_store_last(node_t*, nodes, node);
    int nodes_before = lsLength(network->nodes);
    pld_replace_node_with_array(n2, nodes);
    // Only the array is freed. t1 belongs to the network after the splice, so freeing it here
    // would leave n2 with a dangling fanin.
    array_free(nodes);
    EXPECT_EQ(lsLength(network->nodes), nodes_before + 2);
    EXPECT_EQ(t1->network, network.get());
    network_ptr expected = chain_with_n2("10 1\n01 1\n");
    EXPECT_TRUE(same_functions(network.get(), expected.get()));
    EXPECT_EQ(network_test::invariant_faults(network.get()), "");
}

} // namespace

// Sweep with don't-care networks, collapse of one node, networks built from
// nodes, and the library form of a gate's network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::cubes_of;
using network_test::invariant_faults;
using network_test::names_of;
using network_test::truth_table;

// The names of the fanins in fanin order, with one space between them; a node without fanins gives
// an empty string. Since the order is kept, comparing the result also checks which column of the
// node's cubes belongs to which fanin.
std::string fanin_names(node_t* node) {
    std::string names;
    for (int i = 0; i < node->nin; i++)
        names += (i ? " " : "") + std::string(node->fanin[i]->name);
    return names;
}

// A don't-care network with a buffer chain: input a, b = a, o = b'.
network_t* dc_with_buffer() {
    // The nodes are a, b, c and o, where c inverts the buffer b. Removing b has to leave c reading
    // a directly, so a sweep of this network shows both in its node list and in the fanins of c.
    network_t* dc = network_alloc();
    node_t* a = add_input(dc, "a");
    node_t* b = add_internal(dc, "b", {a}, {"1"});
    add_output(dc, add_internal(dc, "c", {b}, {"0"}), "o");
    return dc;
}

TEST(NetworkSweep, CleanupAndCsweepSweepTheDontCareNetwork) {
    // Each function gets a network of its own, because the call changes the don't-care network and
    // the next one needs the buffer back in place.
    for (int (*clean)(network_t*) : {network_cleanup, network_ccleanup, network_csweep}) {
        network_t* network = network_alloc();
        node_t* a = add_input(network, "a");
        add_output(network, add_internal(network, "f", {a}, {"0"}), "z");
        network->dc_network = dc_with_buffer();
        clean(network);
        ASSERT_NE(network->dc_network, nullptr);
        // b has gone from the list, while the inverter c stays, as it holds the function of o.
        EXPECT_EQ(names_of(network->dc_network->nodes), "a c o");
        EXPECT_EQ(fanin_names(network_find_node(network->dc_network, "c")), "a");
        network_free(network);
    }
}

// The latch runs from output li, fed by a, to input q, which no node reads. Plain sweep drops that
// latch, reports a change and leaves no don't-care network; csweep keeps both and reports none.
TEST(NetworkSweep, AnUnreadLatchGoesWithSweepWhichFreesTheDontCareNetwork) {
    struct Case {
        const char* title;
        int (*sweep)(network_t*);
        int result;
        int latches_left;
        bool dc_left;
    };
    const Case cases[] = {
        {"sweep", network_sweep, 1, 0, false},
        {"csweep", network_csweep, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        network_t* network = network_alloc();
        node_t* a = add_input(network, "a");
        node_t* q = add_input(network, "q");
        add_output(network, add_internal(network, "f", {a}, {"0"}), "z");
        latch_t* latch = nullptr;
        network_create_latch(network, &latch, add_output(network, a, "li"), q);
        network->dc_network = dc_with_buffer();
        // For csweep the 0 covers the main network alone: the test above has it remove the buffer
        // from this same don't-care network.
        EXPECT_EQ(c.sweep(network), c.result);
        EXPECT_EQ(lsLength(network->latch), c.latches_left);
        EXPECT_EQ(network->dc_network != nullptr, c.dc_left);
        EXPECT_EQ(invariant_faults(network), "");
        network_free(network);
    }
}

// Nothing here can be reduced: f is no buffer or constant, it reads primary inputs only, and q is
// read by f, so the latch is in use.
TEST(NetworkSweep, ACleanNetworkGivesZeroFromEveryFunctionAndStaysAsItIs) {
    /* f = a q + b over an observable latch q holding f */
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* q = add_input(network, "q");
    node_t* f = add_internal(network, "f", {a, q, b}, {"11-", "--1"});
    add_output(network, f, "z");
    latch_t* latch = nullptr;
    network_create_latch(network, &latch, add_output(network, f, "li"), q);
    // One network goes through all five calls in turn, so a change made by one would also upset
    // the checks after the next. The checks on f rely on the node itself staying in place.
    for (int (*clean)(network_t*) :
         {network_sweep, network_csweep, network_cleanup, network_ccleanup, network_collapse}) {
        EXPECT_EQ(clean(network), 0);
        EXPECT_EQ(names_of(network->nodes), "a b q f z li");
        EXPECT_EQ(cubes_of(f), "11- --1");
        EXPECT_EQ(lsLength(network->latch), 1);
    }
    network_free(network);
}

TEST(NetworkCollapse, EveryOutputReadsInputsOnlyAndKeepsItsFunction) {
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(seed);
        network_t* network = network_test::generated_network(300, seed);
        network_test::reduce_nodes(network);
        // The inputs are collected once, so that the truth tables before and after the collapse
        // have their rows in the same order.
        std::vector<node_t*> inputs;
        for (lsHandle_t* item = network->pi->first; item; item = item->next)
            inputs.push_back((node_t*)item->data);
        std::vector<std::string> before;
        for (lsHandle_t* item = network->po->first; item; item = item->next)
            before.push_back(truth_table((node_t*)item->data, inputs));

        // The tables are compared by position, so the outputs must also keep their order in the
        // list through the collapse.
        EXPECT_EQ(network_collapse(network), 1);
        int k = 0;
        for (lsHandle_t* item = network->po->first; item; item = item->next, k++) {
            // An output has its driver as fanin 0. A driver without fanins, such as an input
            // feeding the output directly, passes the loop below with nothing to check.
            node_t* driver = ((node_t*)item->data)->fanin[0];
            for (int i = 0; i < driver->nin; i++)
                EXPECT_EQ(driver->fanin[i]->type, NODE_PI);
            EXPECT_EQ(truth_table((node_t*)item->data, inputs), before[k]);
        }
        /* what is left of the logic drives outputs only */
        for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
            node_t* node = (node_t*)item->data;
            if (node->type != NODE_INTERNAL)
                continue;
            // A node with no reader should have been removed, and one read by another internal
            // node would mean that logic was left in levels.
            EXPECT_GT(lsLength(node->fanout), 0) << node->name;
            for (lsHandle_t* out = node->fanout->first; out; out = out->next)
                EXPECT_EQ(((fanout_t*)out->data)->fanout->type, NODE_PO) << node->name;
        }
        EXPECT_EQ(invariant_faults(network), "");
        network_free(network);
    }
}

// With g = ab, f = g + a' becomes ab + a', which is a' + b. Over a and b, with a as the leading
// digit of the row number, rows 00, 01, 10 and 11 give 1, 1, 0, 1.
TEST(NetworkCollapse, CollapseSingleKeepsTheFormerFanins) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* g = add_internal(network, "g", {a, b}, {"11"});
    node_t* f = add_internal(network, "f", {g, a}, {"1-", "-0"});
    add_output(network, f, "z");
    EXPECT_EQ(network_collapse_single(f), 1);
    EXPECT_EQ(truth_table(f, {a, b}), "1101");
    for (int i = 0; i < f->nin; i++)
        EXPECT_EQ(f->fanin[i]->type, NODE_PI);
    // g stays in the network although f no longer reads it: collapsing one node rewrites that node
    // and leaves its old fanins alone.
    EXPECT_EQ(names_of(network->nodes), "a b g f z");
    // f reads inputs only by now, so a second call finds nothing to do and returns 0.
    EXPECT_EQ(network_collapse_single(f), 0);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(NetworkFromNodes, OneNodeGivesItsFaninsAsInputsAndOneOutputUnderItsName) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* g = add_internal(network, "g", {a, b}, {"11"});
    add_output(network, g, "z");

    network_t* single = network_create_from_node(g);
    EXPECT_EQ(names_of(single->pi), "a b");
    ASSERT_EQ(lsLength(single->po), 1);
    node_t* output = network_get_po(single, 0);
    // The output takes the name of the node, not z, the name of the output that g drives in the
    // source network.
    EXPECT_EQ(std::string(output->name), "g");
    EXPECT_EQ(cubes_of(output->fanin[0]), "11");
    EXPECT_EQ(fanin_names(output->fanin[0]), "a b");
    EXPECT_EQ(network_num_internal(single), 1);
    EXPECT_EQ(invariant_faults(single), "");
    network_free(single);
    network_free(network);
}

// g is in the array, so as a fanin of f it becomes no input, and being read by f it becomes no
// output. That leaves f as the one output, and a, which both nodes read, appears once among the
// inputs.
TEST(NetworkFromNodes, ChainedNodesGiveOneOutputAndInputsForOutsideFaninsOnly) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* g = add_internal(network, "g", {a, b}, {"11"});
    node_t* f = add_internal(network, "f", {g, c, a}, {"1--", "-11"});
    add_output(network, f, "z");

    // g goes in ahead of f, which reads it.
    array_t* nodes = array_make(node_t*, 0);
    array_store_last(node_t*, nodes, g);
    array_store_last(node_t*, nodes, f);
    network_t* built = network_from_nodevec(nodes);
    array_free(nodes);
    EXPECT_EQ(names_of(built->pi), "a b c");
    ASSERT_EQ(lsLength(built->po), 1);
    node_t* output = network_get_po(built, 0);
    EXPECT_EQ(std::string(output->name), "f");
    EXPECT_EQ(fanin_names(output->fanin[0]), "g c a");
    EXPECT_EQ(invariant_faults(built), "");
    network_free(built);
    network_free(network);
}

TEST(NodeLibProcess, EveryInternalNodeReadsAllInputsInInputOrder) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    // The columns are c then a, so the cubes say ca + ca', which is just c. The function of f is
    // therefore c + b.
    node_t* g = add_internal(network, "g", {c, a}, {"11", "10"});
    node_t* f = add_internal(network, "f", {g, b}, {"1-", "-1"});
    add_output(network, f, "z");
    add_output(network, add_internal(network, "h", {b}, {"0"}), "y");

    node_lib_process(network);
    EXPECT_EQ(names_of(network->pi), "a b c");
    int internal = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL)
            continue;
        internal++;
        EXPECT_EQ(fanin_names(node), "a b c");
    }
    // f and h remain. g is gone, since f may read nothing but the three inputs and so had to
    // absorb it.
    EXPECT_EQ(internal, 2);
    node_t* z = network_find_node(network, "z");
    // The cubes are b and c in the columns a b c; a stays a fanin although the function does not
    // depend on it. In the table below, the pattern 0111 therefore comes twice, once for a = 0 and
    // once for a = 1.
    EXPECT_EQ(cubes_of(z->fanin[0]), "-1- --1");
    EXPECT_EQ(truth_table(z, {a, b, c}), "01110111");
    network_free(network);
}

} // namespace

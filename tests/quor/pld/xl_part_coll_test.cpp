// Partial collapse and whole-network collapse for area: which nodes are
// tried, when a collapse is taken, and whole networks that keep their
// functions within the block size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "../stream_text.h"
#include "command/command.h"
#include "pld/xln_internal.h"
#include "pld_test_support.h"
#include "xl_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::internal_named;
using pld_test::network_of_blif;
using pld_test::network_ptr;
using pld_test::owned;
using pld_test::same_functions;
using xl_test::random_two_input_network;
using xl_test::widest_node;

// The record as xl_part_coll fills it by default, for blocks of n inputs.
xln_options_t part_coll_options(int n, int cost_limit) {
    xln_options_t options{};
    options.support = n;
    options.MAX_FANINS = 15;
    options.cost_limit = cost_limit;
    options.cover_node_limit = 15;
    options.lit_bound = 50;
    options.DESP = 1;
    options.MAX_FANINS_K_DECOMP = 7;
    return options;
}

// x = a b feeds y1 = x c and y2 = x c d e (two blocks of three inputs with
// or without x collapsed in); x also drives an output when asked.
network_ptr shared_and(bool x_drives_output) {
    return network_of_blif(std::string(".model s\n.inputs a b c d e\n.outputs y1 y2") +
                           (x_drives_output ? " x" : "") +
                           "\n.names a b x\n11 1\n.names x c y1\n11 1\n"
                           ".names x c d e y2\n1111 1\n.end\n");
}

// With blocks of three inputs, collapsing x saves its own block (the gain
// is 1) unless x drives an output or costs more than the limit.
TEST(XlPartialCollapse, WhichNodesAreCollapsed) {
    struct {
        bool x_drives_output;
        int cost_limit;
        int nodes_after;
    } cases[] = {
        {false, 1, 3}, // x collapsed: y1 and the two blocks of y2
        {true, 1, 4},  // an output's driver stays
        {false, 0, 4}, // x costs one block, above the limit
    };
    for (const auto& c : cases) {
        network_ptr network = shared_and(c.x_drives_output);
        network_ptr original = owned(network_dup(network.get()));
        xln_options_t options = part_coll_options(3, c.cost_limit);
        xln_partial_collapse(network.get(), &options);
        EXPECT_EQ(network_num_internal(network.get()), c.nodes_after) << c.x_drives_output << c.cost_limit;
        EXPECT_LE(widest_node(network.get()), 3);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// A cost table of every internal node's best script.
st_table_t* costed(network_t* network, xln_options_t* options) {
    st_table_t* table = st_init_table(strcmp, st_strhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            st_insert(table, node_long_name(node), (char*)xln_best_script(node, options));
    }
    return table;
}

// One trial directly: x = a b into y = x c d with blocks of three inputs
// gains exactly 0 (x's block saved, y needs two) and is rejected; into
// y2 = x c d e next to y1 = x c it gains 1 and is taken.
TEST(XlPartialCollapse, GainMustBePositive) {
    struct {
        const char* text;
        int taken;
        int gain;
    } cases[] = {
        {".model z\n.inputs a b c d\n.outputs y\n.names a b x\n11 1\n.names x c d y\n111 1\n.end\n", 0, 0},
        {".model s\n.inputs a b c d e\n.outputs y1 y2\n.names a b x\n11 1\n.names x c y1\n11 1\n"
         ".names x c d e y2\n1111 1\n.end\n",
         1, 1},
    };
    for (const auto& c : cases) {
        network_ptr network = network_of_blif(c.text);
        network_ptr original = owned(network_dup(network.get()));
        xln_options_t options = part_coll_options(3, 1);
        st_table_t* table = costed(network.get(), &options);
        node_t* x = internal_named(network.get(), "x");
        int gain = 0;
        EXPECT_EQ(xln_partial_collapse_node(network.get(), x, table, &options, &gain), c.taken) << c.text;
        EXPECT_EQ(gain, c.gain);
        if (c.taken) {
            /* the fanouts no longer read x, their entries are the new scripts */
            EXPECT_EQ(xln_cost_of_node(x, table), 0);
            EXPECT_EQ(xln_cost_of_node(internal_named(network.get(), "y2"), table), 2);
            network_delete_node(network.get(), x);
        } else {
            EXPECT_EQ(node_num_fanin(internal_named(network.get(), "y")), 3);
            EXPECT_EQ(xln_cost_of_node(x, table), 1);
        }
        EXPECT_TRUE(same_functions(network.get(), original.get()));
        xln_free_fo_table_without_freeing_key(table);
    }
}

// The printed node as node_print writes it.
std::string printed(node_t* node) {
    return stream_text([&](FILE* stream) { node_print(stream, node); });
}

// The trial's trace: the collapse taken shows at level 1; above level 3 the
// new cost of every fanout is shown before the decision, a rejected trial
// is shown, and each fanout's cost again when it takes its new function
// (the best-script trace of a fanout costing one block shows between).
// "@" stands for the printed node x, "%1" and "%2" for x's fanouts by name.
TEST(XlPartialCollapse, TraceLinesByLevel) {
    const char* rejected = ".model z\n.inputs a b c d\n.outputs y\n.names a b x\n11 1\n"
                           ".names x c d y\n111 1\n.end\n";
    const char* taken = ".model s\n.inputs a b c d e\n.outputs y1 y2\n.names a b x\n11 1\n"
                        ".names x c y1\n11 1\n.names x c d e y2\n1111 1\n.end\n";
    struct {
        const char* text;
        int level;
        std::string trace;
    } cases[] = {
        {rejected, 1, ""},
        {rejected, 4,
         "the best possible??number of nodes of network for node %1 = 2\n"
         "could not collapse node, gain = 0@num_fanin = 2, num_fanout = 1, cost = 1\n"},
        {taken, 1,
         "------collapsed node, gain = 1 @num_fanin = 2, num_fanout = 2, cost = 1\n"
         "\t cost of fanout %1 is 1\n\t cost of fanout %2 is 2\n"},
        {taken, 4,
         "number of nodes of network for node %1 = 1\n"
         "the best possible??number of nodes of network for node %2 = 2\n"
         "------collapsed node, gain = 1 @num_fanin = 2, num_fanout = 2, cost = 1\n"
         "\t cost of fanout %1 is 1\n\t cost of fanout %2 is 2\n"
         "number of nodes of network for node %1 = 1\nnumber of nodes of network for node %2 = 2\n"},
    };
    for (const auto& c : cases) {
        network_ptr network = network_of_blif(c.text);
        xln_options_t options = part_coll_options(3, 1);
        st_table_t* table = costed(network.get(), &options);
        node_t* x = internal_named(network.get(), "x");
        std::string expected = c.trace;
        std::size_t at = expected.find('@');
        if (at != std::string::npos)
            expected.replace(at, 1, printed(x));
        for (int i = 0; i < node_num_fanout(x); i++) {
            std::string mark = "%" + std::to_string(i + 1);
            while ((at = expected.find(mark)) != std::string::npos)
                expected.replace(at, 2, node_long_name(node_get_fanout(x, i)));
        }
        int gain = 0;
        int saved = XLN_DEBUG;
        XLN_DEBUG = c.level;
        testing::internal::CaptureStdout();
        int done = xln_partial_collapse_node(network.get(), x, table, &options, &gain);
        fflush(stdout);
        std::string trace = testing::internal::GetCapturedStdout();
        XLN_DEBUG = saved;
        EXPECT_EQ(trace, expected) << c.level << " " << c.text;
        if (done)
            network_delete_node(network.get(), x);
        xln_free_fo_table_without_freeing_key(table);
    }
}

// Random networks of up to 60 two-input nodes: the functions are kept, no
// node ends above n fanins and the node count never grows.
TEST(XlPartialCollapse, RandomNetworksKeepTheirFunctions) {
    for (unsigned seed = 1; seed <= 6; seed++) {
        std::mt19937 random(seed);
        int nodes = 10 + (int)(random() % 51);
        network_ptr original = random_two_input_network(random, 7, nodes);
        for (int n = 3; n <= 5; n++) {
            network_ptr mapped = owned(network_dup(original.get()));
            int before = network_num_internal(mapped.get());
            xln_options_t options = part_coll_options(n, 1 + (int)(seed % 2));
            xln_partial_collapse(mapped.get(), &options);
            EXPECT_LE(widest_node(mapped.get()), n) << seed;
            EXPECT_LE(network_num_internal(mapped.get()), before) << seed;
            EXPECT_TRUE(same_functions(mapped.get(), original.get())) << seed << " " << n;
        }
    }
}

// The whole-network collapse applies only within the input limit and with
// blocks above two inputs; its choice is within n and keeps the functions.
TEST(XlCollapseCheckArea, AppliesWithinTheLimits) {
    struct {
        int n, input_limit, roth_karp;
        bool applies;
    } cases[] = {
        {2, 9, 1, false}, {4, 6, 1, false}, {4, 7, 1, true}, {3, 7, 0, true}, {5, 9, 1, true},
    };
    std::mt19937 random(7);
    network_ptr original = random_two_input_network(random, 7, 30);
    for (const auto& c : cases) {
        xln_options_t options{};
        options.support = c.n;
        options.collapse_input_limit = c.input_limit;
        network_t* result = xln_check_network_for_collapsing_area(original.get(), &options, c.roth_karp);
        EXPECT_EQ(result != nullptr, c.applies) << c.n << " " << c.input_limit;
        if (!result)
            continue;
        EXPECT_LE(widest_node(result), c.n);
        EXPECT_TRUE(same_functions(result, original.get()));
        network_free(result);

        /* the caller's network is replaced only by a smaller one */
        network_t* network = network_dup(original.get());
        network_t* before = network;
        xln_collapse_check_area(&network, &options, c.roth_karp);
        EXPECT_LE(network_num_internal(network), network_num_internal(original.get()));
        if (network != before) {
            EXPECT_LT(network_num_internal(network), network_num_internal(original.get()));
        }
        EXPECT_TRUE(same_functions(network, original.get()));
        network_free(network);
    }
}

// XLN_BEST set by xl_part_coll -b stays set until xl_imp clears it.
TEST(XlPartialCollapse, BestSwitchStaysUntilImprovement) {
    network_t* network = network_of_blif(".model t\n.inputs a b\n.outputs f\n.names a b f\n11 1\n.end\n").release();
    XLN_BEST = 0;
    ASSERT_EQ(com_execute(&network, "xl_part_coll -b"), 0);
    EXPECT_EQ(XLN_BEST, 1);
    ASSERT_EQ(com_execute(&network, "xl_coll_ck"), 0);
    EXPECT_EQ(XLN_BEST, 1);
    ASSERT_EQ(com_execute(&network, "xl_imp"), 0);
    EXPECT_EQ(XLN_BEST, 0);
    network_free(network);
}

} // namespace

// Partition by collapsing and fanin moving: the trivial collapse's rules,
// the pairs of the pairwise step, and whole networks whose functions are
// kept while no node grows above the limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "delay/delay.h"
#include "pld/xln_internal.h"
#include "pld_test_support.h"
#include "util/util.h"
#include "xl_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::internal_named;
using pld_test::network_of_blif;
using pld_test::network_ptr;
using pld_test::owned;
using pld_test::same_functions;
using xl_test::blif_text;
using xl_test::random_two_input_network;
using xl_test::widest_node;

// g = a b feeds h = g c and k = g d e; k also drives an output when asked.
network_ptr shared_node(bool g_drives_output) {
    return network_of_blif(
        std::string(".model s\n.inputs a b c d e\n.outputs h k") + (g_drives_output ? " g" : "") +
        "\n.names a b g\n11 1\n.names g c h\n11 1\n.names g d e k\n111 1\n.end\n");
}

// The trivial collapse: all fanouts within n collapses and the caller
// deletes; an output among the fanouts or one fanout above n keeps it.
TEST(XlPartition, TrivialCollapseOfOneNode) {
    struct {
        bool g_drives_output;
        int n;
        int result;
    } cases[] = {{false, 4, 1}, {false, 3, -1}, {true, 4, 0}};
    for (const auto& c : cases) {
        network_ptr network = shared_node(c.g_drives_output);
        network_ptr original = owned(network_dup(network.get()));
        node_t* g = internal_named(network.get(), "g");
        int result = xln_do_trivial_collapse_node_without_moving(g, c.n);
        EXPECT_EQ(result, c.result) << c.n;
        if (result == 1)
            network_delete_node(network.get(), g);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// A constant fanin z (value 0, the cheapest pair) is collapsed like any
// other; the result stays within n and computes the same.
TEST(XlPartition, PairsAcceptedOncePerReceiver) {
    network_ptr network = network_of_blif(".model p\n.inputs a b c\n.outputs y\n"
                                          ".names z\n.names a b z x\n111 1\n"
                                          ".names x c y\n11 1\n.end\n");
    network_ptr original = owned(network_dup(network.get()));
    imp_part_network(network.get(), 3, 0, 0);
    EXPECT_LE(widest_node(network.get()), 3);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

// The pairs of one cycle in order: a fanin may go into several fanouts, but
// a receiver takes one fanin and is not itself collapsed in that cycle.
// f = a b feeds x = f c and y = f x d.
TEST(XlPartition, DisjointPairsOfOneCycle) {
    network_ptr network = network_of_blif(".model d\n.inputs a b c d\n.outputs y\n"
                                          ".names a b f\n11 1\n.names f c x\n11 1\n"
                                          ".names f x d y\n111 1\n.end\n");
    node_t* f = internal_named(network.get(), "f");
    node_t* x = internal_named(network.get(), "x");
    node_t* y = internal_named(network.get(), "y");
    struct {
        const char* what;
        std::vector<std::pair<node_t*, node_t*>> pairs;
        std::vector<int> accepted;
    } cases[] = {
        {"one fanin into two fanouts", {{f, x}, {f, y}}, {0, 1}},
        {"a receiver is not collapsed into its fanout", {{f, x}, {x, y}}, {0}},
        {"a receiver takes one fanin", {{f, y}, {x, y}}, {0}},
        {"the later pair goes first when listed first", {{x, y}, {f, x}}, {0, 1}},
    };
    for (const auto& c : cases) {
        array_t* pairs = array_make(collapse_pair_t*, 0);
        for (const auto& p : c.pairs) {
            collapse_pair_t* pair = ALLOC(collapse_pair_t, 1);
            *pair = collapse_pair_t{0, p.first, p.second};
            array_store_last(collapse_pair_t*, pairs, pair);
        }
        array_t* accepted = array_disjoint(pairs, array_length(pairs), nullptr);
        ASSERT_EQ(array_length(accepted), (int)c.accepted.size()) << c.what;
        for (int i = 0; i < array_length(accepted); i++) {
            collapse_pair_t* pair = array_item(collapse_pair_t*, accepted, i);
            EXPECT_EQ(pair->fanin, c.pairs[c.accepted[i]].first) << c.what;
            EXPECT_EQ(pair->receiver, c.pairs[c.accepted[i]].second) << c.what;
            FREE(pair);
        }
        array_free(accepted);
        array_free(pairs);
    }
}

// A fanin receives a moved fanin only when it feeds nothing else.
TEST(XlMoveFanin, ReceiverMustHaveOneFanout) {
    for (bool g_drives_output : {false, true}) {
        network_ptr network =
            network_of_blif(std::string(".model mv\n.inputs a b c d e x\n.outputs f") +
                            (g_drives_output ? " g" : "") +
                            "\n.names a b g\n11 1\n.names g c d e x f\n11111 1\n.end\n");
        network_ptr original = owned(network_dup(network.get()));
        node_t* f = internal_named(network.get(), "f");
        node_t* x = network_find_node(network.get(), "x");
        EXPECT_EQ(xln_node_move_fanin(f, x, 4, 1, 0.0), g_drives_output ? 0 : 1);
        EXPECT_EQ(node_num_fanin(f), g_drives_output ? 5 : 4);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// X = g1 + g2 + d with g1 = a b, g2 = a b' and n = 2: three fanins (2n - 1)
// may be absorbed, four (2n, with h) never are.
TEST(XlAbsorb, NodesOfTwiceNFaninsAreNotConsidered) {
    for (bool wide : {false, true}) {
        network_ptr network =
            network_of_blif(std::string(".model ab\n.inputs a b d h\n.outputs X\n"
                                        ".names a b g1\n11 1\n.names a b g2\n10 1\n") +
                            (wide ? ".names g1 g2 d h X\n1--- 1\n-1-- 1\n--1- 1\n---1 1\n"
                                  : ".names g1 g2 d X\n1-- 1\n-1- 1\n--1 1\n") +
                            ".end\n");
        network_ptr original = owned(network_dup(network.get()));
        node_t* X = internal_named(network.get(), "X");
        array_t *Y = nullptr, *Z = nullptr;
        array_t* result = xln_can_node_be_absorbed_in_fanins(X, 2, &Y, &Z);
        EXPECT_EQ(result != nullptr, !wide);
        if (result) {
            for (int i = 0; i < array_length(result); i++)
                node_free(array_item(node_t*, result, i));
            array_free(result);
            array_free(Y);
            array_free(Z);
        }
        network_ptr absorbed = owned(network_dup(original.get()));
        xln_absorb_nodes_in_fanins(absorbed.get(), 2);
        EXPECT_EQ(network_num_internal(absorbed.get()), wide ? 3 : 2);
        EXPECT_TRUE(same_functions(absorbed.get(), original.get()));
    }
}

// Random networks of up to 40 two-input nodes: the functions are kept, no
// node grows above n and the node count never grows.
TEST(XlPartition, RandomNetworksKeepTheirFunctions) {
    for (unsigned seed = 1; seed <= 10; seed++) {
        std::mt19937 random(seed);
        int nodes = 10 + (int)(random() % 30);
        network_ptr network = random_two_input_network(random, 6, nodes);
        network_ptr original = owned(network_dup(network.get()));
        for (int n = 3; n <= 5; n++) {
            for (int move = 0; move <= 1; move++) {
                network_ptr mapped = owned(network_dup(original.get()));
                int before = network_num_internal(mapped.get());
                imp_part_network(mapped.get(), n, move, 15);
                EXPECT_LE(widest_node(mapped.get()), n) << seed;
                EXPECT_LE(network_num_internal(mapped.get()), before) << seed;
                EXPECT_TRUE(same_functions(mapped.get(), original.get())) << seed << " " << n;
            }
            network_ptr absorbed = owned(network_dup(original.get()));
            xln_absorb_nodes_in_fanins(absorbed.get(), n);
            EXPECT_TRUE(same_functions(absorbed.get(), original.get())) << seed << " " << n;
            network_ptr moved = owned(network_dup(original.get()));
            xln_network_reduce_infeasibility_by_moving_fanins(moved.get(), 2, 15);
            EXPECT_TRUE(same_functions(moved.get(), original.get())) << seed << " " << n;
        }
    }
}

// Level reduction options with the command's defaults.
xln_options_t level_options(int n, int heuristic, int traversal) {
    xln_options_t options{};
    options.support = n;
    options.heuristic = heuristic;
    options.MAX_FANINS = 15;
    options.max_alphas = 1;
    options.collapse_input_limit = 10;
    options.MOVE_FANINS = 1;
    options.traversal_method = traversal;
    return options;
}

double latest_output_arrival(network_t* network) {
    delay_trace(network, DELAY_MODEL_UNIT);
    double latest = 0.0;
    delay_latest_output(network, &latest);
    return latest;
}

// g = a b feeds h = g c and k = g d e f, both critical: with n = 4, k
// cannot take g (five fanins), so heuristic 2 collapses nothing while
// heuristic 1 collapses g into h and leaves k.
TEST(XlLevels, HeuristicTwoBlocksOnOneFanout) {
    network_ptr network = network_of_blif(".model h\n.inputs a b c d e f\n.outputs h k\n"
                                          ".names a b g\n11 1\n.names g c h\n11 1\n"
                                          ".names g d e f k\n1111 1\n.end\n");
    network_ptr original = owned(network_dup(network.get()));
    node_t* g = internal_named(network.get(), "g");
    delay_trace(network.get(), DELAY_MODEL_UNIT);
    xln_options_t two = level_options(4, 2, 1);
    EXPECT_EQ(xln_node_collapse_if_critical(g, 0.0, &two), 0);
    EXPECT_EQ(node_num_fanout(g), 2);
    xln_options_t one = level_options(4, 1, 1);
    one.MOVE_FANINS = 0;
    EXPECT_EQ(xln_node_collapse_if_critical(g, 0.0, &one), 1);
    EXPECT_EQ(node_num_fanout(g), 1);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

// A primary output is never a collapse target: g = a b drives the output g
// and h = g c; only h takes g, and g stays for the output.
TEST(XlLevels, OutputsAreNeverCollapseTargets) {
    network_ptr network = network_of_blif(".model o\n.inputs a b c\n.outputs g h\n"
                                          ".names a b g\n11 1\n.names g c h\n11 1\n.end\n");
    network_ptr original = owned(network_dup(network.get()));
    node_t* g = internal_named(network.get(), "g");
    delay_trace(network.get(), DELAY_MODEL_UNIT);
    xln_options_t options = level_options(4, 1, 1);
    EXPECT_EQ(xln_node_collapse_if_critical(g, 0.0, &options), 1);
    ASSERT_EQ(node_num_fanout(g), 1);
    EXPECT_EQ(node_type(node_get_fanout(g, 0)), NODE_PO);
    EXPECT_EQ(xln_node_collapse_if_critical(g, 0.0, &options), 0);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

// The whole-network alternative needs at most collapse_input_limit inputs
// and n above 2; fanin moving for delay needs MOVE_FANINS.
TEST(XlLevels, AlternativeAndDelayMovingConditions) {
    network_ptr network =
        network_of_blif(".model mv\n.inputs a b c d e x\n.outputs f\n"
                        ".names a b g\n11 1\n.names g c d e x f\n11111 1\n.end\n");
    struct {
        int inputs_limit, n;
        bool alternative;
    } cases[] = {{6, 4, true}, {5, 4, false}, {6, 2, false}};
    for (const auto& c : cases) {
        xln_options_t options = level_options(c.n, 1, 1);
        options.collapse_input_limit = c.inputs_limit;
        network_t* alternative = xln_check_network_for_collapsing_delay(network.get(), &options);
        EXPECT_EQ(alternative != nullptr, c.alternative) << c.inputs_limit << " " << c.n;
        if (alternative) {
            EXPECT_LE(widest_node(alternative), c.n);
            EXPECT_TRUE(same_functions(alternative, network.get()));
            network_free(alternative);
        }
    }

    std::string before = blif_text(network.get());
    xln_options_t options = level_options(4, 1, 1);
    options.MOVE_FANINS = 0;
    xln_network_move_fanins_for_delay(network.get(), &options, 1);
    EXPECT_EQ(blif_text(network.get()), before);
}

// X = a b with a = p q feeds Y = X c (.. d): the composite of Y is n + 1
// with only a two levels before Y. With n = 3 X is collapsed and Y split
// around a; with n = 2 no multiplexer is made and nothing changes.
TEST(XlLevels, NoMultiplexerDecompositionForTwoFanins) {
    for (int n : {2, 3}) {
        network_ptr network = network_of_blif(
            std::string(".model m\n.inputs p q b c d\n.outputs y\n.names p q a\n11 1\n"
                        ".names a b X\n11 1\n") +
            (n == 2 ? ".names X c Y\n11 1\n" : ".names X c d Y\n111 1\n") +
            ".names Y y\n1 1\n.end\n");
        network_ptr original = owned(network_dup(network.get()));
        std::string before = blif_text(network.get());
        int nodes = network_num_internal(network.get());
        delay_trace(network.get(), DELAY_MODEL_UNIT);
        xln_options_t options = level_options(n, 1, 1);
        options.MOVE_FANINS = 0;
        node_t* X = internal_named(network.get(), "X");
        node_t* Y = internal_named(network.get(), "Y");
        EXPECT_EQ(xln_node_collapse_if_critical(X, 0.0, &options), n == 3 ? 1 : 0) << n;
        if (n == 2) {
            EXPECT_EQ(blif_text(network.get()), before);
            continue;
        }
        EXPECT_EQ(node_num_fanout(X), 0);
        EXPECT_LE(node_num_fanin(Y), n);
        EXPECT_GE(node_get_fanin_index(Y, internal_named(network.get(), "a")), 0);
        network_delete_node(network.get(), X);
        EXPECT_EQ(network_num_internal(network.get()), nodes + 1);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// In a pass, a node collapsed into all its fanouts is deleted right away;
// one that still drives an output stays.
TEST(XlLevels, NodeWithoutFanoutsIsDeletedInThePass) {
    for (bool g_drives_output : {false, true}) {
        network_ptr network = network_of_blif(std::string(".model g\n.inputs a b c\n.outputs h") +
                                              (g_drives_output ? " g" : "") +
                                              "\n.names a b g\n11 1\n.names g c h\n11 1\n.end\n");
        network_ptr original = owned(network_dup(network.get()));
        delay_trace(network.get(), DELAY_MODEL_UNIT);
        xln_options_t options = level_options(4, 1, 1);
        for (int traversal = 0; traversal <= 1; traversal++) {
            network_ptr copy = owned(network_dup(network.get()));
            delay_trace(copy.get(), DELAY_MODEL_UNIT);
            int changed = traversal ? xln_one_pass_by_levels(copy.get(), 0.0, &options)
                                    : xln_one_pass_topol(copy.get(), 0.0, &options);
            EXPECT_EQ(changed, 1);
            node_t* g = network_find_node(copy.get(), "g");
            EXPECT_EQ(g != nullptr, g_drives_output) << traversal;
            EXPECT_EQ(network_num_internal(copy.get()), g_drives_output ? 2 : 1) << traversal;
            EXPECT_TRUE(same_functions(copy.get(), original.get()));
        }
    }
}

// Random networks: the functions are kept, no node ends above n and the
// latest output arrival never grows, by either traversal.
TEST(XlLevels, RandomNetworksGetNoSlower) {
    for (unsigned seed = 1; seed <= 6; seed++) {
        std::mt19937 random(seed);
        int nodes = 12 + (int)(random() % 20);
        network_ptr original = random_two_input_network(random, 12, nodes);
        for (int traversal = 0; traversal <= 1; traversal++) {
            network_t* network = network_dup(original.get());
            double before = latest_output_arrival(network);
            xln_options_t options = level_options(4, 1, traversal);
            xln_reduce_levels(&network, &options);
            network_ptr reduced = owned(network);
            EXPECT_LE(latest_output_arrival(reduced.get()), before) << seed;
            EXPECT_LE(widest_node(reduced.get()), 4) << seed;
            EXPECT_TRUE(same_functions(reduced.get(), original.get())) << seed;
        }
    }
}

} // namespace

// The decomposing engines of the table-lookup mapping: AND/OR trees, kernel
// split, AND-OR packing and decomposition for merging. Every rewrite is
// checked against a copy of the network it started from.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../quor_streams.h"
#include "../stream_text.h"
#include "command/command.h"
#include "delay/delay.h"
#include "pld/xln_internal.h"
#include "pld_test_support.h"
#include "xl_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::internal_named;
using pld_test::network_of_blif;
using pld_test::network_of_fixture;
using pld_test::network_ptr;
using pld_test::owned;
using pld_test::same_functions;
using xl_test::blif_text;
using xl_test::one_node;
using xl_test::widest_node;

// A random network of `outputs` single-node functions of `inputs` inputs
// with up to `cubes` cubes each.
network_ptr random_network(unsigned seed, int inputs, int outputs, int cubes) {
    std::mt19937 random(seed);
    std::string names;
    for (int i = 0; i < inputs; i++)
        names += " x" + std::to_string(i);
    std::string text = ".model r\n.inputs" + names + "\n.outputs";
    for (int o = 0; o < outputs; o++)
        text += " y" + std::to_string(o);
    text += "\n";
    for (int o = 0; o < outputs; o++) {
        text += ".names" + names + " y" + std::to_string(o) + "\n";
        int count = 1 + (int)(random() % (unsigned)cubes);
        for (int c = 0; c < count; c++) {
            std::string row;
            for (int i = 0; i < inputs; i++)
                row += "01--"[random() % 4];
            text += row + " 1\n";
        }
    }
    return network_of_blif(text + ".end\n");
}

/* ------------------------------------------------------------------------ */
/* AND/OR trees                                                              */
/* ------------------------------------------------------------------------ */

TEST(XlAndOrTrees, SevenLiteralAndBecomesTwoFullNodesAndALeaf) {
    network_ptr network = network_of_fixture("wide7.blif");
    network_ptr original = owned(network_dup(network.get()));
    node_t* f = internal_named(network.get(), "o");
    ASSERT_EQ(pld_decomp_and_or(network.get(), f, 3), 1);

    /* the root reads two three-leaf nodes and one leaf */
    ASSERT_EQ(node_num_fanin(f), 3);
    std::vector<int> widths;
    for (int i = 0; i < 3; i++)
        widths.push_back(node_num_fanin(node_get_fanin(f, i)));
    EXPECT_EQ(widths, (std::vector<int>{3, 3, 1}));

    /* each leaf a node of one literal, nothing wider than 3 */
    lsGen_t* gen;
    node_t* node;
    int leaves = 0;
    foreach_node(network.get(), gen, node) {
        if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) == 1 &&
            node_type(node_get_fanin(node, 0)) == NODE_PI)
            leaves++;
    }
    EXPECT_EQ(leaves, 7);
    EXPECT_EQ(widest_node(network.get()), 3);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

TEST(XlAndOrTrees, OrThatMergesIntoAConstantIsReportedAndLeft) {
    network_ptr network = one_node("ab", {"1-", "0-", "-1"});
    node_t* f = internal_named(network.get(), "f");
    int before = network_num_internal(network.get());
    auto texts = quor_test::quor_streams_of([&] { pld_decomp_and_or(network.get(), f, 2); });
    EXPECT_EQ(
        texts.first.rfind("redundancy in logic, advise u to \n minimise logic and proceed\n", 0),
        0u)
        << texts.first;
    EXPECT_EQ(pld_constant_value(f), 1);
    EXPECT_EQ(network_num_internal(network.get()), before);
}

// A complex node: a node per cube, each wider than k decomposed first, ORed
// by a tree only when there are more than k cubes.
TEST(XlAndOrTrees, ComplexNodesBecomeCubeNodesUnderAnOr) {
    struct {
        std::vector<std::string> rows;
        int k;
        int new_nodes; // internal nodes added
        int root_fanins;
    } cases[] = {
        {{"1111-", "----0"}, 2, 1 + 1 + 2 + 4, 2},  // abcd: tree of 2 + 4 leaves; e' one node
        {{"11---", "--10-", "----1"}, 3, 3, 3},     // three cube nodes, no tree
        {{"11---", "--10-", "----1"}, 2, 3 + 4, 2}, // the OR a tree of 2 + 1 + 1 leaves
    };
    for (const auto& c : cases) {
        network_ptr network = one_node("abcde", c.rows);
        network_ptr original = owned(network_dup(network.get()));
        node_t* f = internal_named(network.get(), "f");
        int before = network_num_internal(network.get());
        pld_decomp_and_or(network.get(), f, c.k);
        EXPECT_EQ(network_num_internal(network.get()) - before, c.new_nodes) << c.k;
        EXPECT_EQ(node_num_fanin(f), c.root_fanins) << c.k;
        EXPECT_LE(widest_node(network.get()), c.k);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

TEST(XlAndOrTreesDeathTest, FaninLimitsBelowTwoStop) {
    struct {
        std::string inputs;
        std::vector<std::string> rows;
        int k;
        const char* message;
    } cases[] = {
        {"abcd",
         {"1111"},
         0,
         "Fatal error: file pld/xln_aodecomp, line 67\nError: wrong fanin limit for AND gate"},
        {"abcd",
         {"1111"},
         1,
         "Fatal error: file pld/xln_aodecomp, line 67\nError: wrong fanin limit for AND gate"},
        {"abc",
         {"1--", "-1-", "--0"},
         1,
         "Fatal error: file pld/xln_aodecomp, line 123\nError: wrong fanin limit for OR gate"},
    };
    for (const auto& c : cases) {
        network_ptr network = one_node(c.inputs, c.rows);
        node_t* f = internal_named(network.get(), "f");
        EXPECT_DEATH(pld_decomp_and_or(network.get(), f, c.k), c.message);
    }
}

/* ------------------------------------------------------------------------ */
/* Kernel split                                                              */
/* ------------------------------------------------------------------------ */

TEST(XlSplit, NodeWithinTheLimitIsLeft) {
    network_ptr network = network_of_fixture("t3.blif");
    std::string before = blif_text(network.get());
    EXPECT_EQ(split_node(network.get(), internal_named(network.get(), "f"), 3), 0);
    split_network(network.get(), 3);
    EXPECT_EQ(blif_text(network.get()), before);
}

// A single cube has no divisor and becomes an AND tree; a sum of products
// is divided and every piece still too wide is split again.
TEST(XlSplit, WideNodesEndWithinTheLimit) {
    struct {
        std::string inputs;
        std::vector<std::string> rows;
        int k;
    } cases[] = {
        {"abcdegh", {"1111111"}, 3},
        {"abcdeghi",
         {"1---1---", "-1--1---", "--1-1---", "---11---", "1----1--", "-1---1--", "--1--1--",
          "---1-1--", "------11"},
         3},
        {"abcdeghi", {"11-----1", "1-1---1-", "-11--1--", "0001----", "----111-", "1---0--1"}, 4},
    };
    for (const auto& c : cases) {
        network_ptr network = one_node(c.inputs, c.rows);
        network_ptr original = owned(network_dup(network.get()));
        EXPECT_EQ(split_node(network.get(), internal_named(network.get(), "f"), c.k), 1);
        EXPECT_LE(widest_node(network.get()), c.k) << c.inputs;
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// f = a g h + a e + a c g with k = 2: dividing by the kernel g h + e + c g
// gives pieces of 1, 4 and 0 fanins (sum 5), dividing by c + h gives a g,
// c + h and a e, exactly 2 each, and that division wins: its quotient a g is
// the divisor taken.
TEST(XlSplit, PiecesOfExactlyKFaninsBeatASmallerSum) {
    network_ptr network = one_node("acegh", {"1--11", "1-1--", "11-1-"});
    network_ptr original = owned(network_dup(network.get()));
    XLN_DEBUG = 1;
    auto texts = quor_test::quor_streams_of(
        [&] { EXPECT_EQ(split_node(network.get(), internal_named(network.get(), "f"), 2), 1); });
    XLN_DEBUG = 0;
    EXPECT_EQ(texts.first.rfind("Node [", 0), 0u) << texts.first;
    EXPECT_NE(texts.first.find("] = a g\ncokernel     [", 0), std::string::npos) << texts.first;
    EXPECT_NE(texts.first.find("] = c + h\nremainder     [", 0), std::string::npos) << texts.first;
    EXPECT_LE(widest_node(network.get()), 2);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

TEST(XlSplit, InfeasibilityMeasure) {
    struct {
        std::vector<std::string> rows;
        int k;
        int measure;
    } cases[] = {
        {{"11111111"}, 8, 0},
        {{"11111111"}, 7, 1},
        {{"11111111"}, 3, 6},
        {{"11111111"}, 5, 2},                                     // 8 literals
        {{"11111111", "00000000", "10101010", "01010101"}, 5, 3}, // 32 literals
    };
    for (const auto& c : cases) {
        network_ptr network = one_node("abcdeghi", c.rows);
        EXPECT_EQ(xln_infeasibility_measure(internal_named(network.get(), "f"), c.k), c.measure);
    }
}

/* ------------------------------------------------------------------------ */
/* AND-OR packing                                                            */
/* ------------------------------------------------------------------------ */

TEST(XlAoMap, CubeOfFiveLiteralsIsCutTwiceThenOnce) {
    network_ptr network = one_node("abcde", {"11111"});
    network_ptr original = owned(network_dup(network.get()));
    node_t* f = internal_named(network.get(), "f");
    int literals[2];
    for (int pass = 0; pass < 2; pass++) {
        EXPECT_EQ(xln_extract_big_ands_from_cube(network.get(), f, node_get_cube(f, 0), 2), 1);
        literals[pass] = node_num_literal(f);
    }
    EXPECT_EQ(literals[0], 3);
    EXPECT_EQ(literals[1], 2);
    EXPECT_EQ(network_num_internal(network.get()), 1 + 3);
    EXPECT_EQ(xln_extract_big_ands_from_cube(network.get(), f, node_get_cube(f, 0), 2), 0);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

// The network as text: per node in list order its name, fanins, cubes and
// fanouts, all in their order.
std::string network_listing(network_t* network) {
    std::string text;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        text += std::string(node_long_name(node)) + " " + xl_test::cover_text(node) + " ->";
        lsGen_t* fanouts;
        node_t* fanout;
        foreach_fanout(node, fanouts, fanout) {
            text += std::string(" ") + node_long_name(fanout);
        }
        text += "\n";
    }
    return text;
}

// The cutting phase as passes over the node's own cubes, each cut
// substituting its ANDs into the node at once.
void cut_on_the_node(network_t* network, node_t* node, int k) {
    int changed;
    do {
        changed = 0;
        int cubes = node_num_cube(node);
        for (int i = 0; i < cubes && i < node_num_cube(node); i++)
            changed |= xln_extract_big_ands_from_cube(network, node, node_get_cube(node, i), k);
    } while (changed);
}

// Cutting on a copy of the cover gives the very network the cuts on the node
// give: the same ANDs in the same order, the node's fanins, cubes and
// fanouts in the same order. Nodes as read (contained cubes, any cube
// order: cut on the node until it takes the sorted form) and minimised
// (cut on the copy throughout); single wide cubes and cubes sharing groups
// of literals among them.
TEST(XlAoMap, CuttingOnACopyMatchesCuttingOnTheNode) {
    struct {
        int inputs, cubes;
        bool minimised;
    } cases[] = {{8, 12, false}, {8, 12, true},   {12, 40, false}, {12, 40, true},
                 {16, 80, true}, {20, 1, true},   {20, 1, false},  {7, 60, true}};
    int on_the_copy = 0;
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 3; seed++) {
            network_ptr original = random_network(seed * 131 + c.inputs, c.inputs, 1, c.cubes);
            if (c.minimised)
                node_scc(internal_named(original.get(), "y0"));
            for (int k = 2; k <= 5; k++) {
                network_ptr expected = owned(network_dup(original.get()));
                network_ptr actual = owned(network_dup(original.get()));
                cut_on_the_node(expected.get(), internal_named(expected.get(), "y0"), k);
                on_the_copy += xln_cut_wide_cubes(actual.get(), internal_named(actual.get(), "y0"), k);
                network_reset_long_name(expected.get());
                network_reset_long_name(actual.get());
                EXPECT_EQ(network_listing(actual.get()), network_listing(expected.get()))
                    << c.inputs << " inputs, " << c.cubes << " cubes, seed " << seed << ", k " << k;
                EXPECT_TRUE(same_functions(actual.get(), original.get()));
            }
        }
    }
    EXPECT_GT(on_the_copy, 0);
}

// f = a b + c d with k = 2: both cubes are full blocks, join the network and
// come back as literals that fit one block, which the node becomes.
TEST(XlAoMap, FullBlocksArePackedAgainIntoOneBlock) {
    network_ptr network = one_node("abcd", {"11--", "--11"});
    network_ptr original = owned(network_dup(network.get()));
    node_t* f = internal_named(network.get(), "f");
    xln_node_ao_map(f, 2);
    EXPECT_EQ(network_num_internal(network.get()), 3);
    ASSERT_EQ(node_num_fanin(f), 2);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(node_num_fanin(node_get_fanin(f, i)), 2);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

// Blocks of fewer than k fanins are chained by ORs, the node the last one:
// a b + c d + e g with k = 3 gives three open blocks, o1 = e g, o2 = o1 + c d
// and f = o2 + a b.
TEST(XlAoMap, OpenBlocksAreChained) {
    network_ptr network = one_node("abcdeg", {"11----", "--11--", "----11"});
    network_ptr original = owned(network_dup(network.get()));
    node_t* f = internal_named(network.get(), "f");
    xln_node_ao_map(f, 3);
    EXPECT_LE(widest_node(network.get()), 3);
    EXPECT_EQ(network_num_internal(network.get()), 3);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

TEST(XlAoMap, CubeGoesToTheNarrowestFittingBlockTheEarlierOnTies) {
    network_ptr network = one_node("abcd", {"1111"});
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    node_t* c = network_find_node(network.get(), "c");
    node_t* d = network_find_node(network.get(), "d");
    auto product = [](node_t* x, node_t* y) {
        node_t* lx = node_literal(x, 1);
        node_t* ly = node_literal(y, 1);
        node_t* p = node_and(lx, ly);
        node_free(lx);
        node_free(ly);
        return p;
    };
    struct {
        std::vector<std::pair<node_t*, node_t*>> blocks;
        int k;
        int chosen;
    } cases[] = {
        {{{a, b}, {a, c}}, 3, 0},  // equal unions: the earlier
        {{{b, c}, {a, c}}, 3, 1},  // the later is narrower
        {{{b, c}, {c, d}}, 2, -1}, // none fits
    };
    node_t* cube = node_literal(a, 1);
    for (const auto& cs : cases) {
        array_t* T = array_make(node_t*, 0);
        for (const auto& pair : cs.blocks)
            array_store_last(node_t*, T, product(pair.first, pair.second));
        EXPECT_EQ(xln_is_cube_absorbed(cube, T, cs.k), cs.chosen);
        xln_free_cube_nodes(T);
    }
    node_free(cube);
}

/* ------------------------------------------------------------------------ */
/* Decomposition for merging                                                 */
/* ------------------------------------------------------------------------ */

xln_options_t merge_options(int support, int lower_common_bound) {
    xln_options_t options{};
    options.support = support;
    options.MAX_FANIN = 4;
    options.MAX_COMMON_FANIN = 4;
    options.MAX_UNION_FANIN = 5;
    options.heuristic = 1;
    options.lower_common_bound = lower_common_bound;
    options.cube_support_lower_bound = 4;
    return options;
}

// Runs the all-cubes heuristic; the number of nodes it added.
int nodes_added_by_all_cubes(network_t* network, xln_options_t options) {
    int before = network_num_internal(network);
    array_t* nodes = xln_infeasible_nodes(network, options.support);
    xln_decomp_for_merging_ALL_CUBES(nodes, &options);
    array_free(nodes);
    return network_num_internal(network) - before;
}

// Two cubes of one node are paired only when too wide together; a pair
// needs lower_common_bound common fanins.
TEST(XlDecompTwo, PairsNeedWidthAndCommonFanins) {
    struct {
        std::string inputs;
        std::vector<std::string> rows;
        int support;
        int lower_common_bound;
        bool extracted;
    } cases[] = {
        {"abcdeghij", {"1111-----", "111-1----", "-----1111"}, 5, 2, false}, // abcd, abce: 5 fanins
        {"abcdeghij", {"1111-----", "111-1----", "-----1111"}, 4, 2, true},
        {"abcdeghij", {"11-111---", "11----111"}, 5, 3, false}, // two common fanins
        {"abcdeghij", {"11-111---", "11----111"}, 5, 2, true},
    };
    for (const auto& c : cases) {
        network_ptr network = one_node(c.inputs, c.rows);
        network_ptr original = owned(network_dup(network.get()));
        int added =
            nodes_added_by_all_cubes(network.get(), merge_options(c.support, c.lower_common_bound));
        EXPECT_EQ(added > 0, c.extracted) << c.support << " " << c.lower_common_bound;
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// Limits 4, 4, 5 with 2 common and 3 private fanins on each side: at most
// 2 private fanins each and 3 together (the later cube first: 1 and 2).
TEST(XlDecompTwo, UnionLimitSharesThePrivateFanins) {
    network_ptr network = one_node("pqabcxyzgh", {"11111-----", "11---111--", "--------11"});
    network_ptr original = owned(network_dup(network.get()));
    EXPECT_EQ(nodes_added_by_all_cubes(network.get(), merge_options(5, 2)), 2);

    std::vector<std::string> extracted;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network.get(), gen, node) {
        if (node_type(node) != NODE_INTERNAL || node_num_fanout(node) == 0 ||
            node_type(node_get_fanout(node, 0)) == NODE_PO)
            continue;
        node_t* sorted = node_sort_for_printing(node);
        extracted.push_back(stream_text([&](FILE* fp) { node_print_rhs(fp, sorted); }));
        node_free(sorted);
    }
    EXPECT_EQ(extracted, (std::vector<std::string>{"p q x", "a b p q"}));
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

TEST(XlDecompTwo, PairNodesMatchesEachNodeOnceAsFirstAndOnceAsSecond) {
    network_ptr network = network_of_blif(".model m\n.inputs a b c d e g h i j\n.outputs n1 n2 n3\n"
                                          ".names a b c d e g n1\n111111 1\n"
                                          ".names a b c d h i n2\n111111 1\n"
                                          ".names a b c d h j n3\n111111 1\n.end\n");
    array_t* nodes = xln_infeasible_nodes(network.get(), 5);
    array_t* pairs = xln_pair_nodes_by_affinity(nodes);
    std::vector<std::string> matched;
    for (int i = 0; i < array_length(pairs); i++) {
        xln_affinity_t* pair = array_item(xln_affinity_t*, pairs, i);
        matched.push_back(std::string(node_long_name(node_get_fanout(pair->first, 0))) + "-" +
                          node_long_name(node_get_fanout(pair->second, 0)) + ":" +
                          std::to_string(array_length(pair->common)));
        xln_free_AFFINITY_STRUCT(pair);
    }
    array_free(pairs);
    array_free(nodes);
    /* n2-n3 (5 common) first, then n1-n2; n1-n3 would match n1 as a first
       again */
    EXPECT_EQ(matched, (std::vector<std::string>{"n2-n3:5", "n1-n2:4"}));
}

TEST(XlDecompTwo, FeasibleAdderIsLeftAsItWas) {
    network_ptr network = network_of_fixture("adder4.blif");
    std::string before = blif_text(network.get());
    network_t* current = network.release();
    EXPECT_EQ(com_execute(&current, "xl_decomp_two"), 0);
    network.reset(current);
    EXPECT_EQ(blif_text(network.get()), before);
}

/* ------------------------------------------------------------------------ */
/* Cofactor decomposition                                                    */
/* ------------------------------------------------------------------------ */

// In area mode the splitting fanin is the first one found in every cube in
// one phase, else the last fanin; the node becomes x A + x' B.
TEST(XlCofactor, AreaModeSplittingFanin) {
    struct {
        std::vector<std::string> rows;
        const char* fanin;
    } cases[] = {
        {{"1-11-", "1--11", "11--1"}, "a"}, // a in every cube
        {{"0-11-", "1--11", "11--1"}, "e"}, // a in both phases: the last fanin
        {{"-0110", "-0-11", "-01-1"}, "b"}, // b' in every cube
    };
    for (const auto& c : cases) {
        network_ptr network = one_node("abcde", c.rows);
        network_ptr original = owned(network_dup(network.get()));
        node_t* f = internal_named(network.get(), "f");
        node_t* x = xln_select_fanin_for_cofactor_area(f);
        EXPECT_STREQ(node_long_name(x), c.fanin);
        EXPECT_EQ(xln_cofactor_decomp_node(f, 3, 0.0), 1);
        EXPECT_EQ(node_num_fanin(f), 3);
        EXPECT_GE(node_get_fanin_index(f, x), 0);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// In delay mode the splitting fanin is the one of least rise slack, here
// the deep s = m e with m = g h, wherever it stands among f's fanins.
TEST(XlCofactor, DelayModePicksTheFaninOfLeastSlack) {
    for (int place = 0; place < 5; place++) {
        std::vector<std::string> fanins = {"a", "b", "c", "d"};
        fanins.insert(fanins.begin() + place, "s");
        std::string names;
        for (const std::string& name : fanins)
            names += " " + name;
        network_ptr network = network_of_blif(".model t\n.inputs a b c d e g h\n.outputs f\n"
                                              ".names g h m\n11 1\n.names m e s\n11 1\n"
                                              ".names" +
                                              names + " f\n11--1 1\n0-11- 1\n-1-11 1\n.end\n");
        network_ptr original = owned(network_dup(network.get()));
        delay_trace(network.get(), DELAY_MODEL_UNIT);
        node_t* f = internal_named(network.get(), "f");
        node_t* s = internal_named(network.get(), "s");
        EXPECT_EQ(xln_select_fanin_for_cofactor_delay(f), s) << place;
        EXPECT_EQ(xln_cofactor_decomp_node(f, 3, 1.0), 1);
        EXPECT_GE(node_get_fanin_index(f, s), 0);
        EXPECT_EQ(node_num_fanin(f), 3);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// A and B are split again while wider than n; a node within n is left.
TEST(XlCofactor, CofactorsAreSplitUntilNarrowEnough) {
    for (int n = 3; n <= 5; n++) {
        network_ptr network = random_network(40 + n, 8, 2, 8);
        network_ptr original = owned(network_dup(network.get()));
        xln_cofactor_decomp_network(network.get(), n, 0.0);
        EXPECT_LE(widest_node(network.get()), n);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
    network_ptr narrow = network_of_fixture("t3.blif");
    EXPECT_EQ(xln_cofactor_decomp_node(internal_named(narrow.get(), "f"), 3, 0.0), 0);
}

// Delay mode sweeps after a level that changed; a buffer at a later level
// is folded away by that sweep and must not be visited afterwards.
TEST(XlCofactor, DelayModeSkipsNodesSweptAwayAtAnEarlierLevel) {
    network_ptr network = network_of_blif(".model t\n.inputs a b c d e f\n.outputs o\n"
                                          ".names a b c d e f w\n111111 1\n"
                                          ".names w g\n1 1\n"
                                          ".names g a o\n11 1\n.end\n");
    network_ptr original = owned(network_dup(network.get()));
    delay_trace(network.get(), DELAY_MODEL_UNIT);
    EXPECT_EQ(xln_cofactor_decomp_network(network.get(), 3, 1.0), 1);
    EXPECT_LE(widest_node(network.get()), 3);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

/* ------------------------------------------------------------------------ */
/* Whole networks                                                            */
/* ------------------------------------------------------------------------ */

// Every engine on random nodes of 6 to 9 inputs: the functions are kept, and
// the split and the packing leave no node above k fanins.
TEST(XlDecompose, RandomNetworksKeepTheirFunctions) {
    for (unsigned seed = 1; seed <= 12; seed++) {
        int inputs = 6 + (int)(seed % 4);
        network_ptr original = random_network(seed, inputs, 3, 10);
        for (int k = 2; k <= 5; k++) {
            network_ptr packed = owned(network_dup(original.get()));
            xln_network_ao_map(packed.get(), k);
            EXPECT_LE(widest_node(packed.get()), k) << seed << " " << k;
            EXPECT_TRUE(same_functions(packed.get(), original.get())) << seed << " " << k;

            network_ptr split = owned(network_dup(original.get()));
            split_network(split.get(), k);
            EXPECT_LE(widest_node(split.get()), k) << seed << " " << k;
            EXPECT_TRUE(same_functions(split.get(), original.get())) << seed << " " << k;
        }
        for (int heuristic = 1; heuristic <= 2; heuristic++) {
            network_ptr merged = owned(network_dup(original.get()));
            xln_options_t options = merge_options(4, 2);
            options.heuristic = heuristic;
            options.cube_support_lower_bound = 3;
            xln_decomp_for_merging_network(merged.get(), &options);
            EXPECT_TRUE(same_functions(merged.get(), original.get())) << seed << " " << heuristic;
        }
    }
}

// xl_decomp_two keeps the trace level the previous command left; xl_split
// and xl_ao start from 0.
TEST(XlDecompose, TraceLevelAcrossCommands) {
    struct {
        const char* line;
        int level_after;
    } cases[] = {{"xl_decomp_two", 3}, {"xl_split -n 5", 0}, {"xl_ao -n 5", 0}};
    for (const auto& c : cases) {
        network_ptr network = network_of_fixture("adder4.blif");
        network_t* current = network.release();
        XLN_DEBUG = 3;
        quor_test::quor_streams_of([&] { EXPECT_EQ(com_execute(&current, c.line), 0); });
        network.reset(current);
        EXPECT_EQ(XLN_DEBUG, c.level_after) << c.line;
    }
    XLN_DEBUG = 0;
}

} // namespace

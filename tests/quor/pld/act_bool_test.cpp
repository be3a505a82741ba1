// Boolean matching onto the logic module: the single-multiplexer test, the
// matching stages and their flags, and matches checked against the node by
// truth tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "act_test_support.h"
#include "pld/ite_internal.h"
#include "simplify/simplify.h"

namespace {

// Checks the pin functions that act_is_mux_function and act_is_act_function find for a node. Nodes
// come from small BLIF networks or from a random generator; a match is either printed as text and
// compared, or evaluated as a block and compared with the node's own cover on all 256 assignments
// of eight inputs. The tests release the matches and the nodes they make themselves, while nodes
// looked up in a network stay with it. Initializing this constant starts the environment before
// the tests run.
const bool environment = quor_test::start_environment_once();

using pld_test::network_ptr;
using act_test::cover_value;

// The expression of a node as node_print_rhs shows it.
std::string expression(node_t* node) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    node_print_rhs(stream, node);
    // The stream must be closed before text and size are read, because open_memstream only brings
    // them up to date on a flush or close. The buffer then belongs to this function, which copies
    // it and frees it.
    fclose(stream);
    std::string result(text, size);
    free(text);
    return result;
}

// The block function of a match under the assignment.
int block_value(act_match_t* match, const std::vector<node_t*>& fanins, int m) {
    auto v = [&](node_t* input) { return cover_value(input, fanins, m); };
    // The two selects are ORed, so either one picks the B side: S0 = 0, S1 = 1, SB = 1 gives B1,
    // whatever the A pins hold.
    if (v(match->S0) || v(match->S1))
        return v(match->SB) ? v(match->B1) : v(match->B0);
    return v(match->SA) ? v(match->A1) : v(match->A0);
}

// Lists the pins in the fixed order A0 A1 SA B0 B1 SB S0 S1, which the expected strings below rely
// on. A null match becomes "none", so a missing match is compared like any other result.
std::string match_text(act_match_t* match) {
    if (!match)
        return "none";
    std::string text;
    node_t* inputs[] = {match->A0, match->A1, match->SA, match->B0,
                        match->B1, match->SB, match->S0, match->S1};
    for (node_t* input : inputs)
        text += (text.empty() ? "" : " ") + expression(input);
    return text;
}

TEST(ActBool, SingleMultiplexers) {
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs x y z w\n.outputs k0 k1 buf inv or pp or_pn or_np or_nn and_pp and_pn "
        "and_np and_nn mux mux_mid four three_cubes long_cube xor\n"
        ".names k0\n.names k1\n1\n.names x buf\n1 1\n.names x inv\n0 1\n"
        ".names x y or\n1- 1\n-1 1\n.names x y pp\n11 1\n"
        ".names x y or_pn\n1- 1\n-0 1\n.names x y or_np\n0- 1\n-1 1\n.names x y or_nn\n0- 1\n-0 1\n"
        ".names x y and_pp\n11 1\n.names x y and_pn\n10 1\n.names x y and_np\n01 1\n"
        ".names x y and_nn\n00 1\n"
        ".names z x y mux\n01- 1\n1-1 1\n.names x z y mux_mid\n10- 1\n-11 1\n"
        ".names x y z w four\n1111 1\n.names x y z three_cubes\n1-- 1\n-1- 1\n--1 1\n"
        ".names z x y long_cube\n011 1\n1-1 1\n.names x y xor\n10 1\n01 1\n.end\n");
    // The expected text reads as sel ? in1 : in0. For or, "y -1- x" means x ? 1 : y, which is x +
    // y; for or_pn, "-1- x y" means y ? x : 1, which is x + y'. Both or_nn and and_nn need two
    // inverted inputs, which one multiplexer with plain inputs cannot give.
    struct {
        const char* node;
        const char* mux; // in0 in1 sel, or "none"
    } cases[] = {
        {"k0", "-0- -0- -0-"},  {"k1", "-1- -1- -1-"},     {"buf", "-0- -1- x"},
        {"inv", "-1- -0- x"},   {"or", "y -1- x"},         {"or_pn", "-1- x y"},
        {"or_np", "-1- y x"},   {"or_nn", "none"},         {"and_pp", "-0- y x"},
        {"and_pn", "x -0- y"},  {"and_np", "y -0- x"},     {"and_nn", "none"},
        {"mux", "x y z"},       {"mux_mid", "x y z"},      {"four", "none"},
        {"three_cubes", "none"}, {"long_cube", "none"},    {"xor", "none"},
    };
    for (const auto& c : cases) {
        /* a buffer driving an output is not kept by the reader: made here */
        bool buffer = std::string(c.node) == "buf";
        node_t* node = buffer ? node_literal(pld_test::node_named(network.get(), "x"), 1)
                              : pld_test::internal_named(network.get(), c.node);
        node_t *in0 = nullptr, *in1 = nullptr, *sel = nullptr;
        std::string found = "none";
        if (act_is_mux_function(node, &in0, &in1, &sel)) {
            found = expression(in0) + " " + expression(in1) + " " + expression(sel);
            // The three functions are handed over to the caller on success. The trailing nulls
            // fill the unused places of the five-argument call.
            node_free_list(in0, in1, sel, nullptr, nullptr);
        }
        EXPECT_EQ(found, c.mux) << c.node;
        // Only the literal made above is freed; the other nodes belong to the network.
        if (buffer)
            node_free(node);
    }
}

TEST(ActBool, StagesAndFlags) {
    ACT_ITE_DEBUG = 0;
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs x y z b c d s0 s1 sb b0 b1 sa a0 a1 i\n.outputs orsel eight nine\n"
        /* (x + y) ? b : (z ? d : c) */
        ".names x y z b c d orsel\n1--1-- 1\n-1-1-- 1\n001--1 1\n000-1- 1\n"
        /* (s0 + s1) ? (sb ? b1 : b0) : (sa ? a1 : a0) */
        ".names s0 s1 sb b0 b1 sa a0 a1 eight\n1-01---- 1\n1-1-1--- 1\n-101---- 1\n-11-1--- 1\n"
        "00---01- 1\n00---1-1 1\n"
        /* the same with a ninth fanin ANDed in */
        ".names s0 s1 sb b0 b1 sa a0 a1 i nine\n1-01----1 1\n1-1-1---1 1\n-101----1 1\n"
        "-11-1---1 1\n00---01-1 1\n00---1-11 1\n.end\n");
    // With the OR gate allowed, orsel puts x and y on S0 and S1 and passes b through the B
    // multiplexer as b ? 1 : 0. Without it there is one select, so orsel and eight find nothing.
    // The node nine depends on nine inputs, one more than the block has pins, and x is a primary
    // input.
    struct {
        const char* node;
        int partial_matching, or_used;
        const char* match; // A0 A1 SA B0 B1 SB S0 S1
    } cases[] = {
        {"orsel", 1, 1, "c d z -0- -1- b x y"},
        {"orsel", 0, 1, "c d z -0- -1- b x y"},
        {"orsel", 1, 0, "none"},
        {"eight", 1, 1, "a0 a1 sa b0 b1 sb s0 s1"},
        {"eight", 0, 0, "none"},
        {"nine", 0, 1, "none"},
        {"x", 0, 1, "none"},
    };
    for (const auto& c : cases) {
        node_t* node = pld_test::internal_named(network.get(), c.node);
        act_match_t* match = act_is_act_function(node, c.partial_matching, c.or_used);
        EXPECT_EQ(match_text(match), c.match)
            << c.node << " -c " << !c.partial_matching << " -o " << !c.or_used;
        // The cases without a match pass null here.
        act_free_match(match);
    }
    /* an output is not matched either */
    node_t* output = network_find_node(network.get(), "eight");
    ASSERT_EQ(node_type(output), NODE_PO);
    EXPECT_EQ(act_is_act_function(output, 0, 1), nullptr);
}

// A random function of the given fanins: a block with random inputs, or a
// few random cubes.
node_t* random_function(std::mt19937& random, const std::vector<node_t*>& fanins) {
    auto pick = [&](int n) { return (int)(random() % n); };
    auto input = [&]() {
        // Choices 0 and 1 are the constants and the rest are fanins shifted by two: with one fanin
        // the three choices are 0, 1 and p0.
        int choice = pick((int)fanins.size() + 2);
        return choice < 2 ? node_constant(choice) : node_literal(fanins[choice - 2], 1);
    };
    // Builds s ? high : low as s high + s' low. The arguments stay with the caller; only the
    // intermediate nodes are freed here.
    auto mux = [](node_t* s, node_t* high, node_t* low) {
        node_t* not_s = node_not(s);
        node_t* upper = node_and(s, high);
        node_t* lower = node_and(not_s, low);
        node_t* result = node_or(upper, lower);
        node_free_list(not_s, upper, lower, nullptr, nullptr);
        return result;
    };
    node_t* f;
    if (pick(3) != 0) {
        // The inputs follow the pin order A0 A1 SA B0 B1 SB S0 S1, so about two thirds of the
        // functions have the form of one block by construction. An input may repeat or be
        // constant.
        node_t* in[8];
        for (node_t*& i : in)
            i = input();
        node_t* a = mux(in[2], in[1], in[0]);
        node_t* b = mux(in[5], in[4], in[3]);
        node_t* s = node_or(in[6], in[7]);
        f = mux(s, b, a);
        node_free_list(a, b, s, nullptr, nullptr);
        for (node_t* i : in)
            node_free(i);
    } else {
        f = node_constant(0);
        for (int cubes = 1 + pick(3); cubes > 0; cubes--) {
            // A cube starts as constant 1 and is ANDed with literals: 0 is the complemented phase,
            // 1 the plain one, and 2 leaves the fanin out. If every fanin is left out the cube
            // stays 1 and so does the whole sum.
            node_t* cube = node_constant(1);
            for (node_t* fanin : fanins) {
                int literal = pick(3);
                if (literal == 2)
                    continue;
                node_t* l = node_literal(fanin, literal);
                node_t* bigger = node_and(cube, l);
                node_free_list(cube, l, nullptr, nullptr, nullptr);
                cube = bigger;
            }
            node_t* sum = node_or(f, cube);
            node_free_list(f, cube, nullptr, nullptr, nullptr);
            f = sum;
        }
    }
    // Minimizes the cover, so the matcher does not get the raw product of the AND and OR steps
    // above.
    simplify_node(f, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_DISJ_SUPPORT, nullptr);
    return f;
}

TEST(ActBool, EveryMatchComputesTheNode) {
    ACT_ITE_DEBUG = 0;
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs p0 p1 p2 p3 p4 p5 p6 p7\n.outputs o\n.names p0 o\n1 1\n.end\n");
    // The network only supplies the eight inputs; the random functions refer to them but are never
    // added to it.
    std::vector<node_t*> inputs;
    for (int i = 0; i < 8; i++)
        inputs.push_back(network_find_node(network.get(), ("p" + std::to_string(i)).c_str()));
    // The fixed seed makes the functions, and so the match counts compared at the end, repeatable.
    std::mt19937 random(7);
    int matches[2][2] = {{0, 0}, {0, 0}}; // [partial][or_used]
    for (int trial = 0; trial < 400; trial++) {
        // Trial 0 may use p0 only and trial 7 all eight inputs, so each size from 1 to 8 gets 50
        // trials.
        std::vector<node_t*> fanins(inputs.begin(), inputs.begin() + 1 + trial % 8);
        node_t* f = random_function(random, fanins);
        for (int partial = 0; partial < 2; partial++)
            for (int or_used = 0; or_used < 2; or_used++) {
                act_match_t* match = act_is_act_function(f, partial, or_used);
                if (!match)
                    continue;
                matches[partial][or_used]++;
                bool same = true;
                // Both sides are evaluated over the full input list, so bit i of m means the same
                // input for the match and for the node, even when f reads fewer.
                for (int m = 0; m < 256 && same; m++)
                    same = block_value(match, inputs, m) == cover_value(f, inputs, m);
                EXPECT_TRUE(same) << expression(f) << " as " << match_text(match);
                // With the OR gate off, S1 must be tied to 0. Constant functions are left out of
                // this check.
                if (!or_used && node_num_fanin(f) > 0) {
                    EXPECT_EQ(expression(match->S1), "-0-") << expression(f);
                }
                act_free_match(match);
            }
        node_free(f);
    }
    /* each stage adds matches: complete >= partial >= one select */
    EXPECT_GT(matches[1][0], 50);
    EXPECT_GT(matches[1][1], matches[1][0]);
    EXPECT_GT(matches[0][1], matches[1][1]);
    // Without the OR gate the complete search finds no more than the partial one, so these counts
    // are equal, unlike the pair above.
    EXPECT_EQ(matches[0][0], matches[1][0]);
}

} // namespace

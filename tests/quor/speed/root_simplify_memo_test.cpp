// The remembered simplification of a collapsed region's root: every answer,
// first or remembered, is node_simplify's on the root at hand, bound to that
// root's own fanins.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using speed_test::network_of_blif;
using speed_test::network_ptr;

const bool started = quor_test::start_environment_once();

// A network of one node f over the fanins as listed, the inputs declared
// (and so numbered) in their own order.
std::string one_node(const std::string& inputs, const std::string& fanins,
                     const std::string& cover) {
    return ".model m\n.inputs " + inputs + "\n.outputs f\n.names " + fanins + " f\n" + cover +
           ".end\n";
}

struct function_t {
    std::vector<node_t*> fanins;
    std::vector<std::string> names;
    std::vector<unsigned int> words;
    bool fanins_distinct;
    bool cover_minimal;
};

function_t function_of(node_t* node) {
    function_t f{{}, {}, {}, node->fanins_distinct != 0, node->cover_minimal != 0};
    for (int i = 0; i < node->nin; i++) {
        f.fanins.push_back(node->fanin[i]);
        f.names.push_back(node->fanin[i]->name);
    }
    const set_family_t* F = node->F;
    f.words.assign(F->data, F->data + (size_t)F->count * F->set_words);
    return f;
}

// Two copies of the network: in `reference` node_simplify alone simplified
// the region root (`expected`), in `copy` sp_simplify_region_root did
// (`root`).
struct simplified_roots_t {
    network_ptr reference;
    node_t* expected;
    network_ptr copy;
    node_t* root;
};

simplified_roots_t simplified_roots(network_t* network) {
    network_ptr reference = map_test::owned(network_dup(network));
    node_t* expected = sp_region_root(reference.get());
    node_replace(expected, node_simplify(expected, nullptr, SIM_NOCOMP));
    network_ptr copy = map_test::owned(network_dup(network));
    node_t* root = sp_region_root(copy.get());
    sp_simplify_region_root(root);
    return {std::move(reference), expected, std::move(copy), root};
}

// The root as node_simplify leaves it and as the memory does, in two copies
// of the network; the fanins of the second are the copy's own nodes.
void expect_as_node_simplify(network_t* network) {
    simplified_roots_t roots = simplified_roots(network);
    network_ptr& copy = roots.copy;
    function_t expected = function_of(roots.expected);
    function_t got = function_of(roots.root);
    EXPECT_EQ(got.names, expected.names);
    EXPECT_EQ(got.words, expected.words);
    EXPECT_EQ(got.fanins_distinct, expected.fanins_distinct);
    EXPECT_EQ(got.cover_minimal, expected.cover_minimal);
    for (node_t* fanin : got.fanins)
        EXPECT_EQ(fanin->network, copy.get());
}

TEST(RootSimplifyMemo, FirstAndRememberedAnswersAreNodeSimplifys) {
    sp_release_simplified_roots();
    struct case_t {
        std::string inputs, fanins, cover;
    };
    const std::vector<case_t> cases = {
        /* redundant cubes and a literal to drop */
        {"a b c", "a b c", "11- 1\n1-1 1\n111 1\n"},
        /* a fanin outside the support goes */
        {"a b c d", "a b c d", "1-0- 1\n1-1- 1\n01-- 1\n"},
        /* parity: nothing to merge */
        {"a b c", "a b c", "100 1\n010 1\n001 1\n111 1\n"},
        /* the first case with the inputs numbered in another order */
        {"c b a", "a b c", "11- 1\n1-1 1\n111 1\n"},
        /* the first case's function over other names */
        {"x y z", "x y z", "11- 1\n1-1 1\n111 1\n"},
        /* the second case over other names: the same fanin place drops */
        {"p q r s", "p q r s", "1-0- 1\n1-1- 1\n01-- 1\n"},
    };
    for (int round = 0; round < 2; round++)
        for (const case_t& c : cases) {
            SCOPED_TRACE(c.inputs + " / " + c.fanins + " / " + c.cover +
                         (round ? " (remembered)" : ""));
            network_ptr network = network_of_blif(one_node(c.inputs, c.fanins, c.cover));
            ASSERT_NE(network.get(), nullptr);
            expect_as_node_simplify(network.get());
        }
    sp_release_simplified_roots();
}

// A parity function's cover: the minterms of odd weight over the inputs.
std::string parity_cover(int inputs) {
    std::string cover;
    for (int m = 0; m < (1 << inputs); m++) {
        if (__builtin_popcount(m) % 2 == 0)
            continue;
        for (int i = 0; i < inputs; i++)
            cover += (m >> i) & 1 ? '1' : '0';
        cover += " 1\n";
    }
    return cover;
}

std::vector<std::vector<unsigned int>> cube_set(node_t* node) {
    std::vector<std::vector<unsigned int>> cubes;
    for (int k = 0; k < node->F->count; k++) {
        const unsigned int* cube = sf_set(node->F, k);
        cubes.push_back(std::vector<unsigned int>(cube + 1, cube + node->F->set_words));
    }
    std::sort(cubes.begin(), cubes.end());
    return cubes;
}

// Too wide roots: where no cube can merge or grow, the cubes stay (the
// minimiser's, in any order) and the root stays too wide; one cube of the
// parity cover grown over a variable makes the minimiser's answer the one.
TEST(RootSimplifyMemo, TooWideRootsOfCubesApartKeepTheirCubes) {
    sp_release_simplified_roots();
    const std::string inputs = "a b c d e g h i j";
    std::string parity = parity_cover(9);
    std::string grown = "1-------- 1\n" + parity;
    struct case_t {
        std::string cover;
        bool apart;
    };
    const std::vector<case_t> cases = {{parity, true}, {grown, false}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.apart ? "parity" : "parity and a wide cube");
        network_ptr network = network_of_blif(one_node(inputs, inputs, c.cover));
        ASSERT_NE(network.get(), nullptr);
        simplified_roots_t roots = simplified_roots(network.get());
        node_t* expected = roots.expected;
        node_t* root = roots.root;
        EXPECT_EQ(cube_set(root), cube_set(expected));
        if (c.apart)
            EXPECT_TRUE(sp_region_too_wide(root));
        else
            EXPECT_EQ(function_of(root).words, function_of(expected).words);
    }
    sp_release_simplified_roots();
}

} // namespace

// The parity of eight inputs and of y + z, where y + z is written with its
// two overlapping cubes: 384 cubes, all prime and needed.
std::string parity_with_or_cover() {
    std::string cover;
    for (int m = 0; m < 256; m++) {
        std::string minterm;
        for (int i = 0; i < 8; i++)
            minterm += (m >> i) & 1 ? '1' : '0';
        if (__builtin_popcount(m) % 2)
            cover += minterm + "00 1\n";
        else
            cover += minterm + "1- 1\n" + minterm + "-1 1\n";
    }
    return cover;
}

std::string names(int count) {
    std::string list;
    for (int i = 0; i < count; i++)
        list += (i ? " x" : "x") + std::to_string(i);
    return list;
}

// A root is left as it is exactly when every cover of its function keeps
// it too wide: the minimiser's answer is then too wide as well; where the
// proof fails the answer is node_simplify's, first and remembered.
TEST(RootSimplifyMemo, RootsEveryCoverKeepsTooWideAreLeftAsTheyAre) {
    sp_release_simplified_roots();
    std::string all_minterms;
    for (int m = 0; m < 256; m++) {
        for (int i = 0; i < 8; i++)
            all_minterms += (m >> i) & 1 ? '1' : '0';
        all_minterms += " 1\n";
    }
    struct case_t {
        const char* what;
        int inputs;
        std::string cover;
        bool stays;
    };
    const std::vector<case_t> cases = {
        {"parity", 9, parity_cover(9), true},
        {"parity and a wide cube", 9, "1-------- 1\n" + parity_cover(9), false},
        {"parity with overlapping cubes", 10, parity_with_or_cover(), true},
        {"every minterm", 8, all_minterms, false},
    };
    for (int round = 0; round < 2; round++)
        for (const case_t& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (round ? " (remembered)" : ""));
            network_ptr network = network_of_blif(one_node(names(c.inputs), names(c.inputs), c.cover));
            ASSERT_NE(network.get(), nullptr);
            node_t* original = sp_region_root(network.get());
            EXPECT_EQ(sp_region_stays_too_wide(original), c.stays ? 1 : 0);

            simplified_roots_t roots = simplified_roots(network.get());
            node_t* expected = roots.expected;
            node_t* root = roots.root;
            if (c.stays) {
                EXPECT_TRUE(sp_region_too_wide(expected));
                EXPECT_EQ(function_of(root).words, function_of(original).words);
            } else {
                EXPECT_EQ(function_of(root).words, function_of(expected).words);
            }
        }
    sp_release_simplified_roots();
}

// Networks held as PLAs and PLAs built into networks: the labels and cubes
// of network_to_pla, the networks the builders make, and the cube space,
// which is the standing 20-variable one again after every conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "error/error.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "network_test_support.h"
#include "node/node.h"
#include "quor.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::names_of;
using network_test::truth_table;

// The shape of the cube space in place.
std::string space_shape() {
    return std::to_string(cube.num_binary_vars) + " binary of " + std::to_string(cube.num_vars) +
           " variables, " + std::to_string(cube.num_parts) + " parts";
}

const std::string standing_space = "20 binary of 20 variables, 40 parts";

// What a writer wrote into a temporary file.
template <typename Write> std::string written(Write write) {
    FILE* file = tmpfile();
    write(file);
    rewind(file);
    std::string text;
    for (int c; (c = getc(file)) != EOF;)
        text += (char)c;
    fclose(file);
    return text;
}

// The PLA text of a network (type fd when it has a don't-care set), or
// "none"; the PLA is discarded.
std::string pla_text(network_t* network) {
    PLA_t* pla = network_to_pla(network);
    if (!pla) {
        discard_pla(pla);
        return "none";
    }
    std::string text =
        written([&](FILE* file) { fprint_pla(file, pla, pla->dc_set ? FD_TYPE : F_TYPE); });
    discard_pla(pla);
    return text;
}

// A PLA read from text as read_pla reads a file; null when none was read.
PLA_t* pla_of(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    PLA_t* pla = espresso_read_pla(file);
    fclose(file);
    return pla;
}

// Inputs a, b, c; f = a b' over a multi-level structure, g fed by a, h
// constant 0, k constant 1.
network_t* mixed_network() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    add_input(network, "c");
    node_t* nb = add_internal(network, "nb", {b}, {"0"});
    add_output(network, add_internal(network, "x", {a, nb}, {"11"}), "f");
    add_output(network, a, "g");
    node_t* zero = node_constant(0);
    node_t* one = node_constant(1);
    network_add_node(network, zero);
    network_add_node(network, one);
    add_output(network, zero, "h");
    add_output(network, one, "k");
    return network;
}

TEST(NetworkToPla, LabelsAndCubesPerOutputWithTheDontCareSet) {
    network_t* plain = mixed_network();
    std::string nodes = names_of(plain->nodes);
    EXPECT_EQ(pla_text(plain), ".i 3\n.o 4\n.ilb a b c\n.ob f g h k\n.p 3\n"
                               "10- 1000\n1-- 0100\n--- 0001\n.e\n");
    EXPECT_EQ(names_of(plain->nodes), nodes);
    EXPECT_EQ(space_shape(), standing_space);

    /* the don't-care network: f don't care where a and b are both 0 */
    network_t* dc = network_alloc();
    node_t* a = add_input(dc, "a");
    node_t* b = add_input(dc, "b");
    add_output(dc, add_internal(dc, "d", {a, b}, {"00"}), "f");
    plain->dc_network = dc;
    EXPECT_EQ(pla_text(plain), ".type fd\n.i 3\n.o 4\n.ilb a b c\n.ob f g h k\n.p 4\n"
                               "10- 1~~~\n1-- ~1~~\n--- ~~~1\n00- 2~~~\n.end\n");
    EXPECT_EQ(space_shape(), standing_space);

    /* the labels of the negative parts */
    PLA_t* pla = network_to_pla(plain);
    ASSERT_NE(pla, nullptr);
    EXPECT_STREQ(pla->labels[0], "a.bar");
    EXPECT_STREQ(pla->labels[1], "a");
    EXPECT_STREQ(pla->labels[4], "c.bar");
    discard_pla(pla);
    network_free(plain);
}

TEST(NetworkToPla, NoPlaWithoutInputsOrOutputs) {
    EXPECT_EQ(network_to_pla(nullptr), nullptr);
    network_t* empty = network_alloc();
    EXPECT_EQ(pla_text(empty), "none");
    add_input(empty, "a");
    EXPECT_EQ(pla_text(empty), "none");
    network_t* constant = network_alloc();
    node_t* one = node_constant(1);
    network_add_node(constant, one);
    add_output(constant, one, "k");
    EXPECT_EQ(pla_text(constant), "none");
    EXPECT_EQ(space_shape(), standing_space);
    EXPECT_EQ(network_espresso(constant), nullptr);
    network_free(empty);
    network_free(constant);
}

// A random PLA text of n inputs and m outputs, `rows` rows of about one
// literal in six inputs.
std::string random_pla(int n, int m, int rows, unsigned seed) {
    std::mt19937 random(seed);
    std::string text = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n";
    for (int r = 0; r < rows; r++) {
        for (int i = 0; i < n; i++)
            text += random() % 6 ? '-' : "01"[random() % 2];
        text += ' ';
        bool any = false;
        for (int k = 0; k < m; k++) {
            bool on = random() % 2 || (k == m - 1 && !any);
            any = any || on;
            text += on ? '1' : '0';
        }
        text += '\n';
    }
    return text + ".e\n";
}

TEST(PlaToNetwork, BothFormsComputeThePlaAndTheSpaceStandsAfterEach) {
    for (int n : {3, 20, 24}) {
        SCOPED_TRACE(std::to_string(n) + " inputs");
        std::string text = random_pla(n, 3, 12, (unsigned)n);

        PLA_t* pla = pla_of(text);
        ASSERT_NE(pla, nullptr);
        network_t* single = pla_to_network_single(pla);
        network_t* shared = pla_to_network(pla);
        EXPECT_EQ(pla_to_dcnetwork_single(pla), nullptr);
        discard_pla(pla);
        EXPECT_EQ(space_shape(), standing_space);
        ASSERT_NE(single, nullptr);
        ASSERT_NE(shared, nullptr);

        /* made-up labels, the same inputs and outputs in both forms */
        EXPECT_EQ(names_of(single->pi), names_of(shared->pi));
        EXPECT_EQ(names_of(single->po), names_of(shared->po));
        EXPECT_EQ(network_num_pi(single), n);
        EXPECT_EQ(names_of(single->po), "v" + std::to_string(n) + ".0 v" + std::to_string(n) +
                                            ".1 v" + std::to_string(n) + ".2");
        /* one node per cube and a complemented OR and inverter per output */
        EXPECT_EQ(network_num_internal(shared), 12 + 2 * 3);
        EXPECT_EQ(network_num_internal(single), 3);
        EXPECT_EQ(network_verify(single, shared, 0), 1) << error_string();

        /* and back: the same header (the cubes are those each collapse gives) */
        std::string back_shared = pla_text(shared), back_single = pla_text(single);
        EXPECT_EQ(back_shared.substr(0, back_shared.find(".p ")),
                  back_single.substr(0, back_single.find(".p ")));
        EXPECT_EQ(space_shape(), standing_space);

        /* minimised as a whole */
        network_t* minimised = network_espresso(shared);
        EXPECT_EQ(space_shape(), standing_space);
        ASSERT_NE(minimised, nullptr);
        EXPECT_EQ(network_verify(minimised, single, 0), 1) << error_string();
        network_free(minimised);
        network_free(single);
        network_free(shared);
    }
}

TEST(PlaToNetwork, SmallFunctionsTruthTables) {
    PLA_t* pla = pla_of(".i 2\n.o 2\n.ilb a b\n.ob f g\n10 10\n0- 01\n11 11\n-0 -0\n.e\n");
    ASSERT_NE(pla, nullptr);
    network_t* shared = pla_to_network(pla);
    network_t* single = pla_to_network_single(pla);
    network_t* dc = pla_to_dcnetwork_single(pla);
    discard_pla(pla);
    for (network_t* network : {shared, single}) {
        node_t* a = network_find_node(network, "a");
        node_t* b = network_find_node(network, "b");
        EXPECT_EQ(truth_table(network_find_node(network, "f"), {a, b}), "0011");
        EXPECT_EQ(truth_table(network_find_node(network, "g"), {a, b}), "1101");
    }
    ASSERT_NE(dc, nullptr);
    node_t* a = network_find_node(dc, "a");
    node_t* b = network_find_node(dc, "b");
    EXPECT_EQ(truth_table(network_find_node(dc, "f"), {a, b}), "1010");
    EXPECT_EQ(truth_table(network_find_node(dc, "g"), {a, b}), "0000");
    network_free(shared);
    network_free(single);
    network_free(dc);
}

TEST(PlaToNetwork, ATakenNameGivesNoNetwork) {
    for (auto build : {pla_to_network, pla_to_network_single}) {
        PLA_t* pla = pla_of(".i 2\n.o 1\n.ilb a b\n.ob b\n11 1\n.e\n");
        ASSERT_NE(pla, nullptr);
        FILE* saved = quorerr;
        std::string text = written([&](FILE* file) {
            quorerr = file;
            EXPECT_EQ(build(pla), nullptr);
            quorerr = saved;
        });
        EXPECT_EQ(text, "Error reading pla: node b is already in the network.\n");
        discard_pla(pla);
        EXPECT_EQ(space_shape(), standing_space);
    }
}

} // namespace

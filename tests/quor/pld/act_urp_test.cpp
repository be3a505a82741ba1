// ACTs built from covers by the unate recursive paradigm: the shape of the
// chains and splits, the functions they compute, and the diagnostics of
// malformed matrices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "act_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using act_test::act_table;

// A node over fanins a, b, c, ... (as many as the cubes have characters) in
// a network of its own, with its URP ACT built.
struct UrpNode {
    network_t* network = network_alloc();
    node_t* node;
    act_vertex_t* root;
    explicit UrpNode(const std::vector<std::string>& cubes) {
        std::vector<node_t*> fanins;
        for (std::size_t i = 0; i < cubes[0].size(); i++)
            fanins.push_back(network_test::add_input(network, std::string(1, 'a' + i).c_str()));
        node = network_test::add_internal(network, "out", fanins, cubes);
        make_act(node);
        root = act_slot_of(node)->local->act->root;
    }
    // The node's function over its fanins, minterm 0 first (fanin i bit i).
    std::string table() {
        std::string text;
        int n = node_num_fanin(node);
        for (int m = 0; m < (1 << n); m++) {
            int value = 0;
            for (int c = 0; c < node_num_cube(node) && !value; c++) {
                set_t cube = node_get_cube(node, c);
                bool holds = true;
                for (int j = 0; j < n; j++) {
                    unsigned int bits = pld_cube_literal(cube, j);
                    holds = holds && (bits == 3 || (bits == 2) == (((m >> j) & 1) == 1));
                }
                value = holds;
            }
            text += value ? '1' : '0';
        }
        return text;
    }
    ~UrpNode() {
        act_slot_t* slot = act_slot_of(node);
        my_free_act(root);
        slot->local->act->root = nullptr;
        local_actFree(node);
        network_free(network);
    }
};

// A one-row matrix of literal codes over columns named a, b, c, ...
sm_matrix_t* cube_matrix(const std::vector<int>& codes) {
    static const char* names[] = {"a", "b", "c", "d"};
    sm_matrix_t* F = sm_allocate();
    for (std::size_t j = 0; j < codes.size(); j++) {
        sm_insert(F, 0, (int)j)->user_word = (void*)(intptr_t)codes[j];
        F->cols[j]->user_word = (void*)names[j];
    }
    return F;
}

// The terminals of a construction for calls outside make_act.
struct Terminals {
    act_vertex_t* zero = act_test::ActBuilder::vertex(ACT_ZERO);
    act_vertex_t* one = act_test::ActBuilder::vertex(ACT_ONE);
    Terminals() {
        end_table = st_init_table(st_ptrcmp, st_ptrhash);
        st_insert(end_table, (char*)(intptr_t)ACT_ZERO, (char*)zero);
        st_insert(end_table, (char*)(intptr_t)ACT_ONE, (char*)one);
    }
    ~Terminals() {
        st_free_table(end_table);
        end_table = nullptr;
    }
};

TEST(ActUrp, SingleCubeChains) {
    /* a b c: a, the first positive literal, at the bottom, c at the root */
    {
        Terminals terminals;
        sm_matrix_t* F = cube_matrix({1, 1, 1});
        act_vertex_t* root = act_F(F);
        EXPECT_EQ(root->index, 2);
        EXPECT_EQ(root->size, 3);
        EXPECT_STREQ(root->name, "c");
        EXPECT_EQ(root->low, terminals.zero);
        EXPECT_EQ(root->high->index, 1);
        act_vertex_t* bottom = root->high->high;
        EXPECT_EQ(bottom->index, 0);
        EXPECT_TRUE(act_is_literal_vertex(bottom));
        EXPECT_EQ(act_table(root, 3), "00000001");
        my_free_act(root);
        sm_free_space(F);
    }

    /* a' b': no positive literal, a' at the bottom under b' */
    {
        Terminals terminals;
        sm_matrix_t* F = cube_matrix({0, 0});
        act_vertex_t* root = act_F(F);
        EXPECT_EQ(root->index, 1);
        EXPECT_EQ(root->high, terminals.zero);
        act_vertex_t* a_bar = root->low;
        EXPECT_EQ(a_bar->index, 0);
        EXPECT_EQ(a_bar->low, terminals.one);
        EXPECT_EQ(a_bar->high, terminals.zero);
        EXPECT_EQ(act_table(root, 2), "1000");
        my_free_act(root);
        sm_free_space(F);
    }

    /* through make_act every literal of a single cube is a common variable */
    UrpNode abc({"111"});
    EXPECT_EQ(abc.root->size, 3);
    EXPECT_EQ(act_table(abc.root, 3), abc.table());
}

TEST(ActUrp, SplitsAndCommonVariables) {
    /* a in every cube: a at the root, the rest above it */
    UrpNode common({"11-", "1-1"});
    EXPECT_EQ(common.root->index, 0);
    EXPECT_EQ(common.root->low->value, ACT_ZERO);
    EXPECT_EQ(act_table(common.root, 3), common.table());

    /* a and b equally binate: the earlier column is split first */
    UrpNode xnor({"11", "00"});
    EXPECT_EQ(xnor.root->index, 0);
    EXPECT_EQ(act_table(xnor.root, 2), "1001");

    /* a cube without literals: the constant 1 */
    UrpNode one({"1-", "--"});
    EXPECT_EQ(one.root->value, ACT_ONE);

    /* a + b c: the chain of a, its zero exit into the chain of b c */
    UrpNode unate({"1--", "-11"});
    EXPECT_EQ(unate.root->index, 0);
    EXPECT_EQ(unate.root->high->value, ACT_ONE);
    EXPECT_TRUE(unate.root->low->index == 1 || unate.root->low->index == 2);
    EXPECT_EQ(unate.root->low->low->value, ACT_ZERO);
    EXPECT_EQ(act_table(unate.root, 3), unate.table());

    /* a larger binate cover computes its function */
    UrpNode mux({"1-1-1--", "1-01---", "01----1", "00---1-"});
    EXPECT_EQ(mux.root->index, 0);
    EXPECT_EQ(act_table(mux.root, 7), mux.table());
}

TEST(ActUrp, MatrixPrint) {
    sm_matrix_t* M = sm_allocate();
    int codes[2][3] = {{1, 0, 2}, {2, 2, 1}};
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++)
            sm_insert(M, r, c)->user_word = (void*)(intptr_t)codes[r][c];
    std::string out = quor_test::quor_streams_of([&] { my_sm_print(M); }).first;
    EXPECT_EQ(out, "Printing F matrix\n102\n221\n");
    sm_free_space(M);
}

TEST(ActUrp, MalformedMatricesEndTheProcess) {
    struct Case {
        int code;
        int rows;
        bool single_cube;
        const char* message;
    } cases[] = {
        {5, 2, false, "Err in sm->user_word\n"},
        {1, 2, true, "error in act_f - more than one cube\n"},
    };
    for (const Case& c : cases) {
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            sm_matrix_t* F = sm_allocate();
            for (int r = 0; r < c.rows; r++)
                sm_insert(F, r, 0)->user_word = (void*)(intptr_t)c.code;
            if (c.single_cube)
                act_F(F);
            else
                urp_F(F);
            return 0;
        });
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.out, c.message);
    }
}

} // namespace

// Nodes and networks as cube-literal matrices and back, the shared
// extraction state, and the reference counts of value cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "extract/extract.h"
#include "extract_test_support.h"
#include "network/network.h"

namespace {

using extract_test::matrix_of;
using extract_test::rows_text;
using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::cubes_of;
using network_test::node_of;

// The long names of a node's fanins, separated by blanks.
std::string fanin_names(node_t* node) {
    // A node without fanins gives the empty string, which is what the constant 0 case expects.
    std::string names;
    for (int i = 0; i < node->nin; i++)
        names += (i ? " " : "") + std::string(node->fanin[i]->name);
    return names;
}

// Each element's value cell as {value, node index, cube number, count}.
std::string cells_text(sm_matrix_t* M) {
    // Cells come out row by row and by column within a row, the order of rows_text but with no
    // mark between rows. Every element must carry a cell, since the pointer is read without a null
    // test, so this can't be used on the fast-extraction matrices.
    std::string text;
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col) {
            value_cell_t* cell = (value_cell_t*)e->user_word;
            text += "{" + std::to_string(cell->value) + " " + std::to_string(cell->node_index) +
                    " " + std::to_string(cell->cube_number) + " " +
                    std::to_string(cell->ref_count) + "}";
        }
    return text;
}

// Takes each cover to a matrix and back to a node, in both the form with value cells and the form
// without. The fanins a, b, c have indexes 0, 1, 2 and the node itself 3, hence the 3 in every
// expected cell.
TEST(ExtractConversion, NodeToMatrixAndBack) {
    std::vector<node_t*> in = node_test::leaves(3);
    struct Case {
        const char* what;
        std::vector<std::string> cover; // over a, b, c
        const char* rows;
        const char* cells;
        const char* fanins_back;
        const char* cover_back;
    };
    // A literal's column is twice its fanin's index, plus 1 when complemented: a b' gives 0 and 2
    // x 1 + 1 = 3, and c gives 4. Cube numbers follow the rows made, not positions in the cover,
    // so in the third case cubes 1 and 3 of the cover become 0 and 1.
    const Case cases[] = {
        {"a b' + c", {"10-", "--1"}, "0 3 | 4", "{1 3 0 1}{1 3 0 1}{1 3 1 1}", "a b c", "10- --1"},
        {"b c' + b' c: one fanin per node in both phases",
         {"-10", "-01"},
         "2 5 | 3 4",
         "{1 3 0 1}{1 3 0 1}{1 3 1 1}{1 3 1 1}",
         "b c",
         "10 01"},
        {"a cube without literals adds no row",
         {"---", "1--", "---", "-1-"},
         "0 | 2",
         "{1 3 0 1}{1 3 1 1}",
         "a b",
         "1- -1"},
        {"the constant 0", {}, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* node = node_of("f", in, c.cover);
        // Gives the node a cover with no cubes, 6 bits wide: two for each of the three fanins.
        if (c.cover.empty())
            node->F = sf_new(1, 6);
        // The index set up here has to last until both conversions back are done, because the
        // columns only have meaning as fanins through it.
        ex_setup_globals_single(node);
        sm_matrix_t* M = sm_allocate();
        ex_node_to_sm(node, M);
        EXPECT_EQ(rows_text(M), c.rows);
        EXPECT_EQ(cells_text(M), c.cells);

        node_t* back = ex_sm_to_node(M);
        EXPECT_EQ(back->type, NODE_UNASSIGNED);
        EXPECT_EQ(back->network, nullptr);
        // Only fanins with a column in the matrix return, so the second case loses a and its cubes
        // shrink from three positions to two.
        EXPECT_EQ(fanin_names(back), c.fanins_back);
        EXPECT_EQ(cubes_of(back), c.cover_back);
        if (c.cover.empty()) {
            EXPECT_EQ(node_function(back), FUNC_ZERO);
        }

        /* the fast-extraction forms: the same rows without cells */
        sm_matrix_t* plain = sm_allocate();
        fx_node_to_sm(node, plain);
        EXPECT_EQ(rows_text(plain), c.rows);
        for (sm_row_t* row = plain->first_row; row; row = row->next_row)
            for (sm_element_t* e = row->first_col; e; e = e->next_col)
                EXPECT_EQ(e->user_word, nullptr);
        node_t* plain_back = fx_sm_to_node(plain);
        EXPECT_EQ(cubes_of(plain_back), c.cover_back);

        node_free(plain_back);
        sm_free_space(plain);
        node_free(back);
        // The cells are reached through the matrix elements, so they must be released before the
        // matrix is. The plain matrix above has none and skips this step.
        free_value_cells(M);
        sm_free_space(M);
        ex_free_globals(0);
        node_free(node);
    }
    node_test::free_all(in);
}

TEST(ExtractConversion, RowsAreAppendedAfterTheLastRow) {
    std::vector<node_t*> in = node_test::leaves(2);
    node_t* node = node_of("f", in, {"1-", "01"});
    ex_setup_globals_single(node);
    // Rows 1 and 2 are empty and so don't exist. The new rows are 4 and 5, counted from the last
    // row number 3 and not from the number of rows, 2.
    sm_matrix_t* M = matrix_of({{9}, {}, {}, {8}});
    ex_node_to_sm(node, M);
    EXPECT_EQ(rows_text(M), "9 | 8 | 0 | 1 2");
    // The cube number equals the row number in the whole matrix; it doesn't restart at 0 for the
    // node's first cube.
    EXPECT_EQ(((value_cell_t*)sm_find(M, 5, 2)->user_word)->cube_number, 5);
    free_value_cells(M);
    sm_free_space(M);
    ex_free_globals(0);
    node_free(node);
    node_test::free_all(in);
}

TEST(ExtractConversion, NetworkStateAndMatrix) {
    /* inputs a, b; f = a b' and g = f + b, g an output */
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, b}, {"10"});
    node_t* g = add_internal(network, "g", {f, b}, {"1-", "-1"});
    node_t* out = add_output(network, g, "out");

    // The second pass also shows that the globals can be set up again after being freed.
    for (int save = 0; save <= 1; save++) {
        SCOPED_TRACE(save ? "saved" : "not saved");
        ex_setup_globals(network, save);
        EXPECT_EQ(global_network, network);
        EXPECT_EQ(nodeindex_indexof(global_node_index, a), 0);
        EXPECT_EQ(nodeindex_indexof(global_node_index, b), 1);
        EXPECT_EQ(nodeindex_indexof(global_node_index, f), 2);
        EXPECT_EQ(nodeindex_indexof(global_node_index, g), 3);
        // An output node gets no index; g, which feeds it, is instead printed under the output's
        // name in braces.
        EXPECT_EQ(nodeindex_indexof(global_node_index, out), -1);
        EXPECT_STREQ(ex_map_index_to_name(3), "{out}");
        if (save) {
            ASSERT_NE(global_old_fct, nullptr);
            ASSERT_EQ(array_length(global_old_fct), 4);
            for (int i = 0; i < 4; i++) {
                node_t* copy = array_item(node_t*, global_old_fct, i);
                node_t* node = nodeindex_nodeof(global_node_index, i);
                EXPECT_NE(copy, node);
                EXPECT_EQ(copy->network, nullptr);
                EXPECT_EQ(fanin_names(copy), fanin_names(node));
                // Inputs are saved too, but only internal nodes have their cubes compared.
                if (node->type == NODE_INTERNAL) {
                    EXPECT_EQ(cubes_of(copy), cubes_of(node));
                }
            }
        } else {
            EXPECT_EQ(global_old_fct, nullptr);
        }

        /* the internal nodes' cubes one node after another */
        sm_matrix_t* M = ex_network_to_sm(network);
        EXPECT_EQ(rows_text(M), "0 3 | 4 | 2");
        // Cube numbers run on across nodes: f (index 2) has cube 0, and g (index 3) has cubes 1
        // and 2.
        EXPECT_EQ(cells_text(M), "{1 2 0 1}{1 2 0 1}{1 3 1 1}{1 3 2 1}");
        free_value_cells(M);
        sm_free_space(M);
        // The flag must match the one given to the setup, as it tells whether saved copies exist.
        ex_free_globals(save);
        EXPECT_EQ(global_node_index, nullptr);
    }
    network_free(network);
}

TEST(ExtractConversion, SharedCellsAreFreedWithTheirLastReference) {
    /* one cell on three elements, one on a single element; the leak checker
       sees a cell freed too early (use after free) or never */
    sm_matrix_t* M = matrix_of({{0, 1}, {1}});
    value_cell_t* shared = value_cell_alloc();
    EXPECT_EQ(shared->value, 1);
    EXPECT_EQ(shared->node_index, -1);
    EXPECT_EQ(shared->cube_number, 0);
    EXPECT_EQ(shared->ref_count, 1);
    // The count has to equal the number of elements pointing to the cell, because free_value_cells
    // gives up one reference per element: 3, 2, 1, 0.
    shared->ref_count = 3;
    sm_find(M, 0, 0)->user_word = shared;
    sm_find(M, 0, 1)->user_word = shared;
    sm_find(M, 1, 1)->user_word = shared;

    value_cell_t* held = value_cell_alloc();
    // One reference is for the element in the other matrix and one for this test, so the cell
    // outlives free_value_cells and its count can still be read.
    held->ref_count = 2;
    sm_matrix_t* other = matrix_of({{5}});
    sm_find(other, 0, 5)->user_word = held;
    free_value_cells(other);
    EXPECT_EQ(held->ref_count, 1);

    free_value_cells(M);
    // Gives up the test's own reference, the last one left.
    value_cell_free(held);
    sm_free_space(M);
    sm_free_space(other);
}

} // namespace

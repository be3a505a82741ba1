// Disjoint decomposition: the cube matrix and its block partition, the
// groups of a node's cubes and the matrix's debugging print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../node/node_test_support.h"
#include "../quor_streams.h"
#include "decomp/decomp.h"

namespace {

using network_test::cubes_of;
using network_test::node_of;
using network_test::truth_table;

// The row numbers of a matrix, separated by blanks.
std::string row_numbers(sm_matrix_t* M) {
    std::string text;
    // The blank goes in before a number once the text is non-empty, so rows 0 and 2 read "0 2" and
    // a matrix without rows gives "".
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        text += (text.empty() ? "" : " ") + std::to_string(row->row_num);
    return text;
}

// decomp_disj returns an array whose element 0 is the new form of the node and whose further
// elements are the groups. The node passed in stays valid: it is still compared after the call and
// freed on its own.
TEST(DecompDisj, GroupsOfACover) {
    struct Case {
        const char* what;
        std::vector<std::string> cubes; // over a .. e
        const char* groups;             // "" for one group
    };
    // Groups join through shared variables, not just neighbouring cubes: in "---11", "11---",
    // "-11--" the last two share b and form one group, while d e stays alone in front because its
    // cube comes first.
    const Case cases[] = {
        {"no common variable", {"11---", "--11-"}, "a b | c d"},
        {"linked through b", {"11---", "-11--", "---11"}, "a b + b c | d e"},
        {"the first cube's group first", {"---11", "11---", "-11--"}, "d e | a b + b c"},
        {"three groups, split off in order", {"1----", "-1---", "--0--"}, "a | b | c'"},
        {"a single cube", {"110--"}, ""},
        {"every cube linked", {"11---", "-11--", "--11-"}, ""},
    };
    std::vector<node_t*> in = node_test::leaves(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* node = node_of(nullptr, in, c.cubes);
        array_t* parts = decomp_disj(node);
        int n = array_length(parts);
        node_t* first = array_item(node_t*, parts, 0);
        // An empty string in the table stands for a cover that does not split.
        if (*c.groups == 0) {
            /* a copy of the node */
            EXPECT_EQ(n, 1);
            EXPECT_NE(first, node);
            EXPECT_EQ(cubes_of(first), cubes_of(node));
        } else {
            /* the groups, and the node the OR of their positive literals */
            std::string groups, ors;
            // Group i is input i - 1 of the new node, so its cube has a 1 at that position. With
            // three groups n is 4, and i = 2 gives one dash, "1" and one dash: "-1-".
            for (int i = 1; i < n; i++) {
                groups += (i > 1 ? " | " : "") + node_test::rhs(array_item(node_t*, parts, i));
                ors += std::string(i > 1 ? " " : "") + std::string(i - 1, '-') + "1" +
                       std::string(n - 1 - i, '-');
                // The cubes in ors are positional, so they prove nothing unless the fanins stand
                // in the order of the array.
                EXPECT_EQ(first->fanin[i - 1], array_item(node_t*, parts, i));
            }
            EXPECT_EQ(groups, c.groups);
            EXPECT_EQ(cubes_of(first), ors);
            EXPECT_EQ(truth_table(first, in), truth_table(node, in));
        }
        for (int i = 0; i < n; i++)
            node_free(array_item(node_t*, parts, i));
        array_free(parts);
        node_free(node);
    }
    node_test::free_all(in);
}

// Rows of the matrix are numbered by cube and columns by fanin position. Both parts must keep
// these numbers, as the checks below use them to index the leaves and to look up elements in M.
TEST(DecompDisj, BlockPartitionKeepsNumbersAndColumnNodes) {
    std::vector<node_t*> in = node_test::leaves(4);
    struct Case {
        std::vector<std::string> cubes;
        const char* first; // rows of the first part, "" when not split
        const char* rest;
    };
    // One call splits off a single block: the three unconnected cubes of the second case give "0"
    // and "1 2", not three parts. In the first case rows 0 and 2 belong together through b.
    const Case cases[] = {
        {{"11--", "--1-", "-1-0"}, "0 2", "1"},
        {{"1---", "-1--", "--1-"}, "0", "1 2"},
        {{"11--", "-11-", "--11"}, "", ""},
        {{"1010"}, "", ""},
    };
    for (const Case& c : cases) {
        node_t* node = node_of(nullptr, in, c.cubes);
        sm_matrix_t* M = dec_node_to_sm(node);
        sm_matrix_t *first = nullptr, *rest = nullptr;
        int split = dec_block_partition(M, &first, &rest);
        EXPECT_EQ(split, *c.first != 0) << c.first;
        if (split) {
            EXPECT_EQ(row_numbers(first), c.first);
            EXPECT_EQ(row_numbers(rest), c.rest);
            for (sm_col_t* col = rest->first_col; col; col = col->next_col)
                EXPECT_EQ(col->user_word, in[col->col_num]);
            // M is read again after the partition, so the split has to leave it intact. Looking up
            // by the part's own row and column numbers works because they were kept.
            for (sm_element_t* e = first->first_row->first_col; e; e = e->next_col)
                EXPECT_EQ(e->user_word, sm_find(M, e->row_num, e->col_num)->user_word);
            // The two parts exist just when a split was reported; otherwise M is the one matrix to
            // free.
            sm_free_space(first);
            sm_free_space(rest);
        }
        sm_free_space(M);
        node_free(node);
    }
    node_test::free_all(in);
}

// A dot marks a variable absent from the cube, and the closing row names the columns: "10-" prints
// as 1, 0, dot over a, b, c.
TEST(DecompDisj, MatrixPrint) {
    std::vector<node_t*> in = node_test::leaves(3);
    node_t* node = node_of(nullptr, in, {"10-", "--1"});
    sm_matrix_t* M = dec_node_to_sm(node);
    auto printed = quor_test::quor_streams_of([&] { dec_sm_print(M); });
    EXPECT_EQ(printed.first, "  1  0  .\n  .  .  1\n  a  b  c\n");
    sm_free_space(M);
    node_free(node);
    node_test::free_all(in);
}

} // namespace

// Merging pairs of nodes into one block: the pair limits, the greedy
// matching's order, the solver program and answer, the merge file and the
// collapse of unmatched nodes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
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

void write_file(const std::string& name, const std::string& text) {
    FILE* file = fopen(name.c_str(), "w");
    fputs(text.c_str(), file);
    fclose(file);
}

// Stand-in candidates: only their identity matters to the matching.
array_t* fake_candidates(int count) {
    array_t* candidates = array_make(node_t*, 0);
    for (int i = 0; i < count; i++)
        array_store_last(node_t*, candidates, (node_t*)(intptr_t)(0x1000 + 16 * i));
    return candidates;
}

int candidate_index(array_t* pairs, int p) { return (int)(((intptr_t)array_item(node_t*, pairs, p) - 0x1000) / 16); }

// A matrix of two-element columns, one per pair of rows, in the order given.
sm_matrix_t* pair_matrix(const std::vector<std::pair<int, int>>& pairs) {
    sm_matrix_t* matrix = sm_allocate();
    for (std::size_t k = 0; k < pairs.size(); k++) {
        sm_insert(matrix, pairs[k].first, (int)k);
        sm_insert(matrix, pairs[k].second, (int)k);
    }
    return matrix;
}

// The pair matrix counted out pair by pair with count_intsec_union.
sm_matrix_t* counted_pair_matrix(array_t* fanins, int max_common, int max_union) {
    sm_matrix_t* matrix = sm_allocate();
    int column = 0;
    for (int i = 0; i < array_length(fanins); i++) {
        for (int j = i + 1; j < array_length(fanins); j++) {
            int common, union_size;
            count_intsec_union(array_item(array_t*, fanins, i), array_item(array_t*, fanins, j),
                               &common, &union_size);
            if (common <= max_common && union_size <= max_union) {
                sm_insert(matrix, i, column);
                sm_insert(matrix, j, column);
                column++;
            }
        }
    }
    return matrix;
}

// Each column's rows, in column order: "0:1 2|1:0 3|...".
std::string columns_text(sm_matrix_t* matrix) {
    std::string text;
    for (sm_col_t* col = matrix->first_col; col; col = col->next_col) {
        text += std::to_string(col->col_num) + ":";
        for (sm_element_t* e = col->first_row; e; e = e->next_row)
            text += " " + std::to_string(e->row_num);
        text += "|";
    }
    return text;
}

// Random networks of constants and nodes with one to six fanins over eight
// inputs and the nodes before (each node an output): the pairs, the pair matrix and
// the greedy matching of merge_node are those counted out on the matrix.
TEST(XlMerge, MatchingEqualsTheGreedyOnThePairMatrix) {
    struct {
        int max_fanin, max_common, max_union;
    } limits[] = {{4, 4, 5}, {4, 1, 5}, {5, 2, 6}, {3, 0, 4}, {6, 4, 8}, {4, 4, 3}, {6, 0, 12}, {2, 2, 2}};
    const std::string path = testing::TempDir() + "xl_merge_random.txt";
    std::mt19937 random(11);
    for (int round = 0; round < 12; round++) {
        /* a random network */
        std::string text = ".model r\n.inputs i0 i1 i2 i3 i4 i5 i6 i7\n.outputs";
        std::string nodes;
        std::vector<std::string> signals = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7"};
        for (int n = 0; n < 40; n++) {
            std::vector<std::string> fanins;
            int wanted = (int)(random() % 7);
            while ((int)fanins.size() < wanted) {
                std::string s = signals[random() % signals.size()];
                if (std::find(fanins.begin(), fanins.end(), s) == fanins.end())
                    fanins.push_back(s);
            }
            std::string name = "n" + std::to_string(n);
            text += " " + name;
            nodes += ".names";
            for (const std::string& f : fanins)
                nodes += " " + f;
            nodes += " " + name + "\n" + (fanins.empty() ? "1\n" : std::string(fanins.size(), '1') + " 1\n");
            signals.push_back(name);
        }
        network_ptr network = network_of_blif(text + "\n" + nodes + ".end\n");

        for (const auto& l : limits) {
            /* counted out on the matrix */
            array_t* candidates = array_make(node_t*, 0);
            array_t* fanins = array_make(array_t*, 0);
            xln_merge_candidates(network.get(), l.max_fanin, candidates, fanins);
            sm_matrix_t* counted = counted_pair_matrix(fanins, l.max_common, l.max_union);
            sm_matrix_t* built =
                xln_merge_pair_matrix(xln_merge_pair_test(fanins, l.max_common, l.max_union));
            EXPECT_EQ(columns_text(built), columns_text(counted)) << round << " " << l.max_common;
            array_t* expected_first = array_make(node_t*, 0);
            array_t* expected_second = array_make(node_t*, 0);
            xln_merge_nodes_without_lindo(counted, candidates, expected_first, expected_second);

            /* merge_node's matching */
            array_t* first = array_make(node_t*, 0);
            array_t* second = array_make(node_t*, 0);
            ASSERT_EQ(merge_node(network.get(), l.max_fanin, l.max_common, l.max_union,
                                 path.c_str(), 0, 0, first, second),
                      0);
            EXPECT_EQ(pld_test::names_of(first), pld_test::names_of(expected_first)) << round;
            EXPECT_EQ(pld_test::names_of(second), pld_test::names_of(expected_second)) << round;

            for (int i = 0; i < array_length(fanins); i++)
                array_free(array_item(array_t*, fanins, i));
            for (array_t* a : {candidates, fanins, expected_first, expected_second, first, second})
                array_free(a);
            sm_free_space(counted);
            sm_free_space(built);
        }
    }
    remove(path.c_str());
}

// f over a b c and g over a b d: two common fanins, four in the union.
TEST(XlMerge, PairLimitsAreInclusive) {
    struct {
        int common, union_limit, pairs;
    } cases[] = {{2, 4, 1}, {1, 4, 0}, {2, 3, 0}, {4, 5, 1}};
    const std::string path = testing::TempDir() + "xl_merge_limits.txt";
    for (const auto& c : cases) {
        network_ptr network = network_of_blif(".model m\n.inputs a b c d\n.outputs f g\n"
                                              ".names a b c f\n111 1\n.names a b d g\n111 1\n.end\n");
        array_t* first = array_make(node_t*, 0);
        array_t* second = array_make(node_t*, 0);
        ASSERT_EQ(merge_node(network.get(), 4, c.common, c.union_limit, path.c_str(), 0, 0, first, second), 0);
        EXPECT_EQ(array_length(first), c.pairs) << c.common << " " << c.union_limit;
        std::string expected = c.pairs ? "Merging two CLB's into one CLB\nMerge node f and g\n\n# of CLB's = 1\n"
                                        : "Merging two CLB's into one CLB\n\n# of CLB's = 2\n";
        EXPECT_EQ(quor_test::file_text(path), expected);
        array_free(first);
        array_free(second);
    }
    remove(path.c_str());
}

// Rows 0..3 with lengths 3, 2, 3, 2: row 1 first, with its first partner of
// fewest elements (row 0); then rows 2 and 3.
TEST(XlMerge, GreedyTakesShortestRowAndShortestPartner) {
    sm_matrix_t* matrix = pair_matrix({{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}});
    EXPECT_EQ(sm_shortest_row(matrix)->row_num, 1);
    array_t* candidates = fake_candidates(4);
    array_t* first = array_make(node_t*, 0);
    array_t* second = array_make(node_t*, 0);
    xln_merge_nodes_without_lindo(matrix, candidates, first, second);
    ASSERT_EQ(array_length(first), 2);
    EXPECT_EQ(candidate_index(first, 0), 1);
    EXPECT_EQ(candidate_index(second, 0), 0);
    EXPECT_EQ(candidate_index(first, 1), 2);
    EXPECT_EQ(candidate_index(second, 1), 3);
    EXPECT_EQ(sm_shortest_row(matrix), nullptr);
    sm_free_space(matrix);
    for (array_t* a : {candidates, first, second})
        array_free(a);
}

// Seven columns: the objective and a long row go on with " + x%d " after
// five terms.
TEST(XlMerge, SolverProgramWrapsAfterFiveTerms) {
    sm_matrix_t* matrix = pair_matrix({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}});
    char* name = formulate_Lindo(matrix);
    std::string text = quor_test::file_text(name);
    std::string expected = "MAX x0 + x1 + x2 + x3 + x4 \n + x5 + x6 \nST\n"
                           "x0 + x1 + x2 + x3 + x4 \n + x5 + x6 <= 1\n";
    for (int k = 0; k < 7; k++)
        expected += "x" + std::to_string(k) + " <= 1\n";
    expected += "END\n";
    for (int k = 0; k < 7; k++)
        expected += "INTEGER x" + std::to_string(k) + "\n";
    expected += "GO\nQUIT\n";
    EXPECT_EQ(text, expected);
    util_temp_release(name, 1);
    FREE(name);
    sm_free_space(matrix);
}

// The reader takes upper-case "X%d" words after "REDUCED" up to "ROW",
// rounds the values and ignores everything else.
TEST(XlMerge, SolverAnswerReading) {
    struct {
        const char* answer;
        std::vector<int> chosen; // columns
    } cases[] = {
        {"VARIABLE VALUE REDUCED COST X0 1.000000 -1.0 X1 0.000000 -1.0 X2 0.6 -1.0 ROW\n", {0, 2}},
        {"REDUCED COST x0 1.0 X1 1.0 X7 1.0 X-1 1.0 ROW X2 1.0\n", {1}},
        {"reduced COST X0 1.0 row\n", {}},
        {"REDUCED COST X2 0.49 ROW REDUCED COST X0 1.0 ROW\n", {0}},
    };
    const std::string path = testing::TempDir() + "xl_merge_answer.txt";
    const std::string merge_path = testing::TempDir() + "xl_merge_answer_merge.txt";
    std::vector<std::pair<int, int>> pairs = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& c : cases) {
        write_file(path, c.answer);
        sm_matrix_t* matrix = pair_matrix(pairs);
        array_t* candidates = fake_candidates(3);
        array_t* first = array_make(node_t*, 0);
        array_t* second = array_make(node_t*, 0);
        FILE* merge_file = fopen(merge_path.c_str(), "w");
        int count = get_Lindo_result(candidates, matrix, first, second, path.c_str(), merge_file);
        fclose(merge_file);
        ASSERT_EQ(count, (int)c.chosen.size()) << c.answer;
        for (int p = 0; p < count; p++) {
            EXPECT_EQ(candidate_index(first, p), pairs[c.chosen[p]].first);
            EXPECT_EQ(candidate_index(second, p), pairs[c.chosen[p]].second);
        }
        EXPECT_EQ(quor_test::file_text(merge_path), "Total number of matching = " + std::to_string(count) + "\n\n");
        sm_free_space(matrix);
        for (array_t* a : {candidates, first, second})
            array_free(a);
    }
    remove(path.c_str());
    remove(merge_path.c_str());
}

// x = a b feeds y = x c; y feeds o = y d. A node is collapsed into its
// fanouts only when neither it nor they are matched and they stay within n.
TEST(XlMerge, CollapseAfterMergeOnlyAmongUnmatched) {
    struct {
        const char* matched; // node put into a pair, or null
        int n;
        int deleted;
    } cases[] = {{nullptr, 5, 2}, {"y", 5, 0}, {"x", 5, 1}, {nullptr, 2, 0}};
    for (const auto& c : cases) {
        network_ptr network = network_of_blif(".model c\n.inputs a b c d\n.outputs o\n.names a b x\n11 1\n"
                                              ".names x c y\n11 1\n.names y d o\n11 1\n.end\n");
        network_ptr original = owned(network_dup(network.get()));
        array_t* first = array_make(node_t*, 0);
        array_t* second = array_make(node_t*, 0);
        if (c.matched)
            array_store_last(node_t*, first, internal_named(network.get(), c.matched));
        int before = network_num_internal(network.get());
        st_free_table(xln_collapse_nodes_after_merge(network.get(), first, second, c.n, 0));
        EXPECT_EQ(before - network_num_internal(network.get()), c.deleted) << (c.matched ? c.matched : "-") << c.n;
        EXPECT_TRUE(same_functions(network.get(), original.get()));
        array_free(first);
        array_free(second);
    }
}

} // namespace

namespace {

// A node feeding exactly one primary output is written under the output's
// name; feeding two, under its own (made-up) name.
TEST(XlMergeFile, NodesNamedByTheirSingleOutput) {
    const std::string path = testing::TempDir() + "xl_merge_names.txt";
    for (bool second_output : {false, true}) {
        network_ptr network = network_of_blif(".model p\n.inputs a b c\n.outputs f g\n.names a b f\n11 1\n"
                                              ".names a c g\n11 1\n.end\n");
        node_t* f = node_get_fanin(network_find_node(network.get(), "f"), 0);
        if (second_output)
            network_add_primary_output(network.get(), f);
        std::string f_name = second_output ? node_long_name(f) : "f";
        EXPECT_EQ(f_name == "f", !second_output);
        array_t* first = array_make(node_t*, 0);
        array_t* second = array_make(node_t*, 0);
        ASSERT_EQ(merge_node(network.get(), 4, 4, 5, path.c_str(), 0, 0, first, second), 0);
        EXPECT_EQ(quor_test::file_text(path),
                  "Merging two CLB's into one CLB\nMerge node " + f_name + " and g\n\n# of CLB's = 1\n");
        array_free(first);
        array_free(second);
    }
    remove(path.c_str());
}

} // namespace

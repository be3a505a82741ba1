// Numeric utilities, the union-find forest and the option record of the
// table-lookup mapping.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "../exact_text.h"
#include "pld_test_support.h"
#include "util/util.h"

namespace {

// Logarithm, binary text, fanin positions, union-find and the option record are checked against
// small worked values. Calls that end the process run in a child, whose exit status and printed
// text are then compared. The union-find tests share Forest, which gives each of them a fresh set
// of single-element trees.
const bool environment = quor_test::start_environment_once();

using pld_test::network_ptr;
using quor_test::run_in_child;

// The logarithm is rounded up, and entry a - 1 belongs to a: 4 gives 2, 5 already gives 3, and 9
// gives 4.
TEST(PldNumeric, CeilingLogarithm) {
    const int expected[] = {0, 1, 2, 2, 3, 3, 3, 3, 4};
    for (int a = 1; a <= 9; a++)
        EXPECT_EQ(intlog2(a), expected[a - 1]) << a;
    EXPECT_EQ(intlog2(1 << 30), 30);
    // One past 2^30 must give 31, although 2^31 itself does not fit in a signed 32-bit int.
    EXPECT_EQ(intlog2((1 << 30) + 1), 31);
}

// The text is compared as a whole, including the file and line it names, so changing the wording
// or that number breaks this test.
TEST(PldNumericDeathTest, NoLogarithmBelowOne) {
    EXPECT_EXIT(intlog2(0), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Error: can't take the log of 0\n"
                                 "Fatal error: file pld/xln_aux, line 24\n\n"));
}

// Digits run from the most significant and are padded with zeros to the length, so 6 in five
// digits is "00110". Length 0 leaves just the terminator.
TEST(PldNumeric, FixedLengthBinary) {
    struct Case {
        int value, length;
        const char* text;
    } cases[] = {{5, 4, "0101"}, {0, 3, "000"}, {7, 3, "111"}, {0, 0, ""}, {6, 5, "00110"}};
    for (const Case& c : cases) {
        char text[40];
        xl_binary1(c.value, c.length, text);
        EXPECT_STREQ(text, c.text) << c.value << " " << c.length;
    }

    // 8 needs four binary digits and only three are allowed. The call ends the process with status
    // 1; had it returned, the child would report 0.
    quor_test::ChildRun run = run_in_child([] {
        char text[8];
        xl_binary1(8, 3, text);
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, " The length of string of value '8' greater than 3\n");
}

TEST(PldNumeric, FaninPositions) {
    network_ptr network = pld_test::network_of_fixture("chain4.blif");
    node_t* n2 = pld_test::node_named(network.get(), "n2");
    array_t* nodes = array_make(node_t*, 0);
    for (const char* name : {"c", "a", "n1", "c"})
        array_store_last(node_t*, nodes, pld_test::node_named(network.get(), name));
    // There is one index per entry of the array, giving its position among the fanins n1, c of n2:
    // c is 1, a is absent and gives -1, n1 is 0, and the repeated c gives 1 again. The caller
    // frees the result.
    int* indices = xln_array_to_indices(nodes, n2);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], -1);
    EXPECT_EQ(indices[2], 0);
    EXPECT_EQ(indices[3], 1);
    FREE(indices);
    array_free(nodes);
}

// Elements numbered from 1, each its own root of size 1.
struct Forest {
    uf_element_t elements[6];
    // The parent pointers refer to this object's own elements, so a copied Forest would still
    // point into the first one.
    Forest() {
        for (int i = 0; i < 6; i++)
            elements[i] = {i + 1, &elements[i], 1};
    }
    uf_element_t* operator[](int i) { return &elements[i]; }
};

TEST(PldUnionFind, JoinsBySize) {
    Forest forest;
    /* equal sizes: the second goes under the first */
    EXPECT_EQ(unionop(forest[0], forest[1]), forest[0]);
    EXPECT_EQ(forest[1]->parent, forest[0]);
    EXPECT_EQ(forest[0]->size, 2);

    /* a smaller first root goes under the second */
    EXPECT_EQ(unionop(forest[2], forest[0]), forest[2]);
    // Sizes 1 and 2 put the first root under the second, yet the call returns its first argument.
    // The return value is therefore not necessarily the new root.
    EXPECT_EQ(forest[2]->parent, forest[0]);
    EXPECT_EQ(forest[0]->size, 3);

    /* a larger first root takes the second */
    unionop(forest[0], forest[3]);
    EXPECT_EQ(forest[3]->parent, forest[0]);
    EXPECT_EQ(forest[0]->size, 4);
    EXPECT_EQ(forest[0]->parent, forest[0]);
}

TEST(PldUnionFind, FindRepointsOnlyTheGivenElement) {
    Forest forest;
    /* a chain 4 -> 3 -> 2 -> 1 */
    make_son(forest[1], forest[0]);
    make_son(forest[2], forest[1]);
    make_son(forest[3], forest[2]);
    // make_son updates only the direct parent: the chain holds four elements, but its root still
    // says 2.
    EXPECT_EQ(forest[0]->size, 2);
    EXPECT_EQ(forest[1]->size, 2);

    // The search goes up three links and then points the starting element at the root. The element
    // in between keeps its old parent.
    EXPECT_EQ(find_tree(forest[3]), forest[0]);
    EXPECT_EQ(forest[3]->parent, forest[0]);
    EXPECT_EQ(forest[2]->parent, forest[1]);
    EXPECT_EQ(find_tree(forest[0]), forest[0]);
}

// Both arguments must be roots, and the first is checked first: with elements 1 and 2, both sons
// of element 0, the message names node 2. Numbers in the messages are one above the index.
TEST(PldUnionFind, JoiningANonRootEndsTheProcess) {
    struct Case {
        int first, second;
        const char* out;
    } cases[] = {{2, 0, " Node 3 has a parent\n"}, {0, 2, " Node 3 has a parent\n"},
                 {1, 2, " Node 2 has a parent\n"}};
    for (const Case& c : cases) {
        quor_test::ChildRun run = run_in_child([&] {
            Forest forest;
            make_son(forest[1], forest[0]);
            make_son(forest[2], forest[0]);
            unionop(forest[c.first], forest[c.second]);
            return 0;
        });
        EXPECT_EQ(run.status, 8);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(PldOptions, RecordStartsCleared) {
    xln_options_t* options = xln_options_alloc();
    // The record is read as a run of ints starting at support, so a field added later is checked
    // for zero too, but the size check below then has to be updated.
    const int* field = &options->support;
    for (std::size_t i = 0; i < sizeof(xln_options_t) / sizeof(int); i++)
        EXPECT_EQ(field[i], 0) << i;
    EXPECT_EQ(sizeof(xln_options_t), 21 * sizeof(int));
    xln_options_free(options);
}

} // namespace

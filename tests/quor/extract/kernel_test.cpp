// Kernels and sub-kernels of a node through the callbacks, the kernel-cube
// matrix with its cube index and costs, and the divisors of a node.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "extract/extract.h"
#include "extract/extract_internal.h"
#include "extract_test_support.h"

namespace {

using extract_test::collect_kernel;
using extract_test::kernel_list_t;
using extract_test::matrix_of;
using extract_test::numbers;
using extract_test::rows_text;
using network_test::node_of;

// Leaves a, b, c, d, e, g, h (f is left out, as it names the nodes).
struct Leaves {
    // Members are initialised in declaration order, so in must stay declared before the pointers
    // taken from it. in[5] gets no pointer of its own but is still freed with the rest.
    std::vector<node_t*> in = node_test::leaves(8);
    node_t *a = in[0], *b = in[1], *c = in[2], *d = in[3], *e = in[4], *g = in[6], *h = in[7];
    ~Leaves() { node_test::free_all(in); }
};

// Each node goes through three walks that share one callback and one deeper setting, and the
// collected text is compared as a whole, so the order of the kernels counts as well as their
// content. Sub-kernels appear only where two kernels share at least two cubes: in a c + a d + b c
// + b d the kernels under a and b share c and d, and those under c and d share a and b.
TEST(ExtractKernels, KernelsOfANode) {
    Leaves x;
    struct Case {
        const char* what;
        node_t* node;
        int deeper;
        const char* kernels;
        const char* subkernels; // of level-0 kernels, then of all kernels
        const char* all_subkernels;
    };
    const Case cases[] = {
        {"a b + a c + d: one kernel row, which ping-pong cannot grow",
         node_of("f", {x.a, x.b, x.c, x.d}, {"11--", "1-1-", "---1"}), 1,
         "(a) * (b + c)\n(-1-) * (a b + a c + d)\n", "", ""},
        {"a c + a d + b c + b d: four kernels in column order",
         node_of("f", {x.a, x.b, x.c, x.d}, {"1-1-", "1--1", "-11-", "-1-1"}), 1,
         "(a) * (c + d)\n(b) * (c + d)\n(c) * (a + b)\n(d) * (a + b)\n"
         "(-1-) * (a c + a d + b c + b d)\n",
         "(a + b) * (c + d)\n(c + d) * (a + b)\n", "(a + b) * (c + d)\n(c + d) * (a + b)\n"},
        {"a b + a c: not cube-free, not its own kernel",
         node_of("f", {x.a, x.b, x.c}, {"11-", "1-1"}), 1, "(a) * (b + c)\n", "", ""},
        {"a b: a single cube has no kernel", node_of("f", {x.a, x.b}, {"11"}), 1, "", "", ""},
        {"a + b c: only the function itself", node_of("f", {x.a, x.b, x.c}, {"1--", "-11"}), 1,
         "(-1-) * (a + b c)\n", "", ""},
        {"a b c + a b d + a e: the kernel inside a kernel",
         node_of("f", {x.a, x.b, x.c, x.d, x.e}, {"111--", "11-1-", "1---1"}), 1,
         "(a) * (b c + b d + e)\n(a b) * (c + d)\n", "", ""},
        {"the same without going deeper",
         node_of("f", {x.a, x.b, x.c, x.d, x.e}, {"111--", "11-1-", "1---1"}), 0,
         "(a) * (b c + b d + e)\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kernel_list_t kernels, level0, all;
        // The last two cases differ only in this setting: with 1 the walk goes on from b c + b d +
        // e under a to c + d under a b, with 0 it ends at the first.
        kernels.deeper = level0.deeper = all.deeper = c.deeper;
        ex_kernel_gen(c.node, collect_kernel, &kernels);
        ex_subkernel_gen(c.node, collect_kernel, 0, &level0);
        ex_subkernel_gen(c.node, collect_kernel, 1, &all);
        EXPECT_EQ(kernels.text, c.kernels);
        EXPECT_EQ(level0.text, c.subkernels);
        EXPECT_EQ(all.text, c.all_subkernels);
        // Both globals must be null again after the three walks, so that the next case starts from
        // a clean state.
        EXPECT_EQ(global_node_index, nullptr);
        EXPECT_EQ(kernel_cube_matrix, nullptr);
        node_free(c.node);
    }
}

// The kernels and sub-kernels found on the sparse matrices, rectangle by
// rectangle through gen_all_rectangles and the kernel-cube matrix: what the
// bit-set walks must hand over, in the same order.
struct sparse_walk_t {
    ex_kernel_fn_t fn;
    void* arg;
};

// An empty column set marks the whole matrix, which has no common literal to divide out, so its
// co-kernel is the constant 1. The callback's result is handed back unchanged, which lets it prune
// the rectangle walk.
int sparse_kernel(sm_matrix_t* sub, rect_t* rect, void* arg) {
    sparse_walk_t* walk = (sparse_walk_t*)arg;
    node_t* co_kernel =
        rect->cols->length == 0 ? node_constant(1) : cubes_to_node(&rect->cols, 1);
    return walk->fn(ex_sm_to_node(sub), co_kernel, walk->arg);
}

// The sub-matrix goes unused because the rectangle's rows and columns index the global kernel-cube
// tables, from which both nodes are built. The empty rectangle stands for no pair of kernel and
// co-kernel; it is skipped with 1, the result that prunes nothing.
int sparse_subkernel(sm_matrix_t*, rect_t* rect, void* arg) {
    if (rect->rows->length == 0 || rect->cols->length == 0)
        return 1;
    sparse_walk_t* walk = (sparse_walk_t*)arg;
    return walk->fn(ex_rect_to_kernel(rect), ex_rect_to_cokernel(rect), walk->arg);
}

// The globals must stand before the node is turned into a matrix and until the last callback has
// built its nodes. The value cells hang off the matrix elements, so they are released while the
// matrix can still be traversed.
void sparse_kernel_gen(node_t* node, ex_kernel_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    sm_matrix_t* M = sm_allocate();
    ex_node_to_sm(node, M);
    sparse_walk_t walk = {fn, arg};
    gen_all_rectangles(M, sparse_kernel, &walk);
    free_value_cells(M);
    sm_free_space(M);
    ex_free_globals(0);
}

// There is no separate set-up of the globals, as ex_kernel_cube_matrix_of_node does it along with
// filling kernel_cube_matrix. Both sets are released here, the kernel-cube tables first.
void sparse_subkernel_gen(node_t* node, ex_kernel_fn_t fn, int all, void* arg) {
    ex_kernel_cube_matrix_of_node(node, all);
    sparse_walk_t walk = {fn, arg};
    gen_all_rectangles(kernel_cube_matrix, sparse_subkernel, &walk);
    kernel_extract_free();
    ex_free_globals(0);
}

// A node in full: fanins in order, cubes as literal strings, flags.
std::string node_text(node_t* node) {
    std::string text = std::to_string(node->fanins_distinct) + " [";
    for (int i = 0; i < node->nin; i++)
        text += std::string(" ") + node_name(node->fanin[i]);
    text += " ]";
    for (int c = 0; c < node->F->count; c++) {
        text += " ";
        for (int i = 0; i < node->nin; i++) { // both parts of a variable, one may be empty
            const unsigned int* cube = sf_set(node->F, c);
            // Variable i has two bits at position 2 * i, and the cube's bits start at word 1. For
            // i = 17 the position is 34, which is word 2, shift 2. The two bits then pick the
            // character: 0 gives e (neither phase), 1 gives 0, 2 gives 1 and 3 gives -.
            text += "e01-"[(cube[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3];
        }
    }
    return text;
}

// Kernels as lines "co-kernel / kernel", going deeper except below every
// third one.
struct kernel_trace_t {
    // Read only by trace_kernel_cubes, which needs the node to turn cube sets back into a
    // function.
    node_t* node = nullptr;
    std::string text;
    int seen = 0;
};

// The callback owns both nodes and frees them once written. The results run 1, 1, 0, 1, 1, 0, so
// pruning depends on the position in the sequence: two walks that differ in order at one point
// also prune at different kernels from there on.
int trace_kernel(node_t* kernel, node_t* co_kernel, void* arg) {
    kernel_trace_t* trace = (kernel_trace_t*)arg;
    trace->text += node_text(co_kernel) + " / " + node_text(kernel) + "\n";
    node_free(kernel);
    node_free(co_kernel);
    return ++trace->seen % 3 != 0;
}

// Here the kernel is only lent, as a set of cubes of trace->node; the node built from it belongs
// to this function. The count must follow the same rule as in trace_kernel, or the two kinds of
// walk would prune at different places and their texts could not be compared.
int trace_kernel_cubes(const ex_kernel_cubes_t* kernel, void* arg) {
    kernel_trace_t* trace = (kernel_trace_t*)arg;
    node_t* node = ex_kernel_cubes_to_node(trace->node, kernel);
    trace->text += node_text(node) + "\n";
    node_free(node);
    return ++trace->seen % 3 != 0;
}

// Drops the co-kernel of every line.
std::string kernels_only(const std::string& text) {
    // Every line must hold " / " and end in a newline. For "AB / CD" the separator is at 2 and the
    // newline at 7, so the kernel starts at 5 and has 7 - 2 - 3 = 2 characters.
    std::string kernels;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        kernels += text.substr(text.find(" / ", start) + 3, end - text.find(" / ", start) - 3) + "\n";
    }
    return kernels;
}

TEST(ExtractKernels, BitSetWalksHandOverWhatTheSparseMatricesGive) {
    /* random covers over repeated and distinct fanins, with cubes without
       literals, repeated and containing cubes; kernels of all levels and of
       level 0, with and without going deeper; the walk of both at once */
    std::mt19937 random(11);
    std::vector<node_t*> leaves = node_test::leaves(10);
    struct Case {
        int fanins, cubes, tries;
        bool repeated;
    } cases[] = {{3, 4, 40, true}, {6, 12, 30, false}, {8, 30, 10, false}, {10, 60, 3, false}};
    for (const Case& c : cases) {
        for (int t = 0; t < c.tries; t++) {
            std::vector<node_t*> fanins;
            // Three fanins drawn from four leaves often name the same leaf twice, which gives
            // nodes whose fanins are not distinct.
            for (int i = 0; i < c.fanins; i++)
                fanins.push_back(c.repeated ? leaves[random() % 4] : leaves[i]);
            std::vector<std::string> cubes = node_test::random_cubes(random, c.cubes, c.fanins);
            // Above three fanins about a third of the literals are turned into don't-cares, giving
            // sparser cubes that share more kernels. For three fanins the test stops before
            // random() is called, so no number is drawn.
            for (std::string& cube : cubes)
                for (char& literal : cube)
                    literal = c.fanins > 3 && random() % 3 == 0 ? '-' : literal;
            node_t* node = node_of("f", fanins, cubes);
            SCOPED_TRACE(node_text(node));
            // -1 selects the kernel walks; 0 and 1 are passed on as the sub-kernel walks' own
            // argument, for level-0 kernels and for all kernels.
            for (int all = -1; all <= 1; all++) {
                kernel_trace_t walked, sparse, cubes_only;
                walked.node = sparse.node = cubes_only.node = node;
                if (all < 0) {
                    ex_kernel_gen(node, trace_kernel, &walked);
                    sparse_kernel_gen(node, trace_kernel, &sparse);
                    ex_kernel_cubes_gen(node, trace_kernel_cubes, &cubes_only);
                } else {
                    ex_subkernel_gen(node, trace_kernel, all, &walked);
                    sparse_subkernel_gen(node, trace_kernel, all, &sparse);
                    ex_subkernel_cubes_gen(node, trace_kernel_cubes, all, &cubes_only);
                }
                EXPECT_EQ(walked.text, sparse.text) << "level " << all;
                // The cube walk hands over no co-kernels, so they are cut from the sparse text
                // before comparing.
                EXPECT_EQ(cubes_only.text, kernels_only(sparse.text)) << "level " << all;
                EXPECT_EQ(global_node_index, nullptr);
            }

            /* kernels, then level-0 sub-kernels, from one walk */
            kernel_trace_t apart, together;
            // One trace serves both separate walks, so seen runs on from the first into the
            // second. After 4 kernels, for example, the second sub-kernel is the sixth call and is
            // the one pruned; the combined walk must reproduce this.
            apart.node = together.node = node;
            ex_kernel_cubes_gen(node, trace_kernel_cubes, &apart);
            ex_subkernel_cubes_gen(node, trace_kernel_cubes, 0, &apart);
            ex_kernel_and_subkernel_cubes_gen(node, trace_kernel_cubes, &together);
            EXPECT_EQ(together.text, apart.text);
            node_free(node);
        }
    }
    node_test::free_all(leaves);
}

TEST(ExtractKernels, KernelCubeMatrixOfTwoNodes) {
    /* f = a b c + a d e + a g h (index 0), one kernel b c + d e + g h under
       a; k = a c + a d + b c + b d (index 1), four kernels c + d and a + b
       sharing their cubes */
    Leaves x;
    node_t* f =
        node_of("f", {x.a, x.b, x.c, x.d, x.e, x.g, x.h}, {"111----", "1--11--", "1----11"});
    node_t* k = node_of("k", {x.a, x.b, x.c, x.d}, {"1-1-", "1--1", "-11-", "-1-1"});
    // The index is filled by hand with the leaves alone, in order, so the positive literal of leaf
    // i is column 2 * i. The unnamed leaf must go in too: it takes index 5, which puts g at column
    // 12 and h at 14.
    global_node_index = nodeindex_alloc();
    for (node_t* leaf : x.in)
        nodeindex_insert(global_node_index, leaf);

    kernel_extract_init();
    sm_matrix_t* empty = sm_allocate();
    // A matrix without cubes must add no row, so the rows checked below start with f's kernel at
    // row 0.
    kernel_extract(empty, 5, 0);
    EXPECT_EQ(kernel_cube_matrix->nrows, 0);
    sm_free_space(empty);
    node_t* nodes[] = {f, k};
    for (int i = 0; i < 2; i++) {
        sm_matrix_t* M = sm_allocate();
        ex_node_to_sm(nodes[i], M);
        kernel_extract(M, i, 0);
        // Cells that the kernel-cube matrix also refers to outlive this call through their
        // reference count; the checks on bc and ac below read them after M is gone.
        free_value_cells(M);
        sm_free_space(M);
    }
    kernel_extract_end();

    /* kernel cubes: b c (2 4), d e (6 8), g h (12 14), c (4), d (6), a (0), b (2) */
    EXPECT_EQ(rows_text(kernel_cube_matrix), "0 1 2 | 3 4 | 3 4 | 5 6 | 5 6");
    const char* cubes[] = {"2 4", "6 8", "12 14", "4", "6", "0", "2"};
    ASSERT_EQ(cubeindex_size(kernel_cube_table), 7);
    for (int j = 0; j < 7; j++)
        EXPECT_EQ(numbers(cubeindex_getcube(kernel_cube_table, j)), cubes[j]);
    // Row 0 is f's kernel under a; rows 1 to 4 are k's under a, b, c and d.
    const char* co_kernels[] = {"0", "0", "2", "4", "6"};
    for (int r = 0; r < 5; r++)
        EXPECT_EQ(numbers(array_item(sm_row_t*, co_kernel_table, r)), co_kernels[r]);
    // Each co-kernel here is one literal and its row costs one more than that, 2. A column costs
    // the literals of its kernel cube: 2 for b c, 1 for c.
    const int row_costs[] = {2, 2, 2, 2, 2}, col_costs[] = {2, 2, 2, 1, 1, 1, 1};
    for (int r = 0; r < 5; r++)
        EXPECT_EQ(global_row_cost[r], row_costs[r]);
    for (int j = 0; j < 7; j++)
        EXPECT_EQ(global_col_cost[j], col_costs[j]);

    /* the cells are the node cubes', shared between kernels */
    value_cell_t* bc = (value_cell_t*)sm_find(kernel_cube_matrix, 0, 0)->user_word;
    // Row 0 times column 0 is a times b c, so the cell stands for cube 0 of f and its value is
    // that cube's 3 literals.
    EXPECT_EQ(bc->value, 3);
    EXPECT_EQ(bc->node_index, 0);
    EXPECT_EQ(bc->cube_number, 0);
    value_cell_t* ac = (value_cell_t*)sm_find(kernel_cube_matrix, 1, 3)->user_word;
    // Row 1, column 3 is a times c and row 3, column 5 is c times a: the same cube of k reached
    // from two kernels, hence one cell with two references.
    EXPECT_EQ(ac, (value_cell_t*)sm_find(kernel_cube_matrix, 3, 5)->user_word);
    EXPECT_EQ(ac->ref_count, 2);
    EXPECT_EQ(ac->node_index, 1);
    EXPECT_EQ(ac->value, 2);

    /* rectangles back to nodes */
    rect_t* rect = rect_alloc();
    // Rows 1 and 2 carry the co-kernels a and b, columns 3 and 4 the kernel cubes c and d.
    sm_col_insert(rect->rows, 1);
    sm_col_insert(rect->rows, 2);
    sm_row_insert(rect->cols, 3);
    sm_row_insert(rect->cols, 4);
    node_t* kernel = ex_rect_to_kernel(rect);
    node_t* co_kernel = ex_rect_to_cokernel(rect);
    EXPECT_EQ(node_test::rhs(kernel), "c + d");
    EXPECT_EQ(node_test::rhs(co_kernel), "a + b");
    node_free(kernel);
    node_free(co_kernel);
    rect_free(rect);

    kernel_extract_free();
    // The index was allocated here rather than by a set-up call, so it is freed here and reset to
    // null, the state other tests check for.
    nodeindex_free(global_node_index);
    global_node_index = nullptr;
    node_free(f);
    node_free(k);
}

// A level-0 kernel needs at least two cubes and no literal in more than one of them. {0} and {0,
// 2} fail because both hold literal 0; a single cube and the empty matrix fail for want of cubes.
TEST(ExtractKernels, LevelZeroKernels) {
    struct Case {
        std::vector<extract_test::Row> rows;
        int level0;
    };
    const Case cases[] = {
        {{{0}, {2, 4}}, 1}, {{{0}, {2}, {4, 6}}, 1}, {{{0, 2}}, 0}, {{{0}, {0, 2}}, 0}, {{}, 0},
    };
    for (const Case& c : cases) {
        sm_matrix_t* M = matrix_of(c.rows);
        EXPECT_EQ(ex_is_level0_kernel(M), c.level0) << rows_text(M);
        sm_free_space(M);
    }
}

TEST(ExtractKernels, CubeIndexNumbersCubesInOrderOfFirstSight) {
    cubeindex_t* table = cubeindex_alloc();
    sm_matrix_t* M = matrix_of({{1, 2}, {3}, {1, 2}, {}, {1}});
    EXPECT_EQ(cubeindex_getindex(table, M->rows[0]), 0);
    EXPECT_EQ(cubeindex_getindex(table, M->rows[1]), 1);
    EXPECT_EQ(cubeindex_getindex(table, M->rows[2]), 0);
    // Row 3 is empty and has no entry to look up, so {1} at row 4 is the third distinct cube and
    // gets index 2; the repeated {1, 2} took no number.
    EXPECT_EQ(cubeindex_getindex(table, M->rows[4]), 2);
    EXPECT_EQ(cubeindex_size(table), 3);
    // Freed before the cubes are read back, so the table must hold its own copies of the rows.
    sm_free_space(M);
    EXPECT_EQ(numbers(cubeindex_getcube(table, 0)), "1 2");
    EXPECT_EQ(numbers(cubeindex_getcube(table, 2)), "1");
    cubeindex_free(table);
}

TEST(ExtractDivisors, BestSubkernelAndQuickDivisor) {
    Leaves x;
    struct Case {
        const char* what;
        node_t* node;
        // An empty string, here and in quick, stands for a null result, meaning that no divisor
        // was found.
        const char* by_choice[3]; // ping-pong, literal savings, factored estimate
        const char* quick;
    };
    const Case cases[] = {
        {"a c + a d + b c + b d: quick divides by d, scanned first",
         node_of("f", {x.a, x.b, x.c, x.d}, {"1-1-", "1--1", "-11-", "-1-1"}),
         {"c + d", "c + d", "c + d"},
         "a + b"},
        {"a b + a c + d: one kernel row, which ping-pong cannot grow",
         node_of("f", {x.a, x.b, x.c, x.d}, {"11--", "1-1-", "---1"}),
         {"", "b + c", "b + c"},
         "b + c"},
        {"a (b c + d e + g h): ping-pong finds no growth that pays",
         node_of("f", {x.a, x.b, x.c, x.d, x.e, x.g, x.h}, {"111----", "1--11--", "1----11"}),
         {"", "b c + d e + g h", "b c + d e + g h"},
         "b c + d e + g h"},
        {"a b c + a b d: two divisions",
         node_of("f", {x.a, x.b, x.c, x.d}, {"111-", "11-1"}),
         {"", "c + d", "c + d"},
         "c + d"},
        {"a + b c: no divisor", node_of("f", {x.a, x.b, x.c}, {"1--", "-11"}), {"", "", ""}, ""},
        {"a b: no divisor", node_of("f", {x.a, x.b}, {"11"}), {"", "", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int choice = 0; choice < 3; choice++) {
            // The loop counter is passed as the selection method itself, so by_choice must keep
            // the order of those numbers.
            node_t* divisor = ex_find_divisor(c.node, 0, choice);
            EXPECT_EQ(divisor ? node_test::rhs(divisor) : "", c.by_choice[choice]) << choice;
            node_free(divisor);
        }
        node_t* quick = ex_find_divisor_quick(c.node);
        EXPECT_EQ(quick ? node_test::rhs(quick) : "", c.quick);
        if (quick) {
            // The divisor must come back as a free-standing node, neither in a network nor named,
            // and the caller frees it.
            EXPECT_EQ(quick->network, nullptr);
            EXPECT_EQ(quick->name, nullptr);
        }
        node_free(quick);
        EXPECT_EQ(global_node_index, nullptr);
        node_free(c.node);
    }
}

} // namespace

// Kernel and cube extraction over whole networks: the nodes a rectangle
// covers, how each extraction updates its matrix, the ends of the extraction
// loops, and gkx and gcx on random networks, which must keep every output's
// function.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "../quor_streams.h"
#include "extract/extract.h"
#include "extract_test_support.h"
#include "network/network.h"

namespace {

using extract_test::numbers;
using extract_test::Row;
using extract_test::rows_text;
using extract_test::weighted_matrix;
using network_test::add_input;
using network_test::add_internal;
using extract_test::random_network;
using extract_test::sop_literals;

// A rectangle of the given rows and columns.
rect_t* rect_of(const Row& rows, const Row& cols) {
    rect_t* rect = rect_alloc();
    for (int r : rows)
        sm_col_insert(rect->rows, r);
    for (int c : cols)
        sm_row_insert(rect->cols, c);
    return rect;
}

TEST(ExtractFanout, NodesAndCubesARectangleCovers) {
    /* rows 0 and 2 are cubes 0 and 2 of node 3, row 1 cube 1 of node 5 */
    sm_matrix_t* M = weighted_matrix({{0, 1, 2}, {0, 1}, {0, 1, 4}});
    const int owners[] = {3, 5, 3};
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            ((value_cell_t*)e->user_word)->node_index = owners[row->row_num];

    struct Case {
        Row rows, cols;
        const char* nodes; // the nodes covered
        const char* cubes; // each node with its covered cube numbers
    };
    const Case cases[] = {
        {{0, 1, 2}, {0, 1}, "3 5", "3: 0 2 5: 1"},
        {{0, 2}, {0, 1}, "3", "3: 0 2"},
        {{1}, {0}, "5", "5: 1"},
        {{}, {}, "", ""},
    };
    for (const Case& t : cases) {
        rect_t* rect = rect_of(t.rows, t.cols);
        array_t* plain = find_rectangle_fanout(M, rect);
        array_t* rows = nullptr;
        array_t* nodes = find_rectangle_fanout_cubes(M, rect, &rows);
        std::string text, plain_text;
        ASSERT_EQ(array_length(rows), array_length(nodes));
        for (int i = 0; i < array_length(nodes); i++) {
            text += (i ? " " : "") + std::to_string(array_item(int, nodes, i)) + ": " +
                    numbers(array_item(sm_row_t*, rows, i));
            plain_text += (i ? " " : "") + std::to_string(array_item(int, plain, i));
            sm_row_free(array_item(sm_row_t*, rows, i));
        }
        EXPECT_EQ(plain_text, t.nodes);
        EXPECT_EQ(text, t.cubes);
        array_free(rows);
        array_free(nodes);
        array_free(plain);
        rect_free(rect);
    }
    extract_test::free_weighted(M);
}

// Inputs a, b, c, d, e (indices 0 to 4); f = a b c, g = a b d and h = a b e
// (indices 5 to 7), and the matrix of their cubes.
struct CommonCube {
    network_t* network = network_alloc();
    node_t* in[5];
    node_t *f, *g, *h;
    sm_matrix_t* M = sm_allocate();

    CommonCube() {
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < 5; i++)
            in[i] = add_input(network, names[i]);
        f = add_internal(network, "f", {in[0], in[1], in[2]}, {"111"});
        g = add_internal(network, "g", {in[0], in[1], in[3]}, {"111"});
        h = add_internal(network, "h", {in[0], in[1], in[4]}, {"111"});
        ex_setup_globals(network, 0);
        for (node_t* node : {f, g, h})
            ex_node_to_sm(node, M);
    }
    ~CommonCube() {
        free_value_cells(M);
        sm_free_space(M);
        ex_free_globals(0);
        network_free(network);
    }
};

// "row:col node/cube" for every element.
std::string cells_text(sm_matrix_t* M) {
    std::string text;
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col) {
            value_cell_t* cell = (value_cell_t*)e->user_word;
            text += (text.empty() ? "" : " ") + std::to_string(e->row_num) + ":" +
                    std::to_string(e->col_num) + " " + std::to_string(cell->node_index) + "/" +
                    std::to_string(cell->cube_number);
        }
    return text;
}

TEST(ExtractCube, CommonCubeBecomesANodeAndARow) {
    for (int choice : {CHOOSE_PING_PONG, CHOOSE_BEST_SOP, CHOOSE_BEST_FACTOR}) {
        SCOPED_TRACE("choice " + std::to_string(choice));
        CommonCube x;
        cube_extract_debug = 1;
        int total = 0;
        auto texts =
            quor_test::quor_streams_of([&] { total = sparse_cube_extract(x.M, 0, choice); });
        cube_extract_debug = 0;

        /* a b is node 8 (column 16), read by f, g and h */
        EXPECT_EQ(total, 1);
        ASSERT_EQ(array_length(global_node_index->nodes), 9);
        node_t* n = nodeindex_nodeof(global_node_index, 8);
        EXPECT_EQ(node_test::rhs(n), "a b");
        EXPECT_EQ(node_test::rhs(x.f), std::string(n->name) + " c");
        EXPECT_EQ(texts.first, "cube_extract: cube literal matrix is 3 by 5 cols, 9 literals\n"
                               "3 by 2 value=1 literals=8\n");

        /* each covered row reads column 16 in its own cell; row 3 is the new
           node's cube */
        EXPECT_EQ(rows_text(x.M), "4 16 | 6 16 | 8 16 | 0 2");
        EXPECT_EQ(cells_text(x.M), "0:4 5/0 0:16 5/0 1:6 6/1 1:16 6/1 2:8 7/2 2:16 7/2 "
                                   "3:0 8/0 3:2 8/0");
    }
}

TEST(ExtractCube, CubeNoNodeTakesIsDroppedWithoutANewNode) {
    /* the nodes no longer hold a b, but the matrix still says so */
    CommonCube x;
    node_replace(x.f, node_literal(x.in[2], 1));
    node_replace(x.g, node_literal(x.in[3], 1));
    node_replace(x.h, node_literal(x.in[4], 1));
    int nodes = lsLength(x.network->nodes);

    cube_extract_debug = 1;
    auto texts = quor_test::quor_streams_of([&] { sparse_cube_extract(x.M, 0, CHOOSE_PING_PONG); });
    cube_extract_debug = 0;
    EXPECT_EQ(texts.first, "cube_extract: cube literal matrix is 3 by 5 cols, 9 literals\n"
                           "warning: divided only 0 of 3\n"
                           "3 by 2 value=1 literals=3\n");
    EXPECT_EQ(rows_text(x.M), "4 | 6 | 8");
    EXPECT_EQ(lsLength(x.network->nodes), nodes);
}

TEST(ExtractCubeDeath, UnknownChoiceIsFatal) {
    EXPECT_EXIT(
        {
            quorout = stdout;
            quorerr = stderr;
            CommonCube x;
            sparse_cube_extract(x.M, 0, 3);
        },
        testing::KilledBySignal(SIGABRT),
        testing::AllOf(testing::HasSubstr("Fatal error: file extract/cube, line "),
                       testing::HasSubstr("\nbad option in choose_subcube\n")));
}

// Inputs a, b, c, d, e; f = a c + a d + b c + b d and g = a c + a d + e, and
// the kernel-cube matrix of both.
struct SharedKernel {
    network_t* network = network_alloc();
    node_t *f, *g;
    int overlap;

    explicit SharedKernel(int overlap) : overlap(overlap) {
        node_t* a = add_input(network, "a");
        node_t* b = add_input(network, "b");
        node_t* c = add_input(network, "c");
        node_t* d = add_input(network, "d");
        node_t* e = add_input(network, "e");
        f = add_internal(network, "f", {a, b, c, d}, {"1-1-", "1--1", "-11-", "-1-1"});
        g = add_internal(network, "g", {a, c, d, e}, {"11--", "1-1-", "---1"});
        ex_setup_globals(network, overlap);
        kernel_extract_init();
        for (node_t* node : {f, g}) {
            sm_matrix_t* M = sm_allocate();
            ex_node_to_sm(node, M);
            kernel_extract(M, nodeindex_indexof(global_node_index, node), 0);
            free_value_cells(M);
            sm_free_space(M);
        }
    }
    ~SharedKernel() {
        kernel_extract_free();
        ex_free_globals(overlap);
        network_free(network);
    }

    // The internal nodes other than f and g.
    std::string new_nodes() {
        std::string text;
        for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
            node_t* node = (node_t*)item->data;
            if (node->type == NODE_INTERNAL && node != f && node != g)
                text += (text.empty() ? "" : " | ") + node_test::rhs(node);
        }
        return text;
    }
};

// The values of the value cells, row by row.
std::string values_text(sm_matrix_t* M) {
    std::string text;
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        text += row == M->first_row ? "" : " |";
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            text += " " + std::to_string(((value_cell_t*)e->user_word)->value);
    }
    return text;
}

TEST(ExtractKernel, DividedCubesLeaveTheMatrix) {
    /* c + d from f (co-kernels a and b) and g (a) is worth 12 - 6 - 2; every
       kernel of f stands for cubes now divided, so the matrix empties */
    SharedKernel x(0);
    EXPECT_EQ(kernel_cube_matrix->nrows, 5);
    EXPECT_EQ(sparse_kernel_extract(0, CHOOSE_PING_PONG), 4);
    EXPECT_EQ(kernel_cube_matrix->nrows, 0);
    EXPECT_EQ(x.new_nodes(), "c + d");
}

TEST(ExtractKernel, OverlappingExtractionZeroesUsedCubes) {
    /* the rows stay, the cubes of f and g used by c + d count no more */
    SharedKernel x(1);
    EXPECT_EQ(overlapping_kernel_extract(0, CHOOSE_PING_PONG), 4);
    EXPECT_EQ(values_text(kernel_cube_matrix), " 0 0 | 0 0 | 0 0 | 0 0 | 0 0");
    EXPECT_EQ(x.new_nodes(), "c + d");
}

TEST(ExtractKernel, OverlappingExtractionEndsOnUsedRectangles) {
    /* the factored estimate does not fall as cubes are used, and neither
       does a threshold below every rectangle's savings: the loop ends once
       the rectangle chosen covers only used cubes */
    struct Case {
        int threshold, choice;
        const char* nodes;
    };
    const Case cases[] = {
        {-1, CHOOSE_BEST_FACTOR, "c + d"},
        {-100, CHOOSE_BEST_SOP, "c + d"},
    };
    for (const Case& t : cases) {
        SharedKernel x(1);
        overlapping_kernel_extract(t.threshold, t.choice);
        EXPECT_EQ(x.new_nodes(), t.nodes);
    }
}

/* ------------------------------------------------------------------------ */
/* The commands on random networks                                           */
/* ------------------------------------------------------------------------ */

// Inputs a to f; x = a c + b c + e and y = a d + b d + f share the kernel
// a + b, p = a b c, q = a b d and r = a b e the cube a b.
network_t* common_divisors() {
    network_t* network = network_alloc();
    std::vector<node_t*> in;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        in.push_back(add_input(network, name));
    node_t *a = in[0], *b = in[1], *c = in[2], *d = in[3], *e = in[4], *f = in[5];
    add_internal(network, "x", {a, b, c, e}, {"1-1-", "-11-", "---1"});
    add_internal(network, "y", {a, b, d, f}, {"1-1-", "-11-", "---1"});
    add_internal(network, "p", {a, b, c}, {"111"});
    add_internal(network, "q", {a, b, d}, {"111"});
    add_internal(network, "r", {a, b, e}, {"111"});
    return network;
}

TEST(ExtractCommands, LiteralsAndNodesAfterExtraction) {
    /* 19 literals in 5 nodes: gcx saves one with a b, gkx two with a + b */
    struct Case {
        const char* line;
        int literals, nodes;
    };
    const Case cases[] = {
        {"gcx", 18, 6},
        {"gkx", 17, 6},
        {"gkx; gcx", 16, 7},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.line);
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            quor_test::start_environment();
            network_t* network = common_divisors();
            printf("%d %d", sop_literals(network), network_num_internal(network));
            com_execute(&network, t.line);
            printf(" -> %d %d", sop_literals(network), network_num_internal(network));
            network_free(network);
            quor_test::stop_environment();
            return 0;
        });
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "19 5 -> " + std::to_string(t.literals) + " " + std::to_string(t.nodes));
    }
}

TEST(ExtractCommands, RandomNetworksKeepTheirFunctions) {
    struct Command {
        const char* line;
        bool saves_literals; // a literal-savings choice without overlapping
    };
    const Command commands[] = {
        {"gkx", true},        {"gkx -b", true},        {"gkx -f", false},
        {"gkx -a", true},     {"gkx -c", false},       {"gkx -o", false},
        {"gkx -o -b", false}, {"gkx -o -f", false},    {"gkx -o -b -t -5", false},
        {"gcx", true},        {"gcx -b", true},        {"gcx -f", false},
        {"gcx -c", false},    {"gcx -b -t -1", false},
    };
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        alarm(120);
        quor_test::start_environment();
        std::mt19937 random(59);
        int extracted = 0;
        for (int n = 0; n < 60; n++) {
            network_t* original = random_network(random);
            for (const Command& command : commands) {
                network_t* network = network_dup(original);
                int before = sop_literals(network), nodes = network_num_internal(network);
                int status = com_execute(&network, command.line);
                std::string where = "network " + std::to_string(n) + " " + command.line + ": ";
                if (status != 0)
                    printf("%sstatus %d\n", where.c_str(), status);
                if (network_verify(original, network, 0) != 1)
                    printf("%snot equivalent\n", where.c_str());
                if (command.saves_literals && sop_literals(network) > before)
                    printf("%sliterals %d -> %d\n", where.c_str(), before, sop_literals(network));
                std::string faults = network_test::invariant_faults(network);
                if (!faults.empty())
                    printf("%s%s\n", where.c_str(), faults.c_str());
                extracted += network_num_internal(network) > nodes;
                network_free(network);
            }
            network_free(original);
        }
        /* the networks are not all beyond extraction */
        if (extracted < 150)
            printf("only %d runs extracted something\n", extracted);
        quor_test::stop_environment();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

} // namespace

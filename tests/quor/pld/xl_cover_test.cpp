// Covering with table-lookup blocks: the fanin check, constant nodes, the
// solvers' choices on small matrices, the flow-node names, the trace files,
// and random networks covered by every solver (functions kept, within n).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "maxflow/maxflow.h"
#include "../exact_text.h"
#include "pld/xln_internal.h"
#include "pld_test_support.h"
#include "xl_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::network_of_blif;
using pld_test::network_ptr;
using pld_test::owned;
using pld_test::same_functions;
using xl_test::blif_text;
using xl_test::random_two_input_network;
using xl_test::widest_node;

// partition_network on the network; what it printed on standard output.
std::string cover(network_t* network, int n, int heuristic) {
    testing::internal::CaptureStdout();
    partition_network(network, n, heuristic);
    return testing::internal::GetCapturedStdout();
}

// A matrix from rows of column numbers, the row numbers counting from 0.
sm_matrix_t* matrix_of(const std::vector<std::vector<int>>& rows) {
    sm_matrix_t* matrix = sm_allocate();
    for (size_t r = 0; r < rows.size(); r++) {
        for (int column : rows[r])
            sm_insert(matrix, (int)r, column);
    }
    return matrix;
}

// The column numbers of a row, or {-1} for none.
std::vector<int> columns_of(sm_row_t* row) {
    if (!row)
        return {-1};
    std::vector<int> columns;
    for (sm_element_t* element = row->first_col; element; element = element->next_col)
        columns.push_back(element->col_num);
    return columns;
}

/* ------------------------------------------------------------------------ */
/* The run                                                                   */
/* ------------------------------------------------------------------------ */

// A node of exactly n fanins is covered; one of n + 1 stops the run with
// both lines and nothing changed.
TEST(XlCover, FaninLimitBoundary) {
    const char* text = ".model t\n.inputs a b c d\n.outputs o\n.names a b c d o\n1111 1\n.end\n";
    for (int n : {4, 3}) {
        network_ptr network = network_of_blif(text);
        std::string before = blif_text(network.get());
        std::string printed = cover(network.get(), n, 0);
        if (n == 4) {
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(printed, "Error: The network has a node with > 3 fanins\n"
                               "Run xl_imp (xl_ao) -n 3 to decompose these nodes\n");
        }
        EXPECT_EQ(blif_text(network.get()), before);
    }
}

// A constant node is reported and skipped; a root whose fanins are all
// constants becomes a constant; an output driven by an input adds no row
// (else the exact solver would find the matrix unsatisfiable). Every
// solver code; the greedy method never runs out of even columns.
TEST(XlCover, ConstantsAndInputDrivenOutputs) {
    const char* text = ".model t\n.inputs a b\n.outputs o a q r\n"
                       ".names k\n1\n.names z\n.names k z r\n10 1\n"
                       ".names r a s\n1- 1\n-1 1\n.names s b o\n11 1\n"
                       ".names k b q\n11 1\n.end\n";
    for (int heuristic : {0, 1, 2, 3, 4}) {
        network_ptr network = network_of_blif(text);
        network_ptr original = owned(network_dup(network.get()));
        std::string printed = cover(network.get(), 3, heuristic);
        EXPECT_NE(printed.find("k has 0 fanin. Skipping.\n\n"), std::string::npos) << heuristic;
        EXPECT_NE(printed.find("z has 0 fanin. Skipping.\n\n"), std::string::npos) << heuristic;
        EXPECT_EQ(printed.find("no valid columns"), std::string::npos) << heuristic;
        EXPECT_LE(widest_node(network.get()), 3);
        EXPECT_EQ(node_function(pld_test::internal_named(network.get(), "r")), FUNC_ONE) << heuristic;
        EXPECT_TRUE(same_functions(network.get(), original.get())) << heuristic;
    }
}

// Random networks of up to 40 two-input nodes, every solver code and
// n = 3 .. 5: the functions are kept and no node is wider than n.
TEST(XlCover, RandomNetworksKeepTheirFunctions) {
    for (unsigned seed = 1; seed <= 6; seed++) {
        std::mt19937 random(seed);
        int nodes = seed == 1 ? 40 : 8 + (int)(random() % 33);
        network_ptr original = random_two_input_network(random, 6, nodes);
        for (int n = 3; n <= 5; n++) {
            for (int heuristic : {2, 3, 4}) {
                network_ptr network = owned(network_dup(original.get()));
                EXPECT_EQ(cover(network.get(), n, heuristic), "") << seed << " " << n << " " << heuristic;
                EXPECT_LE(widest_node(network.get()), n) << seed << " " << n << " " << heuristic;
                EXPECT_LE(network_num_internal(network.get()), network_num_internal(original.get()));
                EXPECT_TRUE(same_functions(network.get(), original.get()))
                    << seed << " " << n << " " << heuristic;
            }
        }
    }
}

// The trace files are made exclusively in $TMPDIR with their prefixes and
// kept; a directory that refuses them gives "matrix not written". The trace
// shows the squeeze ending the enumeration of a root.
TEST(XlCover, TraceFilesAndSqueeze) {
    char directory[] = "/tmp/xl_cover_test_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    std::string guessable = std::string(directory) + "/xln_merge.bin_matrix.XXXXXX";
    std::ofstream(guessable) << "kept\n";
    const char* old = getenv("TMPDIR");
    std::string saved = old ? old : "";
    const char* chain = ".model t\n.inputs a b c d e\n.outputs o\n.names a b n1\n11 1\n"
                        ".names n1 c n2\n11 1\n.names n2 d n3\n11 1\n.names n3 e o\n11 1\n.end\n";

    setenv("TMPDIR", directory, 1);
    XLN_DEBUG = 1;
    network_ptr network = network_of_blif(chain);
    std::string printed = cover(network.get(), 3, 0);
    EXPECT_NE(printed.find("Squeezing operation ...\n"), std::string::npos);
    EXPECT_NE(printed.find("No more finite maxflows\n"), std::string::npos);
    std::string prefix = "matrix written to " + std::string(directory) + "/xln_merge.bin_matrix.";
    size_t at = printed.find(prefix);
    ASSERT_NE(at, std::string::npos) << printed;
    std::string path = printed.substr(at + 18, printed.find('\n', at) - at - 18);
    EXPECT_NE(quor_test::file_text(path).find("1"), std::string::npos);
    EXPECT_NE(printed.find("matrix written to " + std::string(directory) + "/xln.merge.sup_matrix."),
              std::string::npos);
    EXPECT_EQ(quor_test::file_text(guessable), "kept\n");

    setenv("TMPDIR", (std::string(directory) + "/missing").c_str(), 1);
    network = network_of_blif(chain);
    printed = cover(network.get(), 5, 0);
    EXPECT_NE(printed.find("matrix not written\n"), std::string::npos);
    EXPECT_EQ(printed.find("matrix written"), std::string::npos);

    XLN_DEBUG = 0;
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::string clean = std::string("rm -rf ") + directory;
    EXPECT_EQ(system(clean.c_str()), 0);
}

/* ------------------------------------------------------------------------ */
/* Solvers                                                                   */
/* ------------------------------------------------------------------------ */

// The greedy method takes the even column with the most elements, the
// later on ties, and deletes the column after it only when that is its odd
// partner; a row of odd columns only gives the message and no cover.
TEST(XlCoverSolvers, GreedyColumnChoice) {
    struct {
        std::vector<std::vector<int>> rows;
        std::vector<int> chosen;
        bool message;
    } cases[] = {
        {{{0, 2}}, {2}, false},           // a tie: the later column
        {{{0, 2}, {0}}, {0}, false},      // the most elements
        {{{2}, {3}}, {2}, false},         // the partner goes, its row with it
        {{{2}, {5}}, {-1}, true},         // 5 is not 2's partner: left alone
    };
    for (const auto& c : cases) {
        sm_matrix_t* matrix = matrix_of(c.rows);
        int weights[8] = {1, 0, 1, 0, 1, 0, 1, 0};
        testing::internal::CaptureStdout();
        sm_row_t* solution = sm_mat_bin_minimum_cover_greedy(matrix, weights, 2);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(columns_of(solution), c.chosen);
        EXPECT_EQ(printed.find("get_column_with_max_elements(): no valid columns remain ->error\n") !=
                      std::string::npos,
                  c.message);
        if (solution)
            sm_row_free(solution);
        sm_free_space(matrix);
    }
}

// Under code 3 a matrix of 40 columns goes to the exact solver, one of 41 to
// the greedy method: on rows where greedy takes the widest column first and
// then needs both others, the exact solver takes two.
TEST(XlCoverSolvers, ExactUpToFortyColumns) {
    for (int columns : {40, 41}) {
        std::vector<std::vector<int>> rows = {{0, 4}, {0, 4}, {0}, {2, 4}, {2, 4}, {2}};
        for (int c = 6; c < 2 * columns; c += 2)
            rows.push_back({c});
        sm_matrix_t* matrix = matrix_of(rows);
        ASSERT_EQ(matrix->ncols, columns);
        std::vector<int> weights(82);
        for (int c = 0; c < 82; c++)
            weights[c] = c % 2 ? 0 : 1;
        sm_row_t* solution = sm_mat_bin_minimum_cover_greedy(matrix, weights.data(), 3);
        std::vector<int> chosen = columns_of(solution);
        bool took_wide = std::find(chosen.begin(), chosen.end(), 4) != chosen.end();
        EXPECT_EQ(took_wide, columns == 41) << columns;
        sm_row_free(solution);
        sm_free_space(matrix);
    }
}

// The split method scores an even column by its elements less those of the
// directly following odd partner, the later column on ties.
TEST(XlCoverSolvers, SplitMethodScores) {
    struct {
        std::vector<std::vector<int>> rows;
        int best;
    } cases[] = {
        {{{0, 1}, {0, 1}, {0, 2}}, 2},      // 0 scores 3 - 2, 2 scores 1: the later
        {{{0}, {0}, {0, 2}, {1}}, 0},       // 0 scores 3 - 1, 2 scores 1
        {{{2, 7}, {2, 7}, {4}, {4}}, 4},    // 7 is nobody's partner: 2 and 4 tie
        {{{1}, {3}}, -1},                   // no even column
    };
    for (const auto& c : cases) {
        sm_matrix_t* matrix = matrix_of(c.rows);
        EXPECT_EQ(sm_get_even_column_with_max_score(matrix), c.best);
        sm_free_space(matrix);
    }
}

// Of chosen candidates with one root only the first in column order takes
// effect; odd columns choose nothing.
TEST(XlCoverSolvers, OneBlockPerRoot) {
    network_ptr network = network_of_blif(".model t\n.inputs a b\n.outputs o\n.names a b g\n11 1\n"
                                          ".names g a o\n11 1\n.end\n");
    node_t* g = pld_test::node_named(network.get(), "g");
    node_t* o = pld_test::internal_named(network.get(), "o");
    array_t* roots = array_make(node_t*, 0);
    array_t* supports = array_make(array_t*, 0);
    for (node_t* root : {o, o, g, g}) {
        array_store_last(node_t*, roots, root);
        array_store_last(array_t*, supports, array_make(node_t*, 0));
    }
    sm_row_t* solution = sm_row_alloc();
    for (int column : {1, 2, 4, 5, 6})
        sm_row_insert(solution, column);
    array_t* chosen_roots = array_make(node_t*, 0);
    array_t* chosen_supports = array_make(array_t*, 0);
    xln_cover_read_solution(solution, roots, supports, chosen_roots, chosen_supports);
    ASSERT_EQ(array_length(chosen_roots), 2);
    EXPECT_EQ(array_item(node_t*, chosen_roots, 0), o);
    EXPECT_EQ(array_item(array_t*, chosen_supports, 0), array_item(array_t*, supports, 1));
    EXPECT_EQ(array_item(node_t*, chosen_roots, 1), g);
    EXPECT_EQ(array_item(array_t*, chosen_supports, 1), array_item(array_t*, supports, 2));
    for (int i = 0; i < array_length(supports); i++)
        array_free(array_item(array_t*, supports, i));
    for (array_t* array : {roots, supports, chosen_roots, chosen_supports})
        array_free(array);
    sm_row_free(solution);
}

// A flow node maps back by its name up to the last '_'.
TEST(XlCoverGraph, FlowNodeNamesCutAtTheLastUnderscore) {
    network_ptr network = network_of_blif(".model t\n.inputs x_1_y b\n.outputs o\n"
                                          ".names x_1_y b o\n11 1\n.end\n");
    mf_graph_t* graph = mf_alloc_graph();
    mf_read_node(graph, "x_1_y_bottom", MF_ORDINARY);
    mf_read_node(graph, "x_1_y_top", MF_ORDINARY);
    node_t* node = graph2network_node(network.get(), mf_get_node(graph, "x_1_y_bottom"));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node_long_name(node), "x_1_y");
    EXPECT_EQ(graph2network_node(network.get(), mf_get_node(graph, "x_1_y_top")), node);
    mf_free_graph(graph);
}

// The covering's flow graph built by the maxflow package's own calls: a
// bottom and a top per input and non-constant internal node, numbered in
// network order.
struct FlowGraph {
    mf_graph_t* graph = mf_alloc_graph();
    nodeindex_t* index = nodeindex_alloc();
    network_t* network;
    explicit FlowGraph(network_t* network) : network(network) {
        lsGen_t* gen;
        node_t* node;
        mf_read_node(graph, "source", MF_SOURCE);
        foreach_node(network, gen, node) {
            if (node_type(node) == NODE_PO)
                continue;
            nodeindex_insert(index, node);
            if (in_graph(node)) {
                mf_read_node(graph, (name(node) + "_bottom").c_str(), MF_ORDINARY);
                mf_read_node(graph, (name(node) + "_top").c_str(), MF_ORDINARY);
            }
        }
        foreach_node(network, gen, node) {
            if (!in_graph(node))
                continue;
            mf_read_edge(graph, (name(node) + "_bottom").c_str(), (name(node) + "_top").c_str(), 1);
            if (node_type(node) == NODE_PI)
                mf_read_edge(graph, "source", (name(node) + "_bottom").c_str(), 1 << 30);
            lsGen_t* fanouts;
            node_t* fanout;
            foreach_fanout(node, fanouts, fanout) {
                if (node_type(fanout) != NODE_PO)
                    mf_read_edge(graph, (name(node) + "_top").c_str(), (name(fanout) + "_bottom").c_str(), 1 << 30);
            }
        }
    }
    ~FlowGraph() {
        mf_free_graph(graph);
        nodeindex_free(index);
    }
    static bool in_graph(node_t* node) {
        return node_type(node) == NODE_PI || (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > 0);
    }
    static std::string name(node_t* node) { return node_long_name(node); }

    // The separating set of the last full max-flow: the nodes of its unit cut
    // edges, in cut order.
    std::string cut() {
        array_t *from, *to, *flows;
        mf_cutset_t* cutset = mf_get_cutset(graph, &from, &to, &flows);
        array_t* nodes = array_make(node_t*, 0);
        for (int e = 0; e < array_length(from); e++) {
            mf_edge_t* edge = get_maxflow_edge(graph, array_item(char*, from, e), array_item(char*, to, e));
            if (edge && edge->capacity == 1)
                array_store_last(node_t*, nodes,
                                 graph2network_node(network, mf_get_node(graph, array_item(char*, from, e))));
        }
        std::string names = pld_test::names_of(nodes);
        for (array_t* array : {from, to, flows, nodes})
            array_free(array);
        mf_free_cutset(cutset);
        return names;
    }
};

// The bounded flow into each root, with random nodes suppressed, answers
// as the full max-flow compared with the limit, and a flow within it leaves
// the same separating set: random networks, and constant nodes (a root fed
// by constants only has flow 0 and no separating set).
TEST(XlCoverFlow, BoundedFlowAgreesWithTheFullMaxFlow) {
    std::vector<network_ptr> networks;
    networks.push_back(network_of_blif(".model c\n.inputs a b\n.outputs o p\n.names c\n1\n"
                                       ".names c a r\n11 1\n.names c s\n0 1\n.names r s b o\n111 1\n"
                                       ".names s p\n1 1\n.end\n"));
    std::mt19937 random(7);
    for (int nodes : {12, 25, 40})
        networks.push_back(random_two_input_network(random, 6, nodes));
    for (const network_ptr& network : networks) {
        FlowGraph reference(network.get());
        xln_cover_flow_t flow;
        xln_cover_flow_build(&flow, reference.index, reference.graph);
        lsGen_t* gen;
        node_t* root;
        foreach_node(network.get(), gen, root) {
            if (node_type(root) != NODE_INTERNAL || node_num_fanin(root) == 0)
                continue;
            mf_node_t* sink = mf_get_node(reference.graph, (FlowGraph::name(root) + "_bottom").c_str());
            mf_change_node_type(reference.graph, sink, MF_SINK);
            xln_cover_flow_set_root(&flow, nodeindex_indexof(reference.index, root));
            for (int trial = 0; trial < 12; trial++) {
                /* suppress about a quarter of the nodes in the later trials */
                lsGen_t* nodes;
                node_t* node;
                foreach_node(network.get(), nodes, node) {
                    if (FlowGraph::in_graph(node))
                        change_edge_capacity(reference.graph, node, trial > 2 && random() % 4 == 0 ? 1 << 30 : 1);
                }
                int limit = trial % 6;
                int full = get_maxflow(reference.graph);
                std::string where = FlowGraph::name(root) + " trial " + std::to_string(trial);
                ASSERT_EQ(xln_cover_flow_within(&flow, limit), full <= limit ? 1 : 0) << where << " flow " << full;
                if (full > limit)
                    continue;
                array_t* support = xln_cover_flow_separating_set(&flow, reference.index);
                EXPECT_EQ(pld_test::names_of(support), reference.cut()) << where;
                array_free(support);
            }
            mf_change_node_type(reference.graph, sink, MF_ORDINARY);
        }
    }
}

// Sizes of the intersection and union of address-sorted arrays.
TEST(XlCoverCounts, IntersectionAndUnion) {
    char items[6];
    struct {
        std::vector<int> a, b;
        int intersection, union_count;
    } cases[] = {
        {{0, 1, 2}, {1, 2, 3}, 2, 4},
        {{}, {0, 5}, 0, 2},
        {{0, 2, 4}, {1, 3, 5}, 0, 6},
    };
    for (const auto& c : cases) {
        array_t* a = array_make(char*, 0);
        array_t* b = array_make(char*, 0);
        for (int i : c.a)
            array_store_last(char*, a, &items[i]);
        for (int i : c.b)
            array_store_last(char*, b, &items[i]);
        int intersection = -1, union_count = -1;
        count_intsec_union(a, b, &intersection, &union_count);
        EXPECT_EQ(intersection, c.intersection);
        EXPECT_EQ(union_count, c.union_count);
        array_free(a);
        array_free(b);
    }
}

} // namespace

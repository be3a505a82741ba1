// The graph test commands: their exact output on standard output, the
// warnings of _graph_test on standard error, nothing on the environment's
// streams, and the package's start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "command/command.h"
#include "graph/graph.h"
#include "graph/graph_internal.h"
#include "graph_test_support.h"
#include "quor.h"

namespace {

// Runs the graph package's test commands through their command entry points and compares what they
// print. The helper run swaps quorout and quorerr for scratch files, captures the real standard
// output and error around the call, and returns both texts for comparison. Two commands have a
// complete expected transcript. The depth-first command has a fixed beginning and a tail that
// depends on addresses, so the tail is compared as a sorted list of numbers. The remaining tests
// call the sort comparison, the edge slot helpers and the package start-up directly.
const char graph_test_output[] =
    "\nCopy of 0\ngoes to:    1 2 3 4 5 6 7 9 \ncomes from: "
    "\nCopy of 1\ngoes to:    2 3 4 5 6 7 9 \ncomes from: 0 "
    "\nCopy of 2\ngoes to:    3 4 5 6 7 9 \ncomes from: 0 1 "
    "\nCopy of 3\ngoes to:    4 5 6 7 9 \ncomes from: 0 1 2 "
    "\nCopy of 4\ngoes to:    6 7 9 \ncomes from: 0 1 2 3 "
    "\nCopy of 5\ngoes to:    6 7 9 5 \ncomes from: 0 1 2 3 5 "
    "\nCopy of 6\ngoes to:    7 9 \ncomes from: 0 1 2 3 4 5 "
    "\nCopy of 7\ngoes to:    9 \ncomes from: 0 1 2 3 4 5 6 "
    "\nCopy of 9\ngoes to:    \ncomes from: 0 1 2 3 4 5 6 7 "
    "\nCopy of 10\ngoes to:    \ncomes from: "
    "\n"
    "Jan\nFeb\nMarch\napril\nmay\nJune\njuly\nAug\nSept\nOct\nnov\nDec\n";

// Edges are numbered over the pairs i < j of ten vertices, 45 in total from 0 to 44, and each
// carries the month of its lower vertex. The gaps are deliberate parts of the expected text: 2,
// 10, 17 and 24 to 29 are the pairs that include vertex 3, and 41 is the pair 6 and 9. That leaves
// 35 lines.
const char graph_static_test_output[] = "0 (Jan) connects 0 & 1\n"
                                        "1 (Jan) connects 0 & 2\n"
                                        "3 (Jan) connects 0 & 4\n"
                                        "4 (Jan) connects 0 & 5\n"
                                        "5 (Jan) connects 0 & 6\n"
                                        "6 (Jan) connects 0 & 7\n"
                                        "7 (Jan) connects 0 & 8\n"
                                        "8 (Jan) connects 0 & 9\n"
                                        "9 (Feb) connects 1 & 2\n"
                                        "11 (Feb) connects 1 & 4\n"
                                        "12 (Feb) connects 1 & 5\n"
                                        "13 (Feb) connects 1 & 6\n"
                                        "14 (Feb) connects 1 & 7\n"
                                        "15 (Feb) connects 1 & 8\n"
                                        "16 (Feb) connects 1 & 9\n"
                                        "18 (March) connects 2 & 4\n"
                                        "19 (March) connects 2 & 5\n"
                                        "20 (March) connects 2 & 6\n"
                                        "21 (March) connects 2 & 7\n"
                                        "22 (March) connects 2 & 8\n"
                                        "23 (March) connects 2 & 9\n"
                                        "30 (may) connects 4 & 5\n"
                                        "31 (may) connects 4 & 6\n"
                                        "32 (may) connects 4 & 7\n"
                                        "33 (may) connects 4 & 8\n"
                                        "34 (may) connects 4 & 9\n"
                                        "35 (June) connects 5 & 6\n"
                                        "36 (June) connects 5 & 7\n"
                                        "37 (June) connects 5 & 8\n"
                                        "38 (June) connects 5 & 9\n"
                                        "39 (july) connects 6 & 7\n"
                                        "40 (july) connects 6 & 8\n"
                                        "42 (Aug) connects 7 & 8\n"
                                        "43 (Aug) connects 7 & 9\n"
                                        "44 (Sept) connects 8 & 9\n";

// Ends with the heading of the reverse sort, the last text whose content does not depend on
// addresses.
const char dfs_part[] = "Depth first sort\n0\n1\n6\n2\n3\n4\n5\n9\n7\n8\n\nReverse sort\n";

// Runs a command with the environment's streams pointed at scratch files
// and returns what it wrote on standard output and standard error; the
// scratch files must stay empty and the command must answer 0.
graph_test::output_t run(command_fp_t command, std::vector<std::string> words) {
    std::string out_path = quor_test::new_output_file();
    std::string err_path = quor_test::new_output_file();
    // The streams are globals, so they are saved here and put back before the checks; later tests
    // then find them unchanged.
    FILE* saved_out = quorout;
    FILE* saved_err = quorerr;
    quorout = fopen(out_path.c_str(), "w");
    quorerr = fopen(err_path.c_str(), "w");
    std::vector<char*> argv;
    // Commands take writable char pointers. The words were passed by value, so these point into
    // run's own strings, which outlive the call, and a command that altered them would not touch
    // the caller's.
    for (std::string& w : words)
        argv.push_back(&w[0]);
    network_t* network = nullptr;
    // Starts at a value other than 0, so the check below passes only if the command ran and
    // returned 0.
    int status = -5;
    graph_test::output_t output = graph_test::capture(
        [&] { status = command(&network, static_cast<int>(argv.size()), argv.data()); });
    // Closing flushes buffered text to the scratch files; reading them before this could miss
    // output and make them look empty.
    fclose(quorout);
    fclose(quorerr);
    quorout = saved_out;
    quorerr = saved_err;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(network, nullptr);
    EXPECT_EQ(quor_test::file_text(out_path), "");
    EXPECT_EQ(quor_test::file_text(err_path), "");
    remove(out_path.c_str());
    remove(err_path.c_str());
    return output;
}

TEST(GraphCommands, ExactOutput) {
    struct Case {
        const char* name;
        command_fp_t command;
        std::vector<std::string> words;
        std::string out;
        std::string err;
    };
    // Copy of 10 in the transcript has neither successors nor predecessors, the condition this
    // warning names. Two warnings are expected, both on standard error, so they do not appear
    // among the lines of the transcript.
    const std::string warning = "Warning: g_check: Unconnected vertex\n";
    const Case cases[] = {
        {"_graph_test",
         graph_internal::com_graph_test,
         {"_graph_test"},
         graph_test_output,
         warning + warning},
        {"_graph_test ignores its arguments",
         graph_internal::com_graph_test,
         {"_graph_test", "-x", "word"},
         graph_test_output,
         warning + warning},
        {"_graph_static_test",
         graph_internal::com_graph_static_test,
         {"_graph_static_test"},
         graph_static_test_output,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph_test::output_t output = run(c.command, c.words);
        EXPECT_EQ(output.out, c.out);
        EXPECT_EQ(output.err, c.err);
    }
}

// The reverse sort follows the addresses of the vertex records, which the
// allocator chooses: it must list every vertex once.
TEST(GraphCommands, DepthFirstTest) {
    graph_test::output_t output = run(graph_internal::com_graph_dfs_test, {"_graph_dfs_test"});
    EXPECT_EQ(output.err, "");
    // Subtracting 1 leaves out the array's terminating null. The assertion ends the test on a
    // mismatch, because substr below would throw if the output were shorter than the fixed part.
    ASSERT_EQ(output.out.compare(0, sizeof dfs_part - 1, dfs_part), 0) << output.out;
    std::istringstream reverse(output.out.substr(sizeof dfs_part - 1));
    std::vector<int> numbers;
    std::string line;
    while (std::getline(reverse, line))
        numbers.push_back(std::stoi(line));
    // Sorting removes the dependence on addresses. Comparing the whole vector with 0 to 9 then
    // catches a missing vertex as well as a repeated one.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // getline accepts a last line without a newline, so the final newline needs a check of its
    // own.
    EXPECT_EQ(output.out.back(), '\n');
}

TEST(GraphCommands, ReversoOrdersByDecreasingAddress) {
    graph_t* graph = graph_test::graph_of(6, {});
    // The comparison function is handed to g_graph_sort, so it is tested through the sort that
    // uses it and not by single calls.
    array_t* sorted = g_graph_sort(graph, graph_internal::reverso);
    ASSERT_EQ(array_length(sorted), 6);
    // Five neighbouring pairs cover six vertices. Strictly decreasing neighbours prove the whole
    // order, since distinct records have distinct addresses.
    for (int i = 0; i + 1 < 6; i++)
        EXPECT_GT(array_item(vertex_t*, sorted, i), array_item(vertex_t*, sorted, i + 1));
    array_free(sorted);
    g_free(graph, nullptr, nullptr, nullptr);
}

TEST(GraphCommands, EdgeSlotHelpers) {
    // Slot 2 holds a string and must come from util_strsav, because edge_free releases it; a
    // literal there could not be freed.
    gGeneric slots[4] = {graph_test::word(1), graph_test::word(2), util_strsav("Oct"),
                         graph_test::word(4)};
    // The copy duplicates the string in slot 2 and takes the other slots over as they are, so slot
    // 2 must differ as a pointer but match as text.
    gGeneric* copy = graph_internal::edge_copy(slots);
    EXPECT_EQ(copy[0], slots[0]);
    EXPECT_EQ(copy[1], slots[1]);
    EXPECT_EQ(copy[3], slots[3]);
    EXPECT_NE(copy[2], slots[2]);
    EXPECT_STREQ(static_cast<char*>(copy[2]), "Oct");
    // Releases only the string and sets its slot to null, which is what makes the second call
    // harmless. The slot array itself stays allocated and is freed separately with MMfree.
    graph_internal::edge_free(copy);
    EXPECT_EQ(copy[2], nullptr);
    graph_internal::edge_free(copy); // nothing left to release
    graph_internal::edge_free(nullptr);
    MMfree(copy);
    // This array lives on the stack, so the call relies on edge_free releasing the string and
    // leaving the array alone.
    graph_internal::edge_free(slots);
    graph_internal::strfree(nullptr);
}

// The start-up resets the id counter (and registers the three commands).
TEST(GraphCommands, StartUpResetsIds) {
    // The statement runs in a child process, so the registered commands, the redirected streams
    // and the changed counter do not reach other tests. The counter is set to 42 first so that a
    // reset is visible, and the exit code carries the result back: 0 only if init_graph made it 0
    // and end_graph left it so.
    EXPECT_EXIT(
        {
            quorout = stdout;
            quorerr = stderr;
            init_command(0);
            g_unique_id = 42;
            init_graph();
            end_graph();
            std::exit(g_unique_id == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

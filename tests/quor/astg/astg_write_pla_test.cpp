// The state graph written as a PLA: the header names the signals by state
// bit, a row per state with the next levels of the non-input signals, dummy
// signals left out, and nothing at all when the token flow fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg_test_support.h"

namespace {

const bool started = quor_test::start_environment_once();

// The status of astg_write_pla and what it wrote.
std::pair<int, std::string> pla_of(astg_graph_t* graph) {
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    int status = astg_write_pla(graph, file);
    fclose(file);
    std::pair<int, std::string> result(status, std::string(text, size));
    free(text);
    return result;
}

// Outputs x and y, input a, in a ring x+ y+ a+ x- y- a-.
const char* const ring_xya = ".model xya\n.inputs a\n.outputs x y\n.graph\n"
                             "x+ y+\ny+ a+\na+ x-\nx- y-\ny- a-\na- x+\n"
                             ".marking {<a-,x+>}\n.end\n";

TEST(AstgWritePla, RowsOfAHandFilledStateTable) {
    astg_graph_t* graph = astg_test::graph_from_text(ring_xya);
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(astg_token_flow(graph, 0), 0);

    /* the graph unchanged, its table now holds the codes 0 and 5, each with
       the initial marking (x+ enabled) */
    astg_free_state_table(graph);
    graph->states = st_init_table(st_numcmp, st_numhash);
    for (astg_scode code : {0u, 5u}) {
        astg_marking_t* marking = astg_initial_marking(graph);
        marking->code = code ^ graph->phase_mask;
        astg_add_marking(astg_find_state(graph, code, 1), marking);
    }

    /* x changes in both states: 0 -> x up, 5 (x=1 a=1) -> x down */
    auto [status, text] = pla_of(graph);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "# xya\n.i 3\n.o 2\n.ilb x y a\n.ob x_out y_out\n.type fr\n"
                    "000 10\n101 00\n.e\n");
    astg_delete(graph);
}

TEST(AstgWritePla, ReachableStatesOfARealFlowWithoutItsDummy) {
    /* input a, output x, and a dummy d between x+ and a- */
    astg_graph_t* graph =
        astg_test::graph_from_text(".model dummy\n.inputs a\n.outputs x\n.dummy d\n.graph\n"
                                   "a+ x+\nx+ d\nd a-\na- x-\nx- a+\n.marking {<x-,a+>}\n.end\n");
    ASSERT_NE(graph, nullptr);
    auto [status, text] = pla_of(graph);
    EXPECT_EQ(status, 0);
    const std::string header = "# dummy\n.i 2\n.o 1\n.ilb x a\n.ob x_out\n.type fr\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    /* x follows a: up once a is up, down once a is down */
    for (const char* row : {"00 0\n", "01 1\n", "11 1\n", "10 0\n"})
        EXPECT_NE(text.find(row), std::string::npos) << row << text;
    EXPECT_EQ(text.size(), header.size() + 4 * 5 + 3);
    astg_delete(graph);
}

TEST(AstgWritePla, AFailingFlowWritesNothing) {
    FILE* file =
        fopen((std::string(getenv("TESTS_DIR")) + "/data/inconsistent_flow.g").c_str(), "r");
    ASSERT_NE(file, nullptr);
    astg_graph_t* graph = astg_read(file, "inconsistent_flow.g");
    fclose(file);
    ASSERT_NE(graph, nullptr);
    std::pair<int, std::string> written;
    astg_test::stdout_of([&] { written = pla_of(graph); });
    EXPECT_EQ(written.first, 1);
    EXPECT_EQ(written.second, "");
    EXPECT_EQ(astg_get_flow_status(graph), 6);
    astg_delete(graph);
}

} // namespace

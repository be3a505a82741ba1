// The graph a network carries: the three ways of making a graph current,
// the network's copy and release of its graph, and the fatal stops of
// internal misuse.
#include <gtest/gtest.h>

#include <string>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "network/network.h"
#include "node/node.h"

namespace {

// Checks how a network gains, swaps, copies and loses its graph. Each install case runs in a child
// process: run_row builds a starting network, calls astg_set_current, and describes what is left,
// while daemons print the graph events in between. The parent then splits the captured output into
// an event line and a result line and compares both with the table. The other tests work directly
// on networks, or expect the process to stop with a fatal report.
const bool started = quor_test::start_environment_once();

using astg_test::handshake;
using astg_test::out_names;
using astg_test::trans;
using astg_test::vertex_names;

// The leading blank lets events line up inside run_row's brackets: two of them give "[ deleted:old
// changed:new ]", none gives "[ ]".
void print_event(const char* what, astg_graph_t* graph) { printf(" %s:%s", what, graph->name); }
void on_invalid(astg_graph_t* graph, astg_graph_t*) { print_event("changed", graph); }
void on_delete(astg_graph_t* graph, astg_graph_t*) { print_event("deleted", graph); }

// A network with one input, holding a graph named `graph_name` (none for
// null).
network_t* network_with(const char* graph_name) {
    network_t* network = network_alloc();
    node_t* input = node_alloc();
    // This single input is a marker: run_row counts inputs to tell the starting network from a
    // fresh one, which has none.
    network_add_primary_input(network, input);
    if (graph_name)
        network->astg = astg_new(graph_name);
    return network;
}

// One row: the starting network ("none", "empty" without a graph, "old"
// holding the graph old), the graph to install ("none", "own" for the
// network's own graph, "new"), the mode; then what was printed by the
// daemons, and the network left: "none", "same" or "fresh" (no nodes),
// with its graph's name or "-".
struct Row {
    const char* network;
    const char* graph;
    // Passed on as the last argument of astg_set_current. In the table, 1 ends with a fresh
    // network or none, while 0 keeps a network that already exists.
    int replace;
    const char* events;
    const char* result;
};

std::string run_row(const Row& row) {
    network_t* network = nullptr;
    if (std::string(row.network) != "none")
        network = network_with(std::string(row.network) == "old" ? "old" : nullptr);
    astg_graph_t* graph = nullptr;
    // "own" reads through the network pointer, so it must not be paired with the network "none".
    if (std::string(row.graph) == "own")
        graph = network->astg;
    else if (std::string(row.graph) == "new")
        graph = astg_new("new");
    network_t* before = network;
    // The address alone cannot prove identity, because a new network may be allocated where a
    // freed one lay. The count settles it: 1 input before and 0 after means "fresh" even at an
    // equal address.
    int inputs_before = network ? network_num_pi(network) : 0;
    printf("[");
    network_t* result = astg_set_current(&network, graph, row.replace);
    printf(" ]\n");
    std::string text;
    if (!network)
        text = "none";
    else
        text =
            std::string(network == before && network_num_pi(network) == inputs_before ? "same"
                                                                                      : "fresh") +
            " " + (network->astg ? network->astg->name : "-");
    if (result != network)
        text += " (another network returned)";
    if (!network && graph)
        astg_delete(graph); // only detached
    fflush(stdout);
    // Freeing may fire the delete daemon again, but that text lands after the closing bracket's
    // line and so stays out of the compared events.
    network_free(network);
    return text;
}

TEST(AstgCurrent, InstallReplacesOrAttaches) {
    const Row rows[] = {
        {"none", "none", 1, "[ ]", "none"},
        {"none", "new", 1, "[ changed:new ]", "fresh new"},
        {"none", "new", 0, "[ ]", "fresh new"},
        {"old", "own", 1, "[ changed:old ]", "fresh old"},
        {"old", "new", 1, "[ deleted:old changed:new ]", "fresh new"},
        {"old", "none", 1, "[ deleted:old ]", "none"},
        {"empty", "new", 1, "[ changed:new ]", "fresh new"},
        {"old", "new", 0, "[ deleted:old ]", "same new"},
        {"old", "own", 0, "[ ]", "same old"},
        {"empty", "new", 0, "[ ]", "same new"},
        {"empty", "none", 0, "[ ]", "same -"},
    };
    for (const Row& row : rows) {
        // A child for each row keeps the daemon registrations and the printed text of one case
        // away from the next.
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            astg_register_daemon(ASTG_DAEMON_INVALID, on_invalid);
            astg_register_daemon(ASTG_DAEMON_DELETE, on_delete);
            std::string result = run_row(row);
            // The leading newline ends whatever the daemons printed during network_free, so the
            // result starts on a line of its own.
            printf("\n%s\n", result.c_str());
            return 0;
        });
        std::string head = run.out.substr(0, run.out.find('\n'));
        // The search starts at size - 2 to skip the final newline. For "[ ]\n\nsame old\n" it
        // finds the newline before "same old", and the tail is "same old\n".
        std::string tail = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
        EXPECT_EQ(head, row.events) << row.network << " " << row.graph << " " << row.replace;
        EXPECT_EQ(tail, std::string(row.result) + "\n")
            << row.network << " " << row.graph << " " << row.replace;
    }
}

// Unlike installing a new graph in mode 0, which deletes the old one, installing null leaves the
// old graph to the caller, who has to delete it separately.
TEST(AstgCurrent, AttachingNoGraphDetachesTheOldOne) {
    network_t* network = network_with("old");
    astg_graph_t* old = network->astg;
    EXPECT_EQ(astg_set_current(&network, nullptr, 0), network);
    EXPECT_EQ(astg_current(network), nullptr);
    EXPECT_STREQ(old->name, "old"); // still alive
    astg_delete(old);
    network_free(network);
    EXPECT_EQ(astg_current(nullptr), nullptr);
}

TEST(AstgNetworkHooks, CopiesAreEqualAndIndependent) {
    for (int round = 0; round < 3; round++) {
        network_t* network = network_alloc();
        network->astg = handshake();
        network_t* copy = network_dup(network);
        ASSERT_NE(copy->astg, nullptr);
        EXPECT_NE(copy->astg, network->astg);
        EXPECT_EQ(vertex_names(copy->astg), "*unnamed* *unnamed* *unnamed* *unnamed* r+ a+ r- a-");
        EXPECT_EQ(copy->astg->n_arc, 8);
        // Changing the original after the copy shows that no vertices or arcs are shared: the copy
        // keeps its 8 arcs, two for each of the 4 places, and its a+ still leads to a place.
        astg_delete_trans(trans(network->astg, "a+"));
        EXPECT_EQ(copy->astg->n_arc, 8);
        EXPECT_EQ(out_names(trans(copy->astg, "a+")), "*unnamed*");
        network_free(network);
        network_free(copy);
    }
}

// The environment's fatal report from the graph model's unit, whatever the
// line.
std::string fatal_report(const std::string& message) {
    // The message is inserted into the regular expression unescaped, so it must hold no special
    // characters. An empty message expects a blank line after the heading.
    return "^Fatal error: file astg/astg_core\\.c, line [0-9]+\n" + message + "\n$";
}

// The three stops are an edge from place to place, an edge joining vertices of two graphs, and a
// transition type of 6. The statements run in the death test's own process, so the graphs need no
// release.
TEST(AstgDeath, InternalMisuseStops) {
    EXPECT_DEATH(
        {
            astg_graph_t* g = astg_new("g");
            astg_new_edge(astg_new_place(g, "p", 0), astg_new_place(g, "q", 0));
        },
        fatal_report(""));
    EXPECT_DEATH(
        {
            astg_graph_t* g = astg_new("g");
            astg_graph_t* h = astg_new("h");
            astg_find_signal(h, "a", ASTG_OUTPUT_SIG, 1);
            astg_new_edge(astg_new_place(g, "p", 0), astg_find_trans(h, "a", ASTG_POS_X, 0, 1));
        },
        fatal_report(""));
    EXPECT_DEATH(
        {
            astg_graph_t* g = astg_new("g");
            astg_find_signal(g, "a", ASTG_OUTPUT_SIG, 1);
            astg_find_trans(g, "a", 6, 0, 1);
        },
        fatal_report("bad trans type"));
}

} // namespace

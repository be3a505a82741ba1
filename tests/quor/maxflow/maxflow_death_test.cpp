// Misuse of the graph library and failed result checks stop the process
// with the library's own messages on the error stream.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "../exact_text.h"
#include "maxflow/maxflow_internal.h"
#include "maxflow_test_support.h"
#include "quor.h"

namespace {

using maxflow_test::graph_of;

// The action is a plain function pointer, so only lambdas without captures fit; each one builds
// its own graph and no state passes between cases.
struct Case {
    const char* name;
    void (*misuse)();
    const char* message;
};

void expect_fatal(const Case* cases, std::size_t count) {
    for (std::size_t k = 0; k < count; k++) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // The statement runs in a child process, so an abort ends only that child and the loop
        // goes on to the next case. The library's streams are pointed at the child's own stdout
        // and stderr because the message is matched against stderr.
        EXPECT_EXIT(
            {
                quorout = stdout;
                quorerr = stderr;
                c.misuse();
            },
            testing::KilledBySignal(SIGABRT), quor_test::exact(c.message));
    }
}

// The first out-edge of the named node.
mf_edge_t* first_edge(mf_graph_t* graph, const char* name) {
    // The node must exist and have an out-edge. Edges keep the order in which they were read.
    return mf_get_node(graph, name)->out_edges[0];
}

TEST(MaxflowDeath, Misuse) {
    // graph_of({}) already holds the source s and the sink t. The cases on a second terminal use
    // the new name u, so that the role is at fault and not the name; the repeated name is ordinary
    // for the converse reason.
    const Case cases[] = {
        {"second source", [] { mf_read_node(graph_of({}), "u", MF_SOURCE); },
         "\nMultiple declaration of source node in routine mf_read_node\n"},
        {"second sink", [] { mf_read_node(graph_of({}), "u", MF_SINK); },
         "\nMultiple declaration of sink node in routine mf_read_node\n"},
        {"name twice", [] { mf_read_node(graph_of({}), "s", MF_ORDINARY); },
         "\nNode defined twice in routine mf_read_node\n"},
        {"negative capacity", [] { mf_read_edge(graph_of({}), "s", "t", -1); },
         "\nNegative capacity assigned in routine mf_read_edge\n"},
        {"undefined node", [] { mf_read_edge(graph_of({}), "s", "x", 1); },
         "\nNode undefined in routine mf_read_edge\n"},
        {"self-loop", [] { mf_read_edge(graph_of({}), "s", "s", 1); },
         "\nSelf-Loop is not allowed in routine mf_read_edge\n"},
        {"negative capacity again",
         [] {
             // The edge exists, so this reaches the change of a capacity; the message names
             // mf_reread_edge.
             mf_reread_edge(graph_of({{"s", "t", 1}}), "s", "t", -2);
         },
         "\nNegative capacity assigned in routine mf_reread_edge\n"},
        {"missing source", [] { maxflow(mf_alloc_graph(), 0); },
         "\nSource node unspecified in routine maxflow_init\n"},
        {"missing sink",
         [] {
             mf_graph_t* graph = graph_of({{"s", "t", 1}});
             // Making the sink ordinary takes its role away, which leaves a graph with a source
             // and edges but no sink.
             mf_change_node_type(graph, graph->sink, MF_ORDINARY);
             maxflow(graph, 0);
         },
         "\nSink node unspecified in routine maxflow_init\n"},
        {"source is the sink",
         [] {
             mf_graph_t* graph = graph_of({{"s", "a", 1}, {"a", "t", 1}});
             // The source keeps its role and becomes the sink too. No set of edges can separate a
             // node from itself, so the run fails in its own check of the cut.
             mf_change_node_type(graph, graph->source, MF_SINK);
             maxflow(graph, 0);
         },
         "\nInternal Error: Cutset unable to cut all the paths from source to sink!\n"},
    };
    expect_fatal(cases, sizeof cases / sizeof cases[0]);
}

// A correct run altered afterwards, then checked again.
TEST(MaxflowDeath, ResultChecks) {
    // On s->a (2) and a->t (1) the run puts flow 1 on both edges and cuts a->t. Each case then
    // spoils one field, chosen so that the expected check is the first to fail.
    const Case cases[] = {
        {"flow above capacity",
         [] {
             mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "t", 1}});
             maxflow(graph, 0);
             // 3 exceeds the capacity 2 of s->a.
             first_edge(graph, "s")->flow = 3;
             maxflow_internal::check(graph);
         },
         "\nInternal Error: flow is larger than the capacity!\n"
         "edge: input node = s; output node = a\n"},
        {"cut edge not saturated",
         [] {
             mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "t", 1}});
             maxflow(graph, 0);
             // This also unbalances node a, with 1 in and 0 out, but the cut edge is reported
             // first.
             first_edge(graph, "a")->flow = 0;
             maxflow_internal::check(graph);
         },
         "\nInternal Error: flow in cutset edge is not equal to capacity!\n"
         "edge: input node = a; output node = t\n"},
        {"flow not conserved",
         [] {
             mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "t", 1}});
             maxflow(graph, 0);
             // 2 is within the capacity and s->a is not in the cut, so only the balance of a
             // fails: 2 in, 1 out.
             first_edge(graph, "s")->flow = 2;
             maxflow_internal::check(graph);
         },
         "\nInternal Error: Violation of conservation of flow!\nnode: a\n"},
        {"a path left uncut",
         [] {
             mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "t", 1}});
             maxflow(graph, 0);
             // Bit 0 of the flags marks a cut edge; once cleared, the path s->a->t crosses no cut
             // edge.
             first_edge(graph, "a")->flags = 0;
             maxflow_internal::check(graph);
         },
         "\nInternal Error: Cutset unable to cut all the paths from source to sink!\n"},
        {"a cut edge too many",
         [] {
             mf_graph_t* graph = graph_of({{"s", "a", 1}, {"a", "t", 1}});
             maxflow(graph, 1);
             // Both edges are saturated with flow 1, so check accepts the extra mark. The cut now
             // has capacity 2 against a flow of 1, which only min_cutset_check objects to.
             first_edge(graph, "a")->flags = 1;
             maxflow_internal::check(graph);
             maxflow_internal::min_cutset_check(graph);
         },
         "\nInternal Error: Cutset is not minimum!\n"},
    };
    expect_fatal(cases, sizeof cases / sizeof cases[0]);
}

} // namespace

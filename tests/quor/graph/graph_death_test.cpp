// Misuse and inconsistent graphs stop the process with the graph package's
// fatal error, naming its source path, line and message.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "../exact_text.h"
#include "graph/graph.h"
#include "graph_test_support.h"

namespace {

using graph_test::graph_of;

// The first vertex and the first edge of a graph.
vertex_t* first_vertex(graph_t* graph) {
    // Reads the list's first record without a check, so the graph needs at least one vertex.
    return static_cast<vertex_t*>(graph->vertices->first->data);
}
// Likewise needs a graph with at least one edge; graph_of(2, {{0, 1}}) is the smallest one used
// here.
edge_t* first_edge(graph_t* graph) { return static_cast<edge_t*>(graph->edges->first->data); }

// One misuse and the fatal error it must cause. The misuse is a plain function pointer, so its
// lambda can capture nothing and has to build the graphs it needs. File and line are those printed
// in the message; when the reported positions in the graph package move, these tables have to
// follow.
struct Case {
    const char* name;
    void (*misuse)();
    const char* file;
    int line;
    const char* message;
};

// Takes a pointer and a count because the tables are local arrays of different lengths; callers
// work out the count with sizeof or pass it directly.
void expect_fatal(const Case* cases, std::size_t count) {
    for (std::size_t k = 0; k < count; k++) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(c.misuse(), testing::KilledBySignal(SIGABRT),
                    quor_test::exact(std::string("Fatal error: file ") + c.file + ", line " +
                                     std::to_string(c.line) + "\n" + c.message + "\n"));
    }
}

TEST(GraphDeath, NullRecords) {
    // Some calls fail inside a function they use: sorting and searching a null graph both report
    // g_get_vertices at 325, the same position as the direct call. g_add_edge reports one
    // position, 229, whichever end is null.
    const Case cases[] = {
        {"edges of null", [] { g_get_edges(nullptr); }, "graph/graph", 195,
         "g_get_edges: Null graph"},
        {"in-edges of null", [] { g_get_in_edges(nullptr); }, "graph/graph", 205,
         "g_get_in_edges: Null vertex"},
        {"out-edges of null", [] { g_get_out_edges(nullptr); }, "graph/graph", 215,
         "g_get_out_edges: Null vertex"},
        {"edge from null", [] { g_add_edge(nullptr, first_vertex(graph_of(1, {}))); },
         "graph/graph", 229, "g_add_edge: Null vertex"},
        {"edge to null", [] { g_add_edge(first_vertex(graph_of(1, {})), nullptr); }, "graph/graph",
         229, "g_add_edge: Null vertex"},
        {"delete null edge", [] { g_delete_edge(nullptr, nullptr); }, "graph/graph", 277,
         "g_delete_edge: Null edge"},
        {"graph of null edge", [] { g_edge_graph(nullptr); }, "graph/graph", 294,
         "g_edge_graph: Null edge"},
        {"source of null", [] { g_e_source(nullptr); }, "graph/graph", 304,
         "g_e_source: Null edge"},
        {"destination of null", [] { g_e_dest(nullptr); }, "graph/graph", 314,
         "g_e_dest: Null edge"},
        {"vertices of null", [] { g_get_vertices(nullptr); }, "graph/graph", 325,
         "g_get_vertices: Null graph"},
        {"vertex in null", [] { g_add_vertex(nullptr); }, "graph/graph", 338,
         "g_add_vertex: Null graph"},
        {"delete null vertex", [] { g_delete_vertex(nullptr, nullptr, nullptr); }, "graph/graph",
         364, "g_delete_vertex: Null vertex"},
        {"graph of null vertex", [] { g_vertex_graph(nullptr); }, "graph/graph", 400,
         "g_vertex_graph: Null vertex"},
        {"sort of null", [] { g_graph_sort(nullptr, nullptr); }, "graph/graph", 325,
         "g_get_vertices: Null graph"},
        {"search of null", [] { g_dfs(nullptr); }, "graph/graph", 325,
         "g_get_vertices: Null graph"},
    };
    expect_fatal(cases, sizeof cases / sizeof cases[0]);
}

TEST(GraphDeath, EdgeBetweenGraphs) {
    // Each graph_of call builds a separate graph, so both vertices are valid and the null check at
    // 229 passes; only the comparison of their graphs at 233 can stop the call.
    const Case cases[] = {
        {"two graphs",
         [] { g_add_edge(first_vertex(graph_of(1, {})), first_vertex(graph_of(1, {}))); },
         "graph/graph", 233, "g_add_edge: Edge connects different graphs"},
    };
    expect_fatal(cases, 1);
}

// g_check on graphs whose records were corrupted by hand.
TEST(GraphDeath, CheckFindsInconsistencies) {
    // Each case builds a sound graph and then breaks one thing. The reported positions rise from
    // the edge checks (69 to 97) to the vertex checks (102 to 115), so the damage for a later
    // check must get past the earlier ones.
    const Case cases[] = {
        {"edge without source",
         [] {
             graph_t* graph = graph_of(2, {{0, 1}});
             first_edge(graph)->source = nullptr;
             g_check(graph);
         },
         "graph/graph", 69, "g_check: Edge has no source"},
        {"edge without destination",
         [] {
             // The source stays intact, so the check at 69 passes and the one at 72 is reached.
             graph_t* graph = graph_of(2, {{0, 1}});
             first_edge(graph)->dest = nullptr;
             g_check(graph);
         },
         "graph/graph", 72, "g_check: Edge has no destination"},
        {"edge into another graph",
         [] {
             // The new destination is a real vertex, which gets the edge past both null checks;
             // only its graph is wrong.
             graph_t* graph = graph_of(2, {{0, 1}});
             first_edge(graph)->dest = first_vertex(graph_of(1, {}));
             g_check(graph);
         },
         "graph/graph", 75, "g_check: Edge connects different graphs"},
        {"source does not list the edge",
         [] {
             // The third vertex has no edges. As it belongs to the same graph, moving the source
             // there passes the check for different graphs and fails only because that vertex does
             // not list the edge.
             graph_t* graph = graph_of(3, {{0, 1}});
             first_edge(graph)->source = static_cast<vertex_t*>(graph->vertices->last->data);
             g_check(graph);
         },
         "graph/graph", 86, "g_check: Vertex does not point back to edge"},
        {"destination does not list the edge",
         [] {
             // The same change at the other end: the source still lists the edge, so the check at
             // 86 passes and the failure comes at 97.
             graph_t* graph = graph_of(3, {{0, 1}});
             first_edge(graph)->dest = static_cast<vertex_t*>(graph->vertices->last->data);
             g_check(graph);
         },
         "graph/graph", 97, "g_check: Vertex does not point back to edge"},
        {"vertex of another graph",
         [] {
             // The graph has no edges, so the edge checks have nothing to examine and the wrong
             // owner is first noticed in the vertex checks.
             graph_t* graph = graph_of(2, {});
             first_vertex(graph)->graph = graph_of(0, {});
             g_check(graph);
         },
         "graph/graph", 102, "g_check: Vertex not a member of graph"},
        {"in-edge ending elsewhere",
         [] {
             // Edge 0 to 1 is added to the in-edges of vertex 0 while remaining in its proper
             // lists. The edge checks therefore still succeed, and the extra entry shows up only
             // when the in-edges of vertex 0 are compared with where they end.
             graph_t* graph = graph_of(2, {{0, 1}, {1, 0}});
             lsNewEnd(first_vertex(graph)->in_edges, first_edge(graph), nullptr);
             g_check(graph);
         },
         "graph/graph", 110, "g_check: Edge does not point back to vertex"},
        {"out-edge leaving elsewhere",
         [] {
             // The mirror image: edge 0 to 1 is also listed among the out-edges of vertex 1, which
             // it does not leave.
             graph_t* graph = graph_of(2, {{0, 1}, {1, 0}});
             lsNewEnd(static_cast<vertex_t*>(graph->vertices->last->data)->out_edges,
                      first_edge(graph), nullptr);
             g_check(graph);
         },
         "graph/graph", 115, "g_check: Edge does not point back to vertex"},
        {"null entry in the edge list",
         [] {
             // The message names g_e_source at 304 and not g_check, because the null entry is
             // passed to that accessor before any check of g_check's own can report it.
             graph_t* graph = graph_of(2, {{0, 1}});
             lsNewEnd(graph->edges, nullptr, nullptr);
             g_check(graph);
         },
         "graph/graph", 304, "g_e_source: Null edge"},
    };
    expect_fatal(cases, sizeof cases / sizeof cases[0]);
}

TEST(GraphDeath, SlottedMisuse) {
    // The arguments of g_alloc_static are the slot counts of the graph, its vertices and its
    // edges, in that order, as the three mismatch cases show: (1, 1, 1) against (2, 1, 1) differs
    // for graphs, (1, 2, 1) against (1, 3, 1) for vertices, and (1, 1, 2) against (1, 1, 3) for
    // edges. Copying reports the same position whether the source or the target graph is null.
    const Case cases[] = {
        {"set graph slot", [] { g_set_g_slot_static(nullptr, 0, nullptr); }, "graph/graph_s", 148,
         "g_set_g_slot_static: Null graph"},
        {"get graph slot", [] { g_get_g_slot_static(nullptr, 0); }, "graph/graph_s", 161,
         "g_get_g_slot_static: Null graph"},
        {"copy graph slots from null",
         [] { g_copy_g_slots_static(nullptr, g_alloc_static(1, 1, 1), nullptr); }, "graph/graph_s",
         176, "g_copy_g_slots_static: Null graph"},
        {"copy graph slots to null",
         [] { g_copy_g_slots_static(g_alloc_static(1, 1, 1), nullptr, nullptr); }, "graph/graph_s",
         176, "g_copy_g_slots_static: Null graph"},
        {"graph slot counts differ",
         [] { g_copy_g_slots_static(g_alloc_static(1, 1, 1), g_alloc_static(2, 1, 1), nullptr); },
         "graph/graph_s", 183, "g_copy_g_slots_static: Graphs have different numbers of slots"},
        {"edge from null",
         [] { g_add_edge_static(nullptr, g_add_vertex_static(g_alloc_static(1, 1, 1))); },
         "graph/graph_s", 207, "g_add_edge_static: Null vertex"},
        {"edge to null",
         [] { g_add_edge_static(g_add_vertex_static(g_alloc_static(1, 1, 1)), nullptr); },
         "graph/graph_s", 207, "g_add_edge_static: Null vertex"},
        {"delete null edge", [] { g_delete_edge_static(nullptr, nullptr); }, "graph/graph_s", 222,
         "g_delete_edge_static: Null edge"},
        {"set edge slot", [] { g_set_e_slot_static(nullptr, 0, nullptr); }, "graph/graph_s", 239,
         "g_set_e_slot_static: Null edge"},
        {"get edge slot", [] { g_get_e_slot_static(nullptr, 0); }, "graph/graph_s", 251,
         "g_get_e_slot_static: Null edge"},
        {"copy edge slots from null",
         [] {
             // An edge from a vertex to itself gives a valid target edge with a single vertex, so
             // the null source is the only thing wrong.
             vertex_t* v = g_add_vertex_static(g_alloc_static(1, 1, 1));
             g_copy_e_slots_static(nullptr, g_add_edge_static(v, v), nullptr);
         },
         "graph/graph_s", 265, "g_copy_e_slots_static: Null edge"},
        {"edge slot counts differ",
         [] {
             // Slot counts are fixed per graph, so edges with 2 and 3 slots need two graphs. Each
             // edge is a loop on its own vertex, which avoids connecting the graphs.
             vertex_t* v = g_add_vertex_static(g_alloc_static(1, 1, 2));
             vertex_t* w = g_add_vertex_static(g_alloc_static(1, 1, 3));
             g_copy_e_slots_static(g_add_edge_static(v, v), g_add_edge_static(w, w), nullptr);
         },
         "graph/graph_s", 270, "g_copy_e_slots_static: Edges have differing numbers of slots"},
        {"vertex in null", [] { g_add_vertex_static(nullptr); }, "graph/graph_s", 294,
         "g_add_vertex_static: Null graph"},
        {"delete null vertex", [] { g_delete_vertex_static(nullptr, nullptr, nullptr); },
         "graph/graph_s", 313, "g_delete_vertex_static: Null vertex"},
        {"set vertex slot", [] { g_set_v_slot_static(nullptr, 0, nullptr); }, "graph/graph_s", 342,
         "g_set_v_slot_static: Null vertex"},
        {"get vertex slot", [] { g_get_v_slot_static(nullptr, 0); }, "graph/graph_s", 354,
         "g_get_v_slot_static: Null vertex"},
        {"copy vertex slots to null",
         [] {
             // Here the source is valid and the target null, the reverse of the edge case above.
             g_copy_v_slots_static(g_add_vertex_static(g_alloc_static(1, 1, 1)), nullptr, nullptr);
         },
         "graph/graph_s", 368, "g_copy_v_slots_static: Null vertex"},
        {"vertex slot counts differ",
         [] {
             // Both vertices exist, so the null check at 368 passes and the copy stops at 373,
             // where 2 slots meet 3.
             g_copy_v_slots_static(g_add_vertex_static(g_alloc_static(1, 2, 1)),
                                   g_add_vertex_static(g_alloc_static(1, 3, 1)), nullptr);
         },
         "graph/graph_s", 373, "g_copy_v_slots_static: Vertices have differing numbers of slots"},
    };
    expect_fatal(cases, sizeof cases / sizeof cases[0]);
}

} // namespace

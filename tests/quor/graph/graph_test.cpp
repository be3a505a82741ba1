// Plain graphs: ids, editing, copies with their user data, release with
// free functions, the consistency check's warning and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "graph_test_support.h"
#include "util/util.h"

namespace {

using graph_test::edge_ends;
using graph_test::edge_table_t;
using graph_test::graph_of;
using graph_test::number;
using graph_test::vertex_numbers;
using graph_test::word;

// Numbers handed to the free and copy functions, in call order.
std::vector<int> calls;
// The word is itself the number and not an address, so there is nothing to release and noting it
// is enough.
void record_free(gGeneric data) { calls.push_back(number(data)); }
// Returns a word 1000 higher, so data that went through this function differs from data that was
// merely shared: 103 becomes 1103.
gGeneric record_copy(gGeneric data) {
    calls.push_back(number(data));
    return word(number(data) + 1000);
}

// List items carry untyped pointers, so the caller has to say what the list holds. The flag must
// match the list, or the records would be read as the wrong type.
std::vector<int> ids_of(lsList_t* list, bool vertices) {
    std::vector<int> ids;
    for (lsHandle_t* item = list->first; item; item = item->next)
        ids.push_back(vertices ? static_cast<vertex_t*>(item->data)->id
                               : static_cast<edge_t*>(item->data)->id);
    return ids;
}

TEST(Graph, IdsCountOnAcrossGraphs) {
    // Other tests in the same program advance this global counter, so the exact ids below need it
    // set back first.
    g_unique_id = 0;
    graph_t* graph = graph_of(3, {{0, 1}, {1, 2}});
    graph_t* copy = g_dup(graph, nullptr, nullptr, nullptr);
    EXPECT_EQ(ids_of(graph->vertices, true), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ids_of(graph->edges, false), (std::vector<int>{3, 4}));
    // The copy draws new ids from the same counter and takes them for its vertices before its
    // edges, just as the original was built.
    EXPECT_EQ(ids_of(copy->vertices, true), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(ids_of(copy->edges, false), (std::vector<int>{8, 9}));
    // The counter holds the next id to be given out: 5 records in each graph used 0 to 9.
    EXPECT_EQ(g_unique_id, 10);
    g_free(graph, nullptr, nullptr, nullptr);
    g_free(copy, nullptr, nullptr, nullptr);
}

// Checks the links in both directions: from a record to its graph and its ends, and from the
// graph's lists back to the record through its handle.
TEST(Graph, RecordsKnowTheirGraphAndEnds) {
    std::vector<vertex_t*> v;
    graph_t* graph = graph_of(2, {{0, 1}}, &v);
    edge_t* edge = static_cast<edge_t*>(g_get_edges(graph)->first->data);
    EXPECT_EQ(g_vertex_graph(v[0]), graph);
    EXPECT_EQ(g_edge_graph(edge), graph);
    EXPECT_EQ(g_e_source(edge), v[0]);
    EXPECT_EQ(g_e_dest(edge), v[1]);
    EXPECT_EQ(g_get_vertices(graph), graph->vertices);
    EXPECT_EQ(lsLength(g_get_out_edges(v[0])), 1);
    EXPECT_EQ(lsLength(g_get_in_edges(v[0])), 0);
    EXPECT_EQ(g_get_in_edges(v[1])->first->data, edge);
    // The handle is the list item that stands for this edge, and the item's data leads back to the
    // edge.
    EXPECT_EQ(edge->handle->data, edge);
    EXPECT_EQ(v[1]->handle->data, v[1]);
    g_free(graph, nullptr, nullptr, nullptr);
}

// Deleting edges and vertices: what stays in every list and which user
// data the free functions get, in order.
TEST(Graph, Deletion) {
    // A case deletes either one edge or one vertex, and the field that is not used holds -1. Edges
    // are named by their user data, which is 100 plus their index in the table, and vertices by
    // their number.
    struct Case {
        const char* name;
        int vertex_count;
        edge_table_t edges;
        int deleted_edge;   // index in the table, or -1
        int deleted_vertex; // number, or -1
        std::vector<int> freed;
        edge_table_t remaining;
        std::vector<std::vector<int>> out_edges, in_edges; // by vertex number
    };
    // In the vertex case with five edges, vertex 0 has in-edges 100 and 103 and out-edges 101 and
    // 104. The expected calls are therefore 0 for the vertex itself, then 100, 103, 101, 104, and
    // edge 102 from 2 to 1 stays.
    const Case cases[] = {
        {"one of two parallel edges",
         2,
         {{0, 1}, {0, 1}},
         0,
         -1,
         {100},
         {{0, 1}},
         {{101}, {}},
         {{}, {101}}},
        {"the other one", 2, {{0, 1}, {0, 1}}, 1, -1, {101}, {{0, 1}}, {{100}, {}}, {{}, {100}}},
        {"an edge not first in its lists",
         3,
         {{0, 2}, {1, 2}, {0, 1}},
         1,
         -1,
         {101},
         {{0, 2}, {0, 1}},
         {{100, 102}, {}, {}},
         {{}, {102}, {100}}},
        {"a self-loop alone", 1, {{0, 0}}, 0, -1, {100}, {}, {{}}, {{}}},
        {"a vertex: in-edges, then out-edges",
         3,
         {{1, 0}, {0, 2}, {2, 1}, {2, 0}, {0, 1}},
         -1,
         0,
         {0, 100, 103, 101, 104},
         {{2, 1}},
         {{}, {}, {102}},
         {{}, {102}, {}}},
        {"a vertex with a self-loop frees it once",
         2,
         {{0, 1}, {0, 0}, {1, 0}},
         -1,
         0,
         {0, 101, 102, 100},
         {},
         {{}, {}},
         {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vertex_t*> v;
        graph_t* graph = graph_of(c.vertex_count, c.edges, &v);
        // Drops what the previous case recorded, so that the comparison covers this deletion
        // alone.
        calls.clear();
        if (c.deleted_edge >= 0) {
            // Edges stand in the graph's list in table order, so stepping that many items from the
            // front reaches the edge meant by the case.
            lsHandle_t* item = graph->edges->first;
            for (int k = 0; k < c.deleted_edge; k++)
                item = item->next;
            g_delete_edge(static_cast<edge_t*>(item->data), record_free);
        } else {
            // Both functions record into one list, which makes the order between the vertex's data
            // and the edges' data visible: the vertex comes first here, while slotted graphs hand
            // over its array last.
            g_delete_vertex(v[c.deleted_vertex], record_free, record_free);
        }
        EXPECT_EQ(calls, c.freed);
        // Ends are compared by vertex number, and the numbers of the remaining vertices do not
        // shift: after vertex 0 is deleted, the edge from 2 to 1 still reads as 2, 1.
        EXPECT_EQ(edge_ends(g_get_edges(graph)), c.remaining);
        for (int i = 0; i < c.vertex_count; i++) {
            // The record behind v[i] was released with the deletion and must not be read.
            if (i == c.deleted_vertex)
                continue;
            // The lists are read by user data because parallel edges have the same ends, and the
            // data alone tells which of them is left.
            std::vector<int> out, in;
            for (lsHandle_t* item = v[i]->out_edges->first; item; item = item->next)
                out.push_back(number(static_cast<edge_t*>(item->data)->user_data));
            for (lsHandle_t* item = v[i]->in_edges->first; item; item = item->next)
                in.push_back(number(static_cast<edge_t*>(item->data)->user_data));
            EXPECT_EQ(out, c.out_edges[i]) << "out-edges of " << i;
            EXPECT_EQ(in, c.in_edges[i]) << "in-edges of " << i;
        }
        if (c.deleted_vertex >= 0) {
            EXPECT_EQ(lsLength(graph->vertices), c.vertex_count - 1);
        }
        g_free(graph, nullptr, nullptr, nullptr);
    }
}

// One edge record appears in the in-list and in the out-list of its vertex, once in each, so each
// list has length 1.
TEST(Graph, SelfLoopIsInBothLists) {
    std::vector<vertex_t*> v;
    graph_t* graph = graph_of(1, {{0, 0}}, &v);
    edge_t* loop = static_cast<edge_t*>(graph->edges->first->data);
    EXPECT_EQ(v[0]->in_edges->first->data, loop);
    EXPECT_EQ(v[0]->out_edges->first->data, loop);
    EXPECT_EQ(lsLength(v[0]->in_edges), 1);
    EXPECT_EQ(lsLength(v[0]->out_edges), 1);
    g_free(graph, nullptr, nullptr, nullptr);
}

// The copy has the same shape in the same orders, with user data made by
// the copy functions (or shared without them), and is independent.
TEST(Graph, CopyKeepsEveryOrder) {
    // The table holds a self-loop on 1 and two parallel edges from 0 to 1, and vertex 3 is in no
    // edge at all. That last one accounts for the warning expected further down.
    const edge_table_t edges = {{2, 0}, {0, 1}, {1, 1}, {0, 2}, {2, 1}, {0, 1}};
    std::vector<vertex_t*> v;
    graph_t* graph = graph_of(4, edges, &v);
    graph->user_data = word(7);
    // Both rounds copy the same graph, so the first copy and its release must leave the original
    // as it was.
    for (bool with_functions : {false, true}) {
        SCOPED_TRACE(with_functions ? "copy functions" : "shared words");
        calls.clear();
        graph_t* copy = with_functions ? g_dup(graph, record_copy, record_copy, record_copy)
                                       : g_dup(graph, nullptr, nullptr, nullptr);
        // Added to each expected number, so that the same checks serve shared words and words made
        // by record_copy.
        const int offset = with_functions ? 1000 : 0;
        if (with_functions) {
            // The graph's own data comes first, then the vertices, then the edges. g_dup_static
            // differs here, as it hands over the graph's slots last.
            EXPECT_EQ(calls, (std::vector<int>{7, 0, 1, 2, 3, 100, 101, 102, 103, 104, 105}));
        }
        EXPECT_EQ(number(copy->user_data), 7 + offset);

        /* same vertex and edge orders, records of their own */
        std::vector<int> numbers = vertex_numbers(copy->vertices);
        // Stops the test on a wrong count, because the loop below reads four elements.
        ASSERT_EQ(numbers.size(), 4u);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(numbers[i], i + offset);
        int k = 0;
        for (lsHandle_t* item = copy->edges->first; item; item = item->next, k++) {
            edge_t* edge = static_cast<edge_t*>(item->data);
            // Edge k of the table carries 100 + k, so with copy functions the first edge of the
            // copy holds 1100.
            EXPECT_EQ(number(edge->user_data), 100 + k + offset);
            EXPECT_EQ(number(edge->source->user_data), edges[k].first + offset);
            EXPECT_EQ(number(edge->dest->user_data), edges[k].second + offset);
            // The ends must be vertices of the copy. Their user data alone would not show this
            // when the words are shared.
            EXPECT_EQ(edge->source->graph, copy);
            EXPECT_EQ(edge->handle, item);
        }
        EXPECT_EQ(k, 6);

        /* adjacency lists in the same orders */
        int i = 0;
        for (lsHandle_t* item = copy->vertices->first; item; item = item->next, i++) {
            vertex_t* vertex = static_cast<vertex_t*>(item->data);
            EXPECT_EQ(vertex->graph, copy);
            EXPECT_NE(vertex, v[i]);
            // Equal lengths are what allows the two lists to be walked in step below.
            EXPECT_EQ(lsLength(vertex->out_edges), lsLength(v[i]->out_edges));
            EXPECT_EQ(lsLength(vertex->in_edges), lsLength(v[i]->in_edges));
            lsHandle_t* original = v[i]->out_edges->first;
            for (lsHandle_t* out = vertex->out_edges->first; out; out = out->next) {
                // Taking the offset off again gives the original's number: 1103 - 1000 is 103.
                // Comparing item by item checks the order of the list as well as its content.
                EXPECT_EQ(number(static_cast<edge_t*>(out->data)->user_data) - offset,
                          number(static_cast<edge_t*>(original->data)->user_data));
                original = original->next;
            }
            original = v[i]->in_edges->first;
            for (lsHandle_t* in = vertex->in_edges->first; in; in = in->next) {
                EXPECT_EQ(number(static_cast<edge_t*>(in->data)->user_data) - offset,
                          number(static_cast<edge_t*>(original->data)->user_data));
                original = original->next;
            }
        }
        // The whole error output is compared, so the check must warn about vertex 3 and about
        // nothing else in the copy.
        EXPECT_EQ(graph_test::capture([copy] { g_check(copy); }).err,
                  "Warning: g_check: Unconnected vertex\n");
        g_free(copy, nullptr, nullptr, nullptr);
    }
    // Copying twice and releasing both copies left the edge list of the original unchanged.
    EXPECT_EQ(edge_ends(graph->edges), edges);
    g_free(graph, nullptr, nullptr, nullptr);
}

TEST(Graph, NullGraphs) {
    graph_t* copy = g_dup(nullptr, record_copy, record_copy, record_copy);
    ASSERT_NE(copy, nullptr);
    // record_copy would have returned a word of at least 1000, so null shows that it was not
    // called for a missing graph.
    EXPECT_EQ(copy->user_data, nullptr);
    EXPECT_EQ(lsLength(copy->vertices), 0);
    EXPECT_EQ(lsLength(copy->edges), 0);
    g_free(copy, nullptr, nullptr, nullptr);
    // Cleared here so that the list speaks for the release of a null graph alone.
    calls.clear();
    g_free(nullptr, record_free, record_free, record_free);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(graph_test::capture([] { g_check(nullptr); }).err, "");
}

// The graph's data comes first, then the vertices, then the edges. The self-loop 102 appears once
// although it stands in two lists.
TEST(Graph, FreeHandsOverEveryWordInListOrder) {
    graph_t* graph = graph_of(3, {{2, 0}, {0, 1}, {1, 1}});
    graph->user_data = word(9);
    calls.clear();
    g_free(graph, record_free, record_free, record_free);
    EXPECT_EQ(calls, (std::vector<int>{9, 0, 1, 2, 100, 101, 102}));
}

// Items added to a vertex's edge lists from outside go back to the list
// package when the graph is released, with the edges' own items left to the
// edges (the sanitizer checks every release): on plain and slotted graphs,
// with and without self-loops, and with no added item.
TEST(Graph, FreeReleasesItemsAddedToEdgeLists) {
    // The graph has three vertices in each case, and the table says which of them are joined.
    struct case_t {
        edge_table_t edges;
        int vertex; // the vertex given an outside item in each list, or -1
    };
    // The outside items meet different surroundings: lists that also hold a self-loop, a vertex
    // with an in-edge but no out-edge, and lists that were empty before.
    const case_t cases[] = {
        {{{0, 1}, {1, 2}, {2, 0}}, -1},
        {{{0, 1}, {1, 1}, {2, 0}}, 1},
        {{{0, 1}, {1, 2}}, 2},
        {{}, 0},
    };
    for (bool slotted : {false, true}) {
        for (const case_t& c : cases) {
            graph_t* graph = slotted ? g_alloc_static(1, 1, 1) : g_alloc();
            std::vector<vertex_t*> v;
            for (int i = 0; i < 3; i++)
                v.push_back(slotted ? g_add_vertex_static(graph) : g_add_vertex(graph));
            for (const auto& ends : c.edges)
                slotted ? g_add_edge_static(v[ends.first], v[ends.second])
                        : g_add_edge(v[ends.first], v[ends.second]);
            if (c.vertex >= 0) {
                // The item is appended with null data and belongs to no edge. A release that took
                // each item's data for an edge would read through null here.
                lsNewEnd(g_get_in_edges(v[c.vertex]), nullptr, nullptr);
                lsNewEnd(g_get_out_edges(v[c.vertex]), nullptr, nullptr);
            }
            calls.clear();
            if (slotted)
                g_free_static(graph, nullptr, nullptr, nullptr);
            else
                g_free(graph, nullptr, record_free, record_free);
            // The plain release calls record_free for three vertices and for each edge, so the
            // second case gives 3 + 3 = 6 calls. The added items cause none. The slotted release
            // was given no functions, so nothing is recorded. Counting is enough because no user
            // data was set.
            EXPECT_EQ(calls.size(), slotted ? 0u : 3u + c.edges.size());
        }
    }
}

// g_check passes consistent graphs and warns once per vertex without edges.
TEST(Graph, CheckWarnsAboutUnconnectedVertices) {
    struct Case {
        const char* name;
        int vertex_count;
        edge_table_t edges;
        int warnings;
    };
    // A self-loop counts as a connection, so a lone vertex with one gives no warning. In the
    // isolated case the edge from 0 to 2 leaves vertex 1 as the one to be reported.
    const Case cases[] = {
        {"empty graph", 0, {}, 0},
        {"connected", 3, {{0, 1}, {1, 2}, {1, 1}}, 0},
        {"self-loop only", 1, {{0, 0}}, 0},
        {"one isolated", 3, {{0, 2}}, 1},
        {"no edges", 4, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph_t* graph = graph_of(c.vertex_count, c.edges);
        graph_test::output_t output = graph_test::capture([graph] { g_check(graph); });
        std::string expected;
        // The message names no vertex, so the expected text is the same line repeated: four times
        // for four vertices without edges.
        for (int i = 0; i < c.warnings; i++)
            expected += "Warning: g_check: Unconnected vertex\n";
        EXPECT_EQ(output.err, expected);
        // Warnings belong on the error output, and the standard output must stay empty.
        EXPECT_EQ(output.out, "");
        g_free(graph, nullptr, nullptr, nullptr);
    }
}

// The arguments point at array elements, which are themselves vertex pointers, hence the two steps
// to the user data. Taking the first number from the second turns the order round: for 1 and 4 the
// result is 3, which is positive and puts 4 ahead.
int by_decreasing_number(const void* first, const void* second) {
    return number((*static_cast<vertex_t* const*>(second))->user_data) -
           number((*static_cast<vertex_t* const*>(first))->user_data);
}

TEST(Graph, SortHoldsEveryVertexInTheGivenOrder) {
    graph_t* empty = g_alloc();
    array_t* sorted = g_graph_sort(empty, by_decreasing_number);
    EXPECT_EQ(array_length(sorted), 0);
    // An array for no vertices still has room for 3 items, although its length is 0.
    EXPECT_EQ(sorted->capacity, 3);
    array_free(sorted);
    g_free(empty, nullptr, nullptr, nullptr);

    graph_t* graph = graph_of(5, {{0, 1}});
    sorted = g_graph_sort(graph, by_decreasing_number);
    EXPECT_EQ(graph_test::array_numbers(sorted), (std::vector<int>{4, 3, 2, 1, 0}));
    array_free(sorted);
    // The sorted array is separate from the graph, whose own vertex list keeps its order.
    EXPECT_EQ(vertex_numbers(graph->vertices), (std::vector<int>{0, 1, 2, 3, 4}));
    g_free(graph, nullptr, nullptr, nullptr);
}

} // namespace

namespace {

// The data of a list read forwards, after checking every link of it: each
// item names the list, its neighbours point back at it, the ends and the
// length agree.
std::vector<void*> checked_items(lsList_t* list) {
    std::vector<void*> data;
    lsHandle_t* previous = nullptr;
    for (lsHandle_t* item = list->first; item; item = item->next) {
        EXPECT_EQ(item->list, list);
        // The trailing pointer is null for the first item, which therefore must have no
        // predecessor.
        EXPECT_EQ(item->prev, previous);
        data.push_back(item->data);
        previous = item;
    }
    EXPECT_EQ(list->last, previous);
    EXPECT_EQ(lsLength(list), static_cast<int>(data.size()));
    return data;
}

} // namespace

// Random edits against a plain model of the lists: after every step each
// list holds what the model says, in order, with sound links and handles.
TEST(Graph, RandomEditsKeepEveryListSound) {
    for (int slotted = 0; slotted < 2; slotted++) {
        // Fixed seeds make each run repeat the same edits, so a failing step number can be reached
        // again. Plain and slotted graphs get different sequences.
        unsigned seed = 12345u + static_cast<unsigned>(slotted);
        auto next_random = [&seed](int bound) {
            // Unsigned arithmetic wraps on overflow, which this generator relies on. The result is
            // taken from the upper half because the low bits of such a sequence repeat after short
            // periods.
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<unsigned>(bound));
        };
        graph_t* graph = slotted ? g_alloc_static(1, 2, 2) : g_alloc();
        // The model keeps records in the order of their creation, which matches the graph as long
        // as new records go to the end of its lists.
        std::vector<void*> vertices, edges;
        // The entry must be present: erasing at the end position, which a failed search gives, is
        // undefined.
        auto erase = [](std::vector<void*>& list, void* data) {
            list.erase(std::find(list.begin(), list.end(), data));
        };
        for (int step = 0; step < 400; step++) {
            const int choice = next_random(10);
            // Of ten choices, 0 to 2 add a vertex, 3 to 6 an edge, 7 and 8 delete an edge and 9 a
            // vertex. Adding more than is deleted lets the graph grow. With fewer than two
            // vertices one is added whatever the choice, so the picks further down have a nonzero
            // bound.
            if (vertices.size() < 2 || choice < 3) {
                vertices.push_back(slotted ? g_add_vertex_static(graph) : g_add_vertex(graph));
            } else if (choice < 7) {
                // Both ends are drawn independently, so self-loops and parallel edges come up
                // among the edits.
                vertex_t* from = static_cast<vertex_t*>(vertices[next_random(vertices.size())]);
                vertex_t* to = static_cast<vertex_t*>(vertices[next_random(vertices.size())]);
                edges.push_back(slotted ? g_add_edge_static(from, to) : g_add_edge(from, to));
            } else if (choice < 9 && !edges.empty()) {
                edge_t* edge = static_cast<edge_t*>(edges[next_random(edges.size())]);
                erase(edges, edge);
                if (slotted)
                    g_delete_edge_static(edge, nullptr);
                else
                    g_delete_edge(edge, nullptr);
            } else {
                // Reached by choice 9, and also by 7 or 8 when there is no edge to delete.
                vertex_t* vertex = static_cast<vertex_t*>(vertices[next_random(vertices.size())]);
                erase(vertices, vertex);
                // Runs before the deletion because it reads the ends of edges that are released
                // with the vertex. Going from the back, an erased entry moves only entries already
                // visited, and the test on k also ends the loop at once for an empty vector.
                for (std::size_t k = edges.size(); k-- > 0;) {
                    edge_t* edge = static_cast<edge_t*>(edges[k]);
                    if (edge->source == vertex || edge->dest == vertex)
                        edges.erase(edges.begin() + static_cast<long>(k));
                }
                if (slotted)
                    g_delete_vertex_static(vertex, nullptr, nullptr);
                else
                    g_delete_vertex(vertex, nullptr, nullptr);
            }

            // A mismatch ends the test here, because the checks that follow read records through
            // the model's pointers.
            ASSERT_EQ(checked_items(g_get_vertices(graph)), vertices) << "step " << step;
            ASSERT_EQ(checked_items(g_get_edges(graph)), edges) << "step " << step;
            for (void* data : vertices) {
                vertex_t* vertex = static_cast<vertex_t*>(data);
                EXPECT_EQ(vertex->handle->data, vertex);
                // The expected lists are the graph's edges filtered by end. This gives the right
                // order because a new edge goes to the end of the graph's list and of its
                // vertices' lists alike, and deletions keep the order of the rest. A self-loop
                // lands in both.
                std::vector<void*> in, out;
                for (void* e : edges) {
                    if (static_cast<edge_t*>(e)->dest == vertex)
                        in.push_back(e);
                    if (static_cast<edge_t*>(e)->source == vertex)
                        out.push_back(e);
                }
                ASSERT_EQ(checked_items(g_get_in_edges(vertex)), in) << "step " << step;
                ASSERT_EQ(checked_items(g_get_out_edges(vertex)), out) << "step " << step;
            }
            for (void* data : edges)
                EXPECT_EQ(static_cast<edge_t*>(data)->handle->data, data);
        }
        /* a copy has the same shape; both go cleanly */
        graph_t* copy = slotted ? g_dup_static(graph, nullptr, nullptr, nullptr)
                                : g_dup(graph, nullptr, nullptr, nullptr);
        // Counts alone are compared for the copy; its orders are the subject of
        // CopyKeepsEveryOrder.
        EXPECT_EQ(edge_ends(g_get_edges(copy)).size(), edges.size());
        EXPECT_EQ(lsLength(g_get_vertices(copy)), static_cast<int>(vertices.size()));
        // The release has to be of the same kind as the allocation, for the original and for its
        // copy.
        if (slotted) {
            g_free_static(graph, nullptr, nullptr, nullptr);
            g_free_static(copy, nullptr, nullptr, nullptr);
        } else {
            g_free(graph, nullptr, nullptr, nullptr);
            g_free(copy, nullptr, nullptr, nullptr);
        }
    }
}

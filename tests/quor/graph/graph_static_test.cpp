// Slotted graphs: slots start zero, are set, read and copied; copies and
// deletion hand whole slot arrays to the caller's functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph.h"
#include "graph_test_support.h"
#include "util/util.h"

namespace {

using graph_test::number;
using graph_test::word;

// Slot arrays handed to the free and copy functions, in call order.
std::vector<gGeneric*> arrays;
// Notes the pointer and releases nothing. A null argument is recorded as well, so an empty list
// after a release means that no call was made at all.
void record_free(gGeneric* slots) { arrays.push_back(slots); }
// A two-word copy holding the first word plus 1000 and the second word.
gGeneric* copy_plus_1000(gGeneric* slots) {
    // The source pointer goes in before the copy is made, so a test can compare it with slots_of
    // the original record.
    arrays.push_back(slots);
    // Two words are allocated and two are read, so this function fits records with two slots and
    // no others. An array of 4 and 44 comes back as 1004 and 44: the changed word shows that the
    // function ran, the unchanged one that the second slot was carried over.
    gGeneric* copy = ALLOC(gGeneric, 2);
    copy[0] = word(number(slots[0]) + 1000);
    copy[1] = slots[1];
    return copy;
}

// A slotted record keeps the address of its slot array in user_data. Comparing these addresses
// tells whether two records share one array. Tests that need the address after a deletion take it
// beforehand, because the record can no longer be read then.
gGeneric* slots_of(vertex_t* vertex) { return static_cast<gGeneric*>(vertex->user_data); }
gGeneric* slots_of(edge_t* edge) { return static_cast<gGeneric*>(edge->user_data); }

// Filled slots, released: their memory is likely to come back below.
void leave_filled_memory() {
    // The slot counts 3, 2 and 4 are those of the graph built in SlotsStartZeroAndHoldWords, so
    // the blocks released here fit the requests made there. A slot left uncleared would then be
    // likely to show the word -1 instead of null.
    for (int round = 0; round < 2; round++) {
        graph_t* graph = g_alloc_static(3, 2, 4);
        vertex_t* a = g_add_vertex_static(graph);
        vertex_t* b = g_add_vertex_static(graph);
        edge_t* edge = g_add_edge_static(a, b);
        // One loop runs to the largest of the three counts. The guards keep the index below the 3
        // graph slots and the 2 vertex slots, while the edge has all 4 and needs no guard.
        for (int i = 0; i < 4; i++) {
            if (i < 3)
                g_set_g_slot_static(graph, i, word(-1));
            if (i < 2)
                g_set_v_slot_static(a, i, word(-1));
            if (i < 2)
                g_set_v_slot_static(b, i, word(-1));
            g_set_e_slot_static(edge, i, word(-1));
        }
        g_free_static(graph, nullptr, nullptr, nullptr);
    }
}

// Checks the slots in three passes: null before any write, then the writes to the records, then
// the reads. Reading after the last write makes a value visible that landed in a neighbouring slot
// or in another record.
TEST(GraphStatic, SlotsStartZeroAndHoldWords) {
    // Has to run before the graph below is allocated, otherwise there would be no used memory for
    // it to receive.
    leave_filled_memory();
    // The three counts differ, so mixing up the graph, vertex and edge counts would leave some
    // record with the wrong number of slots.
    graph_t* graph = g_alloc_static(3, 2, 4);
    vertex_t* a = g_add_vertex_static(graph);
    vertex_t* b = g_add_vertex_static(graph);
    edge_t* edge = g_add_edge_static(a, b);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(g_get_g_slot_static(graph, i), nullptr);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(g_get_v_slot_static(a, i), nullptr);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(g_get_e_slot_static(edge, i), nullptr);

    for (int i = 0; i < 3; i++)
        g_set_g_slot_static(graph, i, word(10 + i));
    g_set_v_slot_static(a, 0, word(20));
    g_set_v_slot_static(a, 1, word(21));
    // Slot 0 of b is left out on purpose of the later check: it must still be null although slot 1
    // of b and both slots of a were written.
    g_set_v_slot_static(b, 1, word(31));
    for (int i = 0; i < 4; i++)
        g_set_e_slot_static(edge, i, word(40 + i));

    for (int i = 0; i < 3; i++)
        EXPECT_EQ(number(g_get_g_slot_static(graph, i)), 10 + i);
    EXPECT_EQ(number(g_get_v_slot_static(a, 0)), 20);
    EXPECT_EQ(number(g_get_v_slot_static(a, 1)), 21);
    // Still null, so neither the write to slot 1 of b nor those to a reached this word.
    EXPECT_EQ(g_get_v_slot_static(b, 0), nullptr);
    EXPECT_EQ(number(g_get_v_slot_static(b, 1)), 31);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(number(g_get_e_slot_static(edge, i)), 40 + i);
    // The accessors for edge ends and for the edge list are the same ones that plain graphs use.
    EXPECT_EQ(g_e_source(edge), a);
    EXPECT_EQ(lsLength(g_get_edges(graph)), 1);
    g_free_static(graph, nullptr, nullptr, nullptr);
}

TEST(GraphStatic, CopyWithoutFunctionsCopiesEveryWordIntoNewArrays) {
    // The id counter is global and runs on across graphs, so it is set back here to make the ids
    // checked below predictable.
    g_unique_id = 0;
    graph_t* graph = g_alloc_static(1, 2, 2);
    g_set_g_slot_static(graph, 0, word(5));
    std::vector<vertex_t*> v;
    for (int i = 0; i < 3; i++) {
        v.push_back(g_add_vertex_static(graph));
        g_set_v_slot_static(v[i], 0, word(i));
        g_set_v_slot_static(v[i], 1, word(2 * i));
    }
    // The self-loop is added before the other edge, which makes it the first item of the edge list
    // and lets the copy's first and last edges be told apart below.
    edge_t* loop = g_add_edge_static(v[2], v[2]);
    edge_t* edge = g_add_edge_static(v[0], v[1]);
    // Slot 0 of the loop and slot 1 of the other edge stay unset. The copy must carry over the
    // zero words as well as the filled ones.
    g_set_e_slot_static(loop, 1, word(7));
    g_set_e_slot_static(edge, 0, word(8));

    // Null in place of a copy function selects the plain copy of the words into an array that
    // belongs to the new record.
    graph_t* copy = g_dup_static(graph, nullptr, nullptr, nullptr);
    EXPECT_EQ(number(g_get_g_slot_static(copy, 0)), 5);
    EXPECT_NE(copy->user_data, graph->user_data);
    std::vector<int> ids;
    int i = 0;
    // The index i moves along with the list, so the copy's vertex at position i is compared with
    // v[i]. This holds only if the copy keeps the vertex order.
    for (lsHandle_t* item = copy->vertices->first; item; item = item->next, i++) {
        vertex_t* vertex = static_cast<vertex_t*>(item->data);
        ids.push_back(vertex->id);
        EXPECT_NE(slots_of(vertex), slots_of(v[i]));
        EXPECT_EQ(number(g_get_v_slot_static(vertex, 0)), i);
        EXPECT_EQ(number(g_get_v_slot_static(vertex, 1)), 2 * i);
    }
    for (lsHandle_t* item = copy->edges->first; item; item = item->next)
        ids.push_back(static_cast<edge_t*>(item->data)->id);
    // The original used ids 0 to 4 for three vertices and two edges. The copy goes on from there:
    // 5, 6 and 7 for its vertices, then 8 and 9 for its edges.
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 7, 8, 9}));
    edge_t* copied_loop = static_cast<edge_t*>(copy->edges->first->data);
    edge_t* copied_edge = static_cast<edge_t*>(copy->edges->last->data);
    EXPECT_NE(slots_of(copied_loop), slots_of(loop));
    EXPECT_EQ(g_get_e_slot_static(copied_loop, 0), nullptr);
    EXPECT_EQ(number(g_get_e_slot_static(copied_loop, 1)), 7);
    EXPECT_EQ(number(g_get_e_slot_static(copied_edge, 0)), 8);
    // The destination is the copy of v[1], whose slot 0 holds 1.
    EXPECT_EQ(number(g_get_v_slot_static(g_e_dest(copied_edge), 0)), 1);

    /* the copy is independent of the original */
    g_set_g_slot_static(graph, 0, word(6));
    // The copy of v[0] must go on reading 0 after the original is changed to 60, which would fail
    // if both used one array.
    g_set_v_slot_static(v[0], 0, word(60));
    EXPECT_EQ(number(g_get_g_slot_static(copy, 0)), 5);
    EXPECT_EQ(number(g_get_v_slot_static(static_cast<vertex_t*>(copy->vertices->first->data), 0)),
              0);
    // The original goes first, so releasing the copy afterwards must not depend on anything the
    // original owned.
    g_free_static(graph, nullptr, nullptr, nullptr);
    g_free_static(copy, nullptr, nullptr, nullptr);
}

// Follows the arrays by address through a copy and then through a release. The list of recorded
// arrays is cleared before each of the two, so the positions in it are the call order of that step
// alone.
TEST(GraphStatic, CopyFunctionsGetWholeArrays) {
    graph_t* graph = g_alloc_static(2, 2, 2);
    g_set_g_slot_static(graph, 0, word(1));
    vertex_t* a = g_add_vertex_static(graph);
    vertex_t* b = g_add_vertex_static(graph);
    g_set_v_slot_static(a, 0, word(2));
    g_set_v_slot_static(b, 0, word(3));
    edge_t* edge = g_add_edge_static(b, a);
    g_set_e_slot_static(edge, 0, word(4));
    g_set_e_slot_static(edge, 1, word(44));

    arrays.clear();
    // The same function serves all three kinds of record, which works because the graph was made
    // with two slots for each kind.
    graph_t* copy = g_dup_static(graph, copy_plus_1000, copy_plus_1000, copy_plus_1000);
    /* vertices and edges first, the graph's own slots last */
    ASSERT_EQ(arrays.size(), 4u);
    EXPECT_EQ(arrays[0], slots_of(a));
    EXPECT_EQ(arrays[1], slots_of(b));
    EXPECT_EQ(arrays[2], slots_of(edge));
    // The graph's array is recognised by its first word, 1, where the vertices hold 2 and 3 and
    // the edge holds 4.
    EXPECT_EQ(number(arrays[3][0]), 1);
    EXPECT_EQ(number(g_get_g_slot_static(copy, 0)), 1001);
    edge_t* copied = static_cast<edge_t*>(copy->edges->first->data);
    EXPECT_EQ(number(g_get_e_slot_static(copied, 0)), 1004);
    EXPECT_EQ(number(g_get_e_slot_static(copied, 1)), 44);
    // The edge runs from b to a, so its source is the copy of b with 3 + 1000. Exchanged ends
    // would give 1002 here.
    EXPECT_EQ(number(g_get_v_slot_static(g_e_source(copied), 0)), 1003);

    /* release: graph slots, then vertices and edges in list order */
    arrays.clear();
    // The addresses are read while the copy still exists. After the release they serve for
    // comparison and are not followed.
    gGeneric* copied_a = slots_of(static_cast<vertex_t*>(copy->vertices->first->data));
    gGeneric* copied_b = slots_of(static_cast<vertex_t*>(copy->vertices->last->data));
    gGeneric* copied_edge = slots_of(copied);
    g_free_static(copy, record_free, record_free, record_free);
    ASSERT_EQ(arrays.size(), 4u);
    EXPECT_NE(arrays[0], nullptr);
    EXPECT_EQ(arrays[1], copied_a);
    EXPECT_EQ(arrays[2], copied_b);
    EXPECT_EQ(arrays[3], copied_edge);
    g_free_static(graph, nullptr, nullptr, nullptr);
}

// The three slot copies between two records of the same kind.
TEST(GraphStatic, SlotCopiesBetweenRecords) {
    // The two records of each pair belong to different graphs with equal slot counts, so the words
    // of one fit the array of the other.
    graph_t* first = g_alloc_static(2, 2, 2);
    graph_t* second = g_alloc_static(2, 2, 2);
    vertex_t* from = g_add_vertex_static(first);
    vertex_t* to = g_add_vertex_static(second);
    // A self-loop gives each graph an edge without a second vertex.
    edge_t* from_edge = g_add_edge_static(from, from);
    edge_t* to_edge = g_add_edge_static(to, to);
    // Slots of the first graph alone are filled. Those of the second stay zero, so a number found
    // there later can have come from the copying alone.
    for (int i = 0; i < 2; i++) {
        g_set_g_slot_static(first, i, word(10 + i));
        g_set_v_slot_static(from, i, word(20 + i));
        g_set_e_slot_static(from_edge, i, word(30 + i));
    }

    /* without a copy function: into the existing arrays */
    gGeneric* to_slots = slots_of(to);
    gGeneric* to_edge_slots = slots_of(to_edge);
    g_copy_g_slots_static(first, second, nullptr);
    g_copy_v_slots_static(from, to, nullptr);
    g_copy_e_slots_static(from_edge, to_edge, nullptr);
    EXPECT_EQ(slots_of(to), to_slots);
    EXPECT_EQ(slots_of(to_edge), to_edge_slots);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(number(g_get_g_slot_static(second, i)), 10 + i);
        EXPECT_EQ(number(g_get_v_slot_static(to, i)), 20 + i);
        EXPECT_EQ(number(g_get_e_slot_static(to_edge, i)), 30 + i);
    }

    /* with one: the target's array replaced by the copy */
    arrays.clear();
    // The calls run vertex, edge, graph, and the recorded arrays are indexed in that order below.
    // Each target already holds the same words as its source, so the added 1000 is what shows that
    // the function was used.
    g_copy_v_slots_static(from, to, copy_plus_1000);
    g_copy_e_slots_static(from_edge, to_edge, copy_plus_1000);
    g_copy_g_slots_static(first, second, copy_plus_1000);
    ASSERT_EQ(arrays.size(), 3u);
    EXPECT_EQ(arrays[0], slots_of(from));
    EXPECT_EQ(arrays[1], slots_of(from_edge));
    // Word 1 of the first graph's array, set to 10 + 1 above.
    EXPECT_EQ(number(arrays[2][1]), 11);
    EXPECT_NE(slots_of(to), slots_of(from));
    EXPECT_EQ(number(g_get_v_slot_static(to, 0)), 1020);
    EXPECT_EQ(number(g_get_e_slot_static(to_edge, 0)), 1030);
    EXPECT_EQ(number(g_get_g_slot_static(second, 0)), 1010);
    EXPECT_EQ(number(g_get_g_slot_static(second, 1)), 11);
    g_free_static(first, nullptr, nullptr, nullptr);
    g_free_static(second, nullptr, nullptr, nullptr);
}

// Builds edges around a in the order in, loop, out, and one edge that touches b alone. Deleting a
// must take the first three and leave the last in place in the graph's list and in both lists of
// b.
TEST(GraphStatic, DeletionHandsOverSlotArrays) {
    graph_t* graph = g_alloc_static(1, 1, 1);
    vertex_t* a = g_add_vertex_static(graph);
    vertex_t* b = g_add_vertex_static(graph);
    edge_t* in = g_add_edge_static(b, a);
    edge_t* loop = g_add_edge_static(a, a);
    edge_t* out = g_add_edge_static(a, b);
    edge_t* other = g_add_edge_static(b, b);
    // The arrays are looked up before the deletion, since the records that point to them are gone
    // after it.
    gGeneric* in_slots = slots_of(in);
    gGeneric* loop_slots = slots_of(loop);
    gGeneric* out_slots = slots_of(out);
    gGeneric* a_slots = slots_of(a);

    /* a vertex: in-edges, then out-edges (the self-loop met twice, the
       second time as null), then the vertex's array */
    arrays.clear();
    g_delete_vertex_static(a, record_free, record_free);
    // The in-edges of a are in and loop, its out-edges loop and out. That makes four edge calls,
    // the third with null because the loop's array was already handed over, and a fifth call for
    // the vertex. g_delete_vertex on a plain graph differs: it hands over the vertex's data first
    // and a self-loop once.
    EXPECT_EQ(arrays, (std::vector<gGeneric*>{in_slots, loop_slots, nullptr, out_slots, a_slots}));
    EXPECT_EQ(lsLength(g_get_edges(graph)), 1);
    EXPECT_EQ(lsLength(g_get_in_edges(b)), 1);
    EXPECT_EQ(lsLength(g_get_out_edges(b)), 1);

    /* an edge */
    arrays.clear();
    gGeneric* other_slots = slots_of(other);
    g_delete_edge_static(other, record_free);
    EXPECT_EQ(arrays, (std::vector<gGeneric*>{other_slots}));
    EXPECT_EQ(lsLength(g_get_edges(graph)), 0);
    EXPECT_EQ(lsLength(g_get_out_edges(b)), 0);
    g_free_static(graph, nullptr, nullptr, nullptr);
}

// The copy that hands each new record with its original to a function:
// every word copied before the call, the calls in list order (vertices
// first), the edges between the copies of their ends, on graphs large
// enough for the vertex copies to be found among many, self-loops and
// parallel edges included; null functions copy the words alone.
TEST(GraphStatic, CopyEachHandsEveryRecordWithItsOriginal) {
    // Receives the pairs through the context pointer, in call order, so that position i can be
    // compared with item i of the lists.
    struct seen_t {
        std::vector<std::pair<vertex_t*, vertex_t*>> vertices;
        std::vector<std::pair<edge_t*, edge_t*>> edges;
    };
    // Captures nothing, so it can be converted to a plain function pointer; the results leave
    // through the context argument instead.
    const auto vertex_copied = [](vertex_t* original, vertex_t* copy, void* context) {
        EXPECT_EQ(g_get_v_slot_static(copy, 0), g_get_v_slot_static(original, 0));
        // Writes to the copy from inside the call. For the vertex holding 30 the copy's slot 1
        // becomes 31, and the checks below require slot 1 of the original to be still 0.
        g_set_v_slot_static(copy, 1, word(number(g_get_v_slot_static(original, 0)) + 1));
        static_cast<seen_t*>(context)->vertices.push_back({original, copy});
    };
    const auto edge_copied = [](edge_t* original, edge_t* copy, void* context) {
        EXPECT_EQ(g_get_e_slot_static(copy, 0), g_get_e_slot_static(original, 0));
        static_cast<seen_t*>(context)->edges.push_back({original, copy});
    };
    for (int count : {1, 3, 1000}) {
        SCOPED_TRACE(count);
        graph_t* graph = g_alloc_static(1, 2, 1);
        g_set_g_slot_static(graph, 0, word(7));
        std::vector<vertex_t*> v;
        for (int i = 0; i < count; i++) {
            v.push_back(g_add_vertex_static(graph));
            g_set_v_slot_static(v[i], 0, word(10 * i));
        }
        for (int i = 0; i < 3 * count; i++) {
            // Both indices repeat after count steps, so 3 * count edges give three parallel edges
            // for each pair of ends. With count 3, i = 0 gives a loop on vertex 0, i = 1 a loop on
            // vertex 1, i = 2 the edge from 2 to 1, and i = 3 starts over. With count 1 all three
            // edges are loops.
            edge_t* edge = g_add_edge_static(v[(i * 7) % count], v[(i * i + 3) % count]);
            g_set_e_slot_static(edge, 0, word(i));
        }

        seen_t seen;
        graph_t* copy = g_dup_static_each(graph, nullptr, vertex_copied, edge_copied, &seen);
        EXPECT_EQ(number(g_get_g_slot_static(copy, 0)), 7);
        // Stops the test on a wrong number of calls, because the loops below index these vectors
        // up to count and 3 * count.
        ASSERT_EQ(seen.vertices.size(), (size_t)count);
        ASSERT_EQ(seen.edges.size(), (size_t)(3 * count));
        // Maps the index of an original vertex to its copy, for checking the edge ends further
        // down.
        std::vector<vertex_t*> copy_of_vertex(count);
        lsHandle_t* item = copy->vertices->first;
        for (int i = 0; i < count; i++, item = item->next) {
            EXPECT_EQ(seen.vertices[i].first, v[i]);
            EXPECT_EQ(seen.vertices[i].second, item->data);
            EXPECT_EQ(number(g_get_v_slot_static(v[i], 1)), 0);
            EXPECT_EQ(number(g_get_v_slot_static(seen.vertices[i].second, 1)), 10 * i + 1);
            copy_of_vertex[i] = seen.vertices[i].second;
        }
        item = copy->edges->first;
        lsHandle_t* original_item = graph->edges->first;
        for (int i = 0; i < 3 * count; i++, item = item->next, original_item = original_item->next) {
            edge_t* original = static_cast<edge_t*>(original_item->data);
            edge_t* edge = static_cast<edge_t*>(item->data);
            EXPECT_EQ(seen.edges[i].first, original);
            EXPECT_EQ(seen.edges[i].second, edge);
            EXPECT_EQ(number(g_get_e_slot_static(edge, 0)), i);
            // The ends are worked out again with the formulas that built the original, then looked
            // up among the copies. An edge still pointing at an original vertex would fail here.
            EXPECT_EQ(g_e_source(edge), copy_of_vertex[(i * 7) % count]);
            EXPECT_EQ(g_e_dest(edge), copy_of_vertex[(i * i + 3) % count]);
        }
        graph_t* plain = g_dup_static_each(graph, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(lsLength(g_get_edges(plain)), 3 * count);
        // The last vertex has index count - 1, so for 1000 vertices its word is 9990.
        EXPECT_EQ(number(g_get_v_slot_static(
                      static_cast<vertex_t*>(g_get_vertices(plain)->last->data), 0)),
                  10 * (count - 1));
        g_free_static(plain, nullptr, nullptr, nullptr);
        g_free_static(copy, nullptr, nullptr, nullptr);
        g_free_static(graph, nullptr, nullptr, nullptr);
    }
    // The context is null here and both functions write through it, so the copy of a null graph
    // must be made without calling them.
    graph_t* empty = g_dup_static_each(nullptr, nullptr, vertex_copied, edge_copied, nullptr);
    EXPECT_EQ(lsLength(g_get_vertices(empty)), 0);
    g_free_static(empty, nullptr, nullptr, nullptr);
}

// A null original gives an empty graph that can be released like another. copy_plus_1000 reads the
// first word of its argument, so it must not be handed a null array here.
TEST(GraphStatic, CopyOfNullGraphIsEmpty) {
    graph_t* copy = g_dup_static(nullptr, copy_plus_1000, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(lsLength(g_get_vertices(copy)), 0);
    EXPECT_EQ(lsLength(g_get_edges(copy)), 0);
    arrays.clear();
    // The free function for the graph's slots is not called either: record_free would have
    // recorded even a null array.
    g_free_static(copy, record_free, record_free, record_free);
    EXPECT_TRUE(arrays.empty());
    g_free_static(nullptr, record_free, nullptr, nullptr);
    EXPECT_TRUE(arrays.empty());
}

} // namespace

// Slot counts on both sides of the sizes the records' blocks come in: every
// word survives setting, copying with and without functions, copying a
// record's slots onto itself and deletion (the sanitizer checks releases).
TEST(GraphStatic, ManySlotsSurviveCopiesAndDeletion) {
    // A static variable can be read by a lambda without being captured, so copy_all stays
    // convertible to a function pointer and still learns the current count.
    static int slot_count;
    // Adds 1 to each word, so the number of times a record went through this function can be read
    // off its slots.
    const auto copy_all = [](gGeneric* slots) {
        gGeneric* copy = ALLOC(gGeneric, slot_count);
        for (int i = 0; i < slot_count; i++)
            copy[i] = word(number(slots[i]) + 1);
        return copy;
    };
    // With 0 slots the loops over words do nothing, and the list checks and the releases are what
    // remains to be tested.
    for (int count : {0, 1, 2, 25, 40}) {
        SCOPED_TRACE(count);
        // Set before the first copy of the round, since copy_all takes its array length from here.
        slot_count = count;
        graph_t* graph = g_alloc_static(1, count, count);
        std::vector<vertex_t*> v;
        for (int k = 0; k < 3; k++)
            v.push_back(g_add_vertex_static(graph));
        std::vector<edge_t*> e = {g_add_edge_static(v[0], v[1]), g_add_edge_static(v[1], v[1]),
                                  g_add_edge_static(v[2], v[0])};
        for (int i = 0; i < count; i++) {
            for (int k = 0; k < 3; k++) {
                // The values name their place: slot 3 of vertex 2 holds 203 and slot 3 of edge 1
                // holds 1103. With at most 40 slots the ranges do not overlap, so a misplaced word
                // is noticed.
                g_set_v_slot_static(v[k], i, word(100 * k + i));
                g_set_e_slot_static(e[k], i, word(1000 + 100 * k + i));
            }
        }
        // Compares with the words as first written, raised by plus: 0 for a copy of the bare
        // words, 1 after one pass through copy_all.
        auto expect_words = [&](graph_t* g, int plus) {
            int k = 0;
            for (lsHandle_t* item = g->vertices->first; item; item = item->next, k++)
                for (int i = 0; i < count; i++)
                    EXPECT_EQ(number(g_get_v_slot_static((vertex_t*)item->data, i)),
                              100 * k + i + plus);
            k = 0;
            for (lsHandle_t* item = g->edges->first; item; item = item->next, k++)
                for (int i = 0; i < count; i++)
                    EXPECT_EQ(number(g_get_e_slot_static((edge_t*)item->data, i)),
                              1000 + 100 * k + i + plus);
        };
        /* the slots share their blocks with the edge lists and the items:
           every list reads as built after every slot was written */
        auto expect_lists = [&](graph_t* g) {
            // Writes, for each vertex, the in-degree of the source of each in-edge, then after the
            // arrow the out-degree of the target of each out-edge. Reading these follows the links
            // to the neighbours' lists, so a damaged list or end shows in the text.
            std::string text;
            for (lsHandle_t* item = g->vertices->first; item; item = item->next) {
                vertex_t* vertex = (vertex_t*)item->data;
                EXPECT_EQ(vertex->handle, item);
                text += "|";
                for (lsHandle_t* in = g_get_in_edges(vertex)->first; in; in = in->next)
                    text += std::to_string(lsLength(g_get_in_edges(g_e_source((edge_t*)in->data))));
                text += ">";
                for (lsHandle_t* out = g_get_out_edges(vertex)->first; out; out = out->next)
                    text += std::to_string(lsLength(g_get_out_edges(g_e_dest((edge_t*)out->data))));
            }
            for (lsHandle_t* item = g->edges->first; item; item = item->next)
                EXPECT_EQ(((edge_t*)item->data)->handle, item);
            // The edges are 0 to 1, 1 to 1 and 2 to 0. Vertex 0 is entered from 2, which has no
            // in-edges, and leads to 1, which has one out-edge: 0>1. Vertex 1 is entered from 0
            // with in-degree 1 and from itself with in-degree 2: 12>1. Vertex 2 has no in-edge and
            // leads to 0: >1.
            EXPECT_EQ(text, "|0>1|12>1|>1");
        };
        expect_lists(graph);
        graph_t* plain = g_dup_static(graph, nullptr, nullptr, nullptr);
        graph_t* copied = g_dup_static(graph, nullptr, copy_all, copy_all);
        expect_words(plain, 0);
        expect_words(copied, 1);
        expect_lists(plain);
        expect_lists(copied);

        /* a record's slots replaced by the copy of its own slots */
        vertex_t* first = (vertex_t*)copied->vertices->first->data;
        edge_t* first_edge = (edge_t*)copied->edges->first->data;
        // Source and target are one record, so the old array has to be read before it is given up.
        // Released first, it would be read by copy_all after its end.
        g_copy_v_slots_static(first, first, copy_all);
        g_copy_e_slots_static(first_edge, first_edge, copy_all);
        for (int i = 0; i < count; i++) {
            // Vertex 0 started with i in slot i, gained 1 when the graph was copied and 1 more
            // from the copy onto itself.
            EXPECT_EQ(number(g_get_v_slot_static(first, i)), i + 2);
            EXPECT_EQ(number(g_get_e_slot_static(first_edge, i)), 1000 + i + 2);
        }

        /* the vertex with the self-loop, then everything */
        g_delete_vertex_static((vertex_t*)plain->vertices->first->next->data, nullptr, nullptr);
        EXPECT_EQ(lsLength(g_get_edges(plain)), 1);
        g_free_static(graph, nullptr, nullptr, nullptr);
        g_free_static(plain, nullptr, nullptr, nullptr);
        g_free_static(copied, nullptr, nullptr, nullptr);
    }
}

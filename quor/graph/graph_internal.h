// Shared internals of the graph package: source paths of its fatal errors,
// the slot record of slotted graphs, the record-by-record copy behind g_dup
// and g_dup_static, the release behind g_free and g_free_static, and the
// test commands with their helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph.h"
#include "st/st.h"
#include "util/util.h"

struct network_t;

namespace graph_internal {

// Source paths named by the fatal errors of the three parts of the package.
constexpr const char* graph_file = "graph/graph";
constexpr const char* graph_static_file = "graph/graph_s";
constexpr const char* graph_dfs_file = "graph/graph_dfs";

// The user data of a slotted graph.
struct slot_record_t {
    int graph_slot_count;
    int vertex_slot_count;
    int edge_slot_count;
    gGeneric* graph_slots;
};

inline slot_record_t* slot_record(graph_t* graph) {
    return static_cast<slot_record_t*>(graph->user_data);
}

/* Vertex and edge records (graph_records.cpp). A record of a slotted graph
   holds its slot array in its own block, right before it. */
// A zeroed record whose block holds `slot_count` zero slots, which are its
// user data (null user data when there are none); a vertex's block also
// holds its two edge lists, empty.
vertex_t* new_vertex_record(int slot_count);
edge_t* new_edge_record(int slot_count);
// Releases the record with the items of its edge lists.
void free_vertex_record(vertex_t* vertex);
void free_edge_record(edge_t* edge);
// Releases the record's slot array unless it is the one in its block (the
// block goes with the record); the user data becomes null.
void drop_slots(vertex_t* vertex);
void drop_slots(edge_t* edge);
// Makes a new slot array of `count` words (made by a copy function) the
// record's slots: the words move into the record's block and the array is
// released. Null gives null user data.
void adopt_slots(vertex_t* vertex, gGeneric* slots, int count);
void adopt_slots(edge_t* edge, gGeneric* slots, int count);

// The items a record's block holds: a vertex's in the graph's vertex list,
// an edge's in the source's out-edge list, the destination's in-edge list
// and the graph's edge list (in this order in the block).
enum edge_item_t { out_edge_item = 0, in_edge_item = 1, graph_edge_item = 2 };
lsHandle_t* vertex_item(vertex_t* vertex);
lsHandle_t* edge_item(edge_t* edge, edge_item_t which);
// Unlinks the item from its list: a record's own item stays in the
// record's block (`own`), any other goes back to the list package.
lsStatus remove_item(lsHandle_t* item, bool own);
// True when the item is linked into the list where its neighbours say.
bool is_linked_in(lsHandle_t* item, lsList_t* list);

// A new vertex at the end of the graph's vertex list, with a new id, empty
// edge lists and, in a slotted graph (`slotted`), zero slots.
vertex_t* add_vertex_record(graph_t* graph, bool slotted);
// A new edge at the end of the graph's edge list, of the source's out-edge
// list and of the destination's in-edge list, likewise.
edge_t* add_edge_record(vertex_t* source, vertex_t* dest, bool slotted);

// A new slot array of `count` zero words.
gGeneric* new_slots(int count);
// A new slot array holding a copy of the first `count` words of `slots`.
gGeneric* copy_slots(const gGeneric* slots, int count);

// Removes the edge's item from a vertex's edge list: the edge's own item
// when it is linked there, else the first item of the list that holds the
// edge; nothing when the edge is not there.
void remove_from_edge_list(lsList_t* list, edge_t* edge, edge_item_t which);

// The copies of a graph's vertices by the address of their originals:
// open addressing over a power of two of bins, at least twice as many as
// the vertices announced, so that a copy of a large graph finds the ends of
// every edge without a table entry per vertex.
class vertex_copies {
  public:
    explicit vertex_copies(std::size_t count) {
        std::size_t bin_count = 16;
        while (bin_count < 2 * count)
            bin_count *= 2;
        bins_.assign(bin_count, bin_t{nullptr, nullptr});
        mask_ = bin_count - 1;
    }
    void add(vertex_t* original, vertex_t* copy) {
        std::size_t at = first_bin(original);
        while (bins_[at].original)
            at = (at + 1) & mask_;
        bins_[at] = {original, copy};
    }
    // The copy of the vertex, or null for a vertex never added.
    vertex_t* of(vertex_t* original) const {
        for (std::size_t at = first_bin(original); bins_[at].original; at = (at + 1) & mask_)
            if (bins_[at].original == original)
                return bins_[at].copy;
        return nullptr;
    }

  private:
    struct bin_t {
        vertex_t* original;
        vertex_t* copy;
    };
    std::size_t first_bin(vertex_t* vertex) const {
        const std::uint64_t address = reinterpret_cast<std::uintptr_t>(vertex);
        return static_cast<std::size_t>(((address >> 4) * 0x9e3779b97f4a7c15ull) >> 20) & mask_;
    }
    std::vector<bin_t> bins_;
    std::size_t mask_ = 0;
};

// Adds to `copy` one vertex per vertex of `graph` and then one edge per
// edge, each in list order (with slots in a slotted copy); the two
// functions are given each original with its new record, to give the
// record its user data.
template <typename CopyVertex, typename CopyEdge>
void copy_vertices_and_edges(graph_t* graph, graph_t* copy, bool slotted, CopyVertex copy_vertex,
                             CopyEdge copy_edge) {
    vertex_copies copy_of(static_cast<std::size_t>(lsLength(graph->vertices)));

    /* vertices, remembering the copy of each */
    for (lsHandle_t* item = graph->vertices->first; item; item = item->next) {
        vertex_t* vertex = static_cast<vertex_t*>(item->data);
        vertex_t* new_vertex = add_vertex_record(copy, slotted);
        copy_vertex(vertex, new_vertex);
        copy_of.add(vertex, new_vertex);
    }

    /* edges between the copies of their ends */
    for (lsHandle_t* item = graph->edges->first; item; item = item->next) {
        edge_t* edge = static_cast<edge_t*>(item->data);
        edge_t* new_edge =
            add_edge_record(copy_of.of(g_e_source(edge)), copy_of.of(g_e_dest(edge)), slotted);
        copy_edge(edge, new_edge);
    }
}

// Empties the graph's vertex and edge lists, releasing every vertex with
// its edge lists and then every edge, each in list order; the two
// functions release the user data of a vertex and of an edge (given the
// record) first.
template <typename FreeVertexData, typename FreeEdgeData>
void free_vertices_and_edges(graph_t* graph, FreeVertexData free_vertex_data,
                             FreeEdgeData free_edge_data) {
    /* every edge keeps its own items in the edge lists of its two ends, so
       lists holding two items per edge in all hold no item put there from
       outside: the vertices then leave their items to the edges unread */
    long listed_items = 0;
    for (lsHandle_t* item = graph->vertices->first; item; item = item->next)
        if (vertex_t* vertex = static_cast<vertex_t*>(item->data))
            listed_items += vertex->in_edges->length + vertex->out_edges->length;
    const bool only_edge_items = listed_items == 2L * graph->edges->length;

    while (lsHandle_t* item = graph->vertices->first) {
        vertex_t* vertex = static_cast<vertex_t*>(item->data);
        remove_item(item, vertex && item == vertex_item(vertex));
        free_vertex_data(vertex);
        if (only_edge_items && vertex) {
            *vertex->in_edges = lsList_t{nullptr, nullptr, 0};
            *vertex->out_edges = lsList_t{nullptr, nullptr, 0};
        }
        free_vertex_record(vertex);
    }
    while (lsHandle_t* item = graph->edges->first) {
        edge_t* edge = static_cast<edge_t*>(item->data);
        if (!edge)
            fail(graph_file, 304, "g_e_source: Null edge");
        remove_item(item, item == edge_item(edge, graph_edge_item));
        free_edge_data(edge);
        free_edge_record(edge);
    }
}

// A small integer kept in a user word, and back.
inline gGeneric word_of(intptr_t number) { return reinterpret_cast<gGeneric>(number); }
inline int number_of(gGeneric word) { return static_cast<int>(reinterpret_cast<intptr_t>(word)); }

/* The test commands and the helpers they hand to the graph operations. */
int com_graph_test(network_t** network, int argc, char** argv);
int com_graph_static_test(network_t** network, int argc, char** argv);
int com_graph_dfs_test(network_t** network, int argc, char** argv);

// The month names the tests store in their graphs.
extern const char* const month_names[12];

// Orders vertices by decreasing address of their records.
int reverso(const void* first, const void* second);
// Edge slot copy of the slotted-graph test: four words, the text in word 2
// copied anew.
gGeneric* edge_copy(gGeneric* slots);
// Edge slot release of the slotted-graph test: the text in word 2.
void edge_free(gGeneric* slots);
// Releases a text; null is ignored.
void strfree(gGeneric text);

} // namespace graph_internal

// The retiming graph's records: allocation, release, copies of vertices,
// edges and whole graphs, and the element accessors.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "retime/retime_internal.h"
#include "util/util.h"
#include "util/util_large_pages.h"

// Builds, copies and frees retiming graphs whose vertices and edges are either single heap records
// or records taken from blocks that the graph's storage owns. Both kinds can sit in one graph: on
// release, each record's address is looked up in the blocks to decide whether it is freed alone or
// with its block. A reservation sizes the next block and so belongs before the first record is
// taken. Records from blocks are only initialised, and the caller links them into the graph's
// arrays, while re_create_edge also does the linking. Whole-graph copies use single records.
constexpr std::size_t cache_line_bytes = 64;

// The bytes of a block of `count` records, whole cache lines.
template <typename T> std::size_t record_bytes(int count) {
    // Adding 63 before the division rounds up: 100 bytes give 163 / 64 = 2 lines, so 128 bytes,
    // while 128 bytes stay 128.
    return ((std::size_t)count * sizeof(T) + cache_line_bytes - 1) / cache_line_bytes *
           cache_line_bytes;
}

// Blocks of this size or more lie on large pages. Smaller ones come from
// the allocator, which hands the memory of a graph freed before to the next
// one without a page fault.
constexpr std::size_t large_block_bytes = std::max(util_large_array_bytes, std::size_t(4) << 20);

// A block of `count` records aligned to a cache line, so that a record of
// a line's size fills one line; a large block lies on large pages, so that
// filling it takes a page fault per large page instead of one per small
// page (`mapped` tells which). Released with free_records.
template <typename T> T* aligned_records(int count, bool& mapped) {
    std::size_t bytes = record_bytes<T>(count);
    mapped = false;
    // When no large pages can be had, the block falls through to the ordinary allocation and
    // mapped stays false.
    if (bytes >= large_block_bytes)
        if (void* block = util_map_large_pages(bytes)) {
            mapped = true;
            return (T*)block;
        }
    // aligned_alloc is given a size that is a multiple of the alignment, which record_bytes
    // ensures. If it fails, ALLOC gives a block that may lack the alignment but is released the
    // same way.
    void* block = aligned_alloc(cache_line_bytes, bytes);
    return block ? (T*)block : ALLOC(T, count);
}

// The count must be the one the block was allocated with, since the length to unmap is worked out
// from it again.
template <typename T> void free_records(T* records, int count, bool mapped) {
    if (mapped)
        util_unmap_large_pages(records, record_bytes<T>(count));
    else
        free(records);
}

// Blocks of records of one kind, handed out one record at a time in the
// order asked for.
template <typename T> struct re_record_blocks_t {
    struct block_t {
        T* records;
        // Counted in records, not bytes.
        int size;
        bool mapped; // on large pages of its own
    };
    std::vector<block_t> blocks;
    // Only the last block can be partly used; a new one is added once the last is full.
    int used = 0; // records handed out of the last block
    // A reservation replaces this size. After one of 10000 records, further blocks hold 5000,
    // 2500, 1250 and then 1024 each; after one of 100, the next block already holds 1024.
    int next_size = 1024;

    // The record comes back uninitialised, so the caller must set its fields. Its address stays
    // valid as more blocks are added, because only the list of blocks grows and the records never
    // move.
    T* take() {
        if (blocks.empty() || used == blocks.back().size) {
            bool mapped;
            T* records = aligned_records<T>(next_size, mapped);
            blocks.push_back({records, next_size, mapped});
            next_size = std::max(1024, next_size / 2);
            used = 0;
        }
        return &blocks.back().records[used++];
    }
    // Sorts the blocks by address for `holds`.
    void sort() {
        // Sorting loses the order of allocation, so the last block need no longer be the one that
        // used counts. No record may be taken afterwards; re_graph_free sorts only when the graph
        // is about to go.
        std::sort(blocks.begin(), blocks.end(), [](const block_t& a, const block_t& b) {
            return (std::uintptr_t)a.records < (std::uintptr_t)b.records;
        });
    }
    // Whether the record lies in one of the blocks (sorted).
    bool holds(const T* record) const {
        std::uintptr_t address = (std::uintptr_t)record;
        // Finds the first block that starts beyond the address, so only the block before it can
        // hold the record. With blocks at 1000 and 5000, address 5200 leads to the one at 5000,
        // and the end of that block then decides.
        auto after = std::upper_bound(blocks.begin(), blocks.end(), address,
                                      [](std::uintptr_t address, const block_t& block) {
                                          return address < (std::uintptr_t)block.records;
                                      });
        if (after == blocks.begin())
            return false;
        const block_t& block = *(after - 1);
        return address < (std::uintptr_t)(block.records + block.size);
    }
    // Frees the memory but keeps the list entries, so it may run only once, just before the
    // storage is deleted.
    void release() {
        for (block_t& block : blocks)
            free_records(block.records, block.size, block.mapped);
    }
};

// Made on the first reservation or the first record taken from a block; a graph without it has
// only single records.
struct re_graph_storage_t {
    re_record_blocks_t<re_node_t> vertices;
    re_record_blocks_t<re_edge_t> edges;
};

namespace {

// The two arrays are allocations of their own and are freed even for a record in a block. Only the
// array of latch pointers goes, not the latches.
void free_edge(re_edge_t* edge, bool in_block) {
    FREE(edge->latches);
    FREE(edge->initial_values);
    if (!in_block)
        FREE(edge);
}

void free_vertex(re_node_t* vertex, bool in_block) {
    array_free(vertex->fanins);
    array_free(vertex->fanouts);
    if (!in_block)
        FREE(vertex);
}

// Element i of an array of pointers, or null.
template <typename T> T* item_or_null(array_t* items, int i) {
    if (i < 0 || i >= array_length(items))
        return nullptr;
    return array_item(T*, items, i);
}

} // namespace

// The null storage marks a graph with no blocks, and the null clock name can be freed or copied as
// it is.
re_graph_t* re_graph_alloc() {
    re_graph_t* graph = ALLOC(re_graph_t, 1);
    graph->nodes = array_make(re_node_t*, 0);
    graph->edges = array_make(re_edge_t*, 0);
    graph->primary_inputs = array_make(re_node_t*, 0);
    graph->primary_outputs = array_make(re_node_t*, 0);
    graph->latch_type = 6;
    graph->clock_name = nullptr;
    graph->storage = nullptr;
    return graph;
}

// Accepts null. It frees the edges and vertices listed in the graph's arrays, so a single record
// that was never stored there stays with its owner.
void re_graph_free(re_graph_t* graph) {
    if (!graph)
        return;
    re_graph_storage_t* storage = graph->storage;
    if (storage) {
        // Both lists must be in address order before the first lookup by holds.
        storage->vertices.sort();
        storage->edges.sort();
    }
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        free_edge(edge, storage && storage->edges.holds(edge));
    }
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        free_vertex(vertex, storage && storage->vertices.holds(vertex));
    }
    if (storage) {
        // The blocks go only after the loops above, which still read the pointers held inside the
        // records.
        storage->vertices.release();
        storage->edges.release();
        delete storage;
    }
    array_free(graph->nodes);
    array_free(graph->edges);
    array_free(graph->primary_inputs);
    array_free(graph->primary_outputs);
    FREE(graph->clock_name);
    FREE(graph);
}

namespace {

// A vertex of no graph in the given room.
re_node_t* initial_vertex(re_node_t* vertex) {
    // The id stays -1 until the caller gives the vertex its place in a graph.
    vertex->id = -1;
    vertex->type = RE_INTERNAL;
    vertex->lp_index = -1;
    vertex->node = nullptr;
    vertex->fanins = array_make(re_edge_t*, 0);
    vertex->fanouts = array_make(re_edge_t*, 0);
    vertex->scaled_delay = -1;
    vertex->area = 0.0;
    vertex->delay = 0.0;
    vertex->constraint = RETIME_NOT_SET;
    vertex->scaled_constraint = 0;
    return vertex;
}

re_graph_storage_t* storage_of(re_graph_t* graph) {
    if (!graph->storage)
        graph->storage = new re_graph_storage_t;
    return graph->storage;
}

} // namespace

re_node_t* retime_alloc_node() { return initial_vertex(ALLOC(re_node_t, 1)); }

// Allocates no records yet, only sets the size of the next block. Called after records were taken,
// it has no effect until the current block is full. Counts below 1 become 1, so a block is never
// empty.
void re_graph_reserve(re_graph_t* graph, int vertices, int edges) {
    re_graph_storage_t* storage = storage_of(graph);
    storage->vertices.next_size = std::max(vertices, 1);
    storage->edges.next_size = std::max(edges, 1);
}

std::vector<std::pair<const re_node_t*, int>> re_graph_vertex_blocks(const re_graph_t* graph) {
    std::vector<std::pair<const re_node_t*, int>> blocks;
    if (graph->storage) {
        const re_record_blocks_t<re_node_t>& vertices = graph->storage->vertices;
        // Every block but the last is full, so its size is its count; the last reports only the
        // records handed out. This relies on the blocks still being in order of allocation.
        for (size_t b = 0; b < vertices.blocks.size(); b++)
            blocks.push_back({vertices.blocks[b].records, b + 1 < vertices.blocks.size()
                                                              ? vertices.blocks[b].size
                                                              : vertices.used});
    }
    return blocks;
}

// The vertex is not added to graph->nodes, and its id is still -1; the caller does both. It must
// be stored there for re_graph_free to free its edge arrays.
re_node_t* re_graph_block_vertex(re_graph_t* graph) {
    return initial_vertex(storage_of(graph)->vertices.take());
}

// The copy shares the network node but starts with empty edge arrays, id -1 and the scaled values
// and lp_index of a new vertex.
re_node_t* re_node_dup(re_node_t* vertex) {
    re_node_t* copy = retime_alloc_node();
    copy->node = vertex->node;
    copy->type = vertex->type;
    copy->area = vertex->area;
    copy->delay = vertex->delay;
    copy->constraint = vertex->constraint;
    return copy;
}

namespace {

// An edge of the given id and ends in the given room, carrying no latches.
re_edge_t* initial_edge(re_edge_t* edge, int id, re_node_t* from, re_node_t* to, int fanin_index,
                        int weight, double cost) {
    edge->id = id;
    edge->from = from;
    edge->to = to;
    edge->fanin_index = fanin_index;
    edge->weight = weight;
    edge->cost = cost;
    edge->breadth = cost;
    edge->latches = nullptr;
    edge->num_initial_values = 0;
    edge->initial_values = nullptr;
    return edge;
}

} // namespace

// The id is the edge's position in graph->edges, which holds as long as edges are only appended.
// The edge is listed three times but freed once, through graph->edges.
re_edge_t* re_create_edge(re_graph_t* graph, re_node_t* from, re_node_t* to, int fanin_index,
                          int weight, double cost) {
    re_edge_t* edge = initial_edge(ALLOC(re_edge_t, 1), array_length(graph->edges), from, to,
                                   fanin_index, weight, cost);
    array_store_last(re_edge_t*, graph->edges, edge);
    array_store_last(re_edge_t*, from->fanouts, edge);
    array_store_last(re_edge_t*, to->fanins, edge);
    return edge;
}

// Gives null when either node is missing from the table, which maps a node to its position in
// graph->nodes.
re_edge_t* re_graph_add_edge(re_graph_t* graph, node_t* from, node_t* to, int weight, double cost,
                             int fanin_index, st_table_t* node_table) {
    int from_id, to_id;
    if (!st_lookup_int(node_table, (const char*)from, &from_id) ||
        !st_lookup_int(node_table, (const char*)to, &to_id))
        return nullptr;
    re_node_t* source = array_item(re_node_t*, graph->nodes, from_id);
    re_node_t* sink = array_item(re_node_t*, graph->nodes, to_id);

    /* an equal connection is made once */
    for (int i = 0; i < array_length(source->fanouts); i++) {
        re_edge_t* edge = array_item(re_edge_t*, source->fanouts, i);
        // The cost is not compared: a repeated call with another cost returns the first edge with
        // its cost unchanged. The same two nodes may still be joined by several edges that differ
        // in weight or pin.
        if (edge->to == sink && edge->weight == weight && edge->fanin_index == fanin_index)
            return edge;
    }
    return re_create_edge(graph, source, sink, fanin_index, weight, cost);
}

// Unlike re_create_edge, this takes the id from the caller and adds the edge to no array, so the
// caller must store it in the graph and at both ends.
re_edge_t* re_graph_block_edge(re_graph_t* graph, int id, re_node_t* from, re_node_t* to,
                               int fanin_index, int weight, double cost) {
    return initial_edge(storage_of(graph)->edges.take(), id, from, to, fanin_index, weight, cost);
}

// The copy belongs to no graph: its id is -1 and its ends are null until the caller sets them.
re_edge_t* re_edge_dup(re_edge_t* edge) {
    re_edge_t* copy = ALLOC(re_edge_t, 1);
    copy->id = -1;
    copy->from = copy->to = nullptr;
    copy->fanin_index = edge->fanin_index;
    copy->weight = edge->weight;
    copy->cost = copy->breadth = edge->cost;
    copy->num_initial_values = edge->num_initial_values;
    copy->initial_values = nullptr;
    copy->latches = nullptr;
    if (edge->initial_values) {
        copy->initial_values = ALLOC(int, edge->num_initial_values);
        memcpy(copy->initial_values, edge->initial_values, sizeof(int) * edge->num_initial_values);
    }
    // The new array has one entry per register and points to the same latches as the original.
    // With a weight of 0 or less there is nothing to copy.
    if (edge->latches && edge->weight > 0) {
        copy->latches = ALLOC(latch_t*, edge->weight);
        memcpy(copy->latches, edge->latches, sizeof(latch_t*) * edge->weight);
    }
    return copy;
}

// Copies vertices, then edges, then the links between them, since the links need both maps
// complete. With vertices 0, 1 and 2, of which 1 is ignored, the copy numbers its two vertices 0
// and 1, and the map holds null for the old 1. The copy has no storage, even when the original
// has.
re_graph_t* re_graph_dup(re_graph_t* graph) {
    re_graph_t* copy = re_graph_alloc();
    int vertex_count = array_length(graph->nodes);
    int edge_count = array_length(graph->edges);

    /* the vertices that are not ignored, renumbered */
    std::vector<re_node_t*> vertex_map(vertex_count, nullptr);
    for (int i = 0; i < vertex_count; i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type == RE_IGNORE)
            continue;
        re_node_t* twin = re_node_dup(vertex);
        twin->id = array_length(copy->nodes);
        array_store_last(re_node_t*, copy->nodes, twin);
        if (twin->type == RE_PRIMARY_INPUT)
            array_store_last(re_node_t*, copy->primary_inputs, twin);
        else if (twin->type == RE_PRIMARY_OUTPUT)
            array_store_last(re_node_t*, copy->primary_outputs, twin);
        // Stored by id here but read by position below, so each vertex's id must equal its index
        // in graph->nodes. The edge map asks the same of edge ids.
        vertex_map[vertex->id] = twin;
    }

    /* the counting edges, renumbered */
    std::vector<re_edge_t*> edge_map(edge_count, nullptr);
    for (int i = 0; i < edge_count; i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        if (re_ignore_edge(edge))
            continue;
        re_edge_t* twin = re_edge_dup(edge);
        twin->id = array_length(copy->edges);
        array_store_last(re_edge_t*, copy->edges, twin);
        edge_map[edge->id] = twin;
    }

    /* the edge arrays of every vertex in their order, then the edges' ends */
    for (int i = 0; i < vertex_count; i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        re_node_t* twin = vertex_map[i];
        if (!twin)
            continue;
        for (int j = 0; j < array_length(vertex->fanins); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanins, j);
            // Ignored edges have no twin, so they are left out here and the later fanins move up
            // one position.
            if (!re_ignore_edge(edge))
                array_store_last(re_edge_t*, twin->fanins, edge_map[edge->id]);
        }
        for (int j = 0; j < array_length(vertex->fanouts); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, j);
            if (!re_ignore_edge(edge))
                array_store_last(re_edge_t*, twin->fanouts, edge_map[edge->id]);
        }
    }
    for (int i = 0; i < edge_count; i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        // A null entry stands for an ignored edge, which the copy does not have.
        if (re_edge_t* twin = edge_map[i]) {
            twin->from = vertex_map[edge->from->id];
            twin->to = vertex_map[edge->to->id];
        }
    }

    copy->latch_type = graph->latch_type;
    // The name is duplicated because each graph frees its own.
    copy->clock_name = graph->clock_name ? util_strsav(graph->clock_name) : nullptr;
    return copy;
}

re_node_t* re_get_node(re_graph_t* graph, int i) {
    return item_or_null<re_node_t>(graph->nodes, i);
}

re_edge_t* re_get_edge(re_graph_t* graph, int i) {
    return item_or_null<re_edge_t>(graph->edges, i);
}

// The index counts within the primary inputs, in the order they were stored, and is not a vertex
// id.
re_node_t* re_get_primary_input(re_graph_t* graph, int i) {
    return item_or_null<re_node_t>(graph->primary_inputs, i);
}

re_node_t* re_get_primary_output(re_graph_t* graph, int i) {
    return item_or_null<re_node_t>(graph->primary_outputs, i);
}

// The index is a position in the fanins array, which follows the order in which edges were added
// and need not equal an edge's fanin_index.
re_edge_t* re_get_fanin(re_node_t* vertex, int i) {
    return item_or_null<re_edge_t>(vertex->fanins, i);
}

re_edge_t* re_get_fanout(re_node_t* vertex, int i) {
    return item_or_null<re_edge_t>(vertex->fanouts, i);
}

// Blocks of vertex and edge records, cut from pools by size: a vertex's
// block also holds its two edge lists, and a record of a slotted graph holds
// its slot array in the same block after the record.
#include <cstring>

#include "graph/graph_internal.h"
#include "util/util_pool.h"

namespace {

// Blocks up to this many words come from pools, larger ones are allocated
// one by one.
constexpr int pooled_words_limit = 32;

constexpr int words_of(std::size_t bytes) {
    return static_cast<int>((bytes + sizeof(gGeneric) - 1) / sizeof(gGeneric));
}

// The words of a block before its slots: the record, and for a vertex its
// in-edge and out-edge lists.
template <typename R> constexpr int head_words();
template <> constexpr int head_words<vertex_t>() {
    return words_of(sizeof(vertex_t)) + 2 * words_of(sizeof(lsList_t));
}
template <> constexpr int head_words<edge_t>() { return words_of(sizeof(edge_t)); }

util_pool_t* pool_of(int words) {
    static util_pool_t pools[pooled_words_limit + 1];
    util_pool_t* pool = &pools[words];
    if (!pool->size)
        *pool = util_pool_of(words * sizeof(gGeneric));
    return pool;
}

// The slots held in the record's own block, or null.
template <typename R> gGeneric* slots_in_block(R* record) {
    const int base = head_words<R>();
    return record->block_words > base ? reinterpret_cast<gGeneric*>(record) + base : nullptr;
}

// A zeroed block for a record of type R with `slot_count` slots, which
// become its user data when there are any.
template <typename R> R* new_record(int slot_count) {
    const int words = head_words<R>() + slot_count;
    void* block = words <= pooled_words_limit ? util_pool_alloc(pool_of(words))
                                              : ALLOC(gGeneric, words);
    memset(block, 0, words * sizeof(gGeneric));
    R* record = static_cast<R*>(block);
    record->block_words = words;
    record->user_data = slots_in_block(record);
    return record;
}

template <typename R> void free_record(R* record) {
    if (record->block_words <= pooled_words_limit)
        util_pool_free(pool_of(record->block_words), record);
    else
        FREE(record);
}

// Releases the record's slot array unless it is the one in its block; the
// user data becomes null.
template <typename R> void drop(R* record) {
    gGeneric* slots = static_cast<gGeneric*>(record->user_data);
    if (slots != slots_in_block(record))
        FREE(slots);
    record->user_data = nullptr;
}

// Makes a new slot array the record's slots: its words move into the block,
// and the array is released.
template <typename R> void adopt(R* record, gGeneric* slots, int count) {
    gGeneric* own = slots_in_block(record);
    if (!slots || !own) {
        record->user_data = slots;
        return;
    }
    for (int i = 0; i < count; i++)
        own[i] = slots[i];
    FREE(slots);
    record->user_data = own;
}

void empty_list(lsList_t* list) {
    lsGeneric data;
    while (lsDelBegin(list, &data) == LS_OK) {
    }
}

} // namespace

namespace graph_internal {

vertex_t* new_vertex_record(int slot_count) {
    vertex_t* vertex = new_record<vertex_t>(slot_count);
    /* the edge lists, empty, right after the record */
    lsList_t* lists = reinterpret_cast<lsList_t*>(reinterpret_cast<gGeneric*>(vertex) +
                                                  words_of(sizeof(vertex_t)));
    vertex->in_edges = &lists[0];
    vertex->out_edges = &lists[1];
    return vertex;
}

edge_t* new_edge_record(int slot_count) { return new_record<edge_t>(slot_count); }

void free_vertex_record(vertex_t* vertex) {
    empty_list(vertex->in_edges);
    empty_list(vertex->out_edges);
    free_record(vertex);
}

void free_edge_record(edge_t* edge) { free_record(edge); }
void drop_slots(vertex_t* vertex) { drop(vertex); }
void drop_slots(edge_t* edge) { drop(edge); }
void adopt_slots(vertex_t* vertex, gGeneric* slots, int count) { adopt(vertex, slots, count); }
void adopt_slots(edge_t* edge, gGeneric* slots, int count) { adopt(edge, slots, count); }

} // namespace graph_internal

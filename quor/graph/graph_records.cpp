// Blocks of vertex and edge records, cut from pools by size. A record's
// block holds everything the graph keeps of it: in a slotted graph the
// record's slot array right before the record, then after the record a
// vertex's two edge lists and its item in the graph's vertex list, an
// edge's items in the edge lists of its source and its destination and in
// the graph's edge list. So adding a vertex or an edge costs one block, and
// walking an edge list reads each edge's item, record and slots in one
// stretch of memory.
#include <cstring>
#include <initializer_list>

#include "graph/graph_internal.h"
#include "util/util_pool.h"

namespace {

// Blocks up to this many words come from pools, larger ones are allocated
// one by one.
constexpr int pooled_words_limit = 40;

constexpr int words_of(std::size_t bytes) {
    return static_cast<int>((bytes + sizeof(gGeneric) - 1) / sizeof(gGeneric));
}

constexpr int item_words = words_of(sizeof(lsHandle_t));
constexpr int list_words = words_of(sizeof(lsList_t));

// The words of a block besides its slots: the record, for a vertex its
// in-edge and out-edge lists and its item, for an edge its three items.
template <typename R> constexpr int head_words();
template <> constexpr int head_words<vertex_t>() {
    return words_of(sizeof(vertex_t)) + 2 * list_words + item_words;
}
template <> constexpr int head_words<edge_t>() {
    return words_of(sizeof(edge_t)) + 3 * item_words;
}

util_pool_t* pool_of(int words) {
    static util_pool_t pools[pooled_words_limit + 1];
    util_pool_t* pool = &pools[words];
    if (!pool->size)
        *pool = util_pool_of(words * sizeof(gGeneric));
    return pool;
}

// The number of slots the record's block holds (before the record).
template <typename R> int slots_of_block(const R* record) {
    return record->block_words - head_words<R>();
}

// The start of the record's block: its slots, or the record itself.
template <typename R> gGeneric* block_of(R* record) {
    return reinterpret_cast<gGeneric*>(record) - slots_of_block(record);
}

// The slots held in the record's own block, or null.
template <typename R> gGeneric* slots_in_block(R* record) {
    return slots_of_block(record) > 0 ? block_of(record) : nullptr;
}

// A zeroed block for a record of type R with `slot_count` slots, which
// become its user data when there are any.
template <typename R> R* new_record(int slot_count) {
    const int words = head_words<R>() + slot_count;
    void* block = words <= pooled_words_limit ? util_pool_alloc(pool_of(words))
                                              : ALLOC(gGeneric, words);
    memset(block, 0, words * sizeof(gGeneric));
    R* record = reinterpret_cast<R*>(static_cast<gGeneric*>(block) + slot_count);
    record->block_words = words;
    record->user_data = slots_in_block(record);
    return record;
}

template <typename R> void free_record(R* record) {
    gGeneric* block = block_of(record);
    if (record->block_words <= pooled_words_limit)
        util_pool_free(pool_of(record->block_words), block);
    else
        FREE(block);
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

lsList_t* lists_of(vertex_t* vertex) {
    return reinterpret_cast<lsList_t*>(reinterpret_cast<gGeneric*>(vertex) +
                                       words_of(sizeof(vertex_t)));
}

// The items of an edge, after it in its block: the source's out-edge
// list's (walked most), the destination's, the graph's.
lsHandle_t* items_of(edge_t* edge) {
    return reinterpret_cast<lsHandle_t*>(reinterpret_cast<gGeneric*>(edge) +
                                         words_of(sizeof(edge_t)));
}

// True when the item is the one the edge it holds keeps in its block for
// one of the vertices' edge lists.
bool is_edge_list_item(lsHandle_t* item) {
    edge_t* edge = static_cast<edge_t*>(item->data);
    return edge && (item == &items_of(edge)[graph_internal::out_edge_item] ||
                    item == &items_of(edge)[graph_internal::in_edge_item]);
}

} // namespace

namespace graph_internal {

lsHandle_t* vertex_item(vertex_t* vertex) {
    return reinterpret_cast<lsHandle_t*>(reinterpret_cast<gGeneric*>(lists_of(vertex) + 2));
}

lsHandle_t* edge_item(edge_t* edge, edge_item_t which) { return &items_of(edge)[which]; }

lsStatus remove_item(lsHandle_t* item, bool own) {
    if (!own) {
        lsGeneric data;
        return lsRemoveItem(item, &data);
    }
    lsUnlinkItem(item);
    return LS_OK;
}

bool is_linked_in(lsHandle_t* item, lsList_t* list) {
    if (item->list != list)
        return false;
    return (item->prev ? item->prev->next == item : list->first == item) &&
           (item->next ? item->next->prev == item : list->last == item);
}

vertex_t* new_vertex_record(int slot_count) {
    vertex_t* vertex = new_record<vertex_t>(slot_count);
    /* the edge lists, empty, right after the record */
    vertex->in_edges = &lists_of(vertex)[0];
    vertex->out_edges = &lists_of(vertex)[1];
    return vertex;
}

edge_t* new_edge_record(int slot_count) { return new_record<edge_t>(slot_count); }

void free_vertex_record(vertex_t* vertex) {
    /* the items of the edge lists belong to the edges, except items put
       there from outside, which go back to the list package */
    for (lsList_t* list : {vertex->in_edges, vertex->out_edges}) {
        lsHandle_t* item = list->first;
        while (item) {
            lsHandle_t* next = item->next;
            if (!is_edge_list_item(item))
                remove_item(item, false);
            item = next;
        }
    }
    free_record(vertex);
}

void free_edge_record(edge_t* edge) { free_record(edge); }
void drop_slots(vertex_t* vertex) { drop(vertex); }
void drop_slots(edge_t* edge) { drop(edge); }
void adopt_slots(vertex_t* vertex, gGeneric* slots, int count) { adopt(vertex, slots, count); }
void adopt_slots(edge_t* edge, gGeneric* slots, int count) { adopt(edge, slots, count); }

} // namespace graph_internal

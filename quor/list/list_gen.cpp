// Cursors: walking both ways, inserting and deleting next to the cursor.
#include "list/list_internal.h"
#include "util/util.h"

using list_internal::link_item;
using list_internal::unlink_item;

namespace {

// Keeps a cursor as the gap between two neighbouring items, either of which is null at an end of
// the list. Moving shifts the gap past one item, while inserting and deleting change the list and
// the matching side of the gap together. The cursor is not told of changes made at its gap by
// other means. It comes from a pool and goes back through lsFinish.
lsGen_t* new_cursor(lsList_t* list, lsHandle_t* before, lsHandle_t* after) {
    lsGen_t* gen = (lsGen_t*)util_pool_alloc(&list_internal::cursor_pool);
    gen->list = list;
    gen->before = before;
    gen->after = after;
    return gen;
}

// A null item means the walk has run out: data and the optional handle become null and the status
// is LS_NOMORE.
lsStatus hand_out(lsHandle_t* item, lsGeneric* data, lsHandle_t** handle) {
    *data = item ? item->data : nullptr;
    if (handle)
        *handle = item;
    return item ? LS_OK : LS_NOMORE;
}

} // namespace

lsGen_t* lsStart(lsList_t* list) { return new_cursor(list, nullptr, list->first); }

lsGen_t* lsEnd(lsList_t* list) { return new_cursor(list, list->last, nullptr); }

// LS_BEFORE wins when both flags are set; with neither, no cursor is made, though data has been
// written.
lsGen_t* lsGenHandle(lsHandle_t* handle, lsGeneric* data, int option) {
    *data = handle->data;
    if (option & LS_BEFORE)
        return new_cursor(handle->list, handle->prev, handle);
    if (option & LS_AFTER)
        return new_cursor(handle->list, handle, handle->next);
    return nullptr;
}

// At the end the cursor stays put, so repeated calls keep returning LS_NOMORE and lsPrev can still
// walk back.
lsStatus lsNext(lsGen_t* gen, lsGeneric* data, lsHandle_t** handle) {
    lsHandle_t* item = gen->after;
    if (item) {
        gen->before = item;
        gen->after = item->next;
    }
    return hand_out(item, data, handle);
}

lsStatus lsPrev(lsGen_t* gen, lsGeneric* data, lsHandle_t** handle) {
    lsHandle_t* item = gen->before;
    if (item) {
        gen->after = item;
        gen->before = item->prev;
    }
    return hand_out(item, data, handle);
}

// With the cursor between a and b, inserting x gives a x | b: lsPrev returns x next, while lsNext
// still returns b.
lsStatus lsInBefore(lsGen_t* gen, lsGeneric data, lsHandle_t** handle) {
    gen->before = link_item(gen->list, gen->before, gen->after, data, handle);
    return LS_OK;
}

// Here the same insertion gives a | x b, so lsNext returns x next.
lsStatus lsInAfter(lsGen_t* gen, lsGeneric data, lsHandle_t** handle) {
    gen->after = link_item(gen->list, gen->before, gen->after, data, handle);
    return LS_OK;
}

lsStatus lsDelBefore(lsGen_t* gen, lsGeneric* data) {
    lsHandle_t* item = gen->before;
    if (!item) {
        *data = nullptr;
        return LS_BADSTATE;
    }
    // The cursor steps off the item first, because unlink_item releases it.
    gen->before = item->prev;
    *data = unlink_item(item);
    return LS_OK;
}

lsStatus lsDelAfter(lsGen_t* gen, lsGeneric* data) {
    lsHandle_t* item = gen->after;
    if (!item) {
        *data = nullptr;
        return LS_BADSTATE;
    }
    gen->after = item->next;
    *data = unlink_item(item);
    return LS_OK;
}

lsStatus lsFinish(lsGen_t* gen) {
    util_pool_free(&list_internal::cursor_pool, gen);
    return LS_OK;
}

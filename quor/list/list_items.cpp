// Items of a list: linking, insertion at either end, queries and removal.
#include "list/list_internal.h"
#include "util/util.h"

namespace list_internal {

// Holds the pools behind the whole list package and the one pair of routines that link and unlink
// items. Insertions pass through attach_item and removals through lsUnlinkItem, which keep the
// neighbours' pointers, the list's ends and its length in step. Items either come from item_pool
// or belong to the caller, and the two kinds must be removed by different calls.
util_pool_t item_pool = util_pool_of(sizeof(lsHandle_t));
util_pool_t list_pool = util_pool_of(sizeof(lsList_t));
util_pool_t cursor_pool = util_pool_of(sizeof(lsGen_t));

namespace {

// Links the item holding data between prev and next (either null at an end).
void attach_item(lsList_t* list, lsHandle_t* prev, lsHandle_t* next, lsHandle_t* item,
                 lsGeneric data) {
    item->list = list;
    item->prev = prev;
    item->next = next;
    item->data = data;
    // A null neighbour marks an end of the list, so the list's own pointer is set instead; in an
    // empty list both are null and the item becomes first and last.
    if (prev)
        prev->next = item;
    else
        list->first = item;
    if (next)
        next->prev = item;
    else
        list->last = item;
    list->length++;
}

} // namespace

lsHandle_t* link_item(lsList_t* list, lsHandle_t* prev, lsHandle_t* next, lsGeneric data,
                      lsHandle_t** handle) {
    lsHandle_t* item = (lsHandle_t*)util_pool_alloc(&item_pool);
    attach_item(list, prev, next, item, data);
    if (handle)
        *handle = item;
    return item;
}

// Only for items taken from item_pool, as the record is returned there. The data is read before
// that happens and stays the caller's to free.
lsGeneric unlink_item(lsHandle_t* item) {
    lsUnlinkItem(item);
    lsGeneric data = item->data;
    util_pool_free(&item_pool, item);
    return data;
}

} // namespace list_internal

// Nothing is allocated: the caller's record is linked as it is and must outlive its stay in the
// list.
void lsAppendItem(lsList_t* list, lsHandle_t* item, lsGeneric data) {
    list_internal::attach_item(list, list->last, nullptr, item, data);
}

// The item's own fields are left as they were, so unlink_item can still read its data, but a
// second call on the same item would corrupt the ends and the length.
void lsUnlinkItem(lsHandle_t* item) {
    lsList_t* list = item->list;
    if (item->prev)
        item->prev->next = item->next;
    else
        list->first = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        list->last = item->prev;
    list->length--;
}

using list_internal::link_item;
using list_internal::unlink_item;

lsStatus lsNewBegin(lsList_t* list, lsGeneric data, lsHandle_t** handle) {
    link_item(list, nullptr, list->first, data, handle);
    return LS_OK;
}

lsStatus lsNewEnd(lsList_t* list, lsGeneric data, lsHandle_t** handle) {
    link_item(list, list->last, nullptr, data, handle);
    return LS_OK;
}

namespace {

lsStatus hand_out(lsHandle_t* item, lsGeneric* data, lsHandle_t** handle) {
    *data = item ? item->data : nullptr;
    if (handle)
        *handle = item;
    return item ? LS_OK : LS_NOMORE;
}

// An empty list arrives here as a null item and gives null data with LS_NOMORE.
lsStatus remove_and_hand_out(lsHandle_t* item, lsGeneric* data) {
    if (!item) {
        *data = nullptr;
        return LS_NOMORE;
    }
    *data = unlink_item(item);
    return LS_OK;
}

} // namespace

lsStatus lsFirstItem(lsList_t* list, lsGeneric* data, lsHandle_t** handle) {
    return hand_out(list->first, data, handle);
}

lsStatus lsLastItem(lsList_t* list, lsGeneric* data, lsHandle_t** handle) {
    return hand_out(list->last, data, handle);
}

int lsLength(lsList_t* list) { return list->length; }

lsStatus lsDelBegin(lsList_t* list, lsGeneric* data) {
    return remove_and_hand_out(list->first, data);
}

lsStatus lsDelEnd(lsList_t* list, lsGeneric* data) {
    return remove_and_hand_out(list->last, data);
}

// Null is accepted here, unlike in lsFetchHandle, which reads through the handle at once.
lsList_t* lsQueryHandle(lsHandle_t* handle) { return handle ? handle->list : nullptr; }

lsGeneric lsFetchHandle(lsHandle_t* handle) { return handle->data; }

// The handle is invalid once this returns.
lsStatus lsRemoveItem(lsHandle_t* handle, lsGeneric* data) {
    *data = unlink_item(handle);
    return LS_OK;
}

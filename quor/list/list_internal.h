// Linking and unlinking of list items, shared by the list operations.
#pragma once

#include "list/list.h"
#include "util/util_pool.h"

namespace list_internal {

// The pools of list items, lists and cursors.
extern util_pool_t item_pool;
extern util_pool_t list_pool;
extern util_pool_t cursor_pool;

// Makes a new item holding data between the neighbours prev and next of the
// list (either may be null at an end) and hands out its handle when asked.
lsHandle_t* link_item(lsList_t* list, lsHandle_t* prev, lsHandle_t* next, lsGeneric data,
                      lsHandle_t** handle);

// Unlinks the item from its list, releases it and returns its data.
lsGeneric unlink_item(lsHandle_t* item);

} // namespace list_internal

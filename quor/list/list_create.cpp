// Creation, copy and release of whole lists.
#include "list/list_internal.h"
#include "util/util.h"

// Makes, releases and duplicates whole lists, whose headers and items come from the shared pools.
// A new list is empty, with both ends null and length 0, which is the state that linking relies
// on.
lsList_t* lsCreate() {
    lsList_t* list = (lsList_t*)util_pool_alloc(&list_internal::list_pool);
    list->first = nullptr;
    list->last = nullptr;
    list->length = 0;
    return list;
}

lsStatus lsDestroy(lsList_t* list, lsFreeFn free_data) {
    lsHandle_t* item = list->first;
    while (item) {
        // Read before the item goes back to the pool, since its fields cannot be used afterwards.
        lsHandle_t* next = item->next;
        if (free_data)
            free_data(item->data);
        util_pool_free(&list_internal::item_pool, item);
        item = next;
    }
    util_pool_free(&list_internal::list_pool, list);
    return LS_OK;
}

lsList_t* lsCopy(lsList_t* list, lsCopyFn copy_data) {
    lsList_t* copy = lsCreate();
    for (lsHandle_t* item = list->first; item; item = item->next) {
        // Without copy_data both lists hold the same data pointers, so only one of them may free
        // the data.
        lsGeneric data = copy_data ? copy_data(item->data) : item->data;
        list_internal::link_item(copy, copy->last, nullptr, data, nullptr);
    }
    return copy;
}

// A place in a list a fixed number of items ahead of a walk over it, so that
// the walk can ask early for the memory it will read there.
#pragma once

#include "list/list.h"

template <class T> struct lsAhead_t {
    lsHandle_t* item;

    lsAhead_t(lsList_t* list, int distance) : item(list->first) {
        while (item && distance-- > 0)
            item = item->next;
    }

    // The item's data there, then one further; null past the end.
    T* step() {
        if (!item)
            return nullptr;
        T* data = (T*)item->data;
        item = item->next;
        return data;
    }
};

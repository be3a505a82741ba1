// Stable merge sort of a list and removal of repeated neighbours.
#include "list/list_internal.h"

namespace {

// Sorts the chain of `count` items starting at `head` (linked by next
// pointers) and returns its new head; the last item's next is null.
lsHandle_t* merge_sort(lsHandle_t* head, int count, lsCompareFn compare) {
    if (count < 2) {
        if (head)
            head->next = nullptr;
        return head;
    }
    /* cut after the first count / 2 items */
    int first_count = count / 2;
    lsHandle_t* cut = head;
    for (int i = 1; i < first_count; i++)
        cut = cut->next;
    lsHandle_t* second = cut->next;
    cut->next = nullptr;

    /* sort both parts */
    lsHandle_t* a = merge_sort(head, first_count, compare);
    lsHandle_t* b = merge_sort(second, count - first_count, compare);

    /* merge: the first part's head wins unless it compares greater */
    lsHandle_t* merged = nullptr;
    lsHandle_t** tail = &merged;
    while (a && b) {
        if (compare(a->data, b->data) > 0) {
            *tail = b;
            b = b->next;
        } else {
            *tail = a;
            a = a->next;
        }
        tail = &(*tail)->next;
    }
    *tail = a ? a : b;
    return merged;
}

} // namespace

lsStatus lsSort(lsList_t* list, lsCompareFn compare) {
    lsHandle_t* head = merge_sort(list->first, list->length, compare);

    /* set the previous pointers and the ends along the new order */
    lsHandle_t* prev = nullptr;
    for (lsHandle_t* item = head; item; item = item->next) {
        item->prev = prev;
        prev = item;
    }
    list->first = head;
    list->last = prev;
    return LS_OK;
}

lsStatus lsUniq(lsList_t* list, lsCompareFn compare, lsFreeFn free_data) {
    if (!list->first)
        return LS_OK;
    lsHandle_t* kept = list->first;
    lsHandle_t* item = kept->next;
    while (item) {
        lsHandle_t* next = item->next;
        if (compare(item->data, kept->data) == 0) {
            lsGeneric data = list_internal::unlink_item(item);
            if (free_data)
                free_data(data);
        } else {
            kept = item;
        }
        item = next;
    }
    return LS_OK;
}

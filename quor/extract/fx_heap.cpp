// The max-heap of single-cube candidates: entries at positions 1 to count
// under a sentinel at position 0; equal keys stop a sift.
#include "extract/fx_internal.h"
#include "util/util.h"

namespace {

void swap_entry(heap_t* heap, int i, int j) {
    heap_entry_t* entry = heap->tree[i];
    heap->tree[i] = heap->tree[j];
    heap->tree[j] = entry;
}

void resize_heap(heap_t* heap) {
    heap->capacity *= 2;
    heap->tree = REALLOC(heap_entry_t*, heap->tree, heap->capacity + 1);
}

} // namespace

heap_t* heap_alloc() {
    heap_t* heap = ALLOC(heap_t, 1);
    heap->count = 0;
    heap->capacity = 10;
    heap->tree = ALLOC(heap_entry_t*, heap->capacity + 1);
    heap->tree[0] = ALLOC(heap_entry_t, 1);
    heap->tree[0]->key = HEAP_SENTINEL_KEY;
    heap->tree[0]->item = nullptr;
    return heap;
}

void heap_free(heap_t* heap, void (*fn)(void*)) {
    for (int i = 0; i <= heap->count; i++) {
        if (fn && heap->tree[i]->item)
            fn(heap->tree[i]->item);
        FREE(heap->tree[i]);
    }
    FREE(heap->tree);
    FREE(heap);
}

void insert_heap(heap_t* heap, int key, void* item) {
    if (heap->count == heap->capacity)
        resize_heap(heap);
    int i = ++heap->count;
    heap->tree[i] = ALLOC(heap_entry_t, 1);
    heap->tree[i]->key = key;
    heap->tree[i]->item = item;

    /* up while the parent's key is smaller (the sentinel stops it) */
    while (heap->tree[i / 2]->key < heap->tree[i]->key) {
        swap_entry(heap, i, i / 2);
        i /= 2;
    }
}

heap_entry_t* deletemax_heap(heap_t* heap) {
    if (heap->count == 0)
        return nullptr;
    heap_entry_t* top = heap->tree[1];
    heap->tree[1] = heap->tree[heap->count--];

    /* down: the right child only when strictly larger than the left; stop
       when the parent's key is not smaller */
    int i = 1;
    while (2 * i <= heap->count) {
        int child = 2 * i;
        if (child + 1 <= heap->count && heap->tree[child + 1]->key > heap->tree[child]->key)
            child++;
        if (heap->tree[i]->key >= heap->tree[child]->key)
            break;
        swap_entry(heap, i, child);
        i = child;
    }
    return top;
}

void* findmax_heap(heap_t* heap) { return heap->count ? heap->tree[1]->item : nullptr; }

// Growable arrays of fixed-size elements: storing beyond the end grows the
// array, every read tests its index, and misuse stops the process.
#pragma once

#include <cstring>
#include <type_traits>

struct array_t {
    char* data;       // capacity * object_size bytes; grown places are zero bytes
    int count;        // elements in use, indices 0 .. count-1
    int capacity;     // element places in the block
    int object_size;  // bytes per element, fixed at creation
    int insert_guard; // -object_size between operations, the index during a store
};

// Comparison of two elements given by their addresses: negative, zero or positive.
typedef int (*array_compare_t)(const void* first, const void* second);
// Release of what a dropped element holds, given the element's address.
typedef void (*array_free_t)(void* element);

array_t* array_do_alloc(int object_size, int n);
array_t* array_dup(const array_t* a);
void* array_do_data(const array_t* a);
int array_resize(array_t* a, int n);
void array_sort(array_t* a, array_compare_t compare);
void array_uniq(array_t* a, array_compare_t compare, array_free_t free_element);
[[noreturn]] void array_abort(const array_t* a, int code);
void array_free(array_t* a);
int array_append(array_t* a1, const array_t* a2);
array_t* array_join(const array_t* a1, const array_t* a2);

// Index of the latest typed read, reported when that read fails.
extern int array_read_index;
// Growth step of the typed store: makes room for the place `index`;
// 1, or -10000 when the memory cannot be had.
int array_grow_to_hold(array_t* a, int index);

// Typed operations, expanded at every call site: array_make(T, n),
// array_store(T, a, i, value), array_store_last(T, a, value),
// array_item(T, a, i), array_item_last(T, a), array_length(a) and
// array_items_copy(T, a).
template <typename T> inline int array_store_typed(array_t* a, int i, T value) {
    static_assert(std::is_trivially_copyable<T>::value, "arrays hold plain elements");
    const int idle = -static_cast<int>(sizeof(T));
    if (a->insert_guard != idle) array_abort(a, 4);
    a->insert_guard = i;
    if (i < 0) array_abort(a, 0);
    if (i >= a->capacity && array_grow_to_hold(a, i) != 1) {
        a->insert_guard = idle;
        return -10000;
    }
    std::memcpy(a->data + static_cast<std::size_t>(i) * sizeof(T), &value, sizeof(T));
    if (i >= a->count) a->count = i + 1;
    a->insert_guard = idle;
    return 1;
}

template <typename T> inline int array_store_last_typed(array_t* a, T value) {
    return array_store_typed<T>(a, a->count, value);
}

template <typename T> inline T array_item_typed(const array_t* a, int i) {
    static_assert(std::is_trivially_copyable<T>::value, "arrays hold plain elements");
    array_read_index = i;
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(a->count)) array_abort(a, 1);
    T value;
    std::memcpy(&value, a->data + static_cast<std::size_t>(i) * a->object_size, sizeof(T));
    return value;
}

template <typename T> inline T array_item_last_typed(const array_t* a) {
    return array_item_typed<T>(a, a->count - 1);
}

inline int array_length(const array_t* a) { return a->count; }

#define array_make(type, n) array_do_alloc(static_cast<int>(sizeof(type)), (n))
#define array_store(type, a, i, value) array_store_typed<type>((a), (i), (value))
#define array_store_last(type, a, value) array_store_last_typed<type>((a), (value))
#define array_item(type, a, i) array_item_typed<type>((a), (i))
#define array_item_last(type, a) array_item_last_typed<type>((a))
#define array_items_copy(type, a) (static_cast<type*>(array_do_data(a)))

// Creation, copies, growth and release of arrays.
#include <cstdlib>
#include <cstring>

#include "array/array.h"
#include "array/array_internal.h"
#include "util/util.h"
#include "util/util_large_pages.h"

int array_read_index = 0;

namespace {

// A record with a block of `capacity` places, the first `used` of them
// copied from `source` (when given) and the rest zero bytes; null when the
// memory cannot be had. A large block is offered for large pages before it
// is written, so that writing it takes few page faults.
array_t* new_array(int object_size, int capacity, const array_t* source, int used) {
    array_t* a = ALLOC(array_t, 1);
    if (!a) return nullptr;
    a->data =
        static_cast<char*>(MMalloc_checked((std::size_t)capacity, array_place_size(object_size)));
    if (!a->data) {
        free(a);
        return nullptr;
    }
    std::size_t used_bytes = (std::size_t)used * (std::size_t)object_size;
    std::size_t bytes = (std::size_t)capacity * object_size;
    util_offer_large_pages(a->data, bytes);
    if (used_bytes) memcpy(a->data, source->data, used_bytes);
    memset(a->data + used_bytes, 0, bytes - used_bytes);
    a->count = used;
    a->capacity = capacity;
    a->object_size = object_size;
    a->insert_guard = -object_size;
    return a;
}

} // namespace

array_t* array_do_alloc(int object_size, int n) {
    return new_array(object_size, n > 3 ? n : 3, nullptr, 0);
}

array_t* array_dup(const array_t* a) { return new_array(a->object_size, a->count, a, a->count); }

void* array_do_data(const array_t* a) {
    void* block = MMalloc_checked((std::size_t)a->count, (std::size_t)a->object_size);
    if (block && a->count) memcpy(block, a->data, (std::size_t)a->count * a->object_size);
    return block;
}

int array_grow_capacity(array_t* a, std::size_t needed) {
    std::size_t doubled = 2 * (std::size_t)a->capacity;
    std::size_t capacity = doubled > needed ? doubled : needed;
    void* data = MMrealloc_checked(a->data, capacity, array_place_size(a->object_size));
    if (!data) return -10000;
    std::size_t old_bytes = (std::size_t)a->capacity * a->object_size;
    std::size_t added_bytes = capacity * a->object_size - old_bytes;
    util_offer_large_pages(static_cast<char*>(data) + old_bytes, added_bytes);
    memset(static_cast<char*>(data) + old_bytes, 0, added_bytes);
    a->data = static_cast<char*>(data);
    a->capacity = (int)capacity;
    return 1;
}

int array_resize(array_t* a, int n) { return array_grow_capacity(a, n > 0 ? (std::size_t)n : 0); }

int array_grow_to_hold(array_t* a, int index) {
    return array_grow_capacity(a, (std::size_t)index + 1);
}

void array_free(array_t* a) {
    if (!a) return;
    if (a->insert_guard >= 0) array_abort(a, 4);
    free(a->data);
    free(a);
}

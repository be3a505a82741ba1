// Appending one array to another and joining two arrays into a new one.
#include <cstring>

#include "array/array.h"
#include "array/array_internal.h"
#include "util/util.h"

int array_append(array_t* a1, const array_t* a2) {
    if (a1->insert_guard >= 0) array_abort(a1, 4);
    if (a1->object_size != a2->object_size) array_abort(a1, 2);

    /* room for both, the count of a2 taken first since a2 may be a1 */
    int appended = a2->count;
    std::size_t total = (std::size_t)a1->count + (std::size_t)appended;
    if (total > (std::size_t)a1->capacity && array_grow_capacity(a1, total) != 1) return -10000;

    /* copy the elements behind the used ones */
    std::size_t bytes = (std::size_t)appended * a1->object_size;
    if (bytes) memcpy(a1->data + (std::size_t)a1->count * a1->object_size, a2->data, bytes);
    a1->count = (int)total;
    return 1;
}

array_t* array_join(const array_t* a1, const array_t* a2) {
    if (a1->object_size != a2->object_size) array_abort(a1, 3);

    std::size_t total = (std::size_t)a1->count + (std::size_t)a2->count;
    array_t* joined = ALLOC(array_t, 1);
    if (!joined) return nullptr;
    joined->data = static_cast<char*>(MMalloc_checked(total, array_place_size(a1->object_size)));
    if (!joined->data) {
        FREE(joined);
        return nullptr;
    }
    std::size_t first_bytes = (std::size_t)a1->count * a1->object_size;
    std::size_t second_bytes = (std::size_t)a2->count * a2->object_size;
    if (first_bytes) memcpy(joined->data, a1->data, first_bytes);
    if (second_bytes) memcpy(joined->data + first_bytes, a2->data, second_bytes);
    joined->count = (int)total;
    joined->capacity = (int)total;
    joined->object_size = a1->object_size;
    joined->insert_guard = -a1->object_size;
    return joined;
}

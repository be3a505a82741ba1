// Sorting an array and dropping equal neighbours.
#include <cstdlib>
#include <cstring>

#include "array/array.h"

void array_sort(array_t* a, array_compare_t compare) {
    if (a->count > 1) qsort(a->data, (std::size_t)a->count, (std::size_t)a->object_size, compare);
}

void array_uniq(array_t* a, array_compare_t compare, array_free_t free_element) {
    std::size_t size = (std::size_t)a->object_size;
    int kept = 0;
    for (int i = 0; i < a->count; i++) {
        char* element = a->data + (std::size_t)i * size;
        /* of a run of equal neighbours only the last one stays */
        if (i + 1 < a->count && compare(element, element + size) == 0) {
            if (free_element) free_element(element);
            continue;
        }
        if (kept != i) memcpy(a->data + (std::size_t)kept * size, element, size);
        kept++;
    }
    a->count = kept;
}

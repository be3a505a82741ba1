// Stable sorting of arrays by a qsort-style comparison, so that elements
// that compare equal keep their order on every platform.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pld/xln_internal.h"

void xln_stable_sort(array_t* items, int (*compare)(const void*, const void*)) {
    /* sort the positions, comparing the elements they point at */
    int count = array_length(items);
    std::size_t size = (std::size_t)items->object_size;
    std::vector<int> order((std::size_t)count);
    for (int i = 0; i < count; i++)
        order[(std::size_t)i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(items->data + (std::size_t)a * size, items->data + (std::size_t)b * size) < 0;
    });

    /* lay the elements out in that order */
    std::vector<char> sorted((std::size_t)count * size);
    for (int i = 0; i < count; i++)
        memcpy(sorted.data() + (std::size_t)i * size, items->data + (std::size_t)order[(std::size_t)i] * size,
               size);
    if (count)
        memcpy(items->data, sorted.data(), sorted.size());
}

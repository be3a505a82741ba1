// Cube orders of a cover: by the weight of the parts a cube holds, the order
// of reduction, by size, lexical, and a fixed pseudo-random permutation.
#include <cstdlib>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// A new cover of F's cubes in the order of their stamps under compare; F is
// released.
set_family_t* sort_by_stamps(set_family_t* F, set_compare_t compare) {
    set_t* F1 = sf_list(F);
    qsort(F1, F->count, sizeof(set_t), compare);
    set_family_t* R = sf_unlist(F1, F->count, F->sf_size);
    sf_free(F);
    return R;
}

} // namespace

set_family_t* mini_sort(set_family_t* F, set_compare_t compare) {
    /* each cube weighs the number of cubes holding each of its parts */
    int* count = sf_count(F);
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        int weight = 0;
        for (int part = 0; part < F->sf_size; part++)
            if (is_in_set(p, part))
                weight += count[part];
        put_set_stamp(p, weight & 0xffff);
    }
    FREE(count);
    return sort_by_stamps(F, compare);
}

set_family_t* sort_reduce(set_family_t* T) {
    if (T->count == 0)
        return T;

    /* the first cube with the most parts */
    const unsigned int* largest = sf_set(T, 0);
    int largest_size = set_ord(largest);
    for (int i = 1; i < T->count; i++) {
        int size = set_ord(sf_set(T, i));
        if (size > largest_size) {
            largest = sf_set(T, i);
            largest_size = size;
        }
    }

    /* near the largest cube first, then larger cubes first */
    for (int i = 0; i < T->count; i++) {
        set_t p = sf_set(T, i);
        int size = set_ord(p);
        int key = (cube.num_vars - cdist(p, largest)) * 128 + (size < 127 ? size : 127);
        put_set_stamp(p, key & 0xffff);
    }
    return sort_by_stamps(T, descend);
}

set_family_t* size_sort(set_family_t* T) {
    set_t* T1 = sf_sort(T, descend);
    set_family_t* R = sf_unlist(T1, T->count, T->sf_size);
    sf_free(T);
    return R;
}

set_family_t* lex_sort(set_family_t* T) {
    set_t* T1 = sf_sort(T, lex_order);
    set_family_t* R = sf_unlist(T1, T->count, T->sf_size);
    sf_free(T);
    return R;
}

set_family_t* random_order(set_family_t* F) {
    set_t swap = ALLOC(unsigned int, F->set_words);
    std::size_t bytes = sizeof(unsigned int) * F->set_words;
    for (int i = F->count - 1; i > 0; i--) {
        int j = (int)((23LL * i + 997) % i);
        memcpy(swap, sf_set(F, i), bytes);
        memcpy(sf_set(F, i), sf_set(F, j), bytes);
        memcpy(sf_set(F, j), swap, bytes);
    }
    FREE(swap);
    return F;
}

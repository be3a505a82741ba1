// Cube orders of a cover applied alike to its unreduced companion: the fixed
// pseudo-random order and the mini sort, and the companion rebuilt in the
// order of a list of the cover's cubes.
#include <cstdlib>
#include <cstring>

#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

void swap_sets(set_family_t* A, int i, int j, set_t swap) {
    std::size_t bytes = sizeof(unsigned int) * A->set_words;
    memcpy(swap, sf_set(A, i), bytes);
    memcpy(sf_set(A, i), sf_set(A, j), bytes);
    memcpy(sf_set(A, j), swap, bytes);
}

} // namespace

set_family_t* nc_random_order(set_family_t* F, set_family_t* RC) {
    set_t swap = ALLOC(unsigned int, F->set_words);
    int n = F->count;
    long long k = 23LL * n + 974;
    for (int j = n - 1; j > 0; j--, k -= 23) {
        int other = (int)(k % j);
        swap_sets(F, other, j, swap);
        swap_sets(RC, other, j, swap);
    }
    FREE(swap);
    return F;
}

set_family_t* nc_mini_sort(set_family_t* F, set_family_t** RC, set_compare_t compare) {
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

    /* F in that order, and RC alike */
    set_t* order = sf_list(F);
    qsort(order, F->count, sizeof(set_t), compare);
    *RC = nc_permute(order, F, *RC);
    set_family_t* sorted = sf_unlist(order, F->count, F->sf_size);
    sf_free(F);
    return sorted;
}

set_family_t* nc_permute(set_t* order, const set_family_t* F, set_family_t* RC) {
    set_family_t* R = sf_new(RC->count, RC->sf_size);
    for (int k = 0; k < F->count; k++) {
        long index = (long)(order[k] - F->data) / F->set_words;
        sf_addset(R, sf_set(RC, (int)index));
    }
    sf_free(RC);
    return R;
}

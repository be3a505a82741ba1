// Output cofactors: the cubes of one output with every output present, and
// the way back to that output alone.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

set_family_t* cof_output(const set_family_t* T, int i) {
    const unsigned int* outputs = cube.var_parts[cube.num_vars - 1];
    set_family_t* R = new_cover(T->count);
    for (int k = 0; k < T->count; k++) {
        const unsigned int* p = sf_set(T, k);
        if (!is_in_set(p, i))
            continue;
        set_t q = sf_set(R, R->count++);
        set_or(set_copy(q, p), p, outputs);
        reset_flag(q, PRIME_FLAG);
    }
    return R;
}

set_family_t* uncof_output(set_family_t* T, int i) {
    if (T == nullptr)
        return T;
    const unsigned int* outputs = cube.var_parts[cube.num_vars - 1];
    for (int k = 0; k < T->count; k++) {
        set_t p = sf_set(T, k);
        set_diff(p, p, outputs);
        set_insert(p, i);
    }
    return T;
}

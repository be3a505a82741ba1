// Cofactors of cube lists: against a cube, and against the parts of one
// variable of a splitting cube. Only pointers are copied; the new list's
// cofactor cube carries the cofactoring.
#include "espresso/espresso.h"
#include "util/util.h"

namespace {

// A new list with room for the cubes of T and the cofactor cube
// T[0] OR (full_cube AND NOT c).
cubelist_t new_cofactor_list(const cubelist_t T, const unsigned int* c) {
    cubelist_t R = ALLOC(set_t, cubelist_count(T) + 5);
    set_t cof = R[0] = new_cube();
    const unsigned int *old_cof = T[0], *full = cube.full_cube;
    for (int w = set_word_count(cof); w > 0; w--)
        cof[w] = old_cof[w] | (full[w] & ~c[w]);
    return R;
}

cubelist_t close_list(cubelist_t R, set_t* out) {
    *out++ = nullptr;
    cubelist_set_end(R, out);
    return R;
}

} // namespace

cubelist_t cofactor(const cubelist_t T, const unsigned int* c) {
    cubelist_t R = new_cofactor_list(T, c);
    set_t* out = R + 2;
    for (set_t* p = T + 2; *p; p++)
        if (*p != c && cdist0(*p, c))
            *out++ = *p;
    return close_list(R, out);
}

cubelist_t scofactor(const cubelist_t T, const unsigned int* c, int var) {
    cubelist_t R = new_cofactor_list(T, c);
    const unsigned int* mask = cube.var_parts[var];
    int first = cube.var_first_word[var], last = cube.var_last_word[var];
    set_t* out = R + 2;
    for (set_t* p = T + 2; *p; p++) {
        if (*p == c)
            continue;
        const unsigned int* q = *p;
        for (int w = first; w <= last; w++)
            if (q[w] & c[w] & mask[w]) {
                *out++ = *p;
                break;
            }
    }
    return close_list(R, out);
}

// Cube lists: lists over the cubes of one to three covers, back to a cover,
// removal of cubes equal under the cofactor, and release.
#include <cstdlib>

#include "espresso/espresso.h"
#include "util/util.h"

namespace {

// A new list with room for `cubes` cubes and an empty cofactor cube.
cubelist_t new_cubelist(int cubes) {
    cubelist_t T = ALLOC(set_t, cubes + 3);
    T[0] = new_cube();
    return T;
}

set_t* append_cubes(set_t* out, const set_family_t* A) {
    for (int i = 0; i < A->count; i++)
        *out++ = sf_set(A, i);
    return out;
}

cubelist_t close_cubelist(cubelist_t T, set_t* out) {
    *out++ = nullptr;
    cubelist_set_end(T, out);
    return T;
}

} // namespace

void free_cubelist(cubelist_t T) {
    free_cube(T[0]);
    MMfree(T);
}

cubelist_t cube1list(const set_family_t* A) {
    cubelist_t T = new_cubelist(A->count);
    return close_cubelist(T, append_cubes(T + 2, A));
}

cubelist_t cube2list(const set_family_t* A, const set_family_t* B) {
    cubelist_t T = new_cubelist(A->count + B->count);
    return close_cubelist(T, append_cubes(append_cubes(T + 2, A), B));
}

cubelist_t cube3list(const set_family_t* A, const set_family_t* B, const set_family_t* C) {
    cubelist_t T = new_cubelist(A->count + B->count + C->count);
    return close_cubelist(T, append_cubes(append_cubes(append_cubes(T + 2, A), B), C));
}

set_family_t* cubeunlist(const cubelist_t T) {
    int count = cubelist_count(T);
    set_family_t* A = sf_new(count, cube.num_parts);
    for (set_t* p = T + 2; *p; p++) {
        set_t q = sf_set(A, A->count++);
        q[0] = (unsigned int)(A->set_words - 1);
        set_or(q, *p, T[0]);
    }
    return A;
}

cubelist_t simplify_cubelist(cubelist_t T) {
    /* cubes equal outside the cofactor cube become neighbours */
    set_copy(cube.scratch[0], T[0]);
    int count = cubelist_count(T);
    qsort(T + 2, count, sizeof(set_t), d1_order);

    /* keep the first of each run */
    set_t* kept = T + 2;
    for (set_t* p = T + 2; *p; p++)
        if (p == T + 2 || d1_order(p, kept - 1) != 0)
            *kept++ = *p;
    return close_cubelist(T, kept);
}

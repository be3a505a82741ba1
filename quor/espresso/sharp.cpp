// Cover differences: the sharp product of two cubes and its disjoint form,
// their extensions to a cube against a cover and to two covers, and the
// cover of the same minterms in pairwise disjoint cubes.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

// Processor time at the start of the current cover sharp.
int start_time = 0;

namespace {

// Deepest level of the halving whose intersections are traced.
constexpr int sharp_trace_levels = 3;

void trace_sharp(int level, const set_family_t* T, const set_family_t* left,
                 const set_family_t* right) {
    if (!(debug & SHARP_DEBUG))
        return;
    printf("# SHARP[%d]: %4d = %4d x %4d, time = %s\n", level, T->count, left->count, right->count,
           util_print_time(util_cpu_time() - start_time));
    fflush(stdout);
}

// A new cover of the one cube c.
set_family_t* cover_of(const unsigned int* c) { return cover_of_union(c, c); }

// The difference of two covers' cubes merged into one cover: the sharp of
// each piece is pairwise intersected.
set_family_t* intersect_halves(set_family_t* left, set_family_t* right, int level) {
    set_family_t* T = cv_intersect(left, right);
    if (level <= sharp_trace_levels)
        trace_sharp(level, T, left, right);
    sf_free(left);
    sf_free(right);
    return T;
}

} // namespace

set_family_t* sharp(const unsigned int* a, const unsigned int* b) {
    if (!cdist0(a, b))
        return cover_of(a);

    /* per variable where a reaches outside b: a cut down to those parts */
    set_t d = set_diff(cube.scratch[0], a, b);
    set_t temp = cube.scratch[1];
    set_family_t* T = new_cover(cube.num_vars);
    for (int v = 0; v < cube.num_vars; v++) {
        set_t outside = set_and(temp, d, cube.var_parts[v]);
        if (setp_empty(outside))
            continue;
        set_t q = set_clear(cube.scratch[2], cube.num_parts);
        set_diff(q, a, cube.var_parts[v]);
        set_or(q, q, outside);
        T = sf_addset(T, q);
    }
    return T;
}

set_family_t* dsharp(const unsigned int* a, const unsigned int* b) {
    if (!cdist0(a, b))
        return cover_of(a);

    /* variable v from d, the ones before it from a AND b, the rest from a */
    set_t d = set_diff(cube.scratch[0], a, b);
    set_t both = set_and(new_cube(), a, b);
    set_t done = set_copy(new_cube(), cube.empty_cube);
    set_t q = new_cube();
    set_family_t* T = new_cover(cube.num_vars);
    for (int v = 0; v < cube.num_vars; v++) {
        if (setp_disjoint(d, cube.var_parts[v]))
            continue;
        set_clear(q, cube.num_parts);
        set_merge(q, both, a, done);
        set_merge(q, d, q, cube.var_parts[v]);
        T = sf_addset(T, q);
        set_or(done, done, cube.var_parts[v]);
    }
    free_cube(both);
    free_cube(done);
    free_cube(q);
    return T;
}

set_family_t* cb_sharp(const unsigned int* c, const set_family_t* B) {
    if (B->count == 0)
        return cover_of(c);
    if (B->count == 1)
        return sharp(c, sf_set(B, 0));
    start_time = util_cpu_time();
    int middle = (B->count - 1) / 2;
    set_family_t* left = cb_recur_sharp(c, B, 0, middle, 1);
    set_family_t* right = cb_recur_sharp(c, B, middle + 1, B->count - 1, 1);
    set_family_t* T = cv_intersect(left, right);
    trace_sharp(0, T, left, right);
    sf_free(left);
    sf_free(right);
    return T;
}

set_family_t* cb_recur_sharp(const unsigned int* c, const set_family_t* B, int first, int last,
                             int level) {
    if (first == last)
        return sharp(c, sf_set(B, first));
    int middle = (first + last) / 2;
    set_family_t* left = cb_recur_sharp(c, B, first, middle, level + 1);
    set_family_t* right = cb_recur_sharp(c, B, middle + 1, last, level + 1);
    return intersect_halves(left, right, level);
}

set_family_t* cv_sharp(const set_family_t* A, const set_family_t* B) {
    set_family_t* T = new_cover(0);
    for (int i = 0; i < A->count; i++)
        T = sf_union(T, cb_sharp(sf_set(A, i), B));
    return T;
}

set_family_t* cb_dsharp(const unsigned int* c, const set_family_t* B) {
    set_family_t* R = cover_of(c);
    for (int i = 0; i < B->count; i++) {
        set_family_t* next = cb1_dsharp(R, sf_set(B, i));
        sf_free(R);
        R = next;
    }
    return R;
}

set_family_t* cb1_dsharp(const set_family_t* A, const unsigned int* c) {
    set_family_t* T = new_cover(A->count);
    for (int i = 0; i < A->count; i++)
        T = sf_union(T, dsharp(sf_set(A, i), c));
    return T;
}

set_family_t* cv_dsharp(const set_family_t* A, const set_family_t* B) {
    set_family_t* T = new_cover(0);
    for (int i = 0; i < A->count; i++)
        T = sf_union(T, cb_dsharp(sf_set(A, i), B));
    return T;
}

set_family_t* make_disjoint(const set_family_t* A) {
    set_family_t* R = new_cover(0);
    for (int i = 0; i < A->count; i++)
        R = sf_append(R, cb_dsharp(sf_set(A, i), R));
    return R;
}

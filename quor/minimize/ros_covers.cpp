// Cover operations of the reduced off-sets: the complement of a list that a
// special case settles, the complement of a cube, the restriction of a cover
// in one variable and the product of two covers.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// The complement of a list whose column span is full.
set_family_t* complement_full_span(cubelist_t list) {
    massive_count(list);

    /* one active variable with every part covered: a tautology */
    if (cdata.active_vars == 1) {
        free_cubelist(list);
        return nc_new_cover(1);
    }

    /* a unate list: through the unate complement of its literal matrix */
    if (cdata.unate_vars == cdata.active_vars) {
        set_family_t* A = map_cover_to_unate(list);
        free_cubelist(list);
        unate_rows_produced = 0;
        A = unate_compl(A);
        set_family_t* R = map_unate_to_cover(A);
        sf_free(A);
        return R;
    }
    return complement(list);
}

} // namespace

set_family_t* nc_compl_special_cases(cubelist_t list) {
    set_t cof = list[0];

    /* no cube: everything */
    if (list[2] == nullptr) {
        free_cubelist(list);
        return nc_full_cover();
    }

    /* one cube: De Morgan */
    if (list[3] == nullptr) {
        set_or(cof, cof, list[2]);
        set_family_t* R = nc_compl_cube(cof);
        free_cubelist(list);
        return R;
    }

    /* a full row: nothing */
    for (set_t* p = list + 2; *p; p++)
        if (full_row(*p, cof)) {
            free_cubelist(list);
            return nc_new_cover(1);
        }

    /* the parts no cube holds: their literal, and the rest without them */
    set_t ceil = set_copy(new_cube(), cof);
    for (set_t* p = list + 2; *p; p++)
        set_or(ceil, ceil, *p);
    if (setp_equal(ceil, cube.full_cube)) {
        free_cube(ceil);
        return complement_full_span(list);
    }
    set_family_t* C = nc_compl_cube(ceil);
    set_t outside = set_diff(ceil, cube.full_cube, ceil);
    set_or(cof, cof, outside);
    free_cube(ceil);
    return sf_append(nc_compl_special_cases(list), C);
}

set_family_t* nc_compl_cube(const unsigned int* c) { return compl_cube(c); }

set_family_t* nc_sf_multiply(set_family_t* A, const unsigned int* c, int var) {
    const unsigned int* mask = cube.var_parts[var];
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        for (int w = cube.var_first_word[var]; w <= cube.var_last_word[var]; w++)
            p[w] &= c[w] | ~mask[w];
    }
    return A;
}

set_family_t* multiply2_sf(set_family_t* A, set_family_t* B) {
    if (A->count == 0) {
        sf_free(B);
        return A;
    }
    if (B->count == 0) {
        sf_free(A);
        return B;
    }
    A = sf_contain(A);
    B = sf_contain(B);
    if (A->sf_size != B->sf_size)
        fatal("multiply2_sf: sf_size mismatch");

    /* each cube of the larger with each cube of the smaller */
    const set_family_t* larger = A->count >= B->count ? A : B;
    const set_family_t* smaller = larger == A ? B : A;
    set_family_t* R = sf_new(A->count * B->count, A->sf_size);
    for (int i = 0; i < larger->count; i++)
        for (int j = 0; j < smaller->count; j++) {
            set_t r = sf_set(R, R->count++);
            r[0] = (unsigned int)(R->set_words - 1);
            set_and(r, sf_set(larger, i), sf_set(smaller, j));
        }
    sf_free(A);
    sf_free(B);
    return R;
}

// Complement of unate covers with a budget: result sets larger than the
// budget are not produced. The special cases of the complement of a cube
// list use it for unate lists.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// A new family holding copies of the sets of A disjoint from mask.
set_family_t* sets_without(const set_family_t* A, const unsigned int* mask) {
    set_family_t* B = sf_new(A->count, A->sf_size);
    for (int i = 0; i < A->count; i++)
        if (setp_disjoint(sf_set(A, i), mask))
            sf_addset(B, sf_set(A, i));
    return B;
}

} // namespace

set_family_t* ncp_unate_compl(set_family_t* F, int budget) {
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        put_set_stamp(p, set_ord(p));
    }
    return sf_rev_contain(ncp_unate_complement(F, budget));
}

set_family_t* ncp_unate_complement(set_family_t* F, int budget) {
    int size = F->sf_size;

    /* no set: one empty set; no budget left: nothing */
    if (F->count == 0) {
        sf_free(F);
        set_family_t* R = sf_new(1, size);
        set_clear(sf_set(R, R->count++), size);
        return R;
    }
    if (budget < 1) {
        F->count = 0;
        return F;
    }

    /* one set: one single-element set per element */
    if (F->count == 1) {
        set_t p = sf_set(F, 0);
        set_family_t* R = sf_new(set_ord(p), size);
        for (int e = 0; e < size; e++)
            if (is_in_set(p, e))
                set_insert(set_clear(sf_set(R, R->count++), size), e);
        sf_free(F);
        return R;
    }

    /* the smallest sets and their union */
    int smallest = set_stamp(sf_set(F, 0));
    for (int i = 1; i < F->count; i++)
        if (set_stamp(sf_set(F, i)) < smallest)
            smallest = set_stamp(sf_set(F, i));
    set_t U = set_new(size);
    for (int i = 0; i < F->count; i++)
        if (set_stamp(sf_set(F, i)) == smallest)
            set_or(U, U, sf_set(F, i));

    /* an empty set: nothing */
    if (smallest == 0) {
        set_free(U);
        F->count = 0;
        return F;
    }

    /* single elements: every result set holds all of them */
    if (smallest == 1) {
        int needed = set_ord(U);
        set_family_t* R;
        if (needed > budget) {
            R = sf_new(1, size);
        } else {
            R = ncp_unate_complement(sets_without(F, U), budget - needed);
            for (int i = 0; i < R->count; i++)
                set_or(sf_set(R, i), sf_set(R, i), U);
        }
        sf_free(F);
        set_free(U);
        return R;
    }

    /* otherwise split on the element most frequent in the smallest sets */
    int* counts = sf_count_restricted(F, U);
    int best = -1, best_count = 0;
    for (int e = 0; e < size; e++)
        if (counts[e] > best_count) {
            best = e;
            best_count = counts[e];
        }
    FREE(counts);
    if (best == -1)
        fatal("ncp_abs_select_restricted: should not have best_var == -1");

    /* the sets without it, complemented, each with it added */
    set_clear(U, size);
    set_insert(U, best);
    set_family_t* R = ncp_unate_complement(sets_without(F, U), budget - 1);
    for (int i = 0; i < R->count; i++)
        set_insert(sf_set(R, i), best);
    set_free(U);

    /* and every set with it removed */
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        if (is_in_set(p, best)) {
            set_remove(p, best);
            put_set_stamp(p, set_stamp(p) - 1);
        }
    }
    return sf_append(R, ncp_unate_complement(F, budget));
}

int ncp_compl_special_cases(cubelist_t list, set_family_t** result, int budget) {
    set_t cof = list[0];

    /* no cube: everything; one cube: De Morgan; a full row: nothing */
    if (list[2] == nullptr) {
        free_cubelist(list);
        *result = nc_full_cover();
        return 1;
    }
    if (list[3] == nullptr) {
        set_or(cof, cof, list[2]);
        *result = nc_compl_cube(cof);
        free_cubelist(list);
        return 1;
    }
    for (set_t* p = list + 2; *p; p++)
        if (full_row(*p, cof)) {
            free_cubelist(list);
            *result = nc_new_cover(1);
            return 1;
        }

    /* a column of zeros: its literal, plus the complement with it cofactored away */
    set_t span = set_copy(new_cube(), cof);
    for (set_t* p = list + 2; *p; p++)
        set_or(span, span, *p);
    if (!setp_equal(span, cube.full_cube)) {
        set_family_t* C = nc_compl_cube(span);
        set_t outside = set_diff(span, cube.full_cube, span);
        set_or(cof, cof, outside);
        free_cube(span);
        *result = sf_append(complement(list), C);
        return 1;
    }
    free_cube(span);

    /* a tautology; a unate list through the budgeted unate complement */
    massive_count(list);
    if (cdata.active_vars == 1) {
        free_cubelist(list);
        *result = nc_new_cover(1);
        return 1;
    }
    if (cdata.unate_vars == cdata.active_vars) {
        set_family_t* A = map_cover_to_unate(list);
        free_cubelist(list);
        A = ncp_unate_compl(A, budget);
        *result = map_unate_to_cover(A);
        sf_free(A);
        return 1;
    }
    return 0;
}

// Merging the results of the two halves of a binate split: restriction to
// the splitting cubes, distance-1 merge in the split variable and lifting.
#include <cstdio>
#include <cstdlib>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// A set array over the cubes of F, sorted so that cubes equal outside the
// mask in scratch entry 0 are neighbours.
set_t* d1_sorted_list(const set_family_t* F) {
    set_t* F1 = sf_list(F);
    qsort(F1, F->count, sizeof(set_t), d1_order);
    return F1;
}

void restrict_and_activate(set_family_t* F, const unsigned int* c) {
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        set_and(p, p, c);
        set_flag(p, ACTIVE_FLAG);
    }
}

} // namespace

set_family_t* compl_merge(const cubelist_t T, set_family_t* L, set_family_t* R, set_t cl, set_t cr,
                          int var, int lifting) {
    if (debug & COMPL_DEBUG) {
        printf("compl_merge: left %d, right %d\n", L->count, R->count);
        printf("%s (cl)\n%s (cr)\nLeft is\n", pc1(cl), pc2(cr));
        cprint(L);
        printf("Right is\n");
        cprint(R);
    }

    /* each half inside its splitting cube */
    restrict_and_activate(L, cl);
    restrict_and_activate(R, cr);

    /* cubes equal outside var become one */
    set_copy(cube.scratch[0], cube.var_parts[var]);
    set_t* L1 = d1_sorted_list(L);
    set_t* R1 = d1_sorted_list(R);
    for (set_t *pl = L1, *pr = R1; *pl && *pr;) {
        int order = d1_order(pl, pr);
        if (order == 0) {
            reset_flag(*pr, ACTIVE_FLAG);
            set_or(*pl, *pl, *pr);
            pr++;
        } else if (order > 0) {
            pr++;
        } else {
            pl++;
        }
    }

    /* lift cubes into the other half where they stay valid */
    if (lifting == 1 || lifting == 2) {
        set_family_t* T1 = cubeunlist(T);
        if (lifting == 1) {
            compl_lift_onset(L1, T1, cr, var);
            compl_lift_onset(R1, T1, cl, var);
        } else {
            compl_lift_onset_complex(L1, T1, var);
            compl_lift_onset_complex(R1, T1, var);
        }
        sf_free(T1);
    } else if (lifting == 0) {
        compl_lift(L1, R1, cr, var);
        compl_lift(R1, L1, cl, var);
    }
    FREE(L1);
    FREE(R1);

    /* every left cube, and the right cubes not merged away */
    set_family_t* result = new_cover(L->count + R->count);
    for (int i = 0; i < L->count; i++)
        sf_addset(result, sf_set(L, i));
    for (int i = 0; i < R->count; i++)
        if (test_flag(sf_set(R, i), ACTIVE_FLAG))
            sf_addset(result, sf_set(R, i));

    if (debug & COMPL_DEBUG) {
        printf("Result %d\n", result->count);
        if (verbose_debug)
            cprint(result);
    }
    sf_free(L);
    sf_free(R);
    return result;
}

void compl_lift(set_t* A1, set_t* B1, const unsigned int* bcube, int var) {
    const unsigned int* var_mask = cube.var_parts[var];
    set_t raise_part = set_and(cube.scratch[5], bcube, var_mask);
    set_t lift = cube.scratch[4];
    for (set_t* pa = A1; *pa; pa++) {
        set_t a = *pa;
        if (!test_flag(a, ACTIVE_FLAG))
            continue;
        /* a moved into bcube's parts of var */
        set_merge(lift, bcube, a, var_mask);
        for (set_t* pb = B1; *pb; pb++)
            if (setp_implies(lift, *pb)) {
                set_or(a, a, raise_part);
                break;
            }
    }
}

void compl_lift_onset(set_t* A1, const set_family_t* T, const unsigned int* bcube, int var) {
    set_t raise_part = set_and(cube.scratch[5], bcube, cube.var_parts[var]);
    set_t lift = cube.scratch[4];
    for (set_t* pa = A1; *pa; pa++) {
        set_t a = *pa;
        if (!test_flag(a, ACTIVE_FLAG))
            continue;
        /* a widened into bcube's parts of var, if it stays off the ON-set */
        set_or(lift, a, raise_part);
        bool hits_onset = false;
        for (int i = 0; i < T->count && !hits_onset; i++)
            hits_onset = cdist0(sf_set(T, i), lift);
        if (!hits_onset) {
            set_or(a, a, raise_part);
            set_flag(a, ACTIVE_FLAG);
        }
    }
}

void compl_lift_onset_complex(set_t* A1, const set_family_t* T, int var) {
    const unsigned int* var_mask = cube.var_parts[var];
    set_t lowered = new_cube();
    for (set_t* pa = A1; *pa; pa++) {
        set_t a = *pa;
        if (!test_flag(a, ACTIVE_FLAG))
            continue;
        /* the parts of var that some ON-set cube at distance 1 forbids */
        set_clear(lowered, cube.num_parts);
        for (int i = 0; i < T->count; i++) {
            set_t p = sf_set(T, i);
            int dist = cdist01(p, a);
            if (dist == 0)
                fatal("compl: ON-set and OFF-set are not orthogonal");
            if (dist == 1)
                force_lower(lowered, p, a);
        }
        for (int w = set_word_count(a); w > 0; w--)
            a[w] |= var_mask[w] & ~lowered[w];
    }
    free_cube(lowered);
}

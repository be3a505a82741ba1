// Expansion without complement: every cube is expanded into a prime against
// its reduced off-set, or, for small covers, straight to its overexpanded
// cube when nothing inside it blocks; the covered cubes then go.
#include <cstdio>

#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// Every cube of F contained in c gets the covered flag; c itself becomes a
// prime that is not covered.
void cover_within(set_family_t* F, set_t c) {
    for (int k = 0; k < F->count; k++) {
        set_t p = sf_set(F, k);
        if (setp_implies(p, c))
            set_flag(p, COVERED_FLAG);
    }
    reset_flag(c, COVERED_FLAG);
    set_flag(c, PRIME_FLAG);
}

// c takes its expansion RAISE; a prime that covered nothing and did not
// reach the overexpanded cube is not essential.
void take_expansion(set_t c, const unsigned int* RAISE, const unsigned int* OVEREXPANDED,
                    int num_covered) {
    if (debug & EXPAND_DEBUG)
        printf("EXPAND: %s (covered %d)\n", pc1(c), num_covered);
    set_copy(c, RAISE);
    set_flag(c, PRIME_FLAG);
    reset_flag(c, COVERED_FLAG);
    if (num_covered == 0 && !setp_equal(c, OVEREXPANDED))
        set_flag(c, NONESSEN_FLAG);
}

// The covered cubes go.
set_family_t* drop_covered(set_family_t* F) {
    F->active_sets = 0;
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        if (test_flag(p, COVERED_FLAG)) {
            reset_flag(p, ACTIVE_FLAG);
        } else {
            set_flag(p, ACTIVE_FLAG);
            F->active_sets++;
        }
    }
    if (F->active_sets < F->count)
        F = sf_inactive(F);
    return F;
}

// The union of the parts of every sparse variable.
set_t sparse_parts(set_t r) {
    set_clear(r, cube.num_parts);
    for (int v = 0; v < cube.num_vars; v++)
        if (cube.var_sparse[v])
            set_or(r, r, cube.var_parts[v]);
    return r;
}

} // namespace

set_family_t* ncp_expand(set_family_t* F, set_family_t* RC, int nonsparse) {
    /* rarely used parts first, the companion alike */
    if (RC)
        F = use_random_order ? nc_random_order(F, RC) : nc_mini_sort(F, &RC, ascend);
    else
        F = use_random_order ? random_order(F) : mini_sort(F, ascend);

    set_t RAISE = nc_tmp_cube[NC_RAISE], FREESET = nc_tmp_cube[NC_FREESET];
    set_t INIT_LOWER = nc_tmp_cube[NC_INIT_LOWER], SUPER_CUBE = nc_tmp_cube[NC_SUPER_CUBE];
    set_t OVEREXPANDED = nc_tmp_cube[NC_OVEREXPANDED];
    if (nonsparse)
        sparse_parts(INIT_LOWER);

    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), COVERED_FLAG | NONESSEN_FLAG);

    /* each cube not yet prime nor covered, against its reduced off-set */
    for (int i = 0; i < F->count; i++) {
        set_t c = sf_set(F, i);
        if (test_flag(c, PRIME_FLAG) || test_flag(c, COVERED_FLAG))
            continue;
        set_family_t* BB = get_ROS(i, F, RC);
        int num_covered;
        ncp_expand1(BB, F, RAISE, FREESET, OVEREXPANDED, SUPER_CUBE, INIT_LOWER, &num_covered, c);
        take_expansion(c, RAISE, OVEREXPANDED, num_covered);
    }

    F = drop_covered(F);
    if (RC)
        sf_free(RC);
    return F;
}

void ncp_expand1(set_family_t* BB, set_family_t* CC, set_t RAISE, set_t FREESET, set_t OVEREXPANDED,
                 set_t SUPER_CUBE, const unsigned int* INIT_LOWER, int* num_covered, set_t c) {
    if (debug & EXPAND1_DEBUG)
        printf("\nEXPAND1:    \t%s\n", pc1(c));

    /* c must not cover itself */
    set_flag(c, PRIME_FLAG);
    setup_BB_CC(BB, CC);

    /* nothing raised or lowered yet */
    *num_covered = 0;
    set_copy(SUPER_CUBE, c);
    set_copy(RAISE, c);
    set_diff(FREESET, cube.full_cube, RAISE);
    if (!setp_empty(INIT_LOWER)) {
        set_diff(FREESET, FREESET, INIT_LOWER);
        elim_lowering(BB, CC, RAISE, FREESET);
    }

    /* the parts that must be lowered; the largest reachable cube */
    essen_parts(BB, CC, RAISE, FREESET);
    set_or(OVEREXPANDED, RAISE, FREESET);

    /* cover what can be covered, then lower against what still blocks */
    if (CC->active_sets > 0)
        select_feasible(BB, CC, RAISE, FREESET, SUPER_CUBE, num_covered);
    while (BB->active_sets > 0)
        mincov(BB, RAISE, FREESET);

    /* every part still free is raised */
    set_or(RAISE, RAISE, FREESET);
}

set_family_t* nc_first_expand(set_family_t* F, int nonsparse) {
    F = use_random_order ? random_order(F) : mini_sort(F, ascend);
    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), COVERED_FLAG | NONESSEN_FLAG);

    set_t RAISE = nc_tmp_cube[NC_RAISE], FREESET = nc_tmp_cube[NC_FREESET];
    set_t SUPER_CUBE = nc_tmp_cube[NC_SUPER_CUBE], OVEREXPANDED = nc_tmp_cube[NC_OVEREXPANDED];
    set_t OC = nc_tmp_cube[NC_OC], INIT_LOWER = nc_tmp_cube[NC_OC_LOWER];
    set_t sparse = new_cube();
    if (nonsparse)
        sparse_parts(sparse);

    for (int i = 0; i < F->count; i++) {
        set_t c = sf_set(F, i);
        if (test_flag(c, PRIME_FLAG) || test_flag(c, COVERED_FLAG))
            continue;

        /* the overexpanded cube, the sparse variables kept as they are */
        get_OC(c, OC, nullptr);
        if (nonsparse) {
            set_t kept_low = set_diff(INIT_LOWER, sparse, c);
            set_diff(OC, OC, kept_low);
        }
        if (setp_equal(c, OC)) {
            cover_within(F, c);
            continue;
        }

        /* nothing blocks inside it: c becomes it */
        set_family_t* BB = get_ROS1(c, OC, root);
        if (BB->count == 0) {
            set_copy(c, OC);
            cover_within(F, c);
            sf_free(BB);
            continue;
        }

        /* otherwise expanded inside it */
        set_diff(INIT_LOWER, cube.full_cube, OC);
        int num_covered;
        expand1(BB, F, RAISE, FREESET, OVEREXPANDED, SUPER_CUBE, INIT_LOWER, &num_covered, c);
        sf_free(BB);
        take_expansion(c, RAISE, OVEREXPANDED, num_covered);
    }
    free_cube(sparse);
    return drop_covered(F);
}

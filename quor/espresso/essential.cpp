// Essential primes: the primes every cover must hold, found through the
// consensus terms of each candidate with the rest of the cover.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

set_family_t* essential(set_family_t** F_io, set_family_t** D_io) {
    set_family_t *F = *F_io, *D = *D_io;
    sf_active(F);
    set_family_t* E = new_cover(10);

    /* only relatively essential primes not known to be inessential */
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        if (!test_flag(p, RELESSEN_FLAG) || test_flag(p, NONESSEN_FLAG))
            continue;
        if (!essen_cube(F, D, p))
            continue;
        if (debug & ESSEN_DEBUG)
            printf("ESSENTIAL: %s\n", pc1(p));
        E = sf_addset(E, p);
        reset_flag(p, ACTIVE_FLAG);
        F->active_sets--;
    }

    /* the essentials leave F and join D */
    *F_io = sf_inactive(F);
    *D_io = sf_join(D, E);
    sf_free(D);
    return E;
}

int essen_cube(const set_family_t* F, const set_family_t* D, const unsigned int* c) {
    /* c is essential when the consensus terms around it leave it uncovered */
    set_family_t* FD = sf_join(F, D);
    set_family_t* H = cb_consensus(FD, c);
    sf_free(FD);
    cubelist_t HD = cube2list(H, D);
    int essential = !cube_is_covered(HD, c);
    free_cubelist(HD);
    sf_free(H);
    return essential;
}

set_family_t* cb_consensus(const set_family_t* T, const unsigned int* c) {
    set_family_t* R = new_cover(2 * T->count + 1);
    set_t term = new_cube();
    for (int i = 0; i < T->count; i++) {
        const unsigned int* p = sf_set(T, i);
        if (p == c)
            continue;
        switch (cdist01(p, c)) {
        case 0:
            R = cb_consensus_dist0(R, p, c);
            break;
        case 1:
            consensus(term, p, c);
            R = sf_addset(R, term);
            break;
        default:
            break;
        }
    }
    free_cube(term);
    return R;
}

set_family_t* cb_consensus_dist0(set_family_t* R, const unsigned int* p, const unsigned int* c) {
    if (setp_implies(p, c))
        return R;

    /* the part of p outside c, and the part inside */
    set_t outside = set_diff(cube.scratch[0], p, c);
    set_t inside = set_and(cube.scratch[1], p, c);
    set_t term = cube.scratch[2];
    int added = 0;
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
        if (!setp_disjoint(outside, cube.var_parts[v])) {
            R = sf_addset(R, set_merge(term, c, inside, cube.var_parts[v]));
            added = 1;
        }
    if (!added && cube.num_binary_vars > 0)
        R = sf_addset(R, inside);
    return R;
}

// Last gasp and super gasp: after the main loop stops gaining, every cube is
// reduced on its own and the reductions are expanded towards each other (or
// into all their primes) in search of a smaller cover.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

// Reduces every cube against the unreduced F and D, so the result does not depend on order. Two
// cubes may both give up a part they share, so G need not be a cover and only supplies candidates
// to add to F. One cube is added per cube of F, in order, and expand1_gasp relies on the matching
// indices.
set_family_t* reduce_gasp(const set_family_t* F, const set_family_t* D) {
    set_family_t* G = new_cover(F->count);
    cubelist_t FD = cube2list(F, D);
    for (int i = 0; i < F->count; i++) {
        /* each cube against the others unreduced */
        const unsigned int* p = sf_set(F, i);
        set_t c = reduce_cube(FD, p);
        if (setp_empty(c))
            fatal("empty reduction in reduce_gasp, shouldn't happen");
        if (setp_equal(c, p)) {
            G = sf_addset(G, p);
        } else {
            // The cleared flag lets expand1_gasp try to cover this cube; cubes that did not shrink
            // and are flagged prime are left out there.
            reset_flag(c, PRIME_FLAG);
            G = sf_addset(G, c);
        }
        if (debug & GASP_DEBUG)
            printf("REDUCE_GASP: %s reduced to %s\n", pc1(p), pc2(c));
        free_cube(c);
    }
    free_cubelist(FD);
    return G;
}

// Looks for cubes that could replace i1 and one other cube: if a cover of 10 holds such a pair,
// one new cube for both leaves 9. F holds the reduced cubes and F0 the unreduced ones, under the
// same indices. The active flags of F and R are overwritten.
void expand1_gasp(set_family_t* F, const set_family_t* D, set_family_t* R, const set_family_t* F0,
                  int i1, set_family_t** G) {
    if (debug & EXPAND1_DEBUG)
        printf("\nEXPAND1_GASP:    \t%s\n", pc1(sf_set(F, i1)));

    /* every OFF-set cube blocks; the reduced cubes other than i1 may be covered */
    R->active_sets = R->count;
    for (int i = 0; i < R->count; i++)
        set_flag(sf_set(R, i), ACTIVE_FLAG);
    F->active_sets = 0;
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        if (i == i1 || test_flag(p, PRIME_FLAG)) {
            reset_flag(p, ACTIVE_FLAG);
        } else {
            set_flag(p, ACTIVE_FLAG);
            F->active_sets++;
        }
    }

    /* cube i1 raised as far as nothing forces */
    set_t RAISE = set_copy(new_cube(), sf_set(F, i1));
    set_t FREESET = set_diff(new_cube(), cube.full_cube, RAISE);
    set_t lowering = new_cube(), term = new_cube();
    essen_parts(R, F, RAISE, FREESET);
    essen_raising(R, RAISE, FREESET);

    /* each cube it could cover, reduced against the cover with i1 reduced */
    for (int i2 = 0; i2 < F->count; i2++) {
        set_t c2 = sf_set(F, i2);
        if (!test_flag(c2, ACTIVE_FLAG))
            continue;
        if (!setp_implies(c2, RAISE) && !feasibly_covered(R, c2, RAISE, lowering))
            continue;
        // With i1 reduced, cube i2 must also keep what i1 gave up, so it is reduced again from its
        // full form in F0. The result can differ from c2, hence the second feasibility test.
        set_family_t* F1 = sf_save(F0);
        set_copy(sf_set(F1, i1), sf_set(F, i1));
        cubelist_t FD = cube2list(F1, D);
        set_t c2_reduced = reduce_cube(FD, sf_set(F1, i2));
        free_cubelist(FD);
        sf_free(F1);
        if (feasibly_covered(R, c2_reduced, RAISE, lowering)) {
            set_or(term, RAISE, c2_reduced);
            // expand passes over cubes flagged prime, and this one has still to be raised.
            reset_flag(term, PRIME_FLAG);
            *G = sf_addset(*G, term);
        }
        free_cube(c2_reduced);
    }

    free_cube(RAISE);
    free_cube(FREESET);
    free_cube(lowering);
    free_cube(term);
}

set_family_t* expand_gasp(set_family_t* F, const set_family_t* D, set_family_t* R,
                          const set_family_t* F0) {
    set_family_t* G = new_cover(10);
    for (int i = 0; i < F->count; i++)
        expand1_gasp(F, D, R, F0, i, &G);
    // A pair can yield the same cube from either side, so duplicates go before the expansion.
    return expand(sf_dupl(G), R, 0);
}

// Takes over G: it is freed here when empty, and F then comes back unchanged, which ends the loop
// in improve.
set_family_t* irred_gasp(set_family_t* F, set_family_t* D, set_family_t* G) {
    if (G->count == 0) {
        sf_free(G);
        return F;
    }
    return irredundant(sf_append(F, G), D);
}

set_family_t* last_gasp(set_family_t* F, set_family_t* D, set_family_t* R, cost_t* cost) {
    int start = util_cpu_time();
    set_family_t* G = reduce_gasp(F, D);
    totals(start, GREDUCE_TIME, G, cost);

    start = util_cpu_time();
    set_family_t* G1 = expand_gasp(G, D, R, F);
    totals(start, GEXPAND_TIME, G1, cost);
    sf_free(G);

    start = util_cpu_time();
    // The old F stays among the candidates, so coverage never rests on the new primes alone.
    F = irred_gasp(F, D, G1);
    totals(start, GIRRED_TIME, F, cost);
    return F;
}

set_family_t* super_gasp(set_family_t* F, set_family_t* D, set_family_t* R, cost_t* cost) {
    int start = util_cpu_time();
    set_family_t* G = reduce_gasp(F, D);
    totals(start, GREDUCE_TIME, G, cost);

    start = util_cpu_time();
    set_family_t* G1 = all_primes(G, R);
    totals(start, GEXPAND_TIME, G1, cost);
    sf_free(G);

    start = util_cpu_time();
    // The primes found may include cubes already in F.
    F = sf_dupl(sf_append(F, G1));
    if (trace)
        print_trace(F, "NEWPRIMES", util_cpu_time() - start);

    start = util_cpu_time();
    F = irredundant(F, D);
    totals(start, IRRED_TIME, F, cost);
    return F;
}

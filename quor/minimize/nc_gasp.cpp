// Last gasp and super gasp without complement: every cube is reduced on its
// own and the reductions are expanded against reduced off-sets towards each
// other, or into all their primes, in search of a smaller cover.
#include <cstdio>

#include "minimize/minimize_internal.h"
#include "util/util.h"

// Cube i of the result always comes from cube i of F. nc_expand1_gasp depends on this alignment
// when it uses the same index in the reduced and the old cover.
set_family_t* nc_reduce_gasp(const set_family_t* F, const set_family_t* D) {
    set_family_t* G = nc_new_cover(F->count);
    cubelist_t list = cube2list(F, D);
    for (int i = 0; i < F->count; i++) {
        /* each cube against the others unreduced */
        const unsigned int* c = sf_set(F, i);
        set_t r = nc_reduce_cube(list, c);
        // A cube whose minterms all lie in the other cubes or D reduces to nothing, so F must hold
        // no such redundant cube on entry.
        if (setp_empty(r))
            fatal("empty reduction in nc_reduce_gasp, shouldn't happen");
        if (setp_equal(r, c)) {
            // The original is added with its flags: one marked prime is later no candidate in
            // nc_expand1_gasp and is taken as it stands by nc_all_primes.
            G = sf_addset(G, c);
        } else {
            reset_flag(r, PRIME_FLAG);
            G = sf_addset(G, r);
        }
        if (debug & GASP_DEBUG)
            printf("REDUCE_GASP: %s reduced to %s\n", pc1(c), pc2(r));
        free_cube(r);
    }
    free_cubelist(list);
    return G;
}

// Appends to *G one term for each cube k that a single cube can cover together with cube i,
// possibly none. F is the reduced cover and Fold the cover before it, index for index; G is passed
// by address because adding a cube may replace it.
void nc_expand1_gasp(set_family_t* F, const set_family_t* D, const set_family_t* Fold, int i,
                     set_family_t** G) {
    if (debug & EXPAND1_DEBUG)
        printf("\nEXPAND1_GASP:    \t%s\n", pc1(sf_set(F, i)));

    /* the reduced off-set blocks; the reduced cubes other than i may be covered */
    set_family_t* BB = get_ROS(i, F, nullptr);
    // The off-set belongs to the reduced off-set module and can come from its cache, so flags left
    // by an earlier use are reset here and BB is not freed.
    sf_active(BB);
    F->active_sets = 0;
    for (int k = 0; k < F->count; k++) {
        set_t p = sf_set(F, k);
        if (k == i || test_flag(p, PRIME_FLAG)) {
            reset_flag(p, ACTIVE_FLAG);
        } else {
            set_flag(p, ACTIVE_FLAG);
            F->active_sets++;
        }
    }

    /* cube i raised as far as nothing forces */
    set_t RAISE = set_copy(nc_tmp_cube[NC_GASP_RAISE], sf_set(F, i));
    set_t FREESET = set_diff(nc_tmp_cube[NC_GASP_FREESET], cube.full_cube, RAISE);
    set_t lowering = nc_tmp_cube[NC_GASP_LOWER], term = nc_tmp_cube[NC_GASP_TERM];
    essen_parts(BB, F, RAISE, FREESET);
    essen_raising(BB, RAISE, FREESET);

    /* each cube it could cover, reduced against the cover with cube i reduced */
    for (int k = 0; k < F->count; k++) {
        set_t m = sf_set(F, k);
        if (!test_flag(m, ACTIVE_FLAG))
            continue;
        if (!setp_implies(m, RAISE) && !feasibly_covered(BB, m, RAISE, lowering))
            continue;
        // Take a minterm that only old cubes i and k hold. Both independent reductions dropped it,
        // each counting on the other. With only i reduced in this copy, the new reduction of k
        // keeps it, so a cube over RAISE and that reduction can stand in for both.
        set_family_t* F1 = sf_save(Fold);
        set_copy(sf_set(F1, i), sf_set(F, i));
        cubelist_t list = cube2list(F1, D);
        set_t reduced = nc_reduce_cube(list, sf_set(F1, k));
        free_cubelist(list);
        sf_free(F1);
        // The new reduction can be larger than m, so passing the test above does not settle this
        // one.
        if (feasibly_covered(BB, reduced, RAISE, lowering)) {
            set_or(term, RAISE, reduced);
            // ncp_expand skips cubes flagged prime, and this term has yet to be expanded.
            reset_flag(term, PRIME_FLAG);
            *G = sf_addset(*G, term);
        }
        free_cube(reduced);
    }
}

set_family_t* nc_expand_gasp(set_family_t* F, const set_family_t* D, const set_family_t* Fold) {
    set_family_t* G = nc_new_cover(10);
    for (int i = 0; i < F->count; i++)
        nc_expand1_gasp(F, D, Fold, i, &G);
    // The pairs (i, k) and (k, i) can give the same term, so duplicates go before the expansion.
    return ncp_expand(sf_dupl(G), nullptr, 0);
}

set_family_t* nc_last_gasp(set_family_t* F, set_family_t* D, cost_t* cost) {
    int start = trace_clock();
    set_family_t* G1 = nc_reduce_gasp(F, D);
    totals(start, GREDUCE_TIME, G1, cost);

    start = trace_clock();
    set_family_t* G = nc_expand_gasp(G1, D, F);
    totals(start, GEXPAND_TIME, G, cost);
    sf_free(G1);

    start = trace_clock();
    // F has stayed unreduced up to here, so the new primes compete with the complete old cover.
    F = irred_gasp(F, D, G);
    totals(start, GIRRED_TIME, F, cost);
    return F;
}

set_family_t* nc_super_gasp(set_family_t* F, set_family_t* D, cost_t* cost) {
    int start = trace_clock();
    set_family_t* G1 = nc_reduce_gasp(F, D);
    totals(start, GREDUCE_TIME, G1, cost);

    start = trace_clock();
    set_family_t* G = nc_all_primes(G1);
    totals(start, GEXPAND_TIME, G, cost);
    sf_free(G1);

    start = trace_clock();
    // Primes that nc_all_primes passed through unchanged are also in F, and two reduced cubes can
    // share a prime; sf_dupl leaves one of each.
    F = sf_dupl(sf_append(F, G));
    if (trace)
        print_trace(F, "NEWPRIMES", util_cpu_time() - start);

    start = trace_clock();
    F = irredundant(F, D);
    totals(start, IRRED_TIME, F, cost);
    return F;
}

set_family_t* nc_all_primes(const set_family_t* F) {
    set_family_t* primes = nc_new_cover(F->count);
    set_t RAISE = nc_tmp_cube[NC_ALL_RAISE], FREESET = nc_tmp_cube[NC_ALL_FREESET];
    for (int i = 0; i < F->count; i++) {
        const unsigned int* c = sf_set(F, i);
        // No larger implicant contains a prime, so it is its own only expansion.
        if (test_flag(c, PRIME_FLAG)) {
            primes = sf_addset(primes, c);
            continue;
        }

        /* every prime containing c, against its off-set in the whole space */
        set_family_t* BB = get_ROS1(c, cube.full_cube, root);
        set_copy(RAISE, c);
        set_diff(FREESET, cube.full_cube, RAISE);
        // No cover is passed, since the aim is to list primes and not to cover other cubes.
        setup_BB_CC(BB, nullptr);
        essen_parts(BB, nullptr, RAISE, FREESET);
        primes = sf_append(primes, find_all_primes(BB, RAISE, FREESET));
        sf_free(BB);
    }
    return primes;
}

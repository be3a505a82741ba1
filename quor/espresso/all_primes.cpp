// Enumeration of every prime that contains a cube, through all minimal ways
// of lowering against the OFF-set.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

set_family_t* find_all_primes(set_family_t* blockers, const unsigned int* RAISE,
                              const unsigned int* FREESET) {
    /* nothing blocks: the one prime is the whole reachable cube (RAISE
       alone would be flagged prime without being one) */
    if (blockers->active_sets == 0) {
        set_family_t* P = new_cover(1);
        set_t p = set_or(set_copy(sf_set(P, P->count++), RAISE), RAISE, FREESET);
        set_flag(p, PRIME_FLAG);
        return P;
    }

    /* each minimal lowering that avoids every blocking cube gives a prime */
    set_family_t* B = blocking_lowerings(blockers, RAISE);
    B = sf_rev_contain(unravel(B, cube.num_binary_vars));
    set_family_t* P = exact_minimum_cover(B);
    for (int i = 0; i < P->count; i++) {
        set_t p = sf_set(P, i);
        set_diff(p, FREESET, p);
        set_or(p, p, RAISE);
        set_flag(p, PRIME_FLAG);
    }
    sf_free(B);
    return P;
}

set_family_t* all_primes(const set_family_t* F, set_family_t* R) {
    set_family_t* primes = new_cover(F->count);
    set_t RAISE = new_cube(), FREESET = new_cube();
    for (int i = 0; i < F->count; i++) {
        const unsigned int* p = sf_set(F, i);
        if (test_flag(p, PRIME_FLAG)) {
            primes = sf_addset(primes, p);
            continue;
        }
        set_copy(RAISE, p);
        set_diff(FREESET, cube.full_cube, RAISE);
        setup_BB_CC(R, nullptr);
        essen_parts(R, nullptr, RAISE, FREESET);
        primes = sf_append(primes, find_all_primes(R, RAISE, FREESET));
    }
    free_cube(RAISE);
    free_cube(FREESET);
    return primes;
}

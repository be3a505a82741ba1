// Expansion of the cubes of a cover into primes against the OFF-set, each
// raised so that it covers as many other cubes of the cover as it can.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Drops cube p from the active cubes of A.
inline void deactivate(set_family_t* A, set_t p) {
    reset_flag(p, ACTIVE_FLAG);
    A->active_sets--;
}

// Marks p covered by the expansion and adds it to the supercube.
inline void take_covered(set_family_t* coverable, set_t p, set_t supercube, int* covered_count) {
    (*covered_count)++;
    set_or(supercube, supercube, p);
    deactivate(coverable, p);
    set_flag(p, COVERED_FLAG);
}

// Picks among the feasibly covered cubes the one whose covering keeps the
// most of the others feasible, the one with fewer free parts among equals.
int best_feasible(set_t* feasible, const set_family_t* new_lower, int count,
                  const unsigned int* FREESET) {
    int best = -1, best_count = 0, best_size = 9999;
    for (int i = 0; i < count; i++) {
        int size = set_dist(feasible[i], FREESET);
        int still_feasible = 0;
        for (int j = 0; j < count; j++)
            if (setp_disjoint(sf_set(new_lower, i), feasible[j]))
                still_feasible++;
        if (still_feasible > best_count || (still_feasible == best_count && size < best_size)) {
            best = i;
            best_count = still_feasible;
            best_size = size;
        }
    }
    return best;
}

} // namespace

set_family_t* expand(set_family_t* F, set_family_t* R, int nonsparse) {
    /* rarely used parts first */
    F = use_random_order ? random_order(F) : mini_sort(F, ascend);

    /* the working cubes of every expansion */
    set_t RAISE = new_cube(), FREESET = new_cube(), forced_low = new_cube();
    set_t supercube = new_cube(), overexpanded = new_cube();
    if (nonsparse)
        for (int v = 0; v < cube.num_vars; v++)
            if (cube.var_sparse[v])
                set_or(forced_low, forced_low, cube.var_parts[v]);

    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), COVERED_FLAG | NONESSEN_FLAG);

    /* each cube not yet prime nor covered */
    for (int i = 0; i < F->count; i++) {
        set_t c = sf_set(F, i);
        if (test_flag(c, PRIME_FLAG) || test_flag(c, COVERED_FLAG))
            continue;
        int covered_count;
        expand1(R, F, RAISE, FREESET, overexpanded, supercube, forced_low, &covered_count, c);
        if (debug & EXPAND_DEBUG)
            printf("EXPAND: %s (covered %d)\n", pc1(c), covered_count);
        set_copy(c, RAISE);
        set_flag(c, PRIME_FLAG);
        reset_flag(c, COVERED_FLAG);
        if (covered_count == 0 && !setp_equal(c, overexpanded))
            set_flag(c, NONESSEN_FLAG);
    }

    /* the covered cubes go */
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

    free_cube(RAISE);
    free_cube(FREESET);
    free_cube(forced_low);
    free_cube(supercube);
    free_cube(overexpanded);
    return F;
}

void expand1(set_family_t* blockers, set_family_t* coverable, set_t RAISE, set_t FREESET,
             set_t overexpanded, set_t supercube, const unsigned int* forced_low,
             int* covered_count, set_t c) {
    if (debug & EXPAND1_DEBUG)
        printf("\nEXPAND1:    \t%s\n", pc1(c));

    /* c must not cover itself */
    set_flag(c, PRIME_FLAG);
    setup_BB_CC(blockers, coverable);

    /* nothing raised or lowered yet */
    *covered_count = 0;
    set_copy(supercube, c);
    set_copy(RAISE, c);
    set_diff(FREESET, cube.full_cube, RAISE);
    if (!setp_empty(forced_low)) {
        set_diff(FREESET, FREESET, forced_low);
        elim_lowering(blockers, coverable, RAISE, FREESET);
    }

    /* the parts that must be lowered; the largest reachable cube */
    essen_parts(blockers, coverable, RAISE, FREESET);
    set_or(overexpanded, RAISE, FREESET);

    /* cover what can be covered */
    if (coverable->active_sets > 0)
        select_feasible(blockers, coverable, RAISE, FREESET, supercube, covered_count);

    /* no cube can be covered any more: raise the most used free parts */
    while (coverable->active_sets > 0) {
        int part = most_frequent(coverable, FREESET);
        if (part < 0)
            break;
        set_insert(RAISE, part);
        set_remove(FREESET, part);
        essen_parts(blockers, coverable, RAISE, FREESET);
    }

    /* lower against the OFF-set cubes that still block */
    while (blockers->active_sets > 0)
        mincov(blockers, RAISE, FREESET);

    /* every part still free is raised */
    set_or(RAISE, RAISE, FREESET);
}

void setup_BB_CC(set_family_t* blockers, set_family_t* coverable) {
    blockers->active_sets = blockers->count;
    for (int i = 0; i < blockers->count; i++)
        set_flag(sf_set(blockers, i), ACTIVE_FLAG);

    if (coverable == nullptr)
        return;
    coverable->active_sets = 0;
    for (int i = 0; i < coverable->count; i++) {
        set_t p = sf_set(coverable, i);
        if (test_flag(p, COVERED_FLAG) || test_flag(p, PRIME_FLAG)) {
            reset_flag(p, ACTIVE_FLAG);
        } else {
            set_flag(p, ACTIVE_FLAG);
            coverable->active_sets++;
        }
    }
}

void essen_parts(set_family_t* blockers, set_family_t* coverable, set_t RAISE, set_t FREESET) {
    set_t lowered = set_clear(cube.scratch[0], cube.num_parts);

    /* an OFF-set cube one variable away forces its parts there low */
    for (int i = 0; i < blockers->count; i++) {
        set_t p = sf_set(blockers, i);
        if (!test_flag(p, ACTIVE_FLAG))
            continue;
        int distance = cdist01(p, RAISE);
        if (distance > 1)
            continue;
        if (distance == 0)
            fatal("ON-set and OFF-set are not orthogonal");
        force_lower(lowered, p, RAISE);
        deactivate(blockers, p);
    }

    if (!setp_empty(lowered)) {
        set_diff(FREESET, FREESET, lowered);
        elim_lowering(blockers, coverable, RAISE, FREESET);
    }
    if (debug & EXPAND1_DEBUG)
        printf("ESSEN_PARTS:\tRAISE=%s FREESET=%s\n", pc1(RAISE), pc2(FREESET));
}

void essen_raising(set_family_t* blockers, set_t RAISE, set_t FREESET) {
    /* the free parts in no active OFF-set cube */
    set_t raisable = set_clear(cube.scratch[0], cube.num_parts);
    for (int i = 0; i < blockers->count; i++) {
        set_t p = sf_set(blockers, i);
        if (test_flag(p, ACTIVE_FLAG))
            set_or(raisable, raisable, p);
    }
    set_diff(raisable, FREESET, raisable);

    set_or(RAISE, RAISE, raisable);
    set_diff(FREESET, FREESET, raisable);
    if (debug & EXPAND1_DEBUG)
        printf("ESSEN_RAISING:\tRAISE=%s FREESET=%s\n", pc1(RAISE), pc2(FREESET));
}

void elim_lowering(set_family_t* blockers, set_family_t* coverable, const unsigned int* RAISE,
                   set_t FREESET) {
    set_t reachable = set_or(cube.scratch[0], RAISE, FREESET);

    /* OFF-set cubes the expansion can no longer reach block nothing */
    for (int i = 0; i < blockers->count; i++) {
        set_t p = sf_set(blockers, i);
        if (test_flag(p, ACTIVE_FLAG) && !cdist0(p, reachable))
            deactivate(blockers, p);
    }

    /* cubes outside the reachable cube can no longer be covered */
    if (coverable == nullptr)
        return;
    for (int i = 0; i < coverable->count; i++) {
        set_t p = sf_set(coverable, i);
        if (test_flag(p, ACTIVE_FLAG) && !setp_implies(p, reachable))
            deactivate(coverable, p);
    }
}

int feasibly_covered(set_family_t* blockers, const unsigned int* c, const unsigned int* RAISE,
                     set_t lowering) {
    set_t raised = set_or(cube.scratch[0], RAISE, c);
    set_clear(lowering, cube.num_parts);
    for (int i = 0; i < blockers->count; i++) {
        set_t p = sf_set(blockers, i);
        if (!test_flag(p, ACTIVE_FLAG))
            continue;
        int distance = cdist01(p, raised);
        if (distance == 0)
            return 0;
        if (distance == 1)
            force_lower(lowering, p, raised);
    }
    return 1;
}

void select_feasible(set_family_t* blockers, set_family_t* coverable, set_t RAISE, set_t FREESET,
                     set_t supercube, int* covered_count) {
    /* the cubes that may be feasibly covered, each with its new lowering */
    set_t* feasible = ALLOC(set_t, coverable->active_sets);
    int count = 0;
    for (int i = 0; i < coverable->count; i++) {
        set_t p = sf_set(coverable, i);
        if (test_flag(p, ACTIVE_FLAG))
            feasible[count++] = p;
    }
    set_family_t* new_lower = new_cover(count);

    for (;;) {
        essen_raising(blockers, RAISE, FREESET);

        /* cover the cubes within RAISE, keep the feasibly covered ones */
        int kept = 0;
        for (int i = 0; i < count; i++) {
            set_t p = feasible[i];
            if (!test_flag(p, ACTIVE_FLAG))
                continue;
            if (setp_implies(p, RAISE))
                take_covered(coverable, p, supercube, covered_count);
            else if (feasibly_covered(blockers, p, RAISE, sf_set(new_lower, kept)))
                feasible[kept++] = p;
        }
        if (debug & EXPAND1_DEBUG)
            printf("SELECT_FEASIBLE: started with %d pfcc, ended with %d fcc\n", count, kept);
        count = kept;
        if (count == 0)
            break;

        /* cover the best one and lower what that forces */
        set_or(RAISE, RAISE, feasible[best_feasible(feasible, new_lower, count, FREESET)]);
        set_diff(FREESET, FREESET, RAISE);
        if (debug & EXPAND1_DEBUG)
            printf("FEASIBLE:  \tRAISE=%s FREESET=%s\n", pc1(RAISE), pc2(FREESET));
        essen_parts(blockers, coverable, RAISE, FREESET);
    }

    FREE(feasible);
    sf_free(new_lower);
}

int most_frequent(const set_family_t* coverable, const unsigned int* FREESET) {
    if (setp_empty(FREESET))
        return -1;

    /* active cubes holding each free part */
    int* count = ALLOC(int, cube.num_parts);
    for (int i = 0; i < cube.num_parts; i++)
        count[i] = 0;
    if (coverable)
        for (int i = 0; i < coverable->count; i++) {
            const unsigned int* p = sf_set(coverable, i);
            if (!test_flag(p, ACTIVE_FLAG))
                continue;
            for (int w = set_word_count(p); w > 0; w--)
                for (unsigned int bits = p[w] & FREESET[w]; bits; bits &= bits - 1)
                    count[(w - 1) * 32 + __builtin_ctz(bits)]++;
        }

    /* the lowest of the most used */
    int best = -1;
    for (int i = 0; i < cube.num_parts; i++)
        if (is_in_set(FREESET, i) && (best < 0 || count[i] > count[best]))
            best = i;
    FREE(count);
    return best;
}

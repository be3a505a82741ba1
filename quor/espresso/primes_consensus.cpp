// Every prime implicant of a cover, by splitting on a binate variable and
// joining the primes of the two halves with their pairwise consensus terms.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Consensus terms gathered before a chunk is made containment-free.
constexpr int chunk_size = 500;

// The cubes of A ANDed with c; cubes left without a part of some variable
// are dropped. Returns A.
set_family_t* and_with_cube(set_family_t* A, const unsigned int* c) {
    int kept = 0;
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        set_and(p, p, c);
        if (cdist(p, cube.full_cube) > 0)
            continue;
        if (kept != i)
            set_copy(sf_set(A, kept), p);
        kept++;
    }
    A->count = kept;
    A->active_sets = 0;
    return A;
}

// The primes of the whole from the primes L of the left half and R of the
// right half: the maximal cubes among L, R and their consensus terms.
// Consumes L and R.
set_family_t* primes_merge(set_family_t* L, set_family_t* R) {
    set_family_t* S = sf_contain(sf_join(L, R));
    set_family_t* chunk = new_cover(chunk_size);
    for (int i = 0; i < L->count; i++)
        for (int j = 0; j < R->count; j++) {
            const unsigned int *l = sf_set(L, i), *r = sf_set(R, j);
            if (cdist01(l, r) != 1)
                continue;
            consensus(sf_set(chunk, chunk->count++), l, r);
            if (chunk->count == chunk->capacity) {
                S = sf_union(S, sf_contain(chunk));
                chunk = new_cover(chunk_size);
            }
        }
    sf_free(L);
    sf_free(R);
    return sf_union(S, sf_contain(chunk));
}

} // namespace

set_family_t* primes_consensus(cubelist_t T) {
    set_t cof = T[0];

    /* no cube: no prime */
    if (T[2] == nullptr) {
        free_cubelist(T);
        return new_cover(0);
    }

    /* one cube: it is the prime */
    if (T[3] == nullptr) {
        set_family_t* P = cover_of_union(cof, T[2]);
        free_cubelist(T);
        return P;
    }

    /* a full row: the full cube is the one prime */
    if (has_full_row(T)) {
        free_cubelist(T);
        return full_cover();
    }

    /* a column of zeros: the primes of the rest, within the span */
    set_t span = column_span(T, new_cube());
    if (!setp_equal(span, cube.full_cube)) {
        add_missing_parts(T, span);
        set_family_t* P = primes_consensus(T);
        for (int i = 0; i < P->count; i++) {
            set_t p = sf_set(P, i);
            set_and(p, p, span);
        }
        free_cube(span);
        return P;
    }
    free_cube(span);

    /* one active variable covers everything; a unate cover's primes are
       its maximal cubes */
    massive_count(T);
    if (cdata.active_vars == 1) {
        free_cubelist(T);
        return full_cover();
    }
    if (cdata.unate_vars == cdata.active_vars) {
        set_family_t* P = sf_contain(cubeunlist(T));
        free_cubelist(T);
        return P;
    }

    /* split on a binate variable and merge the primes of the halves */
    set_t cl = new_cube(), cr = new_cube();
    int var = binate_split_select(T, cl, cr, COMPL_DEBUG);
    set_family_t* L = and_with_cube(primes_consensus(scofactor(T, cl, var)), cl);
    set_family_t* R = and_with_cube(primes_consensus(scofactor(T, cr, var)), cr);
    set_family_t* P = primes_merge(L, R);
    free_cube(cl);
    free_cube(cr);
    free_cubelist(T);
    return P;
}

// All minimal coverings of a unate family, through balanced pairwise
// intersections of the ways to avoid each set, and the intersection of two
// families.
#include <cstdio>

#include "espresso/espresso.h"
#include "util/util.h"

namespace {

// Sets gathered before a chunk is made containment-free.
constexpr int chunk_size = 500;

// The families waiting to be intersected, with their levels: equal levels
// pair up as in a binary counter, so at most one entry per level plus the
// one being pushed is ever held.
constexpr int stack_size = 40;

struct pending_t {
    set_family_t* family;
    int level;
};

// For every element of p, the full set without it.
set_family_t* avoiding(const unsigned int* p, int size) {
    set_family_t* A = sf_new(set_ord(p), size);
    for (int i = 0; i < size; i++)
        if (is_in_set(p, i)) {
            set_t s = set_fill(sf_set(A, A->count++), size);
            set_remove(s, i);
        }
    return A;
}

// T made containment-free and joined to the saved part S (may be null).
set_family_t* add_chunk(set_family_t* S, set_family_t* T) {
    T = sf_contain(T);
    return S ? sf_union(S, T) : T;
}

} // namespace

set_family_t* exact_minimum_cover(const set_family_t* T) {
    if (T->count == 0)
        return sf_new(1, T->sf_size);

    int start = util_cpu_time();
    int depth = 0;
    for (int n = T->count; n > 0; n >>= 1)
        depth++;
    set_family_t* sorted = lex_sort(sf_save(T));

    /* the sets avoiding every set of T, merged in a balanced order */
    pending_t stack[stack_size];
    int top = 0;
    stack[top].family = sf_new(1, T->sf_size);
    set_fill(sf_set(stack[top].family, stack[top].family->count++), T->sf_size);
    stack[top++].level = depth;
    for (int i = 0; i < sorted->count; i++) {
        stack[top].family = avoiding(sf_set(sorted, i), T->sf_size);
        stack[top++].level = depth;
        int last = i == sorted->count - 1;
        while (top >= 2 && (stack[top - 1].level == stack[top - 2].level || last)) {
            pending_t &a = stack[top - 1], &b = stack[top - 2];
            set_family_t* both = unate_intersect(a.family, b.family, 0);
            int level = (a.level < b.level ? a.level : b.level) - 1;
            if ((debug & MINCOV_DEBUG) && level < 10) {
                printf("# EXACT_MINCOV[%d]: %4d = %4d x %4d, time = %s\n", level, both->count,
                       a.family->count, b.family->count, util_print_time(util_cpu_time() - start));
                fflush(stdout);
            }
            sf_free(a.family);
            sf_free(b.family);
            top -= 2;
            stack[top].family = both;
            stack[top++].level = level;
        }
    }

    /* the complements of the maximal avoiding sets are the minimal coverings */
    set_family_t* coverings = stack[0].family;
    set_t full = set_fill(set_new(T->sf_size), T->sf_size);
    for (int i = 0; i < coverings->count; i++) {
        set_t p = sf_set(coverings, i);
        set_diff(p, full, p);
    }
    set_free(full);
    if (debug & MINCOV1_DEBUG) {
        printf("MINCOV: family of all minimal coverings is\n");
        sf_print(coverings);
    }
    sf_free(sorted);
    return coverings;
}

set_family_t* unate_intersect(const set_family_t* A, const set_family_t* B, int largest_only) {
    set_family_t* T = sf_new(chunk_size, A->sf_size);
    set_family_t* S = nullptr;
    int best = -1;
    for (int i = 0; i < A->count; i++)
        for (int j = 0; j < B->count; j++) {
            set_t x = sf_set(T, T->count);
            x[0] = (unsigned int)(T->set_words - 1);
            if (!set_andp(x, sf_set(A, i), sf_set(B, j)))
                continue;

            /* only the largest intersections, when asked */
            if (largest_only) {
                int size = set_ord(x);
                if (size < best)
                    continue;
                if (size > best) {
                    if (S) {
                        sf_free(S);
                        S = nullptr;
                    }
                    if (T->count > 0)
                        set_copy(sf_set(T, 0), x);
                    T->count = 0;
                    best = size;
                }
            }

            if (++T->count == T->capacity) {
                S = add_chunk(S, T);
                T = sf_new(chunk_size, A->sf_size);
            }
        }
    return add_chunk(S, T);
}

// The last step of an expansion: lowering against the OFF-set cubes that
// still block, through a small covering problem or one part at a time.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "mincov/mincov.h"
#include "sparse/sparse.h"

namespace {

// Above this many covering rows (counted after splitting the multiple-valued
// variables) the lowering is done one part at a time.
constexpr int exact_lowering_limit = 500;

// 1 when splitting the multiple-valued variables of B's sets into single
// parts keeps the covering problem within the limit.
int small_enough(const set_family_t* B) {
    int rows = 0;
    for (int i = 0; i < B->count; i++) {
        const unsigned int* p = sf_set(B, i);
        int expansion = 1;
        for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
            int parts = set_dist(p, cube.var_parts[v]);
            if (parts > 1 && (expansion *= parts) > exact_lowering_limit)
                return 0;
        }
        if ((rows += expansion) > exact_lowering_limit)
            return 0;
    }
    return 1;
}

} // namespace

set_family_t* blocking_lowerings(set_family_t* blockers, const unsigned int* RAISE) {
    set_family_t* B = new_cover(blockers->active_sets);
    for (int i = 0; i < blockers->count; i++) {
        const unsigned int* p = sf_set(blockers, i);
        if (test_flag(p, ACTIVE_FLAG)) {
            set_t lowering = set_clear(sf_set(B, B->count++), cube.num_parts);
            force_lower(lowering, p, RAISE);
        }
    }
    return B;
}

void mincov(set_family_t* blockers, set_t RAISE, set_t FREESET) {
    set_family_t* B = blocking_lowerings(blockers, RAISE);

    /* too large: raise the lowest free part and look again */
    if (!small_enough(B)) {
        sf_free(B);
        int part = most_frequent(nullptr, FREESET);
        if (part < 0) // a blocking cube inside the reachable cube
            fatal("ON-set and OFF-set are not orthogonal");
        set_insert(RAISE, part);
        set_remove(FREESET, part);
        essen_parts(blockers, nullptr, RAISE, FREESET);
        return;
    }

    /* the fewest parts to lower so that every blocking cube is avoided */
    B = unravel(B, cube.num_binary_vars);
    set_t lowered = do_sm_minimum_cover(B);
    set_t raised = set_diff(cube.scratch[0], FREESET, lowered);
    set_or(RAISE, RAISE, raised);
    set_clear(FREESET, cube.num_parts);
    blockers->active_sets = 0;
    if (debug & EXPAND1_DEBUG)
        printf("MINCOV:    \tRAISE=%s FREESET=%s\n", pc1(RAISE), pc2(FREESET));
    sf_free(B);
    set_free(lowered);
}

set_t do_sm_minimum_cover(const set_family_t* A) {
    sm_matrix_t* M = sm_allocate();
    for (int i = 0; i < A->count; i++) {
        const unsigned int* p = sf_set(A, i);
        for (int w = set_word_count(p); w > 0; w--)
            for (unsigned int bits = p[w]; bits; bits &= bits - 1)
                sm_insert(M, i, (w - 1) * 32 + __builtin_ctz(bits));
    }

    sm_row_t* chosen = sm_minimum_cover(M, nullptr, 1, 0);
    set_t cover = set_new(A->sf_size);
    for (sm_element_t* e = chosen->first_col; e; e = e->next_col)
        set_insert(cover, e->col_num);
    sm_row_free(chosen);
    sm_free_space(M);
    return cover;
}

// Greedy merging of the cubes of the don't-care simplification into larger
// cubes that stay clear of the reduced off-set, and the expansion of each
// cube to the largest cube that off-set allows.
#include <cstdlib>

#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// The binary variables in which a holds a single literal and b differs.
int differing_literals(const unsigned int* a, const unsigned int* b) {
    int count = 0;
    for (int v = 0; v < cube.num_binary_vars; v++) {
        int value = nc_binary_value(a, v);
        if ((value == 1 || value == 2) && nc_binary_value(b, v) != value)
            count++;
    }
    return count;
}

// 1 when c meets some cube of F.
int meets(const unsigned int* c, const set_family_t* F) {
    for (int i = 0; i < F->count; i++)
        if (cdist0(c, sf_set(F, i)))
            return 1;
    return 0;
}

} // namespace

int cube_order(const unsigned int* c) {
    int free_vars = 0;
    for (int v = 0; v < cube.num_binary_vars; v++)
        free_vars += nc_binary_value(c, v) == 3;
    return free_vars;
}

int mydescend(const void* a, const void* b) {
    int order_a = cube_order(*(const set_t*)a), order_b = cube_order(*(const set_t*)b);
    if (order_a < order_b)
        return 1;
    if (order_a > order_b)
        return -1;
    return 0;
}

int literals_to_raise(const unsigned int* a, const unsigned int* b) {
    return differing_literals(a, b);
}

int is_orthagonal(const unsigned int* c, const set_family_t* F) { return !meets(c, F); }

set_family_t* myexpand(set_family_t* G, int limit) {
    /* cubes with more free variables first, all of them active */
    set_t* order = sf_list(G);
    qsort(order, G->count, sizeof(set_t), mydescend);
    set_family_t* S = sf_unlist(order, G->count, G->sf_size);
    sf_active(S);
    set_family_t* R = nc_new_cover(10);

    set_t base = new_cube(), m = new_cube();
    for (int i = 0; i < S->count; i++) {
        set_t q = sf_set(S, i);
        if (!test_flag(q, ACTIVE_FLAG))
            continue;
        reset_flag(q, ACTIVE_FLAG);
        set_copy(base, q);
        set_copy(m, q);

        /* each active cube close enough to the base joins when the union stays clear */
        for (int j = 0; j < S->count; j++) {
            set_t r = sf_set(S, j);
            if (!test_flag(r, ACTIVE_FLAG) || differing_literals(base, r) >= limit)
                continue;
            set_or(m, m, r);
            if (meets(m, ROS)) {
                set_copy(m, q);
            } else {
                set_copy(q, m);
                reset_flag(r, ACTIVE_FLAG);
            }
        }
        R = sf_addset(R, m);
    }
    free_cube(base);
    free_cube(m);
    sf_free(G);
    sf_free(S);
    return R;
}

set_family_t* expand_to_largest(set_family_t* G, set_family_t* BB) {
    set_t RAISE = new_cube(), FREESET = new_cube();
    for (int i = 0; i < G->count; i++) {
        set_t c = sf_set(G, i);
        sf_active(BB);
        set_copy(RAISE, c);
        set_diff(FREESET, cube.full_cube, RAISE);
        essen_parts(BB, nullptr, RAISE, FREESET);
        while (BB->active_sets > 0)
            mincov(BB, RAISE, FREESET);
        set_or(c, RAISE, FREESET);
        set_flag(c, PRIME_FLAG);
        reset_flag(c, COVERED_FLAG);
    }
    free_cube(RAISE);
    free_cube(FREESET);
    return G;
}

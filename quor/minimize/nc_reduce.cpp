// Reduction without complement: each cube shrinks to the smallest cube that
// holds its minterms no other cube holds, through the smallest cube
// containing the complement of a cube list, with large lists pruned first;
// the cover before the reduction is kept as its unreduced companion.
#include <cstdio>

#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// The order of the next reduction: the reduction sort, then the weight sort,
// in turn (apart from the toggle of the main loop's reduction).
int toggle = 1;

// Depth of the debug trace of the smallest-cube computation.
int sccc_level = 0;

// Lists pruned before the column count: more than this many cubes at any
// level, or more than the second at every N_level-th level.
constexpr int prune_always = 200;
constexpr int prune_periodic = 50;

set_t full_copy() { return set_copy(new_cube(), cube.full_cube); }

// The smallest cube containing the complement of a unate list (or a list of
// one cube): the complement of each single-variable cube restricts it.
set_t sccc_of_unate(const cubelist_t list) {
    set_t result = full_copy();
    set_t with_cof = new_cube();
    for (set_t* p = list + 2; *p; p++)
        sccc_cube(result, set_or(with_cof, *p, list[0]));
    free_cube(with_cof);
    return result;
}

} // namespace

set_family_t* nc_reduce(set_family_t* F, set_family_t** RC, set_family_t* D) {
    /* the order alternates between calls */
    if (use_random_order) {
        F = random_order(F);
    } else {
        F = toggle ? sort_reduce(F) : mini_sort(F, descend);
        toggle = !toggle;
    }
    *RC = sf_save(F);

    /* each cube against the others as already reduced, and D */
    cubelist_t list = cube2list(F, D);
    bool emptied = false;
    for (int i = 0; i < F->count; i++) {
        set_t c = sf_set(F, i);
        set_t r = nc_sccc(cofactor(list, c), 1);
        set_and(r, r, c);
        if (setp_equal(r, c)) {
            set_flag(c, PRIME_FLAG | ACTIVE_FLAG);
        } else {
            if (debug & REDUCE_DEBUG)
                printf("REDUCE: %s to %s %s\n", pc1(c), pc2(r), util_print_time(util_cpu_time()));
            set_copy(c, r);
            reset_flag(c, PRIME_FLAG);
            if (setp_empty(r)) {
                reset_flag(c, ACTIVE_FLAG);
                emptied = true;
            } else {
                set_flag(c, ACTIVE_FLAG);
            }
        }
        free_cube(r);
    }
    free_cubelist(list);

    /* the companion loses the cubes that went, and stays aligned */
    if (emptied) {
        for (int i = 0; i < F->count; i++) {
            set_t q = sf_set(*RC, i);
            if (test_flag(sf_set(F, i), ACTIVE_FLAG))
                set_flag(q, ACTIVE_FLAG);
            else
                reset_flag(q, ACTIVE_FLAG);
        }
        F = sf_inactive(F);
        *RC = sf_inactive(*RC);
    }
    return F;
}

set_t nc_sccc(cubelist_t list, int level) {
    if (debug & REDUCE1_DEBUG)
        debug_print(list, "SCCC", sccc_level++);

    set_t result;
    if (nc_sccc_special_cases(list, &result, level) == 2) {
        /* split on the most binate variable, the right half first */
        set_t cl = new_cube(), cr = new_cube();
        int var = binate_split_select(list, cl, cr, REDUCE1_DEBUG);
        set_t right = nc_sccc(scofactor(list, cr, var), level + 1);
        set_t left = nc_sccc(scofactor(list, cl, var), level + 1);
        result = sccc_merge(left, right, cl, cr);
        free_cubelist(list);
    }

    if (debug & REDUCE1_DEBUG)
        printf("SCCC[%d]: result is %s\n", --sccc_level, pc1(result));
    return result;
}

int nc_sccc_special_cases(cubelist_t list, set_t* result, int level) {
    /* no cube: everything is complement */
    if (list[2] == nullptr) {
        *result = full_copy();
        free_cubelist(list);
        return 1;
    }

    /* a full row: no complement */
    for (set_t* p = list + 2; *p; p++)
        if (full_row(*p, list[0])) {
            *result = new_cube();
            free_cubelist(list);
            return 1;
        }

    /* large lists lose the cubes that cannot matter */
    int count = cubelist_count(list);
    if (count > prune_always || (count > prune_periodic && level % N_level == 0))
        rem_unnec_r_cubes(list);

    /* unate, or a single cube */
    massive_count(list);
    if (cdata.unate_vars == cdata.active_vars || cubelist_count(list) == 1) {
        *result = sccc_of_unate(list);
        free_cubelist(list);
        return 1;
    }

    /* a column of zeros */
    set_t span = set_copy(new_cube(), list[0]);
    for (set_t* p = list + 2; *p; p++)
        set_or(span, span, *p);
    if (!setp_equal(span, cube.full_cube)) {
        set_t outside = sccc_cube(full_copy(), span);
        if (setp_equal(outside, cube.full_cube)) {
            free_cube(span);
            *result = outside;
        } else {
            *result =
                sccc_merge(nc_sccc(cofactor(list, span), level + 1), full_copy(), span, outside);
        }
        free_cubelist(list);
        return 1;
    }
    free_cube(span);

    /* one active variable whose parts are all covered: a tautology */
    if (cdata.active_vars == 1) {
        *result = new_cube();
        free_cubelist(list);
        return 1;
    }

    /* independent components: the complement is their intersection */
    if (cdata.var_zero_count[cdata.split_var] < cubelist_count(list) / 2) {
        cubelist_t A, B;
        if (cubelist_partition(list, &A, &B, debug & REDUCE1_DEBUG)) {
            free_cubelist(list);
            *result = nc_sccc(A, level + 1);
            set_t other = nc_sccc(B, level + 1);
            set_and(*result, *result, other);
            free_cube(other);
            return 1;
        }
    }
    return 2;
}

void rem_unnec_r_cubes(cubelist_t list) {
    if (cubelist_count(list) < 2)
        return;

    /* t: the opposite of every literal all cubes share, free elsewhere */
    set_t k = set_copy(new_cube(), cube.full_cube);
    for (set_t* p = list + 2; *p; p++)
        set_and(k, k, *p);
    set_or(k, k, list[0]);
    set_t t = set_copy(new_cube(), cube.mv_parts);
    for (int v = 0; v < cube.num_binary_vars; v++) {
        int value = nc_binary_value(k, v);
        if (value == 1)
            set_insert(t, 2 * v + 1);
        else if (value == 2)
            set_insert(t, 2 * v);
        else
            set_or(t, t, cube.var_parts[v]);
    }

    /* with two such literals or more, the cubes two away from t go */
    if (cube.num_parts - set_ord(t) > 1) {
        set_t* kept = list + 2;
        for (set_t* p = list + 2; *p; p++)
            if (cdist01(*p, t) < 2)
                *kept++ = *p;
        nc_close_list(list, kept);
    }
    free_cube(k);
    free_cube(t);
}

set_t nc_reduce_cube(const cubelist_t list, const unsigned int* c) {
    set_t r = nc_sccc(cofactor(list, c), 1);
    return set_and(r, r, c);
}

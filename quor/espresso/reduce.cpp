// Reduction of the cubes of a cover: each cube shrinks to the smallest cube
// holding the minterms that no other cube (or don't-care) holds.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// The order of the next reduction: the reduction sort, then the weight sort,
// in turn.
int toggle = 1;

int sccc_level = 0;

// A new copy of the full cube.
set_t full_copy() { return set_copy(new_cube(), cube.full_cube); }

// T without cubes in the unate case: the complement of each cube that has a
// single active variable restricts the result.
set_t sccc_of_unate(const cubelist_t T) {
    set_t result = full_copy();
    set_t with_cof = cube.scratch[1];
    for (set_t* p = T + 2; *p; p++)
        sccc_cube(result, set_or(with_cof, *p, T[0]));
    return result;
}

// Cubes that all lie within span (a column of zeros): the complement's part
// outside span and the SCCC of the cofactor by span, merged.
set_t sccc_within_span(const cubelist_t T, set_t span) {
    set_t outside = sccc_cube(full_copy(), span);
    if (setp_equal(outside, cube.full_cube)) {
        free_cube(span);
        return outside;
    }
    return sccc_merge(sccc(cofactor(T, span)), full_copy(), span, outside);
}

} // namespace

set_family_t* reduce(set_family_t* F, const set_family_t* D) {
    /* the order alternates between calls */
    if (use_random_order) {
        F = random_order(F);
    } else {
        F = toggle ? sort_reduce(F) : mini_sort(F, descend);
        toggle = !toggle;
    }

    /* each cube against the others as already reduced, and D */
    cubelist_t FD = cube2list(F, D);
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        set_t c = reduce_cube(FD, p);
        if (setp_equal(c, p)) {
            set_flag(p, PRIME_FLAG | ACTIVE_FLAG);
        } else {
            if (debug & REDUCE_DEBUG)
                printf("REDUCE: %s to %s %s\n", pc1(p), pc2(c), util_print_time(util_cpu_time()));
            set_copy(p, c);
            reset_flag(p, PRIME_FLAG);
            if (setp_empty(c))
                reset_flag(p, ACTIVE_FLAG);
            else
                set_flag(p, ACTIVE_FLAG);
        }
        free_cube(c);
    }
    free_cubelist(FD);
    return sf_inactive(F);
}

set_t reduce_cube(const cubelist_t FD, const unsigned int* p) {
    set_t c = sccc(cofactor(FD, p));
    return set_and(c, c, p);
}

set_t sccc(cubelist_t T) {
    if (debug & REDUCE1_DEBUG)
        debug_print(T, "SCCC", sccc_level++);

    set_t result;
    if (sccc_special_cases(T, &result) == 2) {
        /* split on the most binate variable */
        set_t cl = new_cube(), cr = new_cube();
        int var = binate_split_select(T, cl, cr, REDUCE1_DEBUG);
        set_t left = sccc(scofactor(T, cl, var));
        set_t right = sccc(scofactor(T, cr, var));
        result = sccc_merge(left, right, cl, cr);
        free_cubelist(T);
    }

    if (debug & REDUCE1_DEBUG)
        printf("SCCC[%d]: result is %s\n", --sccc_level, pc1(result));
    return result;
}

set_t sccc_merge(set_t left, set_t right, set_t cl, set_t cr) {
    set_and(left, left, cl);
    set_and(right, right, cr);
    set_or(left, left, right);
    free_cube(right);
    free_cube(cl);
    free_cube(cr);
    return left;
}

set_t sccc_cube(set_t result, const unsigned int* p) {
    int var = cactive(p);
    if (var >= 0) {
        set_t complement = set_xor(cube.scratch[0], p, cube.var_parts[var]);
        set_and(result, result, complement);
    }
    return result;
}

int sccc_special_cases(cubelist_t T, set_t* result) {
    /* no cube: everything is complement */
    if (T[2] == nullptr) {
        *result = full_copy();
        free_cubelist(T);
        return 1;
    }

    /* a full row: no complement */
    if (has_full_row(T)) {
        *result = new_cube();
        free_cubelist(T);
        return 1;
    }

    /* unate, or a single cube */
    massive_count(T);
    if (cdata.unate_vars == cdata.active_vars || T[3] == nullptr) {
        *result = sccc_of_unate(T);
        free_cubelist(T);
        return 1;
    }

    /* a column of zeros */
    set_t span = column_span(T, new_cube());
    if (!setp_equal(span, cube.full_cube)) {
        *result = sccc_within_span(T, span);
        free_cubelist(T);
        return 1;
    }
    free_cube(span);

    /* one active variable whose parts are all covered: a tautology */
    if (cdata.active_vars == 1) {
        *result = new_cube();
        free_cubelist(T);
        return 1;
    }

    /* independent components: the complement is their intersection */
    if (cdata.var_zero_count[cdata.split_var] < cubelist_count(T) / 2) {
        cubelist_t A, B;
        if (cubelist_partition(T, &A, &B, debug & REDUCE1_DEBUG)) {
            free_cubelist(T);
            *result = sccc(A);
            set_t other = sccc(B);
            set_and(*result, *result, other);
            free_cube(other);
            return 1;
        }
    }
    return 2;
}

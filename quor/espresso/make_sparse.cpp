// Make sparse: the parts of the multiple-valued variables are lowered as far
// as the function allows and the other variables raised again, so that the
// result needs fewer output connections.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// The cubes of A holding part i of variable v, with v reduced to part i;
// origin (when given) receives the index in A of each.
set_family_t* part_cofactor(const set_family_t* A, int v, int i, int* origin) {
    set_family_t* A1 = new_cover(A->count);
    for (int k = 0; k < A->count; k++) {
        const unsigned int* p = sf_set(A, k);
        if (!is_in_set(p, i))
            continue;
        if (origin)
            origin[A1->count] = k;
        set_t q = set_copy(sf_set(A1, A1->count++), p);
        set_diff(q, q, cube.var_parts[v]);
        set_insert(q, i);
    }
    return A1;
}

// Lowers part i of variable v in every cube of F whose part i the other
// cubes (and D) cover.
void reduce_part(set_family_t* F, const set_family_t* D, int v, int i) {
    int* origin = ALLOC(int, F->count + 1);
    set_family_t* F1 = part_cofactor(F, v, i, origin);
    set_family_t* D1 = part_cofactor(D, v, i, nullptr);
    mark_irredundant(F1, D1);

    /* a full variable other than the output stays full */
    for (int k = 0; k < F1->count; k++) {
        if (test_flag(sf_set(F1, k), ACTIVE_FLAG))
            continue;
        set_t p = sf_set(F, origin[k]);
        if (v == cube.num_vars - 1 || !setp_implies(cube.var_parts[v], p))
            set_remove(p, i);
        reset_flag(p, PRIME_FLAG);
    }
    sf_free(F1);
    sf_free(D1);
    FREE(origin);
}

} // namespace

set_family_t* mv_reduce(set_family_t* F, const set_family_t* D) {
    for (int v = 0; v < cube.num_vars; v++)
        if (cube.var_sparse[v])
            for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
                reduce_part(F, D, v, i);

    /* cubes left without a part of a sparse variable go */
    sf_active(F);
    for (int v = 0; v < cube.num_vars; v++) {
        if (!cube.var_sparse[v])
            continue;
        for (int k = 0; k < F->count; k++) {
            set_t p = sf_set(F, k);
            if (test_flag(p, ACTIVE_FLAG) && setp_disjoint(p, cube.var_parts[v])) {
                reset_flag(p, ACTIVE_FLAG);
                F->active_sets--;
            }
        }
    }
    if (F->active_sets < F->count)
        F = sf_inactive(F);
    return F;
}

set_family_t* make_sparse(set_family_t* F, const set_family_t* D, set_family_t* R) {
    cost_t best, cost;
    cover_cost(F, &best);
    do {
        /* lower the sparse variables */
        int start = util_cpu_time();
        F = mv_reduce(F, D);
        totals(start, MV_REDUCE_TIME, F, &cost);
        if (cost.total_literals == best.total_literals)
            break;
        copy_cost(&cost, &best);

        /* raise the others */
        start = util_cpu_time();
        F = expand(F, R, 1);
        totals(start, RAISE_IN_TIME, F, &cost);
        if (cost.total_literals == best.total_literals)
            break;
        copy_cost(&cost, &best);
    } while (force_irredundant);
    return F;
}

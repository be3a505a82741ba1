// The minimisation loops without complement: the full espresso loop with
// reduced off-sets (nocomp), a single reduce, expand and irredundant pass
// (snocomp), and make sparse against reduced off-sets.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// Covers of at most this many cubes take the overexpanded-cube path in the
// first expansion.
constexpr int small_cover = 6;

// One cost is better than another with fewer cubes, or as many cubes and
// fewer input literals.
bool better(const cost_t& cost, const cost_t& ref) {
    return cost.cubes < ref.cubes ||
           (cost.cubes == ref.cubes && cost.in_literals < ref.in_literals);
}

// Fbest becomes a copy of F.
void keep_best(set_family_t** Fbest, const set_family_t* F) {
    sf_free(*Fbest);
    *Fbest = sf_save(F);
}

// Reduce, expand and irredundant while the cube count falls, then a gasp,
// again while the gasp gains; returns the best cover against the entry cost
// (F consumed).
set_family_t* improve(set_family_t* F, set_family_t* D1, cost_t* cost) {
    cost_t ref, last;
    cover_cost(F, cost);
    copy_cost(cost, &ref);
    set_family_t* Fbest = sf_save(F);

    for (;;) {
        bool one_cube = false;
        do {
            copy_cost(cost, &last);
            set_family_t* RC;
            int start = trace_clock();
            F = nc_reduce(F, &RC, D1);
            totals(start, REDUCE_TIME, F, cost);
            start = trace_clock();
            F = ncp_expand(F, RC, 0);
            totals(start, EXPAND_TIME, F, cost);
            if (F->count == 1) {
                one_cube = true;
                break;
            }
            start = trace_clock();
            F = irredundant(F, D1);
            totals(start, IRRED_TIME, F, cost);
            if (better(*cost, ref))
                keep_best(&Fbest, F);
        } while (cost->cubes < last.cubes);
        if (one_cube)
            break;

        /* the gasp */
        copy_cost(cost, &last);
        if (use_super_gasp) {
            F = nc_super_gasp(F, D1, cost);
            if (cost->cubes >= last.cubes)
                break;
            if (better(*cost, ref))
                keep_best(&Fbest, F);
        } else {
            F = nc_last_gasp(F, D1, cost);
            if (better(*cost, ref))
                keep_best(&Fbest, F);
            if (!(cost->cubes < last.cubes ||
                  (cost->cubes == last.cubes && cost->total_literals < last.total_literals)))
                break;
        }
    }

    if (better(*cost, ref))
        keep_best(&Fbest, F);
    sf_free(F);
    return Fbest;
}

// One pass of nocomp on F (consumed) with the reduced off-sets of F + D.
set_family_t* nocomp_pass(set_family_t* F, set_family_t* D) {
    set_family_t* D1 = sf_save(D);
    init_ROS(F, D1, 1, 3, cube.num_parts);
    cost_t cost;
    F = setup_onset(F, &cost);

    /* the first primes and an irredundant cover of them */
    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), PRIME_FLAG);
    int start = trace_clock();
    F = F->count > small_cover ? ncp_expand(F, nullptr, 0) : nc_first_expand(F, 0);
    totals(start, EXPAND_TIME, F, &cost);
    start = trace_clock();
    F = irredundant(F, D1);
    totals(start, IRRED_TIME, F, &cost);

    if (!single_expand) {
        /* essential primes wait in D1 while the loop runs */
        set_family_t* E;
        if (remove_essential) {
            start = trace_clock();
            E = essential(&F, &D1);
            totals(start, ESSEN_TIME, E, &cost);
        } else {
            E = nc_new_cover(0);
        }
        F = sf_append(improve(F, D1, &cost), E);
        if (trace)
            size_stamp(F, "ADJUST     ");
    }
    sf_free(D1);

    /* fewer output connections */
    if (!skip_make_sparse)
        F = nc_make_sparse(F, D);
    close_ROS();
    return F;
}

} // namespace

set_family_t* nocomp(set_family_t* F, set_family_t* D) {
    /* one part at most beside the binary variables: nothing to unwrap or make sparse */
    if (cube.num_parts - 2 * cube.num_binary_vars <= 1) {
        skip_make_sparse = 1;
        unwrap_onset = 0;
    }

    for (;;) {
        set_family_t* F0 = sf_save(F);
        F = nocomp_pass(F, D);
        if (F0->count < F->count && unwrap_onset) {
            /* more cubes than the input, through splitting: again without */
            sf_free(F);
            F = F0;
            unwrap_onset = 0;
            continue;
        }
        sf_free(F0);
        return F;
    }
}

set_family_t* nc_essentials(set_family_t** F, set_family_t** D, cost_t* cost) {
    for (int i = 0; i < (*F)->count; i++) {
        set_t p = sf_set(*F, i);
        set_flag(p, RELESSEN_FLAG);
        reset_flag(p, NONESSEN_FLAG);
    }
    int start = trace_clock();
    set_family_t* E = essential(F, D);
    totals(start, ESSEN_TIME, E, cost);
    return E;
}

set_family_t* snocomp(set_family_t* F, set_family_t* D) {
    set_family_t* D1 = sf_save(D);
    init_ROS(F, D1, 1, 3, cube.num_parts);
    cost_t cost;

    set_family_t* E = nc_essentials(&F, &D1, &cost);

    /* one reduce, expand and irredundant */
    set_family_t* RC;
    int start = trace_clock();
    F = nc_reduce(F, &RC, D1);
    totals(start, REDUCE_TIME, F, &cost);
    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), PRIME_FLAG);
    start = trace_clock();
    F = ncp_expand(F, RC, 0);
    if (trace)
        print_trace(F, "PRIMES     ", util_cpu_time() - start);
    if (F->count > 1) {
        start = trace_clock();
        F = irredundant(F, D1);
        if (trace)
            print_trace(F, "IRRED_TIME     ", util_cpu_time() - start);
    }

    F = sf_append(F, E);
    if (trace)
        size_stamp(F, "ADJUST     ");
    sf_free(D1);
    close_ROS();
    return F;
}

set_family_t* nc_make_sparse(set_family_t* F, const set_family_t* D) {
    cost_t best, cost;
    cover_cost(F, &best);
    do {
        /* lower the sparse variables */
        int start = trace_clock();
        F = mv_reduce(F, D);
        totals(start, MV_REDUCE_TIME, F, &cost);
        if (cost.total_literals == best.total_literals)
            break;
        copy_cost(&cost, &best);

        /* raise the others */
        start = trace_clock();
        F = ncp_expand(F, nullptr, 1);
        totals(start, RAISE_IN_TIME, F, &cost);
        if (cost.total_literals == best.total_literals)
            break;
        copy_cost(&cost, &best);
    } while (force_irredundant);
    return F;
}

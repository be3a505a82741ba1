// The heuristic two-level minimiser: expand, irredundant and essential primes,
// then reduce, expand and irredundant while the cover shrinks, with a last
// gasp, and make sparse at the end.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Output literals above which multiple-output cubes are not split.
constexpr int unwrap_limit = 5000;

// Runs after the first one that may start over because the result grew.
constexpr int restart_limit = 1;

// 1 when cost is lower than best: fewer cubes, or with literals as well.
int fewer_cubes(const cost_t& cost, const cost_t& best) { return cost.cubes < best.cubes; }
int fewer_cubes_or_literals(const cost_t& cost, const cost_t& best) {
    return cost.cubes < best.cubes ||
           (cost.cubes == best.cubes && cost.total_literals < best.total_literals);
}

// 1 when the cubes of F are to be split on the last variable first.
int unwrap_wanted(const cost_t& cost) {
    if (!unwrap_onset || cube.num_vars == 0)
        return 0;
    int parts = cube.var_size[cube.num_vars - 1];
    return parts > 1 && cost.out_literals != cost.cubes * parts && cost.out_literals < unwrap_limit;
}

// Reduce, expand and irredundant while the cube count falls, then a gasp;
// again while the gasp gains. Returns the new F.
set_family_t* improve(set_family_t* F, set_family_t* D1, set_family_t* R, cost_t* cost) {
    cost_t best;
    for (;;) {
        do {
            copy_cost(cost, &best);
            int start = util_cpu_time();
            F = reduce(F, D1);
            totals(start, REDUCE_TIME, F, cost);
            start = util_cpu_time();
            F = expand(F, R, 0);
            totals(start, EXPAND_TIME, F, cost);
            start = util_cpu_time();
            F = irredundant(F, D1);
            totals(start, IRRED_TIME, F, cost);
        } while (fewer_cubes(*cost, best));

        copy_cost(cost, &best);
        if (use_super_gasp) {
            F = super_gasp(F, D1, R, cost);
            if (!fewer_cubes(*cost, best))
                return F;
        } else {
            F = last_gasp(F, D1, R, cost);
            if (!fewer_cubes_or_literals(*cost, best))
                return F;
        }
    }
}

// One run of the minimiser on a copy of its input. Returns the new cover.
set_family_t* espresso_run(set_family_t* F, const set_family_t* D, set_family_t* R) {
    set_family_t* D1 = sf_save(D);
    cost_t cost;
    F = setup_onset(F, &cost);

    /* the first primes and an irredundant cover of them */
    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), PRIME_FLAG);
    int start = util_cpu_time();
    F = expand(F, R, 0);
    totals(start, EXPAND_TIME, F, &cost);
    start = util_cpu_time();
    F = irredundant(F, D1);
    totals(start, IRRED_TIME, F, &cost);

    if (!single_expand) {
        /* essential primes wait in D1 while the loop runs */
        set_family_t* E;
        if (remove_essential) {
            start = util_cpu_time();
            E = essential(&F, &D1);
            totals(start, ESSEN_TIME, E, &cost);
        } else {
            E = new_cover(0);
        }
        cover_cost(F, &cost);

        F = improve(F, D1, R, &cost);

        F = sf_append(F, E);
        if (trace)
            size_stamp(F, "ADJUST     ");
    }
    sf_free(D1);

    /* fewer output connections */
    if (!skip_make_sparse)
        F = make_sparse(F, D, R);
    return F;
}

} // namespace

set_family_t* setup_onset(set_family_t* F, cost_t* cost) {
    /* the ON-set simplified, when asked */
    if (recompute_onset) {
        int start = util_cpu_time();
        set_family_t* simplified = simplify(cube1list(F));
        sf_free(F);
        F = simplified;
        if (trace)
            print_trace(F, "SIMPLIFY   ", util_cpu_time() - start);
    }
    cover_cost(F, cost);

    /* multiple-output cubes split, one output each */
    if (unwrap_wanted(*cost)) {
        int start = util_cpu_time();
        F = sf_contain(unravel(F, cube.num_vars - 1));
        if (trace)
            print_trace(F, "SETUP      ", util_cpu_time() - start);
    }
    return F;
}

set_family_t* espresso(set_family_t* F, set_family_t* D, set_family_t* R) {
    for (int run = 0;; run++) {
        set_family_t* input = sf_save(F);
        F = espresso_run(F, D, R);
        if (F->count <= input->count) {
            sf_free(input);
            return F;
        }

        /* more cubes than the input, through splitting: again without */
        sf_free(F);
        F = input;
        if (run == restart_limit)
            return F; // still more: the input is the smallest cover found
        unwrap_onset = 0;
    }
}

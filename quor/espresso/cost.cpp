// The cost of a cover and its text, and the per-step time counters with
// their trace lines.
#include <cstdio>

#include "espresso/espresso.h"
#include "util/util.h"

// Measures a cover by its cubes, literals and primes, turns the result into text, and adds up time
// and calls per step. cover_cost fills a cost_t, fmt_cost writes it into one shared static buffer,
// and the printing functions chain the two. totals indexes these arrays and total_name by the same
// step number, so the three must keep the same order.
int total_time[TIME_COUNT];
int total_calls[TIME_COUNT];
const char* const total_name[TIME_COUNT] = {
    "READ       ", "COMPL      ", "STEP 2     ", "ESSENTIALS ", "EXPAND     ", "IRRED      ",
    "REDUCE     ", "EXPAND_GASP", "IRRED_GASP ", "REDUCE_GASP", "STEP 10    ", "STEP 11    ",
    "MV_REDUCE  ", "RAISE_IN   ", "STEP 14    ", "STEP 15    ",
};

namespace {

// The text of the last cost formatted, shared by every cost printer.
char cost_text[200];

} // namespace

void cover_cost(const set_family_t* F, cost_t* cost) {
    cost->cubes = cost->in_literals = cost->out_literals = 0;
    cost->mv_literals = cost->total_literals = cost->primes = 0;
    if (F == nullptr)
        return;

    /* parts absent from the cubes, per variable */
    cubelist_t T = cube1list(F);
    // The counts stay in the global cdata after the list is freed; the loops below read them from
    // there.
    massive_count(T);
    free_cubelist(T);

    cost->cubes = F->count;
    for (int v = 0; v < cube.num_binary_vars; v++)
        cost->in_literals += cdata.var_zero_count[v];
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        int size = cube.var_last_part[v] - cube.var_first_part[v] + 1;
        // Zero counts are summed over the cubes: 3 cubes, 4 parts and 5 absences leave 3 * 4 - 5 =
        // 7 present.
        int present = F->count * size - cdata.var_zero_count[v];
        // Output parts cost when present; another multiple-valued variable costs its present parts
        // if sparse, its absent ones if not.
        if (v == cube.output_var)
            cost->out_literals = present;
        else
            cost->mv_literals += cube.var_sparse[v] ? present : cdata.var_zero_count[v];
    }
    cost->total_literals = cost->in_literals + cost->out_literals + cost->mv_literals;
    for (int i = 0; i < F->count; i++)
        if (test_flag(sf_set(F, i), PRIME_FLAG))
            cost->primes++;
}

void copy_cost(const cost_t* src, cost_t* dst) { *dst = *src; }

// The next call overwrites the returned text, so use or copy it first. The bracketed number counts
// cubes not flagged prime: 10 cubes with 4 primes print as c=10(6).
char* fmt_cost(const cost_t* cost) {
    if (cube.num_vars == cube.num_binary_vars + 1)
        snprintf(cost_text, sizeof cost_text, "c=%d(%d) in=%d out=%d tot=%d", cost->cubes,
                 cost->cubes - cost->primes, cost->in_literals, cost->out_literals,
                 cost->total_literals);
    else
        snprintf(cost_text, sizeof cost_text, "c=%d(%d) in=%d mv=%d out=%d", cost->cubes,
                 cost->cubes - cost->primes, cost->in_literals, cost->mv_literals,
                 cost->out_literals);
    return cost_text;
}

char* print_cost(const set_family_t* F) {
    cost_t cost;
    cover_cost(F, &cost);
    return fmt_cost(&cost);
}

void size_stamp(const set_family_t* F, const char* name) {
    printf("# %s\tCost is %s\n", name, print_cost(F));
    fflush(stdout);
}

void print_trace(const set_family_t* F, const char* name, int time) {
    printf("# %s\tTime was %s, cost is %s\n", name, util_print_time(time), print_cost(F));
    fflush(stdout);
}

void totals(int start, int step, const set_family_t* F, cost_t* cost) {
    // Without trace the clock is not read and zero time is added, yet the call is counted and the
    // cost filled in.
    int elapsed = trace ? util_cpu_time() - start : 0;
    total_time[step] += elapsed;
    total_calls[step]++;
    cover_cost(F, cost);
    if (trace) {
        printf("# %s\tTime was %s, cost is %s\n", total_name[step], util_print_time(elapsed),
               fmt_cost(cost));
        fflush(stdout);
    }
}

// Exact two-level minimisation: every prime, the covering table of the
// partially redundant ones and a minimum cover of it, by cube count or by
// literal count; and the dump of the prime classification.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "mincov/mincov.h"
#include "sparse/sparse.h"
#include "util/util.h"

char* filename = nullptr;

namespace {

void trace_step(const set_family_t* F, const char* name, int start) {
    if (trace)
        print_trace(F, name, util_cpu_time() - start);
}

// Per prime of Rp (by its index in the prime cover): its binary literals,
// the parts it lacks of other variables, and the outputs it drives.
int* literal_weights(int prime_count, const irred_split_t& split) {
    int* weights = ALLOC(int, prime_count + 1);
    for (int k = 0; k <= prime_count; k++)
        weights[k] = 0;
    for (int i = 0; i < split.Rp->count; i++) {
        const unsigned int* p = sf_set(split.Rp, i);
        int k = split.Rp_index[i];
        weights[k] = cube.num_parts - set_ord(p);
        if (cube.output_var != -1)
            for (int j = cube.var_first_part[cube.output_var];
                 j <= cube.var_last_part[cube.output_var]; j++)
                weights[k] += is_in_set(p, j) ? 1 : -1;
    }
    return weights;
}

// The file `filename` with `suffix`, or standard output.
FILE* dump_file(const char* suffix) {
    if (filename == nullptr || strcmp(filename, "(stdin)") == 0)
        return stdout;
    char* name = util_strcat3(filename, suffix, "");
    FILE* fp = fopen(name, "w");
    if (fp == nullptr) {
        fprintf(stderr, "espresso: Unable to open %s\n", name);
        fp = stdout;
    }
    FREE(name);
    return fp;
}

void close_dump_file(FILE* fp) {
    if (fp == stdout)
        fflush(stdout);
    else
        fclose(fp);
}

void print_cubes(FILE* fp, const set_family_t* F) {
    for (int i = 0; i < F->count; i++)
        print_cube(fp, sf_set(F, i), "01");
}

// The minimum cover of F + D (by cubes, or by literals with `by_literals`).
set_family_t* minimize_exact_run(set_family_t* F, set_family_t* D, set_family_t* R, int exact_cover,
                                 int by_literals) {
    /* the debug bits of the run */
    int saved_debug = debug;
    if (debug & EXACT_DEBUG)
        debug |= IRRED_DEBUG | MINCOV_DEBUG;
    int mincov_debug = (debug & MINCOV_DEBUG) ? 4 : 0;

    /* every prime */
    int start = util_cpu_time();
    set_family_t* P = primes_consensus(cube2list(F, D));
    trace_step(P, "PRIMES     ", start);

    /* essential, totally and partially redundant primes; the table */
    start = util_cpu_time();
    irred_split_t split;
    irred_split_indexed(P, D, &split);
    trace_step(split.E, "ESSENTIALS ", start);
    start = util_cpu_time();
    sm_matrix_t* table = irred_derive_columns(D, split.E, split.Rp, split.Rp_index);
    trace_step(split.Rp, "PI-TABLE   ", start);

    /* a minimum cover of the table */
    int* weights = by_literals ? literal_weights(P->count, split) : nullptr;
    start = util_cpu_time();
    sm_row_t* cover = sm_minimum_cover(table, weights, !exact_cover, mincov_debug);
    trace_step(P, "MINCOV     ", start);
    FREE(weights);
    if (debug & EXACT_DEBUG)
        dump_irredundant(split.E, split.Rt, split.Rp, table);

    /* the essential primes and the chosen ones */
    set_family_t* result = new_cover(100);
    for (int i = 0; i < split.E->count; i++)
        result = sf_addset(result, sf_set(split.E, i));
    for (sm_element_t* e = cover->first_col; e; e = e->next_col)
        result = sf_addset(result, sf_set(P, e->col_num));

    free_irred_split(&split);
    sm_free_space(table);
    sm_row_free(cover);
    sf_free(P);

    /* make sparse with the run's debug bits cleared */
    debug &= ~(IRRED_DEBUG | MINCOV_DEBUG | SHARP_DEBUG);
    if (!skip_make_sparse && R != nullptr)
        result = make_sparse(result, D, R);
    debug = saved_debug;
    return result;
}

} // namespace

set_family_t* minimize_exact(set_family_t* F, set_family_t* D, set_family_t* R, int exact_cover) {
    return minimize_exact_run(F, D, R, exact_cover, 0);
}

set_family_t* minimize_exact_literals(set_family_t* F, set_family_t* D, set_family_t* R,
                                      int exact_cover) {
    return minimize_exact_run(F, D, R, exact_cover, 1);
}

void dump_irredundant(set_family_t* E, set_family_t* Rt, set_family_t* Rp, sm_matrix_t* table) {
    FILE* primes_fp = dump_file(".primes");
    FILE* table_fp = dump_file(".pi");

    /* the classification after an empty PLA's header */
    PLA_t* PLA = new_PLA();
    PLA_labels(PLA);
    fpr_header(primes_fp, PLA, F_TYPE);
    free_PLA(PLA);
    fprintf(primes_fp, "# Essential primes are\n");
    print_cubes(primes_fp, E);
    fprintf(primes_fp, "# Totally redundant primes are\n");
    print_cubes(primes_fp, Rt);
    fprintf(primes_fp, "# Partially redundant primes are\n");
    print_cubes(primes_fp, Rp);
    close_dump_file(primes_fp);

    /* the table */
    sm_write(table_fp, table);
    close_dump_file(table_fp);
}

// Approximation and decomposition workloads: every approximation method in
// both directions, at thresholds of 10% and 1% of the size, and every
// decomposition in both forms, of the n-queens solution sets and of the
// middle output of a multiplier. Each line gives the time (the best of a
// few calls), the result's size and density (minterm fraction per node);
// the heavy-branch and short-path lines also give their time as a multiple
// of one minterm count of the same function (the target is at most 10).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "functions.h"

namespace {

// The shortest time of `calls` runs of `work`.
double best_seconds(int calls, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < calls; i++) {
        auto start = std::chrono::steady_clock::now();
        work();
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, t);
    }
    return best;
}

double density(dd_manager_t* m, dd_edge_t f, int var_count) {
    return dd_count_minterm(m, f, var_count) / std::ldexp(1.0, var_count) / dd_dag_size(m, f);
}

// An approximation method: the subset (direction 1) or superset
// (direction 0) of f; `per_count` asks for the time per minterm count.
struct Method {
    const char* name;
    std::function<dd_edge_t(dd_manager_t*, dd_edge_t, int vars, int threshold, int direction)> run;
    bool per_count;
};

const Method methods[] = {
    {"heavy branch",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_subset_heavy_branch(m, f, v, t) : dd_superset_heavy_branch(m, f, v, t);
     },
     true},
    {"short paths",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_subset_short_paths(m, f, v, t, 0) : dd_superset_short_paths(m, f, v, t, 0);
     },
     true},
    {"short paths, hard",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_subset_short_paths(m, f, v, t, 1) : dd_superset_short_paths(m, f, v, t, 1);
     },
     true},
    {"replace, safe",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_under_approx(m, f, v, t, 1, 1.0) : dd_over_approx(m, f, v, t, 1, 1.0);
     },
     false},
    {"replace",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_under_approx(m, f, v, t, 0, 1.0) : dd_over_approx(m, f, v, t, 0, 1.0);
     },
     false},
    {"remap",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_remap_under_approx(m, f, v, t, 1.0) : dd_remap_over_approx(m, f, v, t, 1.0);
     },
     false},
    {"biased remap",
     /* biased towards the half where the first variable is 1 */
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         dd_edge_t bias = dd_var(m, 0);
         dd_edge_t r = d ? dd_biased_under_approx(m, f, bias, v, t, 1.0, 0.5)
                         : dd_biased_over_approx(m, f, bias, v, t, 1.0, 0.5);
         dd_deref(m, bias);
         return r;
     },
     false},
    {"compress",
     [](dd_manager_t* m, dd_edge_t f, int v, int t, int d) {
         return d ? dd_subset_compress(m, f, v, t) : dd_superset_compress(m, f, v, t);
     },
     false},
};

struct Decomposition {
    const char* name;
    int (*conjunctive)(dd_manager_t*, dd_edge_t, dd_edge_t*);
    int (*disjunctive)(dd_manager_t*, dd_edge_t, dd_edge_t*);
};

const Decomposition decompositions[] = {
    {"variable", dd_var_conj_decomp, dd_var_disj_decomp},
    {"general", dd_gen_conj_decomp, dd_gen_disj_decomp},
    {"approximation", dd_approx_conj_decomp, dd_approx_disj_decomp},
    {"iterative", dd_iter_conj_decomp, dd_iter_disj_decomp},
};

const int CALLS = 3;

// Every approximation and decomposition of f (over var_count variables).
void approximate_and_decompose(dd_manager_t* m, const std::string& name, dd_edge_t f,
                               int var_count) {
    int size = dd_dag_size(m, f);
    double count_time = best_seconds(CALLS, [&] { dd_count_minterm(m, f, var_count); });
    printf("%s: %d nodes, density %.3g, one minterm count %.6f s\n", name.c_str(), size,
           density(m, f, var_count), count_time);
    for (int percent : {10, 1}) {
        int threshold = std::max(1, size * percent / 100);
        for (const Method& method : methods)
            for (int direction : {1, 0}) {
                dd_edge_t r = DD_NO_EDGE;
                double time = best_seconds(CALLS, [&] {
                    if (r != DD_NO_EDGE)
                        dd_deref(m, r);
                    r = method.run(m, f, var_count, threshold, direction);
                });
                printf("  %-18s %-8s threshold %6d (%2d%%)  %9.4f s", method.name,
                       direction ? "subset" : "superset", threshold, percent, time);
                if (method.per_count)
                    printf(" (%5.2f counts)", time / count_time);
                else
                    printf("               ");
                printf("  size %7d  density %.3g\n", dd_dag_size(m, r), density(m, r, var_count));
                dd_deref(m, r);
            }
    }
    for (const Decomposition& d : decompositions)
        for (bool conjunctive : {true, false}) {
            dd_edge_t parts[2];
            int count = 0;
            double time = best_seconds(CALLS, [&] {
                for (int i = 0; i < count; i++)
                    dd_deref(m, parts[i]);
                count = (conjunctive ? d.conjunctive : d.disjunctive)(m, f, parts);
            });
            printf("  %-18s %-11s decomposition %9.4f s  sizes", d.name,
                   conjunctive ? "conjunctive" : "disjunctive", time);
            for (int i = 0; i < count; i++) {
                printf(" %d", dd_dag_size(m, parts[i]));
                dd_deref(m, parts[i]);
            }
            printf("\n");
        }
    fflush(stdout);
}

} // namespace

void approximation_workload_queens(int n) {
    dd_manager_t* m = dd_manager_new(n * n);
    dd_edge_t board = queens_board(m, n);
    approximate_and_decompose(m, "queens " + std::to_string(n), board, n * n);
    dd_deref(m, board);
    dd_manager_free(m);
}

void approximation_workload_multiplier(int bits) {
    dd_manager_t* m = dd_manager_new(2 * bits);
    Operands o = interleaved_operands(m, bits);
    std::vector<dd_edge_t> product = multiply(m, o);
    approximate_and_decompose(m, "multiplier " + std::to_string(bits) + " middle bit",
                              product[bits - 1], 2 * bits);
    free_arithmetic(m, product, o);
}

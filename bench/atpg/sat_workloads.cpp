// Generated problems of the test-generation SAT solver: implication chains
// and chained rows (linear building and propagation), pigeonhole problems
// under the strategy table, and random three-literal rows near the
// satisfiability threshold.
#include "sat_workloads.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "atpg/sat_internal.h"

namespace {

// Appends one clause as a row of the sparse matrix, with its literals as column numbers. The row
// number is the old n_clauses, so the first clause goes to row 0 and the count stays one ahead.
void add_row(sat_t* sat, const std::vector<int>& literals) {
    int row = sat->n_clauses++;
    for (int literal : literals)
        sm_insert(sat->clauses, row, literal);
}

// Figures of one run: result, deciding record, backtracks, build and
// solve processor seconds (the machine may be shared), peak memory.
struct run_t {
    double result, record, backtracks, build, solve, peak;
};

// Builds and solves one problem in a child process, so that the peak memory belongs to this run
// and not to an earlier, larger one. The six figures come back through fd as plain doubles.
template <typename Build> run_t run_once(Build build, int fast) {
    run_t run = {};
    double figures[6];
    in_child(
        [&](int fd) {
            sat_t* sat = sat_new();
            sat_reset(sat);
            // The clock starts after the solver is created and reset, so the build time covers the
            // problem's variables and clauses only.
            double start = cpu_seconds();
            build(sat);
            double built = cpu_seconds() - start;
            start = cpu_seconds();
            int result = sat_solve(sat, fast, 0);
            double solved = cpu_seconds() - start;
            // The record is the index of the strategy within the sat_strategy table, found by
            // pointer subtraction, or -1 when no strategy is set. The order of these six values
            // must match the fields of run_t, which are filled by position.
            double out[6] = {(double)result,
                             sat->strategy ? (double)(sat->strategy - sat_strategy) : -1.0,
                             (double)sat->n_backtracks,
                             built,
                             solved,
                             peak_rss_mib()};
            // _exit leaves without flushing stdio buffers copied from the parent, whose pending
            // text would otherwise be printed twice.
            if (write(fd, out, sizeof out) != (ssize_t)sizeof out)
                _exit(1);
        },
        figures, 6);
    run = {figures[0], figures[1], figures[2], figures[3], figures[4], figures[5]};
    return run;
}

// The median of three runs, by solve time.
template <typename Build> run_t median_of_three(Build build, int fast) {
    std::vector<run_t> runs;
    for (int i = 0; i < 3; i++)
        runs.push_back(run_once(build, fast));
    // The whole middle run is kept, so its build time and peak are not medians of their own. Solve
    // times of 3, 1 and 2 s select the run that took 2 s.
    std::sort(runs.begin(), runs.end(),
              [](const run_t& a, const run_t& b) { return a.solve < b.solve; });
    return runs[1];
}

void print_run(const char* name, long n, const run_t& run) {
    printf("%-22s %9ld  result %d  record %3d  backtracks %4d  build %8.4f s  solve %8.4f s"
           "  peak %7.1f MiB\n",
           name, n, (int)run.result, (int)run.record, (int)run.backtracks, run.build, run.solve,
           run.peak);
}

// The first literal is a unit and each one implies the next, so propagation alone can settle the
// whole chain. For n = 10000 there are 9999 implications.
void implication_chains() {
    for (long n : {10000L, 100000L, 1000000L}) {
        run_t run = median_of_three(
            [n](sat_t* sat) {
                int previous = sat_new_variable(sat);
                array_store_last(int, sat->unit_literals, previous);
                for (long i = 1; i < n; i++) {
                    int next = sat_new_variable(sat);
                    sat_add_implication(sat, previous, next);
                    previous = next;
                }
            },
            0);
        print_run("implication chain", n, run);
    }
}

// Uses n rows over n + 1 variables and no unit literal, so nothing is forced at the start. Once
// one variable is false, its row forces the next one true.
void chained_rows() {
    for (long n : {10000L, 100000L, 1000000L}) {
        run_t run = median_of_three(
            [n](sat_t* sat) {
                int previous = sat_new_variable(sat);
                for (long i = 0; i < n; i++) {
                    int next = sat_new_variable(sat);
                    add_row(sat, {previous, next});
                    previous = next;
                }
            },
            0);
        print_run("chained rows", n, run);
    }
}

// Unsatisfiable at every size, since there is one pigeon more than holes. Eight holes give 72
// variables, 9 rows and 576 implications.
void pigeonholes() {
    for (int holes = 2; holes <= 8; holes++) {
        for (int fast = 0; fast < 2; fast++) {
            run_t run = median_of_three(
                [holes](sat_t* sat) {
                    int pigeons = holes + 1;
                    std::vector<std::vector<int>> p(pigeons, std::vector<int>(holes));
                    for (auto& row : p)
                        for (int& v : row)
                            v = sat_new_variable(sat);
                    // Each pigeon sits in at least one hole.
                    for (int i = 0; i < pigeons; i++)
                        add_row(sat, p[i]);
                    for (int j = 0; j < holes; j++)
                        for (int i = 0; i < pigeons; i++)
                            for (int k = i + 1; k < pigeons; k++) {
                                // The two implications are contrapositives: whichever pigeon takes
                                // hole j keeps the other out. Starting k at i + 1 visits each pair
                                // once.
                                sat_add_implication(sat, p[i][j], sat_neg(p[k][j]));
                                sat_add_implication(sat, p[k][j], sat_neg(p[i][j]));
                            }
                },
                fast);
            char name[40];
            snprintf(name, sizeof name, "pigeonhole %d->%d%s", holes + 1, holes,
                     fast ? " fast" : "");
            print_run(name, holes, run);
        }
    }
}

void random_rows() {
    for (int n : {50, 100, 200, 400}) {
        int counts[3] = {0, 0, 0};
        std::vector<double> times;
        for (int instance = 0; instance < 50; instance++) {
            // The seeds differ across all groups, from 50000 to 50049 for n = 50 and from 100000
            // for n = 100, and mt19937 yields the same sequence on every platform, so the
            // instances are repeatable.
            unsigned seed = 1000u * n + instance;
            run_t run = run_once(
                [n, seed](sat_t* sat) {
                    std::mt19937 random(seed);
                    for (int v = 0; v < n; v++)
                        sat_new_variable(sat);
                    // Rounds to the nearest whole row: 213 rows for n = 50 and 1704 for n = 400.
                    int rows = (int)(4.26 * n + 0.5);
                    for (int r = 0; r < rows; r++) {
                        std::vector<int> row;
                        while (row.size() < 3) {
                            // Literals run from 0 to 2n - 1, two per variable: 14 and 15 both
                            // belong to variable 7. Comparing the halves therefore keeps a
                            // variable from appearing twice in a row, in either sign.
                            int literal = (int)(random() % (2 * n));
                            bool clash = false;
                            for (int l : row)
                                clash = clash || (l / 2 == literal / 2);
                            if (!clash)
                                row.push_back(literal);
                        }
                        std::sort(row.begin(), row.end());
                        add_row(sat, row);
                    }
                },
                0);
            // The result serves as an index, so the solver's codes must be 0 to 2 in the order of
            // the labels printed below.
            counts[(int)run.result]++;
            times.push_back(run.solve);
        }
        // Of 50 sorted times, index 25 is the upper of the two middle values, and the last is the
        // largest.
        std::sort(times.begin(), times.end());
        printf("random 3-rows n=%-4d   satisfiable %2d  unsatisfiable %2d  aborted %2d"
               "  median %8.4f s  largest %8.4f s\n",
               n, counts[0], counts[1], counts[2], times[times.size() / 2], times.back());
    }
}

} // namespace

void run_sat_workloads() {
    implication_chains();
    chained_rows();
    pigeonholes();
    random_rows();
}

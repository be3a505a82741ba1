// n-queens through the BDD interface (handles, phases, bdd_free), the same
// construction as the engine's n-queens workload, to compare the two.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "cuPort/cuPort.h"

namespace {

// r := r AND g (g with its phase), releasing the old r and g.
void conjoin_into(bdd_t** r, bdd_t* g, int g_phase) {
    bdd_t* next = bdd_and(*r, g, 1, g_phase);
    if (!next) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }
    bdd_free(*r);
    bdd_free(g);
    *r = next;
}

} // namespace

void queens_through_interface(int n) {
    auto start = std::chrono::steady_clock::now();
    bdd_manager_t* mgr = bdd_start(n * n);
    auto square = [&](int row, int column) { return bdd_get_variable(mgr, row * n + column); };
    bdd_t* board = bdd_one(mgr);
    /* some queen in every row */
    for (int row = 0; row < n; row++) {
        bdd_t* some = bdd_zero(mgr);
        for (int column = 0; column < n; column++) {
            bdd_t* x = square(row, column);
            bdd_t* next = bdd_or(some, x, 1, 1);
            bdd_free(some);
            bdd_free(x);
            some = next;
        }
        conjoin_into(&board, some, 1);
    }
    /* a queen on a square excludes its row, column and both diagonals */
    for (int row = 0; row < n; row++) {
        for (int column = 0; column < n; column++) {
            bdd_t* free_lines = bdd_one(mgr);
            for (int r = 0; r < n; r++) {
                for (int c = 0; c < n; c++) {
                    if (r == row && c == column)
                        continue;
                    if (r == row || c == column || r - c == row - column || r + c == row + column)
                        conjoin_into(&free_lines, square(r, c), 0);
                }
            }
            bdd_t* here = square(row, column);
            bdd_t* implication = bdd_or(here, free_lines, 0, 1);
            bdd_free(here);
            bdd_free(free_lines);
            conjoin_into(&board, implication, 1);
        }
    }
    array_t* all = array_make(bdd_t*, n * n);
    for (int i = 0; i < n * n; i++)
        array_store_last(bdd_t*, all, board);
    double solutions = bdd_count_onset(board, all);
    array_free(all);
    double time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("queens %-2d via bdd_t %.0f solutions, %d nodes  %8.3f s  peak live %10d  peak memory "
           "%8.1f MiB\n",
           n, solutions, bdd_size(board), time, bdd_read_peak_live_node(mgr),
           dd_peak_memory(mgr) / 1048576.0);
    fflush(stdout);
    bdd_free(board);
    bdd_end(mgr);
}

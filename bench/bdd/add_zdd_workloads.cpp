// ADD and ZDD workloads: residue ADDs of 64-bit numbers modulo 3 to 13 (the
// target is under 0.1 s each), the Hamming-distance ADD of two 32-bit
// vectors, and irredundant covers (ISOP) of the outputs of an adder and of
// the 8-queens solution set. Each line gives the time, the result's size
// and, for covers, the number of cubes.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "functions.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ISOP cover of f: time, cubes, ZDD and BDD sizes on one line.
void report_cover(dd_manager_t* m, const std::string& name, dd_edge_t f) {
    auto start = std::chrono::steady_clock::now();
    dd_edge_t cover = DD_NO_EDGE;
    dd_edge_t back = dd_zdd_isop(m, f, f, &cover);
    double time = seconds_since(start);
    printf("isop %-24s %9.6f s  %12.6g cubes  cover %7d nodes  function %7d nodes%s\n",
           name.c_str(), time, dd_zdd_count(m, cover), dd_dag_size(m, cover), dd_dag_size(m, f),
           back == f ? "" : "  (cover differs!)");
    dd_deref(m, back);
    dd_deref(m, cover);
}

} // namespace

void residue_workload(int bits) {
    for (int options : {0, 1})
        for (int modulus = 3; modulus <= 13; modulus++) {
            dd_manager_t* m = dd_manager_new(bits);
            auto start = std::chrono::steady_clock::now();
            dd_edge_t r = dd_add_residue(m, bits, modulus, options, 0);
            double time = seconds_since(start);
            printf("residue %2d bits mod %-2d %-23s %9.6f s  %6d nodes\n", bits, modulus,
                   options ? "most significant first" : "least significant first", time,
                   dd_dag_size(m, r));
            dd_deref(m, r);
            dd_manager_free(m);
        }
    fflush(stdout);
}

void hamming_workload(int bits) {
    dd_manager_t* m = dd_manager_new(2 * bits);
    std::vector<int> x, y;
    for (int j = 0; j < bits; j++) {
        x.push_back(2 * j);
        y.push_back(2 * j + 1);
    }
    auto start = std::chrono::steady_clock::now();
    dd_edge_t r = dd_add_hamming(m, x.data(), y.data(), bits);
    double time = seconds_since(start);
    dd_edge_t max = dd_add_find_max(m, r);
    printf("hamming 2 x %d variables  %9.6f s  %6d nodes  largest distance %g\n", bits, time,
           dd_dag_size(m, r), dd_add_value(m, max));
    dd_deref(m, max);
    dd_deref(m, r);
    dd_manager_free(m);
    fflush(stdout);
}

void isop_workload_adder(int bits) {
    dd_manager_t* m = dd_manager_new(2 * bits);
    Operands o = interleaved_operands(m, bits);
    dd_edge_t carry;
    std::vector<dd_edge_t> sum = add(m, o.a, o.b, &carry);
    sum.push_back(carry);
    for (size_t i = 0; i < sum.size(); i++)
        report_cover(m,
                     "adder " + std::to_string(bits) +
                         (i < (size_t)bits ? " sum " + std::to_string(i) : std::string(" carry")),
                     sum[i]);
    free_arithmetic(m, sum, o);
    fflush(stdout);
}

void isop_workload_queens(int n) {
    dd_manager_t* m = dd_manager_new(n * n);
    dd_edge_t board = queens_board(m, n);
    report_cover(m, "queens " + std::to_string(n), board);
    dd_deref(m, board);
    dd_manager_free(m);
    fflush(stdout);
}

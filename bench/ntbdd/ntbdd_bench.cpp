// Network comparison with BDDs (ntbdd_verify_network, depth-first order,
// all outputs at once), one line per pair, each in a child process:
// - n-bit ripple-carry adders against carry-lookahead adders (4-bit
//   lookahead blocks), n = 16 to 256; the ripple adder comes first, so that
//   its depth-first order interleaves the operand bits;
// - n-bit array multipliers (rows of ripple adders) against carry-save
//   column-compression multipliers, n = 4 to 12, under a time limit.
// Each line gives the verdict, the comparison's time, and the peak of live
// BDD nodes and the largest output BDD of the same comparison made again
// step by step (every node's BDD stays cached at it until the manager ends).
//
//   ntbdd_bench [limit_seconds]   (default 120, per multiplier)
//
// Targets: the 256-bit adders verify in under 1 s, and doubling n at most
// multiplies the adders' peak live nodes by 2.5; the multipliers, whose BDDs
// grow exponentially under any order, are reported only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../arith_networks.h"
#include "../child_measure.h"
#include "error/error.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "node/node.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "util/util.h"

namespace {

using namespace arith_networks;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak of live nodes of the comparison's steps, and in *largest the
// largest output BDD: a's inputs ordered
// depth first from its output drivers, the others after them, b's inputs
// by name, every driver built in one manager.
double peak_live_nodes(network_t* a, network_t* b, double* largest) {
    array_t* drivers = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(a, gen, node)
        array_store_last(node_t*, drivers, node_get_fanin(node, 0));
    st_table_t* leaves_a = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* leaves_b = st_init_table(st_ptrcmp, st_ptrhash);
    foreach_primary_input(a, gen, node) st_insert(leaves_a, (const char*)node, (char*)(intptr_t)-1);
    array_t* order = order_dfs(drivers, leaves_a, 0);
    if (order)
        array_free(order);
    int next = 0;
    foreach_primary_input(a, gen, node) {
        int index;
        st_lookup_int(leaves_a, (const char*)node, &index);
        if (index >= next)
            next = index + 1;
    }
    foreach_primary_input(a, gen, node) {
        int index;
        st_lookup_int(leaves_a, (const char*)node, &index);
        if (index < 0)
            st_insert(leaves_a, (const char*)node, (char*)(intptr_t)next++);
    }
    foreach_primary_input(b, gen, node) {
        int index;
        st_lookup_int(leaves_a, (const char*)network_find_node(a, node->name), &index);
        st_insert(leaves_b, (const char*)node, (char*)(intptr_t)index);
    }
    bdd_manager_t* manager = ntbdd_start_manager(next);
    *largest = 0;
    foreach_primary_output(a, gen, node) {
        int size = bdd_size(ntbdd_node_to_bdd(node, manager, leaves_a));
        if (size > *largest)
            *largest = size;
    }
    foreach_primary_output(b, gen, node) ntbdd_node_to_bdd(node, manager, leaves_b);
    double peak = bdd_read_peak_live_node(manager);
    ntbdd_end_manager(manager);
    st_free_table(leaves_a);
    st_free_table(leaves_b);
    array_free(drivers);
    return peak;
}

// Verdict, time and peak live nodes of one pair, in a child process.
void measure(const char* what, int n, network_t* (*first)(int), network_t* (*second)(int),
             int limit) {
    double figures[4] = {0, 0, 0, 0};
    bool done = in_child(
        [&](int out) {
            alarm((unsigned)limit);
            network_t* a = first(n);
            network_t* b = second(n);
            error_init();
            auto start = std::chrono::steady_clock::now();
            double equal = ntbdd_verify_network(a, b, 0, 1);
            double time = seconds_since(start);
            double largest = 0;
            double peak = peak_live_nodes(a, b, &largest);
            double result[4] = {equal, time, peak, largest};
            if (write(out, result, sizeof result) != (ssize_t)sizeof result)
                _exit(1);
        },
        figures, 4);
    if (!done) {
        printf("%-10s n=%-4d over the %d s limit\n", what, n, limit);
    } else {
        printf("%-10s n=%-4d %-6s %9.3f s  peak live nodes %10.0f  largest output BDD %8.0f\n",
               what, n, figures[0] ? "equal" : "DIFFER", figures[1], figures[2], figures[3]);
    }
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int limit = argc > 1 ? atoi(argv[1]) : 120;
    define_cube_size(64);
    init_quor(0);
    for (int n = 16; n <= 256; n *= 2)
        measure("adder", n, ripple_adder, lookahead_adder, limit);
    for (int n = 4; n <= 12; n++)
        measure("multiplier", n, array_multiplier, carry_save_multiplier, limit);
    end_quor();
    return 0;
}

// Collapsing ripple-carry adders and comparators of 4 to 12 bits onto their
// inputs. Each circuit runs in a process of its own; prints the best time of
// three runs of network_collapse, the cubes of the collapsed outputs (all of
// them and the largest), the time per cube, and from one width to the next
// how much the time and the cube count grew.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "../child_measure.h"
#include "bench_measure.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "workloads.h"

namespace {

using network_test::add_input;
using network_test::add_internal;

std::string numbered(const char* stem, int i) { return stem + std::to_string(i); }

// The inputs a0..a(n-1) and b0..b(n-1), in that order.
void add_operands(network_t* network, int n, std::vector<node_t*>& a, std::vector<node_t*>& b) {
    for (int i = 0; i < n; i++)
        a.push_back(add_input(network, numbered("a", i).c_str()));
    for (int i = 0; i < n; i++)
        b.push_back(add_input(network, numbered("b", i).c_str()));
}

// a + b + cin in full adders of half adders: s_i = p_i ^ c_i and
// c_(i+1) = g_i + p_i c_i with p_i = a_i ^ b_i and g_i = a_i b_i; outputs
// s0..s(n-1) and the carry out.
network_t* ripple_adder(int n) {
    network_t* network = network_alloc();
    std::vector<node_t*> a, b;
    add_operands(network, n, a, b);
    node_t* carry = add_input(network, "cin");
    for (int i = 0; i < n; i++) {
        node_t* p = add_internal(network, numbered("p", i).c_str(), {a[i], b[i]}, {"10", "01"});
        node_t* g = add_internal(network, numbered("g", i).c_str(), {a[i], b[i]}, {"11"});
        node_t* s = add_internal(network, numbered("s", i).c_str(), {p, carry}, {"10", "01"});
        network_add_primary_output(network, s);
        carry = add_internal(network, numbered("c", i + 1).c_str(), {g, p, carry}, {"1--", "-11"});
    }
    network_add_primary_output(network, carry);
    return network;
}

// a < b and a = b from the lowest bit up: with e_i = a_i == b_i,
// lt_i = a_i' b_i + e_i lt_(i-1) and eq_i = e_i eq_(i-1); outputs lt and eq.
network_t* ripple_comparator(int n) {
    network_t* network = network_alloc();
    std::vector<node_t*> a, b;
    add_operands(network, n, a, b);
    node_t* less = add_internal(network, "lt0", {a[0], b[0]}, {"01"});
    node_t* equal = add_internal(network, "eq0", {a[0], b[0]}, {"11", "00"});
    for (int i = 1; i < n; i++) {
        node_t* e = add_internal(network, numbered("e", i).c_str(), {a[i], b[i]}, {"11", "00"});
        less = add_internal(network, numbered("lt", i).c_str(), {a[i], b[i], e, less},
                            {"01--", "--11"});
        equal = add_internal(network, numbered("eq", i).c_str(), {e, equal}, {"11"});
    }
    network_add_primary_output(network, less);
    network_add_primary_output(network, equal);
    return network;
}

constexpr int circuit_count = 2;
const char* const circuit_names[circuit_count] = {"adder", "comparator"};

// The cubes of the outputs' drivers: all of them and the largest count.
double output_cubes(network_t* network, int* largest) {
    double cubes = 0.0;
    *largest = 0;
    for (int i = 0; i < network_num_po(network); i++) {
        node_t* driver = network_get_po(network, i)->fanin[0];
        int count = driver->type == NODE_INTERNAL ? node_num_cube(driver) : 0;
        cubes += count;
        *largest = count > *largest ? count : *largest;
    }
    return cubes;
}

// One circuit of one width in this process, collapsed three times from a
// fresh build: writes the best time and the cube count on the pipe.
void collapse_circuit(int circuit, int n, int result_fd) {
    double figures[2] = {0.0, 0.0};
    int largest = 0;
    for (int run = 0; run < 3; run++) {
        network_t* network = circuit == 0 ? ripple_adder(n) : ripple_comparator(n);
        auto start = std::chrono::steady_clock::now();
        network_collapse(network);
        double time = seconds_since(start);
        figures[0] = run == 0 || time < figures[0] ? time : figures[0];
        figures[1] = output_cubes(network, &largest);
        network_free(network);
    }
    printf("%-10s %2d bits  collapse %8.4f s  %7.0f cubes (largest %6d)  %6.2f us/cube"
           "  peak %6.1f MiB",
           circuit_names[circuit], n, figures[0], figures[1], largest,
           1e6 * figures[0] / figures[1], peak_rss_mib());
    fflush(stdout);
    if (write(result_fd, figures, sizeof figures) != (ssize_t)sizeof figures)
        exit(1);
}

} // namespace

bool run_collapse_workload() {
    for (int circuit = 0; circuit < circuit_count; circuit++) {
        double previous[2] = {0.0, 0.0};
        for (int n = 4; n <= 12; n++) {
            double figures[2];
            if (!in_child([circuit, n](int fd) { collapse_circuit(circuit, n, fd); }, figures, 2))
                return false;
            if (previous[0] > 0.0)
                printf("  time %.2fx, cubes %.2fx", figures[0] / previous[0],
                       figures[1] / previous[1]);
            printf("\n");
            previous[0] = figures[0];
            previous[1] = figures[1];
        }
    }
    return true;
}

// FPGA-mapping benchmarks on generated circuits, each measurement in a child
// process of its own:
// - the diagnostic commands _xl_cnets and _xl_nodevalue -v 3 on random
//   layered DAGs of 10^5 and 10^6 nodes;
// - pld_replace_node_by_network replacing every node of a parity tree of
//   10^4 and 10^5 XOR2 nodes by a three-node XOR network (the result checked
//   by random simulation against the tree).
// Each line gives the processor time (of the commands, the least of five
// runs) and the ratio to the network ten times
// smaller.
//
//   pld_bench [commands|replace|all]
//   pld_bench generate DIR      (writes the generated circuits as BLIF)
//
// Targets (Release, one core): every measurement linear (ten times the
// nodes, at most twelve times the time); the two commands on 10^6 nodes
// in under 1 s.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "pld/pld_internal.h"
#include "pld_circuits.h"
#include "quor.h"
#include "sparse/sparse.h"

namespace {

void start_quor() {
    define_cube_size(64);
    init_quor(0);
}

// The least processor time of five runs of a command line on the network,
// its output sent nowhere.
double command_seconds(network_t** network, const char* line) {
    FILE* saved = quorout;
    quorout = fopen("/dev/null", "w");
    double seconds = 1e30;
    for (int run = 0; run < 5; run++) {
        double start = cpu_seconds();
        com_execute(network, line);
        seconds = std::min(seconds, cpu_seconds() - start);
    }
    fclose(quorout);
    quorout = saved;
    return seconds;
}

void print_line(const char* what, int size, double seconds, double previous) {
    printf("%-28s %9d nodes %9.3f s", what, size, seconds);
    if (previous > 0)
        printf("   x%.1f for 10x nodes", seconds / previous);
    printf("\n");
}

/* the diagnostic commands on random DAGs */

void run_commands() {
    const char* lines[] = {"_xl_cnets", "_xl_nodevalue -v 3"};
    double previous[2] = {0, 0};
    for (int size : {100000, 1000000}) {
        double figures[2];
        bool done = in_child(
            [&](int out) {
                start_quor();
                network_t* network = pld_circuits::random_layered_dag(size, 7);
                for (int i = 0; i < 2; i++)
                    figures[i] = command_seconds(&network, lines[i]);
                (void)!write(out, figures, sizeof figures);
            },
            figures, 2);
        for (int i = 0; i < 2; i++) {
            if (!done) {
                printf("%-28s %9d nodes   failed\n", lines[i], size);
                continue;
            }
            print_line(lines[i], size, figures[i], previous[i]);
            previous[i] = figures[i];
        }
    }
}

/* replacing every node by a three-node network */

// t1 = p q', t2 = p' q, y = t1 + t2 over inputs named after the node's
// two fanins.
network_t* xor_network(node_t* node) {
    network_t* net = network_alloc();
    node_t* p = pld_circuits::add_input(net, node_long_name(node_get_fanin(node, 0)));
    node_t* q = pld_circuits::add_input(net, node_long_name(node_get_fanin(node, 1)));
    node_t* t1 = gate(net, {p, q}, {"10"});
    node_t* t2 = gate(net, {p, q}, {"01"});
    pld_circuits::add_output(net, gate(net, {t1, t2}, {"1-", "-1"}), "y");
    return net;
}

void run_replace() {
    double previous = 0;
    for (int size : {10000, 100000}) {
        double figures[2];
        bool done = in_child(
            [&](int out) {
                start_quor();
                network_t* network = pld_circuits::parity_tree(size + 1);
                network_t* reference = network_dup(network);
                std::vector<node_t*> nodes;
                std::vector<network_t*> pieces;
                lsGen_t* gen;
                node_t* node;
                foreach_node(network, gen, node) {
                    if (node_type(node) == NODE_INTERNAL) {
                        nodes.push_back(node);
                        pieces.push_back(xor_network(node));
                    }
                }
                double start = cpu_seconds();
                for (std::size_t i = 0; i < nodes.size(); i++)
                    pld_replace_node_by_network(nodes[i], pieces[i]);
                figures[0] = cpu_seconds() - start;
                figures[1] = simulated_equal(network, reference, 4, 11);
                (void)!write(out, figures, sizeof figures);
            },
            figures, 2);
        if (!done) {
            printf("%-28s %9d nodes   failed\n", "replace_node_by_network", size);
            continue;
        }
        print_line("replace_node_by_network", size, figures[0], previous);
        printf("%-28s %s\n", "", figures[1] ? "same functions" : "FUNCTIONS DIFFER");
        previous = figures[0];
    }
}

/* the circuit files */

int generate(const std::string& dir) {
    start_quor();
    struct Circuit {
        std::string name;
        network_t* network;
    } circuits[] = {
        {"adder16_nodes", pld_circuits::ripple_adder_nodes(16)},
        {"adder16_gates", pld_circuits::ripple_adder_gates(16)},
        {"mult8", pld_circuits::array_multiplier(8)},
        {"parity64", pld_circuits::parity_tree(64)},
        {"decoder5", pld_circuits::decoder(5)},
        {"equal16", pld_circuits::equality_comparator(16)},
        {"dag1000", pld_circuits::random_layered_dag(1000, 3)},
    };
    int status = 0;
    for (Circuit& c : circuits) {
        std::string path = dir + "/" + c.name + ".blif";
        if (!pld_circuits::write_blif_file(c.network, path)) {
            perror(path.c_str());
            status = 1;
        }
        network_free(c.network);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "generate") == 0)
        return generate(argv[2]);
    std::string part = argc > 1 ? argv[1] : "all";
    if (part == "commands" || part == "all")
        run_commands();
    if (part == "replace" || part == "all")
        run_replace();
    return 0;
}

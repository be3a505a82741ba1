// Retiming of generated pipelined networks, unmapped (unit-fanout model)
// and mapped onto a small library with a rising-edge flip-flop:
// - ripple-carry adders and random 2-input logic of 10^3 to 10^5 nodes,
//   cut by latches into 2, 4 and 8 stages;
// - for each: the time of the translation into the retiming graph, of the
//   graph's period and of the rebuild of the unchanged graph, the rebuilt
//   network checked against the original by 64 cycles of bit-parallel
//   random simulation, and by verify_fsm when it has at most 24 latches.
//
//   retime_bench [circuit_prefix]
//
// Times are processor times. Targets: each of the three steps under 2 s at
// 10^5 nodes (Release, one core), and ten times the nodes at most 12 times
// the time.
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "command/command.h"
#include "espresso/espresso.h"
#include "map/map.h"
#include "network/network.h"
#include "pipeline_networks.h"
#include "quor.h"
#include "retime/retime.h"
#include "sparse/sparse.h"

namespace {

// Processor time of the process, so that other load on the machine does not
// count.
struct clock_type {
    typedef double time_point;
    static time_point now() {
        timespec time;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return time.tv_sec + 1e-9 * time.tv_nsec;
    }
};

double seconds_since(clock_type::time_point start) { return clock_type::now() - start; }

const char LIBRARY[] = "GATE zero 0 O=CONST0;\n"
                       "GATE one 0 O=CONST1;\n"
                       "GATE inv 1 O=!a; PIN a INV 1 999 1 0.2 1 0.2\n"
                       "GATE nand2 2 O=!(a*b); PIN * INV 1 999 1 0.2 1 0.2\n"
                       "GATE nor2 2 O=!(a+b); PIN * INV 1 999 1 0.2 1 0.2\n"
                       "GATE xor2 4 O=a*!b+!a*b; PIN * UNKNOWN 2 999 1.9 0.3 1.9 0.3\n"
                       "LATCH dff 4 Q=D; PIN D NONINV 1 999 1 0.2 1 0.2\n"
                       "SEQ Q ANY RISING_EDGE\n"
                       "CONTROL CLK 1 999 1 0.2 1 0.2\n"
                       "CONSTRAINT D 0.2 0.2\n";

// Runs a command line on a network, its output discarded.
int quietly(network_t** network, const std::string& line) {
    FILE* saved_out = quorout;
    FILE* saved_err = quorerr;
    quorout = quorerr = fopen("/dev/null", "w");
    int status = com_execute(network, line.c_str());
    fclose(quorout);
    quorout = saved_out;
    quorerr = saved_err;
    return status;
}

void load_library() {
    char name[] = "/tmp/retime_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, LIBRARY, sizeof LIBRARY - 1) != (ssize_t)(sizeof LIBRARY - 1)) {
        perror("retime_bench");
        exit(1);
    }
    close(fd);
    network_t* none = network_alloc();
    if (quietly(&none, std::string("read_library ") + name) != 0) {
        fprintf(stderr, "the library does not load\n");
        exit(1);
    }
    network_free(none);
    unlink(name);
}

struct circuit_t {
    std::string name;
    int nodes; // combinational nodes asked for
    int stages;
};

network_t* make(const circuit_t& circuit) {
    network_t* network = circuit.name.rfind("adder", 0) == 0
                             ? arith_networks::ripple_adder(circuit.nodes / 5)
                             : pipeline_networks::random_logic(circuit.nodes, 11);
    pipeline_networks::cut_into_stages(network, circuit.stages);
    return network;
}

// verify_fsm of the network against the other one, through a file.
const char* verified(network_t* network, network_t* other) {
    char name[] = "/tmp/retime_bench_XXXXXX.blif";
    int fd = mkstemps(name, 5);
    if (fd < 0)
        return "?";
    close(fd);
    network_t* copy = network_dup(other);
    quietly(&copy, std::string("write_blif ") + name);
    network_free(copy);
    copy = network_dup(network);
    FILE* saved_err = quorerr;
    char* text = nullptr;
    size_t size = 0;
    quorerr = open_memstream(&text, &size);
    int status = com_execute(&copy, (std::string("verify_fsm -m product ") + name).c_str());
    fclose(quorerr);
    quorerr = saved_err;
    bool same = status == 0 && strstr(text, "same sequential behavior");
    free(text);
    network_free(copy);
    unlink(name);
    return same ? "same" : "DIFFERENT";
}

void measure(const circuit_t& circuit, int mapped) {
    network_t* network = make(circuit);
    if (mapped && quietly(&network, "map") != 0) {
        printf("%-14s mapping failed\n", circuit.name.c_str());
        network_free(network);
        return;
    }
    int nodes = network_num_internal(network);
    int latches = lsLength(network->latch);

    /* the three steps */
    clock_type::time_point start = clock_type::now();
    re_graph_t* graph = retime_network_to_graph(network, 1, mapped);
    double graph_time = seconds_since(start);
    start = clock_type::now();
    double period = re_cycle_delay(graph, 0.0);
    double period_time = seconds_since(start);
    start = clock_type::now();
    network_t* rebuilt = retime_graph_to_network(graph, mapped);
    re_delete_temp_nodes(network);
    re_delete_temp_nodes(rebuilt);
    double rebuild_time = seconds_since(start);

    /* the checks */
    const char* simulation =
        pipeline_networks::same_simulation(network, rebuilt, 64) ? "same" : "DIFFERENT";
    const char* verification = latches <= 24 ? verified(rebuilt, network) : "-";
    printf("%-14s %-8s %7d %7d %2d %8.2f %9.3f %9.3f %9.3f  %-9s %s\n", circuit.name.c_str(),
           mapped ? "mapped" : "unmapped", nodes, latches, circuit.stages, period, graph_time,
           period_time, rebuild_time, simulation, verification);
    fflush(stdout);
    re_graph_free(graph);
    network_free(rebuilt);
    network_free(network);
}

} // namespace

int main(int argc, char** argv) {
    const char* prefix = argc > 1 ? argv[1] : "";
    define_cube_size(64);
    init_quor(0);
    load_library();

    std::vector<circuit_t> circuits;
    for (int nodes : {1000, 10000, 100000})
        for (int stages : {2, 4, 8}) {
            circuits.push_back({"adder" + std::to_string(nodes / 5) + "/" + std::to_string(stages),
                                nodes, stages});
            circuits.push_back({"random" + std::to_string(nodes) + "/" + std::to_string(stages),
                                nodes, stages});
        }
    circuits.push_back({"adder4/2", 20, 2});
    circuits.push_back({"random60/3", 60, 3});

    printf("%-14s %-8s %7s %7s %2s %8s %9s %9s %9s  %-9s %s\n", "circuit", "model", "nodes",
           "latches", "st", "period", "graph(s)", "period(s)", "rebuild(s)", "simulated",
           "verify_fsm");
    for (const circuit_t& circuit : circuits) {
        if (circuit.name.rfind(prefix, 0) != 0)
            continue;
        for (int mapped : {0, 1})
            measure(circuit, mapped);
    }

    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return 0;
}

// Buffering of mapped networks and of single fanout problems.
// First run: decoders of 5 to 8 inputs and random gate networks of 500 to 4000
// gates with fanouts up to 64, mapped onto a generated library, then
// `buffer_opt`: the latest arrival before and after, the area added, the new
// nodes, the delay traces run and the time, each result compared with the
// original (BDDs for the decoders, random-vector simulation for the others).
// Targets: doubling the network costs at most 4.5 times the time; the
// 4000-gate network under 20 s.
// Second run: the mapper's call sequence (buf_init_top_down, the required time,
// drive and phase setters, buf_map_interface) on a nand2 driving 8 to 256
// sinks, half in each polarity, with random required times and loads, on a
// library of four inverters and two buffers, with transformations 6 and 7:
// the driver's input required time before and after, the buffer area added
// and the time. Targets: 256 sinks under 2 s; doubling the sinks costs at
// most 5 times the time.
// Third run (asked for by name): the cost of one delay trace per node of the
// mapped random networks, hot (many traces in a row), beside the nodes all
// traces of a buffer_opt run visit and the run's time per visited node.
//   buffer_opt_bench [networks [gates ...] | sinks | traces [gates ...]]
// (networks with sizes given runs only the random networks of those sizes).
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../gate_circuits.h"
#include "../genlib/load_library.h"
#include "../network_checks.h"
#include "command/command.h"
#include "delay/delay.h"
#include "delay/delay_internal.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

// Times are the process's CPU seconds: on a loaded machine they vary far
// less than wall-clock ones.
struct clock_type {
    typedef std::clock_t time_point;
    static time_point now() { return std::clock(); }
};

double seconds_since(clock_type::time_point start) {
    return (double)(std::clock() - start) / CLOCKS_PER_SEC;
}

// Four inverters, two buffers and the driver's nand2.
const char* const SINK_LIBRARY = "GATE inv1 1 O=!a;\nPIN a INV 1 999 1 0.4 1 0.4\n"
                                 "GATE inv2 2 O=!a;\nPIN a INV 2 999 0.8 0.2 0.8 0.2\n"
                                 "GATE inv4 4 O=!a;\nPIN a INV 4 999 0.6 0.1 0.6 0.1\n"
                                 "GATE inv8 8 O=!a;\nPIN a INV 8 999 0.5 0.05 0.5 0.05\n"
                                 "GATE buf2 3 O=a;\nPIN a NONINV 1 999 1.5 0.2 1.5 0.2\n"
                                 "GATE buf4 5 O=a;\nPIN a NONINV 2 999 1.2 0.1 1.2 0.1\n"
                                 "GATE nand2 2 O=!(a*b);\nPIN * INV 1 999 1 0.3 1 0.3\n";

/* ------------------------------------------------------------------------ */
/* First run: buffer_opt on mapped networks                                  */
/* ------------------------------------------------------------------------ */

// `count` two-input gates over 32 inputs; one fanin in four is a hub (a
// node chosen to be read up to 64 times), the others recent nodes; nodes
// that nothing reads become outputs.
network_t* random_network(int count) {
    std::mt19937 random(count);
    network_t* network = network_alloc();
    std::vector<node_t*> nodes;
    for (int i = 0; i < 32; i++)
        nodes.push_back(input(network, "x" + std::to_string(i)));
    std::vector<node_t*> hubs(nodes.begin(), nodes.begin() + 8);
    std::vector<int> reads(count + 32, 0);
    const std::vector<std::vector<std::string>> functions = {
        {"11"}, {"1-", "-1"}, {"0-", "-0"}, {"00"}, {"10", "01"}};
    for (int g = 0; g < count; g++) {
        node_t* fanins[2];
        for (node_t*& fanin : fanins) {
            if (random() % 4 == 0 && !hubs.empty()) {
                int h = random() % hubs.size();
                fanin = hubs[h];
                if (node_num_fanout(fanin) + 1 >= 64)
                    hubs.erase(hubs.begin() + h);
            } else {
                int window = std::min((int)nodes.size(), 200);
                fanin = nodes[nodes.size() - 1 - random() % window];
            }
        }
        if (fanins[0] == fanins[1])
            fanins[1] = nodes[random() % nodes.size()];
        if (fanins[0] == fanins[1])
            continue;
        node_t* node = gate(network, {fanins[0], fanins[1]}, functions[random() % functions.size()]);
        nodes.push_back(node);
        if (g % 50 == 0)
            hubs.push_back(node);
    }
    for (node_t* node : nodes)
        if (node->type == NODE_INTERNAL && node_num_fanout(node) == 0)
            network_add_primary_output(network, node);
    return network;
}

double gate_area(network_t* network) {
    double area = 0.0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) if (node->type == NODE_INTERNAL) area += lib_get_gate_area(node);
    return area;
}

double latest_arrival(network_t* network) {
    delay_trace(network, DELAY_MODEL_LIBRARY);
    double latest;
    delay_latest_output(network, &latest);
    return latest;
}

// Arrival computations of every node seen by the trace, counted to find
// the number of delay traces a run needed.
long arrival_visits = 0;

void buffer_network_row(const char* name, network_t* original, bool bdd_check, double* seconds_out) {
    network_t* network = network_dup(original);
    com_execute(&network, "map");
    double before = latest_arrival(network);
    double area = gate_area(network);
    int nodes = internal_count(network) + network_num_pi(network) + network_num_po(network);

    /* the mean of five traces alone, to tell the traces' share of the run */
    auto trace_start = clock_type::now();
    for (int i = 0; i < 5; i++)
        delay_trace(network, DELAY_MODEL_MAPPED);
    double one_trace = seconds_since(trace_start) / 5;

    arrival_visits = 0;
    delay_arrival_hook = [](node_t*, delay_model_t) { arrival_visits++; };
    int gates = internal_count(network);
    auto start = clock_type::now();
    com_execute(&network, "buffer_opt");
    double seconds = seconds_since(start);
    delay_arrival_hook = nullptr;
    long traces = arrival_visits / std::max(nodes, 1);

    double after = latest_arrival(network);
    bool equal = bdd_check ? network_verify(original, network, 1) : simulated_equal(original, network, 64, 7);
    printf("%-10s %6d %9.2f %9.2f %9.2f %6d %7ld %8.3f %8.3f %s\n", name, gates, before, after,
           gate_area(network) - area, internal_count(network) - gates, traces, seconds,
           traces * one_trace, equal ? (bdd_check ? "equal (BDD)" : "equal (sim)") : "DIFFERENT");
    fflush(stdout);
    *seconds_out = seconds;
    network_free(network);
}

void run_networks(const std::vector<int>& sizes, bool decoders) {
    library_t* library = bench_library::load_library(std::string(bench_library::BUFFER_GATES) + bench_library::CONSTANT_CELLS);
    lib_current_library = library;
    printf("%-10s %6s %9s %9s %9s %6s %7s %8s %8s %s\n", "network", "gates", "arr.befor", "arr.after",
           "area+", "new", "traces", "time s", "trace s", "check");
    double seconds;
    for (int k = 5; decoders && k <= 8; k++) {
        network_t* original = minterm_decoder(k);
        buffer_network_row(("decoder" + std::to_string(k)).c_str(), original, true, &seconds);
        network_free(original);
    }
    double previous = 0.0;
    for (int count : sizes) {
        network_t* original = random_network(count);
        buffer_network_row(("random" + std::to_string(count)).c_str(), original, false, &seconds);
        if (previous > 0.0)
            printf("%-10s time ratio to the half size: %.2f (target at most 4.5)\n", "", seconds / previous);
        previous = seconds;
        network_free(original);
    }
    lib_current_library = nullptr;
    lib_free(library);
}

/* ------------------------------------------------------------------------ */
/* Third run: the cost of a trace per node                                   */
/* ------------------------------------------------------------------------ */

void trace_cost_row(int count) {
    network_t* network = random_network(count);
    com_execute(&network, "map");
    int nodes = internal_count(network) + network_num_pi(network) + network_num_po(network);

    /* hot traces: as many as fit in a quarter of a second */
    delay_trace(network, DELAY_MODEL_MAPPED);
    int traces = 0;
    auto start = clock_type::now();
    double seconds = 0.0;
    while (seconds < 0.25) {
        for (int i = 0; i < 10; i++)
            delay_trace(network, DELAY_MODEL_MAPPED);
        traces += 10;
        seconds = seconds_since(start);
    }
    double per_trace = seconds / traces;

    /* the run: every node an arrival is computed for */
    arrival_visits = 0;
    delay_arrival_hook = [](node_t*, delay_model_t) { arrival_visits++; };
    start = clock_type::now();
    com_execute(&network, "buffer_opt");
    double run = seconds_since(start);
    delay_arrival_hook = nullptr;
    printf("random%-5d %6d %9.1f %9.1f %9ld %8.3f %9.1f\n", count, nodes, per_trace * 1e6,
           per_trace / nodes * 1e9, arrival_visits, run, run / arrival_visits * 1e9);
    fflush(stdout);
    network_free(network);
}

void run_trace_costs(const std::vector<int>& sizes) {
    library_t* library = bench_library::load_library(std::string(bench_library::BUFFER_GATES) + bench_library::CONSTANT_CELLS);
    lib_current_library = library;
    printf("%-11s %6s %9s %9s %9s %8s %9s\n", "network", "nodes", "trace us", "ns/node", "visited",
           "run s", "run ns/v");
    for (int count : sizes)
        trace_cost_row(count);
    lib_current_library = nullptr;
    lib_free(library);
}

/* ------------------------------------------------------------------------ */
/* Second run: the mapper's interface on one driver                           */
/* ------------------------------------------------------------------------ */

struct sink_problem {
    network_t* network = network_alloc();
    node_t* root;
    node_t* inv;
    std::vector<buf_fanout_entry_t> entries;
    buf_fanout_data_t data{};
    delay_time_t required_before{};
};

// The driver's required time from its sinks, set with the interface's
// setters as the mapper does.
void time_driver(sink_problem* p, int npos) {
    double auto_route = buf_get_auto_route();
    int nneg = (int)p->entries.size() - npos;
    delay_time_t pos_req = buf_earliest_required(p->entries.data(), 0, npos);
    delay_time_t neg_req = buf_earliest_required(p->entries.data() + npos, 0, nneg);
    double pos_load = 0.0, neg_load = 0.0;
    for (int i = 0; i < (int)p->entries.size(); i++)
        (i < npos ? pos_load : neg_load) += p->entries[i].load;
    delay_pin_t* root_pin = lib_gate_of(p->root)->delay_info[0];
    delay_pin_t* inv_pin = lib_gate_of(p->inv)->delay_info[0];
    buf_set_prev_drive(p->root, {0.0, 0.0});
    buf_set_prev_phase(p->root, DELAY_PHASE_NONINVERTING);
    delay_time_t inv_req = neg_req;
    sp_subtract_delay(inv_pin->phase, inv_pin->block, inv_pin->drive, neg_load, &inv_req);
    buf_set_required_time_at_input(p->inv, inv_req);
    buf_set_prev_drive(p->inv, root_pin->drive);
    buf_set_prev_phase(p->inv, root_pin->phase);
    delay_time_t required = buf_earlier(inv_req, pos_req);
    sp_subtract_delay(root_pin->phase, root_pin->block, root_pin->drive,
                      pos_load + inv_pin->load + auto_route, &required);
    buf_set_required_time_at_input(p->root, required);
    p->required_before = required;
}

sink_problem* make_sink_problem(int sinks, int mode, std::mt19937* random) {
    sink_problem* p = new sink_problem;
    network_t* n = p->network;
    buf_init_top_down(n, mode, 0);
    library_t* library = lib_get_library();
    node_t* x = input(n, "x");
    node_t* y = input(n, "y");
    p->root = gate(n, {x, y}, {"11"});
    buf_add_implementation(p->root, lib_get_gate(library, "nand2"));
    p->inv = node_literal(p->root, 0);
    network_add_node(n, p->inv);
    buf_add_implementation(p->inv, lib_get_gate(library, "inv1"));
    std::uniform_real_distribution<double> required(5.0, 25.0), load(0.5, 3.0);
    int npos = sinks / 2;
    for (int i = 0; i < sinks; i++) {
        int phase = i < npos ? DELAY_PHASE_NONINVERTING : DELAY_PHASE_INVERTING;
        node_t* po = network_add_fake_primary_output(n, i < npos ? p->root : p->inv);
        double r = required(*random), l = load(*random);
        delay_set_parameter(po, DELAY_REQUIRED_RISE, r);
        delay_set_parameter(po, DELAY_REQUIRED_FALL, r);
        delay_set_parameter(po, DELAY_OUTPUT_LOAD, l);
        p->entries.push_back({0, l, po, {r, r}, phase});
    }
    p->data = {p->root, p->root, p->inv, p->entries.data(), npos, sinks - npos, DELAY_INFINITY};
    time_driver(p, npos);
    return p;
}

void run_sink_problems() {
    library_t* library = bench_library::load_library(std::string(SINK_LIBRARY) + bench_library::CONSTANT_CELLS);
    lib_current_library = library;
    printf("\n%-6s %5s %17s %17s %8s %9s %s\n", "sinks", "mode", "required before", "required after",
           "area+", "time s", "ratio");
    for (int mode : {6, 7}) {
        double previous = 0.0;
        for (int sinks = 8; sinks <= 256; sinks *= 2) {
            std::mt19937 random(sinks);
            sink_problem* p = make_sink_problem(sinks, mode, &random);
            double area = gate_area(p->network);
            auto start = clock_type::now();
            buf_map_interface(p->network, &p->data);
            double seconds = seconds_since(start);
            delay_time_t after = buf_get_required_time_at_input(p->root);
            char ratio[32] = "";
            if (previous > 0.0)
                snprintf(ratio, sizeof ratio, "%.2f", seconds / previous);
            printf("%-6d %5d %8.2f:%-8.2f %8.2f:%-8.2f %8.1f %9.4f %s\n", sinks, mode, p->required_before.rise,
                   p->required_before.fall, after.rise, after.fall, gate_area(p->network) - area, seconds, ratio);
            fflush(stdout);
            previous = seconds;
            network_free(p->network);
            delete p;
        }
    }
    buf_free_buffers(buf_map_options());
    lib_current_library = nullptr;
    lib_free(library);
}

} // namespace

int main(int argc, char** argv) {
    define_cube_size(64);
    init_quor(0);
    std::vector<int> sizes;
    for (int i = 2; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    bool all = argc < 2;
    if (all || strcmp(argv[1], "networks") == 0)
        run_networks(sizes.empty() ? std::vector<int>{500, 1000, 2000, 4000} : sizes, sizes.empty());
    if (all || strcmp(argv[1], "sinks") == 0)
        run_sink_problems();
    if (argc >= 2 && strcmp(argv[1], "traces") == 0)
        run_trace_costs(sizes.empty() ? std::vector<int>{500, 1000, 2000, 4000} : sizes);
    return 0;
}

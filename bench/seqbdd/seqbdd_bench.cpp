// Reachability traversal of generated machines, one line per machine and
// image method, each measurement in a child process under a time limit:
// - n-bit counters with enable (n = 8, 12, 16, 20): 2^n traversal steps
//   with small BDDs in each;
// - shift registers of 16 to 24 latches (n steps, every state reached);
// - maximal-length LFSRs of 8 to 16 latches (2^n - 1 steps);
// - one-hot rings with enable of 16 to 40 latches (n steps, n states).
// Each line gives extract_seq_dc's depth, states visited, peak live BDD
// nodes and time, then the time of verify_fsm against the same machine
// built otherwise (and its verdict). Last, the time of the function-order
// search at depths 1 to 3 on the next-state supports of the 40-latch ring.
//
//   seqbdd_bench [limit_seconds [machine_prefix]]   (default 300 per measurement,
//   every machine)
//
// Targets: the 20-latch counter's extract_seq_dc with the product method
// under 2 minutes and verify_fsm under 4; the other machines in seconds;
// the order search at the default depth 2 under a second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../child_measure.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string q(int i) { return "q" + std::to_string(i); }
std::string n(int i) { return "n" + std::to_string(i); }

/* ------------------------------------------------------------------------ */
/* Generated machines, each in two builds                                    */
/* ------------------------------------------------------------------------ */

std::string header(const std::string& model, const std::string& inputs, int latches,
                   const std::vector<int>& initial) {
    std::string text = ".model " + model + "\n.inputs " + inputs + "\n.outputs z\n";
    for (int i = 0; i < latches; i++)
        text += ".latch " + n(i) + " " + q(i) + " " + std::to_string(initial[i]) + "\n";
    return text;
}

// Counter: n_i = q_i XOR c_i, c_0 = e, c_(i+1) = c_i q_i (a carry chain), or
// c_i = e q_0 ... q_(i-1) flat with n_i as a two-cube cover; z = all q.
std::string counter(int latches, bool flat) {
    std::string text = header(flat ? "counter_flat" : "counter", "e", latches,
                              std::vector<int>(latches, 0));
    for (int i = 0; i < latches; i++) {
        std::string carry = "c" + std::to_string(i);
        if (!flat) {
            text += i == 0 ? ".names e c0\n1 1\n"
                           : ".names c" + std::to_string(i - 1) + " " + q(i - 1) + " " + carry +
                                 "\n11 1\n";
        } else {
            text += ".names e";
            for (int k = 0; k < i; k++)
                text += " " + q(k);
            text += " " + carry + "\n" + std::string(i + 1, '1') + " 1\n";
        }
        text += ".names " + q(i) + " " + carry + " " + n(i) + "\n10 1\n01 1\n";
    }
    text += ".names";
    for (int i = 0; i < latches; i++)
        text += " " + q(i);
    text += " z\n" + std::string(latches, '1') + " 1\n.end\n";
    return text;
}

// Shift register from input d; the other build passes every stage through
// an inverter pair.
std::string shift_register(int latches, bool inverted) {
    std::string text = header(inverted ? "shift_inv" : "shift", "d", latches,
                              std::vector<int>(latches, 0));
    for (int i = 0; i < latches; i++) {
        std::string from = i == 0 ? "d" : q(i - 1);
        if (inverted)
            text += ".names " + from + " b" + std::to_string(i) + "\n0 1\n.names b" +
                    std::to_string(i) + " " + n(i) + "\n0 1\n";
        else
            text += ".names " + from + " " + n(i) + "\n1 1\n";
    }
    text += ".names " + q(latches - 1) + " z\n1 1\n.end\n";
    return text;
}

// Fibonacci LFSR starting at 0..01, feedback the XOR of the taps into q0;
// the other build computes the feedback as an XNOR chain complemented.
std::vector<int> lfsr_taps(int latches) {
    switch (latches) {
    case 8: return {8, 6, 5, 4};
    case 12: return {12, 6, 4, 1};
    case 16: return {16, 15, 13, 4};
    default: return {latches, latches - 1};
    }
}

std::string lfsr(int latches, bool xnor) {
    std::vector<int> initial(latches, 0);
    initial[latches - 1] = 1;
    std::string text = header(xnor ? "lfsr_xnor" : "lfsr", "", latches, initial);
    std::vector<int> taps = lfsr_taps(latches);
    std::string acc = q(taps[0] - 1);
    for (std::size_t k = 1; k < taps.size(); k++) {
        std::string next = "f" + std::to_string(k);
        std::string tap = q(taps[k] - 1);
        text += ".names " + acc + " " + tap + " " + next + (xnor ? "\n00 1\n11 1\n" : "\n10 1\n01 1\n");
        acc = next;
    }
    /* an XNOR chain of t taps is the XOR complemented when t - 1 is odd */
    bool complemented = xnor && (taps.size() - 1) % 2 == 1;
    text += ".names " + acc + " " + n(0) + (complemented ? "\n0 1\n" : "\n1 1\n");
    for (int i = 1; i < latches; i++)
        text += ".names " + q(i - 1) + " " + n(i) + "\n1 1\n";
    text += ".names " + q(0) + " z\n1 1\n.end\n";
    return text;
}

// One-hot ring with enable, starting at 10..0; the other build writes the
// multiplexer as e' q_i + e q_(i-1) through two AND nodes.
std::string ring(int latches, bool split) {
    std::vector<int> initial(latches, 0);
    initial[0] = 1;
    std::string text = header(split ? "ring_split" : "ring", "e", latches, initial);
    for (int i = 0; i < latches; i++) {
        std::string before = q((i + latches - 1) % latches);
        if (split) {
            std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
            text += ".names e " + q(i) + " " + a + "\n01 1\n.names e " + before + " " + b +
                    "\n11 1\n.names " + a + " " + b + " " + n(i) + "\n1- 1\n-1 1\n";
        } else {
            text += ".names e " + q(i) + " " + before + " " + n(i) + "\n01- 1\n1-1 1\n";
        }
    }
    text += ".names " + q(0) + " z\n1 1\n.end\n";
    return text;
}

std::string write_temp(const std::string& text) {
    char name[] = "/tmp/seqbdd_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
        perror("seqbdd_bench");
        exit(2);
    }
    close(fd);
    return name;
}

/* ------------------------------------------------------------------------ */
/* Measurements                                                              */
/* ------------------------------------------------------------------------ */

// The peak of live nodes of the run, read before its method data goes.
double peak_nodes = 0;
free_range_data_fn_t method_free = nullptr;

void free_measuring(range_data_t* data, verif_options_t* options) {
    if (data && data->manager)
        peak_nodes = bdd_read_peak_live_node(data->manager);
    method_free(data, options);
}

verif_options_t options_for(const char* method) {
    verif_options_t options;
    char name[] = "bench", flag[] = "-m";
    char word[32];
    snprintf(word, sizeof word, "%s", method);
    char* words[] = {name, flag, word, nullptr};
    int argc = 3;
    char** argv = words;
    bdd_range_fill_options(&options, &argc, &argv);
    method_free = options.free_range_data;
    options.free_range_data = free_measuring;
    return options;
}

network_t* read_blif(const std::string& file) {
    network_t* network = network_alloc();
    if (com_execute(&network, ("read_blif " + file).c_str()) != 0) {
        fprintf(stderr, "cannot read %s\n", file.c_str());
        exit(2);
    }
    return network;
}

// extract_seq_dc's engine: depth, states, peak nodes, seconds.
void measure_range(const std::string& file, const char* method, double* figures) {
    network_t* network = read_blif(file);
    verif_options_t options = options_for(method);
    options.keep_network = 0;
    options.n_iter = 1073741824;
    char* text = nullptr;
    size_t size = 0;
    FILE* saved = quorout;
    quorout = open_memstream(&text, &size);
    auto start = std::chrono::steady_clock::now();
    network_t* dc = range_computation_interface(network, &options);
    figures[3] = seconds_since(start);
    fclose(quorout);
    quorout = saved;
    int latches = 0, depth = -1;
    double states = -1;
    if (text && sscanf(text, "\nnumber of latches = %d     depth = %d     states visited = %lf",
                       &latches, &depth, &states) != 3)
        depth = -1;
    figures[0] = depth;
    figures[1] = states;
    figures[2] = peak_nodes;
    free(text);
    if (dc && dc != network)
        network_free(dc);
    network_free(network);
}

// verify_fsm's engine: verdict (0 equal), seconds.
void measure_verify(const std::string& file1, const std::string& file2, const char* method,
                    double* figures) {
    network_t* network1 = read_blif(file1);
    network_t* network2 = read_blif(file2);
    verif_options_t options = options_for(method);
    auto start = std::chrono::steady_clock::now();
    figures[0] = seq_verify_interface(network1, network2, &options);
    figures[1] = seconds_since(start);
    network_free(network1);
    network_free(network2);
}

struct machine_t {
    std::string name;
    std::string first, second; // the two builds, as files
};

void report(const machine_t& machine, const char* method, double limit) {
    double range[4] = {0, 0, 0, 0};
    double verify[2] = {0, 0};
    bool ranged = within_limit([&](double* f) { measure_range(machine.first, method, f); },
                               range, 4, limit);
    bool verified = within_limit(
        [&](double* f) { measure_verify(machine.first, machine.second, method, f); }, verify, 2,
        limit);
    printf("%-12s %-12s", machine.name.c_str(), method);
    if (ranged)
        printf(" depth %8.0f  states %10.0f  peak nodes %8.0f  extract %8.2f s", range[0],
               range[1], range[2], range[3]);
    else
        printf(" extract: over %.0f s%47s", limit, "");
    if (verified)
        printf("  verify %8.2f s (%s)\n", verify[1], verify[0] == 0 ? "equal" : "DIFFERENT");
    else
        printf("  verify: over %.0f s\n", limit);
    fflush(stdout);
}

// The order search on the ring's next-state supports at depths 1 to 3.
void report_order_search(const std::string& file) {
    network_t* network = read_blif(file);
    array_t* latch_inputs = array_make(node_t*, 0);
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        array_store_last(node_t*, latch_inputs, ((latch_t*)item->data)->latch_input);
    array_t* supports = extract_support_info(network, latch_inputs);
    set_info_t sets = {network_num_pi(network), array_length(supports),
                       array_items_copy(var_set_t*, supports)};
    for (int depth = 1; depth <= 3; depth++) {
        auto start = std::chrono::steady_clock::now();
        array_t* order = find_set_order(&sets, depth, 0);
        printf("order search on %d supports, depth %d: %.3f s\n", sets.n_sets, depth,
               seconds_since(start));
        array_free(order);
    }
    for (int k = 0; k < array_length(supports); k++)
        var_set_free(array_item(var_set_t*, supports, k));
    FREE(sets.sets);
    array_free(supports);
    array_free(latch_inputs);
    network_free(network);
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? atof(argv[1]) : 300;
    const char* prefix = argc > 2 ? argv[2] : "";
    define_cube_size(64);
    init_quor(0);

    std::vector<machine_t> machines;
    auto add = [&](const std::string& name, const std::string& a, const std::string& b) {
        machines.push_back({name, write_temp(a), write_temp(b)});
    };
    for (int bits : {8, 12, 16, 20})
        add("counter" + std::to_string(bits), counter(bits, false), counter(bits, true));
    for (int bits : {16, 20, 24})
        add("shift" + std::to_string(bits), shift_register(bits, false), shift_register(bits, true));
    for (int bits : {8, 12, 16})
        add("lfsr" + std::to_string(bits), lfsr(bits, false), lfsr(bits, true));
    for (int bits : {16, 24, 32, 40})
        add("ring" + std::to_string(bits), ring(bits, false), ring(bits, true));

    for (const machine_t& machine : machines)
        if (machine.name.rfind(prefix, 0) == 0)
            for (const char* method : {"product", "consistency", "bull"})
                report(machine, method, limit);
    report_order_search(machines.back().first);

    for (const machine_t& machine : machines) {
        unlink(machine.first.c_str());
        unlink(machine.second.c_str());
    }
    end_quor();
    return 0;
}

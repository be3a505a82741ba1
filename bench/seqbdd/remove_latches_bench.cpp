// extract_seq_dc then remove_latches, and env_seq_dc, on generated machines
// of 16 to 24 latches, one line per machine, each in a child process under a
// time limit:
// - one-hot rings with enable (16 and 24 latches): each latch is the NOR of
//   the others over the reachable states;
// - counters of 8 to 12 bits with a second register holding the complement
//   of each bit (16 to 24 latches, recoding functions of support 1);
// - counters of 16 to 24 bits inside an environment whose toggling latch
//   drives the enable (env_seq_dc).
// Each line gives the latches before and after, the seconds and the peak of
// live BDD nodes of the Prl engine.
//
//   remove_latches_bench [limit_seconds [machine_prefix]]   (default 60)
//
// Target: every run under 30 seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "../child_measure.h"
#include "generated_machines.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using bench_machines::num;
using bench_machines::redundant_counter;

// One-hot ring of n latches with enable e, the first latch starting at 1.
std::string one_hot_ring(int latches) {
    std::string text = ".model ring\n.inputs e\n.outputs z\n";
    for (int i = 0; i < latches; i++)
        text += ".latch " + num("n", i) + " " + num("q", i) + (i == 0 ? " 1\n" : " 0\n");
    for (int i = 0; i < latches; i++)
        text += ".names e " + num("q", i) + " " + num("q", (i + latches - 1) % latches) + " " +
                num("n", i) + "\n01- 1\n1-1 1\n";
    text += ".names q0 z\n1 1\n";
    return text + ".end\n";
}

// A plain counter of n bits with enable e.
std::string counter(int bits) {
    std::string text = ".model counter\n.inputs e\n.outputs";
    for (int i = 0; i < bits; i++)
        text += " " + num("x", i);
    text += "\n";
    for (int i = 0; i < bits; i++) {
        text += ".latch " + num("n", i) + " " + num("q", i) + " 0\n";
        std::string c = num("c", i);
        text += i == 0 ? ".names e c0\n1 1\n"
                       : ".names " + num("c", i - 1) + " " + num("q", i - 1) + " " + c + "\n11 1\n";
        text += ".names " + num("q", i) + " " + c + " " + num("n", i) + "\n10 1\n01 1\n";
        text += ".names " + num("q", i) + " " + num("x", i) + "\n1 1\n";
    }
    return text + ".end\n";
}

// The environment of a counter: a latch toggling from 0 drives e.
std::string toggling_enable() {
    return ".model enable\n.inputs x0\n.outputs e\n.latch nt t 0\n.names t nt\n0 1\n"
           ".names t e\n1 1\n.end\n";
}

std::string write_temp(const std::string& text) {
    char name[] = "/tmp/remove_latches_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
        perror("remove_latches_bench");
        exit(2);
    }
    close(fd);
    return name;
}

network_t* read_blif(const std::string& file) {
    network_t* network = network_alloc();
    if (com_execute(&network, ("read_blif " + file).c_str()) != 0)
        exit(2);
    return network;
}

// The peak of live nodes over the Prl records of the run.
double peak_nodes = 0;
prl_free_seq_info_fn_t method_free = nullptr;

void free_measuring(prl_seq_info_t* info, prl_options_t* options) {
    if (info && info->manager)
        peak_nodes = std::max(peak_nodes, (double)bdd_read_peak_live_node(info->manager));
    method_free(info, options);
}

prl_options_t measuring_options() {
    prl_options_t options;
    char name[] = "bench";
    char* words[] = {name, nullptr};
    int argc = 1;
    char** argv = words;
    Prl_FillOptions(&options, &argc, &argv);
    method_free = options.free_seq_info;
    options.free_seq_info = free_measuring;
    return options;
}

// Latches before, latches after, seconds, peak nodes. With an environment
// file: env_seq_dc (the latch counts are then of the network and of the
// don't-care network's inputs); else extract_seq_dc and remove_latches.
void measure(const std::string& file, const std::string& env_file, double* figures) {
    network_t* network = read_blif(file);
    figures[0] = lsLength(network->latch);
    prl_options_t options = measuring_options();
    FILE* saved = quorout;
    quorout = fopen("/dev/null", "w");
    auto start = std::chrono::steady_clock::now();
    if (env_file.empty()) {
        com_execute(&network, "extract_seq_dc");
        Prl_RemoveLatches(network, &options);
    } else {
        network_t* env = read_blif(env_file);
        Prl_ExtractEnvDc(network, env, &options);
        network_free(env);
    }
    figures[2] = seconds_since(start);
    fclose(quorout);
    quorout = saved;
    figures[1] = env_file.empty() ? lsLength(network->latch)
                                  : (network->dc_network ? network_num_pi(network->dc_network) : 0);
    figures[3] = peak_nodes;
    network_free(network);
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? atof(argv[1]) : 60;
    const char* prefix = argc > 2 ? argv[2] : "";
    define_cube_size(64);
    init_quor(0);

    struct machine_t {
        std::string name, file, env;
    };
    std::string env = write_temp(toggling_enable());
    std::vector<machine_t> machines;
    for (int n : {16, 24})
        machines.push_back({"ring" + std::to_string(n), write_temp(one_hot_ring(n)), ""});
    for (int bits : {8, 10, 12})
        machines.push_back(
            {"dupcounter" + std::to_string(2 * bits), write_temp(redundant_counter(bits)), ""});
    for (int bits : {16, 20, 24})
        machines.push_back({"envcounter" + std::to_string(bits), write_temp(counter(bits)), env});

    for (const machine_t& machine : machines) {
        if (machine.name.rfind(prefix, 0) != 0)
            continue;
        double f[4] = {0, 0, 0, 0};
        bool done =
            within_limit([&](double* out) { measure(machine.file, machine.env, out); }, f, 4, limit);
        if (!done)
            printf("%-14s over %.0f s\n", machine.name.c_str(), limit);
        else if (machine.env.empty())
            printf("%-14s latches %4.0f -> %4.0f  (%3.0f removed)  %8.2f s  peak nodes %9.0f\n",
                   machine.name.c_str(), f[0], f[1], f[0] - f[1], f[2], f[3]);
        else
            printf("%-14s latches %4.0f  env_seq_dc: dc inputs %4.0f  %8.2f s  peak nodes %9.0f\n",
                   machine.name.c_str(), f[0], f[1], f[2], f[3]);
        fflush(stdout);
    }
    for (const machine_t& machine : machines)
        unlink(machine.file.c_str());
    unlink(env.c_str());
    end_quor();
    return 0;
}

// extract_seq_dc followed by equiv_nets on generated machines with
// duplicated logic, one line per machine, each in a child process under a
// time limit:
// - one-hot rings with enable (16 latches) whose next-state logic is built
//   twice and whose outputs repeat the same small logic k times (k up to 60,
//   about 2,000 nets);
// - counters of 12 to 20 bits with a redundant encoding: a second register
//   holding the complement of each bit, with its own carry chain.
// Each line gives the nets before, the classes, the nets left after the
// sweep, and the seconds of extract_seq_dc and of equiv_nets.
//
//   equiv_nets_bench [limit_seconds [machine_prefix]]   (default 120)
//
// Target: equiv_nets on a machine of about 2,000 nets under 10 seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
std::string num(const char* prefix, int j, int i) {
    return prefix + std::to_string(j) + "_" + std::to_string(i);
}

// One-hot ring of n latches with enable e, next-state logic built twice
// (copy A feeds the latches, copy B the outputs), and k copies of output
// logic o_j_i = (q_i e) + q_(i+1), each copy ending in z_j = o_j_0.
std::string doubled_ring(int latches, int copies) {
    std::string text = ".model doubled_ring\n.inputs e\n.outputs";
    for (int j = 0; j < copies; j++)
        text += " " + num("z", j);
    for (int i = 0; i < latches; i++)
        text += " " + num("w", i);
    text += "\n";
    for (int i = 0; i < latches; i++)
        text += ".latch " + num("na", i) + " " + num("q", i) + (i == 0 ? " 1\n" : " 0\n");
    for (int i = 0; i < latches; i++) {
        std::string before = num("q", (i + latches - 1) % latches);
        for (const char* copy : {"na", "nb"})
            text +=
                ".names e " + num("q", i) + " " + before + " " + num(copy, i) + "\n01- 1\n1-1 1\n";
        text += ".names " + num("nb", i) + " " + num("w", i) + "\n1 1\n";
    }
    for (int j = 0; j < copies; j++) {
        for (int i = 0; i < latches; i++) {
            std::string d = num("d", j, i), o = num("o", j, i);
            text += ".names " + num("q", i) + " e " + d + "\n11 1\n";
            text += ".names " + d + " " + num("q", (i + 1) % latches) + " " + o + "\n1- 1\n-1 1\n";
        }
        text += ".names " + num("o", j, 0) + " " + num("z", j) + "\n1 1\n";
    }
    return text + ".end\n";
}

std::string write_temp(const std::string& text) {
    char name[] = "/tmp/equiv_nets_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
        perror("equiv_nets_bench");
        exit(2);
    }
    close(fd);
    return name;
}

int nets_of(network_t* network) { return network_num_pi(network) + network_num_internal(network); }

// Nets before, classes, nets after, extract seconds, equiv_nets seconds.
void measure(const std::string& file, double* figures) {
    network_t* network = network_alloc();
    if (com_execute(&network, ("read_blif " + file).c_str()) != 0)
        exit(2);
    figures[0] = nets_of(network);
    char* text = nullptr;
    size_t size = 0;
    FILE* saved = quorout;
    quorout = open_memstream(&text, &size);
    auto start = std::chrono::steady_clock::now();
    com_execute(&network, "extract_seq_dc");
    figures[3] = seconds_since(start);
    start = std::chrono::steady_clock::now();
    com_execute(&network, "equiv_nets -v 1");
    figures[4] = seconds_since(start);
    fclose(quorout);
    quorout = saved;
    int classes = -1;
    const char* found = text ? strstr(text, "Total Number of Classes: ") : nullptr;
    if (found)
        sscanf(found, "Total Number of Classes: %d", &classes);
    figures[1] = classes;
    figures[2] = nets_of(network);
    free(text);
    network_free(network);
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? atof(argv[1]) : 120;
    const char* prefix = argc > 2 ? argv[2] : "";
    define_cube_size(64);
    init_quor(0);

    struct machine_t {
        std::string name, file;
    };
    std::vector<machine_t> machines;
    for (int copies : {1, 15, 30, 60})
        machines.push_back(
            {"ring16x" + std::to_string(copies), write_temp(doubled_ring(16, copies))});
    for (int bits : {12, 16, 20})
        machines.push_back({"counter" + std::to_string(bits), write_temp(redundant_counter(bits))});

    for (const machine_t& machine : machines) {
        if (machine.name.rfind(prefix, 0) != 0)
            continue;
        double f[5] = {0, 0, 0, 0, 0};
        bool done = within_limit([&](double* out) { measure(machine.file, out); }, f, 5, limit);
        if (done)
            printf("%-12s nets %6.0f  classes %6.0f  nets after %6.0f  extract %8.2f s  "
                   "equiv_nets %8.2f s\n",
                   machine.name.c_str(), f[0], f[1], f[2], f[3], f[4]);
        else
            printf("%-12s over %.0f s\n", machine.name.c_str(), limit);
        fflush(stdout);
    }
    for (const machine_t& machine : machines)
        unlink(machine.file.c_str());
    end_quor();
    return 0;
}

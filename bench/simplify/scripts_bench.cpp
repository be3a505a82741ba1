// The usual optimisation scripts on every netlist of ../shared/data/blif:
// the algebraic script, the Boolean script, and full_simplify alone after
// sweep, each file and script in a child process of its own (120 s of
// processor time and 2 GiB at most). Prints per file and script the processor time, the peak
// memory, the factored literal count before and after, and whether the
// result verifies against the file read; then the totals.
//   scripts_bench [-s algebraic|boolean|full] [blif folder] [file ...]
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "command/command.h"
#include "factor/factor.h"
#include "network/network.h"
#include "quor.h"

namespace {

struct script_t {
    const char* name;
    std::vector<const char*> lines;
};

const script_t scripts[] = {
    {"algebraic",
     {"sweep", "eliminate 5", "simplify", "resub -a", "gkx -abt 30", "resub -a", "sweep",
      "gcx -bt 30", "resub -a", "gkx -abt 10", "resub -a", "sweep", "gcx -bt 10", "resub -a",
      "gkx -ab", "resub -a", "sweep", "gcx -b", "resub -a", "eliminate 0", "decomp -g *"}},
    {"boolean",
     {"sweep", "eliminate -1", "simplify -m nocomp", "eliminate -1", "sweep", "eliminate 5",
      "simplify -m nocomp", "resub -a", "fx", "resub -a", "sweep", "eliminate -1", "sweep",
      "full_simplify -m nocomp"}},
    {"full", {"sweep", "full_simplify"}},
};

constexpr rlim_t cpu_limit = 120;
// A child that ends neither by itself nor through its processor limit (a
// machine shared with other work) is stopped after this many seconds.
constexpr double wall_limit = 1200.0;
constexpr rlim_t memory_limit = (rlim_t)2 << 30;

// What a child reports: processor time, peak MiB, literals before and
// after, verified (1), the status of the last line.
enum { CPU, PEAK, BEFORE, AFTER, VERIFIED, STATUS, FIGURES };

// One script on one file, in this (child) process.
void run_script(const std::string& path, const script_t& script, double* figures) {
    rlimit memory = {memory_limit, memory_limit};
    setrlimit(RLIMIT_AS, &memory);
    rlimit cpu = {cpu_limit, cpu_limit};
    setrlimit(RLIMIT_CPU, &cpu);
    FILE* sink = fopen("/dev/null", "w");
    quorout = sink;
    quorerr = sink;
    init_quor(0);
    network_t* network = nullptr;
    figures[STATUS] = com_execute(&network, ("read_blif " + path).c_str());
    if (!network || figures[STATUS] != 0)
        return;
    network_t* original = network_dup(network);
    figures[BEFORE] = network_factored_literals(network);
    double start = cpu_seconds();
    for (const char* line : script.lines) {
        figures[STATUS] = com_execute(&network, line);
        if (figures[STATUS] != 0)
            break;
    }
    figures[CPU] = cpu_seconds() - start;
    figures[PEAK] = peak_rss_mib();
    figures[AFTER] = network_factored_literals(network);
    figures[VERIFIED] = network_verify(original, network, 1);
}

std::vector<std::string> blif_files(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".blif") == 0)
                files.push_back(name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    /* options: one script, the folder, the files */
    std::vector<const script_t*> chosen;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-s") == 0) {
        for (const script_t& script : scripts)
            if (strcmp(script.name, argv[arg + 1]) == 0)
                chosen.push_back(&script);
        arg += 2;
    }
    if (chosen.empty())
        for (const script_t& script : scripts)
            chosen.push_back(&script);
    std::string folder = arg < argc ? argv[arg++] : BLIF_DATA_DIR;
    std::vector<std::string> files;
    for (; arg < argc; arg++)
        files.push_back(argv[arg]);
    if (files.empty())
        files = blif_files(folder);

    printf("%-14s %-10s %9s %9s %8s %8s %s\n", "file", "script", "cpu s", "peak MiB", "lits in",
           "lits out", "verified");
    for (const script_t* script : chosen) {
        double total_before = 0, total_after = 0, total_cpu = 0, worst_cpu = 0, worst_peak = 0;
        int failures = 0;
        for (const std::string& file : files) {
            std::string path = folder + "/" + file;
            double figures[FIGURES] = {0, 0, 0, 0, 0, -9};
            bool ended = within_limit([&](double* own) { run_script(path, *script, own); },
                                      figures, FIGURES, wall_limit);
            if (!ended) {
                printf("%-14s %-10s   > %d s or > %d MiB (stopped)\n", file.c_str(),
                       script->name, (int)cpu_limit, (int)(memory_limit >> 20));
                failures++;
                continue;
            }
            bool good = figures[VERIFIED] == 1 && figures[STATUS] == 0;
            printf("%-14s %-10s %9.2f %9.1f %8.0f %8.0f %s\n", file.c_str(), script->name,
                   figures[CPU], figures[PEAK], figures[BEFORE], figures[AFTER],
                   good ? "yes" : "NO");
            fflush(stdout);
            failures += good ? 0 : 1;
            total_before += figures[BEFORE];
            total_after += figures[AFTER];
            total_cpu += figures[CPU];
            worst_cpu = std::max(worst_cpu, figures[CPU]);
            worst_peak = std::max(worst_peak, figures[PEAK]);
        }
        printf("%-14s %-10s %9.2f %9.1f %8.0f %8.0f (longest %.2f s; %d stopped or failed)\n",
               "total", script->name, total_cpu, worst_peak, total_before, total_after, worst_cpu,
               failures);
        fflush(stdout);
    }
    return 0;
}

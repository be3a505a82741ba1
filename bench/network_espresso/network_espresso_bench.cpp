// PLA files read as networks, minimised as a whole (espresso), verified
// against the network read and written back as PLAs, beside the plain
// minimiser on the same file (read with its OFF-set, minimised, written):
// per file the cube counts before and after, the time of each step and the
// ratio of the network flow to the plain minimiser. Each file runs in a
// child process with a limit of processor time.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "quor.h"

namespace {

constexpr int default_limit_seconds = 300;

struct Options {
    int limit_seconds = default_limit_seconds;
    bool multiple = false; // read_pla -c
    std::vector<std::string> files;
};

// What a child reports about one file.
struct FileResult {
    int done = 0;
    int cubes_in = 0, cubes_out = 0, plain_cubes = 0;
    int minimised = 0; // 0 when espresso was left out
    int equal = 0;
    double read_s = 0, espresso_s = 0, verify_s = 0, write_s = 0, plain_s = 0;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Files whose OFF-set is out of reach of the minimiser: o64 (a sum of 65
// two-literal products over distinct inputs) has one of 2^65 cubes.
bool minimiser_out_of_reach(const std::string& path) { return base_name(path) == "o64.pla"; }

// The plain minimiser on the file: its cube counts and time.
void run_plain(const std::string& path, FileResult* result) {
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return;
    auto start = std::chrono::steady_clock::now();
    PLA_t* pla;
    int status = read_pla(file, 1, 1, FD_TYPE, &pla);
    fclose(file);
    if (status != 1)
        return;
    pla->on_set = espresso(pla->on_set, pla->dc_set, pla->off_set);
    FILE* out = fopen("/dev/null", "w");
    fprint_pla(out, pla, F_TYPE);
    fclose(out);
    result->plain_s = seconds_since(start);
    result->plain_cubes = pla->on_set->count;
    free_PLA(pla);
}

// The cubes of a network as read_pla -s leaves it: the cubes of the
// outputs' nodes; as read_pla -c or espresso leave it: the distinct nodes
// read by the complemented ORs behind the outputs' inverters.
int network_cubes(network_t* network, bool single) {
    int count = 0;
    std::set<node_t*> cubes;
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* driver = node_get_fanin((node_t*)item->data, 0);
        if (single) {
            count += driver->F ? driver->F->count : 0;
            continue;
        }
        if (driver->nin == 1)
            for (int i = 0; i < driver->fanin[0]->nin; i++)
                cubes.insert(driver->fanin[0]->fanin[i]);
    }
    return single ? count : (int)cubes.size();
}

// The verify command's comparison: the don't-care networks equal and the
// outputs equal outside them; 1 when equal.
int equal_with_dc(network_t* one, network_t* two) {
    if (!one->dc_network && !two->dc_network)
        return network_verify(one, two, 0);
    if (!one->dc_network || !two->dc_network ||
        !network_verify(one->dc_network, two->dc_network, 0))
        return 0;
    network_t* or_one = or_net_dcnet(one);
    network_t* or_two = or_net_dcnet(two);
    int equal = network_verify(or_one, or_two, 0);
    network_free(or_one);
    network_free(or_two);
    return equal;
}

// The network flow on one file (in the child).
FileResult run_file(const std::string& path, const Options& options) {
    FileResult result;
    if (!minimiser_out_of_reach(path))
        run_plain(path, &result);

    define_cube_size(64);
    init_quor(0);
    network_t* network = network_alloc();
    std::string read =
        std::string("read_pla ") + (options.multiple ? "-c " : "-s ") + "\"" + path + "\"";
    auto start = std::chrono::steady_clock::now();
    int status = com_execute(&network, read.c_str());
    result.read_s = seconds_since(start);
    if (status != 0)
        return result;
    result.cubes_in = network_cubes(network, !options.multiple);
    network_t* original = network_dup(network);

    if (!minimiser_out_of_reach(path)) {
        start = std::chrono::steady_clock::now();
        com_execute(&network, "espresso");
        result.espresso_s = seconds_since(start);
        result.cubes_out = network_cubes(network, false);
        result.minimised = 1;
    }

    start = std::chrono::steady_clock::now();
    result.equal = equal_with_dc(network, original);
    result.verify_s = seconds_since(start);

    start = std::chrono::steady_clock::now();
    com_execute(&network, "write_pla /dev/null");
    result.write_s = seconds_since(start);
    result.done = 1;
    return result;
}

// Runs one file in a child; 1 when its result was equal to the source.
int measure(const std::string& path, const Options& options, FileResult* total) {
    int channel[2];
    if (pipe(channel) != 0) {
        perror("pipe");
        return 0;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rlimit cpu{(rlim_t)options.limit_seconds, (rlim_t)options.limit_seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        FILE* quiet = freopen("/dev/null", "w", stdout);
        (void)quiet;
        FileResult result = run_file(path, options);
        ssize_t written = write(channel[1], &result, sizeof result);
        _exit(written == (ssize_t)sizeof result ? 0 : 1);
    }
    close(channel[1]);
    FileResult result;
    ssize_t got = read(channel[0], &result, sizeof result);
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);

    std::string name = base_name(path);
    if (got != (ssize_t)sizeof result || !result.done) {
        printf("%-12s %s\n", name.c_str(),
               WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU ? "over the time limit"
               : WIFSIGNALED(status)                              ? "CRASHED"
                                                                  : "NOT READ");
        return 0;
    }
    double flow = result.read_s + result.espresso_s + result.verify_s + result.write_s;
    char out[16], plain[16];
    snprintf(out, sizeof out, "%d", result.cubes_out);
    snprintf(plain, sizeof plain, "%d", result.plain_cubes);
    printf("%-12s %6d %6s %6s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %7.1f %8ld  %s\n", name.c_str(),
           result.cubes_in, result.minimised ? out : "-", result.plain_s > 0 ? plain : "-",
           result.read_s, result.espresso_s, result.verify_s, result.write_s, flow, result.plain_s,
           result.plain_s > 0 ? flow / result.plain_s : 0.0, usage.ru_maxrss,
           result.equal ? "equal" : "NOT EQUAL");
    total->read_s += result.read_s;
    total->espresso_s += result.espresso_s;
    total->verify_s += result.verify_s;
    total->write_s += result.write_s;
    total->plain_s += result.plain_s;
    total->cubes_in += result.cubes_in;
    total->cubes_out += result.cubes_out;
    total->plain_cubes += result.plain_cubes;
    return result.equal;
}

std::vector<std::string> data_set() {
    std::vector<std::string> files;
    DIR* dir = opendir(PLA_DATA_DIR);
    if (!dir) {
        perror(PLA_DATA_DIR);
        return files;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pla") == 0)
            files.push_back(std::string(PLA_DATA_DIR) + "/" + name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

bool parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-c") {
            options->multiple = true;
        } else if (arg == "--limit" && i + 1 < argc) {
            options->limit_seconds = atoi(argv[++i]);
            if (options->limit_seconds <= 0)
                return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            options->files.push_back(arg);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options)) {
        fprintf(stderr,
                "usage: %s [-c] [--limit SECONDS] [file.pla ...]\n"
                "  -c               read the PLAs as multiple-output networks\n"
                "  --limit SECONDS  processor time per file (default %d)\n"
                "without files, every PLA of %s (o64 is not minimised: its OFF-set\n"
                "has 2^65 cubes)\n",
                argv[0], default_limit_seconds, PLA_DATA_DIR);
        return 2;
    }
    if (options.files.empty())
        options.files = data_set();

    printf("%-12s %6s %6s %6s %8s %8s %8s %8s %8s %8s %7s %8s  %s\n", "file", "cubes", "min",
           "plain", "read s", "espr s", "verify s", "write s", "flow s", "plain s", "ratio",
           "peak KB", "result");
    FileResult total;
    int equal = 0;
    for (const std::string& path : options.files)
        equal += measure(path, options, &total);
    double flow = total.read_s + total.espresso_s + total.verify_s + total.write_s;
    printf("%-12s %6d %6d %6d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %7.1f %8s  %d of %zu equal\n",
           "all", total.cubes_in, total.cubes_out, total.plain_cubes, total.read_s,
           total.espresso_s, total.verify_s, total.write_s, flow, total.plain_s,
           total.plain_s > 0 ? flow / total.plain_s : 0.0, "", equal, options.files.size());
    return equal == (int)options.files.size() ? 0 : 1;
}

// Reads PLA files, minimises each with the heuristic minimiser or, in the
// exact modes, with the exact one (the whole function, or output by output),
// writes the result and checks that it is equivalent to the input:
// ON <= result + DC and result <= ON + DC, through containment of cubes in
// covers. Each file runs in a child process, which reports its counts and
// times; the parent adds the peak memory. In the exact modes a child has a
// limit of processor time and memory, and the heuristic cube count is shown
// beside the minimum.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../pla_files.h"
#include "espresso/espresso.h"
#include "minimize/minimize.h"

namespace {

// Which minimiser runs.
enum class Mode { heuristic, exact, exact_literals };

// Limits of one child (exact modes, the comparison): a complement or a
// prime set that explodes stops at the memory limit.
constexpr rlim_t child_memory_limit = rlim_t(4) << 30;
constexpr int default_exact_seconds = 60;

struct Options {
    Mode mode = Mode::heuristic;
    // Processor time of one child (exact modes and the comparison); 0 for
    // the mode's default.
    int limit_seconds = 0;
    bool per_output = false;
    std::string output_dir; // where the minimised PLAs go, if anywhere
    std::vector<std::string> files;
    // The main loop compared with minimisation without complement.
    bool nocomp = false;
};

constexpr int default_nocomp_seconds = 300;

int limit_or(const Options& options, int default_seconds) {
    return options.limit_seconds > 0 ? options.limit_seconds : default_seconds;
}

// Caps the processor time and address space of this (child) process.
void limit_child(int seconds) {
    rlimit cpu{(rlim_t)seconds, (rlim_t)seconds + 1};
    rlimit memory{child_memory_limit, child_memory_limit};
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_AS, &memory);
}

// What a child reports about one file.
struct FileResult {
    int read_ok = 0;
    int cubes_in = 0, cubes_out = 0;
    int heuristic_cubes = 0; // exact modes: the heuristic minimiser's count
    int literals_in = 0, literals_out = 0;
    double read_s = 0, minimise_s = 0, write_s = 0, verify_s = 0;
    int verified = 0;
    int skipped = 0; // exact modes: files over the limits (totals only)
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 1 when every cube of A lies within B + C.
int contained(const set_family_t* A, const set_family_t* B, const set_family_t* C) {
    cubelist_t BC = cube2list(B, C);
    int all = 1;
    for (int i = 0; i < A->count && all; i++)
        all = cube_is_covered(BC, sf_set(A, i));
    free_cubelist(BC);
    return all;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads, minimises, writes and verifies one file (in the child).
FileResult run_file(const std::string& path, const Options& options) {
    FileResult result;
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp) {
        perror(path.c_str());
        return result;
    }

    /* read, with the OFF-set derived */
    auto start = std::chrono::steady_clock::now();
    PLA_t* PLA;
    int status = read_pla(fp, 1, 1, FD_TYPE, &PLA);
    result.read_s = seconds_since(start);
    fclose(fp);
    if (status != 1)
        return result;
    result.read_ok = 1;
    set_family_t* on_set = sf_save(PLA->on_set);
    cost_t cost;
    cover_cost(PLA->on_set, &cost);
    result.cubes_in = cost.cubes;
    result.literals_in = cost.total_literals;

    /* in the exact modes, the heuristic count for comparison */
    if (options.mode != Mode::heuristic) {
        set_family_t* heuristic = espresso(sf_save(PLA->on_set), PLA->dc_set, PLA->off_set);
        result.heuristic_cubes = heuristic->count;
        sf_free(heuristic);
    }

    /* minimise */
    start = std::chrono::steady_clock::now();
    if (options.per_output) {
        so_espresso(PLA, options.mode != Mode::heuristic);
    } else if (options.mode == Mode::heuristic) {
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
    } else {
        set_family_t* minimum =
            options.mode == Mode::exact
                ? minimize_exact(PLA->on_set, PLA->dc_set, PLA->off_set, 1)
                : minimize_exact_literals(PLA->on_set, PLA->dc_set, PLA->off_set, 1);
        sf_free(PLA->on_set);
        PLA->on_set = minimum;
    }
    result.minimise_s = seconds_since(start);
    cover_cost(PLA->on_set, &cost);
    result.cubes_out = cost.cubes;
    result.literals_out = cost.total_literals;

    /* write */
    std::string out_path =
        options.output_dir.empty() ? "/dev/null" : options.output_dir + "/" + base_name(path);
    start = std::chrono::steady_clock::now();
    FILE* out = fopen(out_path.c_str(), "w");
    if (out) {
        fprint_pla(out, PLA, F_TYPE);
        fclose(out);
    } else {
        perror(out_path.c_str());
    }
    result.write_s = seconds_since(start);

    /* equivalent to the input */
    start = std::chrono::steady_clock::now();
    result.verified =
        contained(on_set, PLA->on_set, PLA->dc_set) && contained(PLA->on_set, on_set, PLA->dc_set);
    result.verify_s = seconds_since(start);
    return result;
}

// Runs one file in a child; returns 1 when it was verified.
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
        if (options.mode != Mode::heuristic) {
            limit_child(limit_or(options, default_exact_seconds));
        }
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
    if (got != (ssize_t)sizeof result || !result.read_ok) {
        /* the processor-time limit signals, running out of memory exits 1 */
        bool over_limit = got != (ssize_t)sizeof result &&
                          ((WIFSIGNALED(status) &&
                            (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) ||
                           (WIFEXITED(status) && WEXITSTATUS(status) == 1));
        if (options.mode != Mode::heuristic && over_limit) {
            printf("%-14s skipped: over the exact limit (%d s processor time, %d MiB)\n",
                   name.c_str(), limit_or(options, default_exact_seconds), (int)(child_memory_limit >> 20));
            total->skipped++;
            return 0;
        }
        printf("%-14s %s\n", name.c_str(),
               WIFSIGNALED(status) ? "CRASHED"
               : (WIFEXITED(status) && WEXITSTATUS(status) != 0 && got != (ssize_t)sizeof result)
                   ? "FAILED"
                   : "NOT READ");
        return 0;
    }
    double seconds = result.read_s + result.minimise_s + result.write_s;
    if (options.mode != Mode::heuristic)
        printf("%-14s %6d %6d %6d", name.c_str(), result.cubes_in, result.heuristic_cubes,
               result.cubes_out);
    else
        printf("%-14s %6d %6d", name.c_str(), result.cubes_in, result.cubes_out);
    printf(" %7d %7d %8.3f %8.3f %8.3f %8.3f %8ld  %s\n", result.literals_in, result.literals_out,
           result.read_s, result.minimise_s, seconds, result.verify_s, usage.ru_maxrss,
           result.verified ? "verified" : "NOT EQUIVALENT");
    total->read_s += result.read_s;
    total->minimise_s += result.minimise_s;
    total->write_s += result.write_s;
    total->verify_s += result.verify_s;
    total->cubes_in += result.cubes_in;
    total->cubes_out += result.cubes_out;
    total->heuristic_cubes += result.heuristic_cubes;
    total->literals_in += result.literals_in;
    total->literals_out += result.literals_out;
    return result.verified;
}

// Files of the data set that the minimiser cannot take, with the reason:
// it needs the OFF-set, and o64 (a sum of 65 two-literal products over
// distinct inputs) has one of 2^65 cubes.
struct Skipped {
    const char* file;
    const char* reason;
} const out_of_reach[] = {{"o64.pla", "OFF-set of 2^65 cubes out of reach"}};

const char* skip_reason(const std::string& path) {
    for (const Skipped& skipped : out_of_reach)
        if (base_name(path) == skipped.file)
            return skipped.reason;
    return nullptr;
}

// Runs the main loop on a file out of its reach, in a child with the time
// and memory limits, and prints why it stopped: the last line the child
// wrote on standard error (its out-of-memory message), or its status.
void report_out_of_reach(const std::string& path, const Options& options) {
    int channel[2];
    if (pipe(channel) != 0) {
        perror("pipe");
        return;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        dup2(channel[1], 2);
        limit_child(limit_or(options, default_exact_seconds));
        run_file(path, options);
        _exit(0);
    }
    close(channel[1]);
    std::string messages;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        messages.append(buffer, (size_t)got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    while (!messages.empty() && messages.back() == '\n')
        messages.pop_back();
    std::string last = messages.substr(messages.rfind('\n') + 1);
    if (WIFSIGNALED(status))
        last = "signal " + std::to_string(WTERMSIG(status)) + (last.empty() ? "" : ", " + last);
    printf("%-14s main loop stopped (%s): %s\n", base_name(path).c_str(), skip_reason(path),
           last.empty() ? "no message" : last.c_str());
}

std::vector<std::string> data_set() {
    std::vector<std::string> files = pla_files(PLA_DATA_DIR);
    if (files.empty())
        fprintf(stderr, "%s: no PLA files\n", PLA_DATA_DIR);
    return files;
}

/* ---- No-complement mode ------------------------------------------------- */

// The methods compared: the main loop (with the complement of F + D as its
// OFF-set, computed in its time) and the three types of minimisation
// without complement.
const char* const method_names[] = {"espresso", "nocomp", "snocomp", "dcsimp"};
constexpr int method_count = 4;

// What a child reports about one method on one file.
struct MethodResult {
    int read_ok = 0;
    int cubes_in = 0, cubes_out = 0;
    double seconds = 0;
    int verified = 0;
};

// Reads one file without deriving its OFF-set, minimises it with one method
// and verifies the result (in the child).
MethodResult run_method(const std::string& path, int method) {
    MethodResult result;
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp) {
        perror(path.c_str());
        return result;
    }
    PLA_t* PLA;
    int status = read_pla(fp, 1, 0, FD_TYPE, &PLA);
    fclose(fp);
    if (status != 1)
        return result;
    result.read_ok = 1;
    result.cubes_in = PLA->on_set->count;
    set_family_t* on_set = sf_save(PLA->on_set);

    auto start = std::chrono::steady_clock::now();
    if (method == 0) {
        set_family_t* R = complement(cube2list(PLA->on_set, PLA->dc_set));
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, R);
        sf_free(R);
    } else {
        PLA->on_set = minimize(PLA->on_set, PLA->dc_set, method - 1);
    }
    result.seconds = seconds_since(start);
    result.cubes_out = PLA->on_set->count;
    result.verified =
        contained(on_set, PLA->on_set, PLA->dc_set) && contained(PLA->on_set, on_set, PLA->dc_set);
    return result;
}

// Runs one method on one file in a child with time and memory limits; the
// cell of the table, and 1 when the result was verified.
int measure_method(const std::string& path, int method, const Options& options,
                   MethodResult* result, std::string* cell) {
    int channel[2];
    if (pipe(channel) != 0) {
        perror("pipe");
        *cell = "no pipe";
        return 0;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        limit_child(limit_or(options, default_nocomp_seconds));
        FILE* quiet = freopen("/dev/null", "w", stdout); // the minimisers' messages
        (void)quiet;
        MethodResult r = run_method(path, method);
        ssize_t written = write(channel[1], &r, sizeof r);
        _exit(written == (ssize_t)sizeof r ? 0 : 1);
    }
    close(channel[1]);
    ssize_t got = read(channel[0], result, sizeof *result);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);

    char text[64];
    if (got == (ssize_t)sizeof *result && result->read_ok) {
        snprintf(text, sizeof text, "%8d %8.3f%c", result->cubes_out, result->seconds,
                 result->verified ? ' ' : '!');
        *cell = text;
        return result->verified;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        snprintf(text, sizeof text, "%17s ", "time limit");
    else if (WIFSIGNALED(status))
        snprintf(text, sizeof text, "%14s %2d ", "signal", WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) // out of memory among others
        snprintf(text, sizeof text, "%14s %2d ", "exit", WEXITSTATUS(status));
    else
        snprintf(text, sizeof text, "%17s ", "not read");
    *cell = text;
    return 0;
}

// The comparison table: cubes and seconds of every method on every file
// ("!" marks a result that is not equivalent to its input), and the seconds
// of the verified runs summed per method.
int nocomp_mode(const Options& options, const std::vector<std::string>& files) {
    printf("%-14s %6s", "file", "cubes");
    for (const char* name : method_names)
        printf(" | %8s %8s ", name, "s");
    printf("\n");
    int failures = 0;
    double totals[method_count] = {};
    for (const std::string& path : files) {
        int cubes_in = -1;
        std::string cells[method_count];
        for (int method = 0; method < method_count; method++) {
            if (method == 0 && skip_reason(path)) {
                cells[method] = "          skipped ";
                continue;
            }
            MethodResult result;
            if (measure_method(path, method, options, &result, &cells[method]))
                totals[method] += result.seconds;
            else
                failures++;
            if (result.read_ok)
                cubes_in = result.cubes_in;
        }
        printf("%-14s %6d", base_name(path).c_str(), cubes_in);
        for (const std::string& cell : cells)
            printf(" | %s", cell.c_str());
        printf("\n");
    }
    printf("%-14s %6s", "all (s)", "");
    for (double seconds : totals)
        printf(" | %8s %8.3f ", "", seconds);
    printf("\n%d runs failed, stopped or not equivalent\n", failures);
    return failures == 0 ? 0 : 1;
}

void usage(const char* program) {
    fprintf(stderr,
            "usage: %s [options] [file.pla ...]\n"
            "  -o DIR            write the minimised PLAs into DIR\n"
            "  --exact           minimum cube count (exact minimiser)\n"
            "  --exact-literals  minimum literal count among covers of primes\n"
            "  --limit SECONDS   processor time per file in the exact modes (default\n"
            "                    %d) and per run with --nocomp (default %d); a file\n"
            "                    over it or over %d MiB is skipped\n"
            "  --per-output      minimise output by output (with --exact: exactly)\n"
            "  --single-expand   stop after the first expand and irredundant\n"
            "  --no-essential    keep the essential primes in the loop\n"
            "  --super-gasp      super gasp instead of last gasp\n"
            "  --random-order    fixed pseudo-random cube order\n"
            "  --recompute-onset simplify the ON-set first\n"
            "  --no-unwrap       do not split multiple-output cubes\n"
            "  --no-make-sparse  skip the final make-sparse step\n"
            "  --weak-sparse     one make-sparse round only\n"
            "  --trace           trace every step\n"
            "  --nocomp          compare the main loop with minimisation without\n"
            "                    complement (nocomp, snocomp, dcsimp), each run in\n"
            "                    a child of limited time and memory\n"
            "without files, every PLA of %s that the minimiser can take\n",
            program, default_exact_seconds, default_nocomp_seconds, (int)(child_memory_limit >> 20),
            PLA_DATA_DIR);
}

// Sets the option flags; false on an unknown option.
bool parse_options(int argc, char** argv, Options* options) {
    struct Flag {
        const char* name;
        int* flag;
        int value;
    } flags[] = {
        {"--single-expand", &single_expand, 1},
        {"--no-essential", &remove_essential, 0},
        {"--super-gasp", &use_super_gasp, 1},
        {"--random-order", &use_random_order, 1},
        {"--recompute-onset", &recompute_onset, 1},
        {"--no-unwrap", &unwrap_onset, 0},
        {"--no-make-sparse", &skip_make_sparse, 1},
        {"--weak-sparse", &force_irredundant, 0},
        {"--trace", &trace, 1},
    };
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool known = false;
        for (const Flag& flag : flags)
            if (arg == flag.name) {
                *flag.flag = flag.value;
                known = true;
            }
        if (known)
            continue;
        if (arg == "--per-output") {
            options->per_output = true;
        } else if (arg == "--exact") {
            options->mode = Mode::exact;
        } else if (arg == "--exact-literals") {
            options->mode = Mode::exact_literals;
        } else if (arg == "--nocomp") {
            options->nocomp = true;
        } else if (arg == "--limit" && i + 1 < argc) {
            options->limit_seconds = atoi(argv[++i]);
            if (options->limit_seconds <= 0)
                return false;
        } else if (arg == "-o" && i + 1 < argc) {
            options->output_dir = argv[++i];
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
        usage(argv[0]);
        return 2;
    }
    if (options.nocomp)
        return nocomp_mode(options, options.files.empty() ? data_set() : options.files);
    std::vector<std::string> skipped;
    if (options.files.empty()) {
        for (const std::string& path : data_set())
            (skip_reason(path) ? skipped : options.files).push_back(path);
    }

    bool exact = options.mode != Mode::heuristic;
    if (exact)
        printf("%-14s %6s %6s %6s", "file", "cubes", "espr", "exact");
    else
        printf("%-14s %6s %6s", "file", "cubes", "min");
    printf(" %7s %7s %8s %8s %8s %8s %8s  %s\n", "lits", "min", "read s",
           exact ? "exact s" : "espr s", "total s", "verify s", "peak KB", "result");
    FileResult total;
    int verified = 0;
    for (const std::string& path : options.files)
        verified += measure(path, options, &total);

    for (const std::string& path : skipped)
        report_out_of_reach(path, options);

    double seconds = total.read_s + total.minimise_s + total.write_s;
    if (exact)
        printf("%-14s %6d %6d %6d", "all", total.cubes_in, total.heuristic_cubes, total.cubes_out);
    else
        printf("%-14s %6d %6d", "all", total.cubes_in, total.cubes_out);
    printf(" %7d %7d %8.3f %8.3f %8.3f %8.3f %8s  %d of %zu verified", total.literals_in,
           total.literals_out, total.read_s, total.minimise_s, seconds, total.verify_s, "",
           verified, options.files.size() - total.skipped);
    if (total.skipped)
        printf(", %d over the exact limit", total.skipped);
    printf("\n");
    return verified + total.skipped == (int)options.files.size() ? 0 : 1;
}

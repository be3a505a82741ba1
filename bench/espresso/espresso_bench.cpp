// Reads PLA files, minimises each with the heuristic minimiser (the whole
// function, or output by output), writes the result and checks that it is
// equivalent to the input: ON <= result + DC and result <= ON + DC, through
// containment of cubes in covers. Each file runs in a child process, which
// reports its counts and times; the parent adds the peak memory.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "espresso/espresso.h"

namespace {

struct Options {
    bool per_output = false;
    std::string output_dir; // where the minimised PLAs go, if anywhere
    std::vector<std::string> files;
};

// What a child reports about one file.
struct FileResult {
    int read_ok = 0;
    int cubes_in = 0, cubes_out = 0;
    int literals_in = 0, literals_out = 0;
    double read_s = 0, minimise_s = 0, write_s = 0, verify_s = 0;
    int verified = 0;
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

    /* minimise */
    start = std::chrono::steady_clock::now();
    if (options.per_output)
        so_espresso(PLA, 0);
    else
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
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
        printf("%-14s %s\n", name.c_str(),
               WIFSIGNALED(status) ? "CRASHED"
               : (WIFEXITED(status) && WEXITSTATUS(status) != 0 && got != (ssize_t)sizeof result)
                   ? "FAILED"
                   : "NOT READ");
        return 0;
    }
    double seconds = result.read_s + result.minimise_s + result.write_s;
    printf("%-14s %6d %6d %7d %7d %8.3f %8.3f %8.3f %8.3f %8ld  %s\n", name.c_str(),
           result.cubes_in, result.cubes_out, result.literals_in, result.literals_out,
           result.read_s, result.minimise_s, seconds, result.verify_s, usage.ru_maxrss,
           result.verified ? "verified" : "NOT EQUIVALENT");
    total->read_s += result.read_s;
    total->minimise_s += result.minimise_s;
    total->write_s += result.write_s;
    total->verify_s += result.verify_s;
    total->cubes_in += result.cubes_in;
    total->cubes_out += result.cubes_out;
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

void usage(const char* program) {
    fprintf(stderr,
            "usage: %s [options] [file.pla ...]\n"
            "  -o DIR            write the minimised PLAs into DIR\n"
            "  --per-output      minimise output by output\n"
            "  --single-expand   stop after the first expand and irredundant\n"
            "  --no-essential    keep the essential primes in the loop\n"
            "  --super-gasp      super gasp instead of last gasp\n"
            "  --random-order    fixed pseudo-random cube order\n"
            "  --recompute-onset simplify the ON-set first\n"
            "  --no-unwrap       do not split multiple-output cubes\n"
            "  --no-make-sparse  skip the final make-sparse step\n"
            "  --weak-sparse     one make-sparse round only\n"
            "  --trace           trace every step\n"
            "without files, every PLA of %s that the minimiser can take\n",
            program, PLA_DATA_DIR);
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
    std::vector<std::string> skipped;
    if (options.files.empty()) {
        for (const std::string& path : data_set())
            (skip_reason(path) ? skipped : options.files).push_back(path);
    }

    printf("%-14s %6s %6s %7s %7s %8s %8s %8s %8s %8s  %s\n", "file", "cubes", "min", "lits", "min",
           "read s", "espr s", "total s", "verify s", "peak KB", "result");
    FileResult total;
    int verified = 0;
    for (const std::string& path : options.files)
        verified += measure(path, options, &total);

    for (const std::string& path : skipped)
        printf("%-14s skipped: %s\n", base_name(path).c_str(), skip_reason(path));

    double seconds = total.read_s + total.minimise_s + total.write_s;
    printf("%-14s %6d %6d %7d %7d %8.3f %8.3f %8.3f %8.3f %8s  %d of %zu verified\n", "all",
           total.cubes_in, total.cubes_out, total.literals_in, total.literals_out, total.read_s,
           total.minimise_s, seconds, total.verify_s, "", verified, options.files.size());
    return verified == (int)options.files.size() ? 0 : 1;
}

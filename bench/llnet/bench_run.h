// Running the converter for a benchmark: a scratch directory, one run with
// its wall time and peak memory, and an exact comparison of the output.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// A fresh directory under TMPDIR (or /tmp), removed with its files.
class ScratchDir {
  public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorvel_bench_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = name.data();
    }
    ~ScratchDir() {
        for (const std::string& file : files)
            std::remove(file.c_str());
        rmdir(path.c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The path of a file in the directory, removed with it.
    std::string file(const std::string& name) {
        files.push_back(path + "/" + name);
        return files.back();
    }

  private:
    std::string path;
    std::vector<std::string> files;
};

struct RunResult {
    int status = -1;
    double seconds = 0;     // wall-clock time
    double cpu_seconds = 0; // user and system time
    long peak_kb = 0;       // peak resident set size
};

// Runs `program` with `args` (standard error kept in `messages`).
inline RunResult run_program(const char* program, const std::vector<std::string>& args,
                             const std::string& messages) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(messages.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    RunResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                         usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    result.peak_kb = usage.ru_maxrss;
    return result;
}

// Runs the converter with `args` (standard error kept in `messages`).
inline RunResult run_converter(const std::vector<std::string>& args, const std::string& messages) {
    return run_program(ZORVEL_BINARY, args, messages);
}

// The fastest of `runs` runs (times vary with the machine's load); the
// status and peak memory of the last.
inline RunResult run_best_of(int runs, const std::vector<std::string>& args,
                             const std::string& messages) {
    RunResult best = run_converter(args, messages);
    for (int run = 1; run < runs; ++run) {
        RunResult next = run_converter(args, messages);
        next.seconds = std::min(next.seconds, best.seconds);
        next.cpu_seconds = std::min(next.cpu_seconds, best.cpu_seconds);
        best = next;
    }
    return best;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The converter against its yardstick in one run: five runs of each,
// alternating, and the ratio of the median times. Prints one line.
inline double ratio_to_yardstick(const char* what, const std::vector<std::string>& args,
                                 const char* yardstick,
                                 const std::vector<std::string>& yardstick_args,
                                 const std::string& messages) {
    std::vector<double> converter_times, yardstick_times;
    for (int run = 0; run < 5; ++run) {
        converter_times.push_back(run_converter(args, messages).seconds);
        yardstick_times.push_back(
            run_program(yardstick, yardstick_args, messages + ".yardstick").seconds);
    }
    const double converter = median(converter_times), plain = median(yardstick_times);
    std::printf("%-28s converter %7.3f s  yardstick %7.3f s  ratio %5.2f (target: at most 1.25)\n",
                what, converter, plain, converter / plain);
    std::remove((messages + ".yardstick").c_str());
    return converter / plain;
}

// Reads a file whole.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Prints one measured conversion; the figures the targets are about.
inline void report(const char* what, long nodes, long arcs, const RunResult& run, bool output_ok) {
    double bytes_per_item = run.peak_kb * 1024.0 / double(nodes + arcs);
    std::printf("%-28s nodes %8ld arcs %8ld  time %7.3f s (cpu %7.3f s)  peak %8ld KB  "
                "%6.1f B/(node+arc)  %s\n",
                what, nodes, arcs, run.seconds, run.cpu_seconds, run.peak_kb, bytes_per_item,
                run.status <= 1 && output_ok ? "output ok" : "OUTPUT WRONG");
}

// Times the converter on texts of 1 MB and 4 MB made of `line` (a comment
// line holding zero bytes) repeated, followed by `net`: scanning must take
// time proportional to the input, whatever bytes the comments hold.
inline void zero_byte_comments(ScratchDir& dir, const char* format, const std::string& line,
                               const std::string& net) {
    double seconds[2] = {0, 0};
    const long sizes[2] = {1L << 20, 4L << 20};
    for (int k = 0; k < 2; ++k) {
        std::string input = dir.file("zeros" + std::to_string(k) + "." + format);
        std::string output = dir.file("zeros" + std::to_string(k) + ".lola");
        std::string messages = dir.file("zeros_messages" + std::to_string(k));
        {
            std::ofstream out(input, std::ios::binary);
            for (long written = 0; written < sizes[k]; written += static_cast<long>(line.size()))
                out << line;
            out << net;
        }
        RunResult run = run_best_of(3, {input, output}, messages);
        seconds[k] = run.seconds;
        std::printf("%s zero-byte comments %ld MB: time %7.3f s, status %d\n", format,
                    sizes[k] >> 20, run.seconds, run.status);
    }
    std::printf("time ratio for four times the comments: %.2f (proportional: about 4)\n",
                seconds[1] / seconds[0]);
}

} // namespace bench

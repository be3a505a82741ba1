// Reading flat BLIF netlists through read_blif: generated netlists of 10^4,
// 10^5 and 10^6 nodes (random tables of two to four inputs and one to four
// rows), then the largest circuit of the shared BLIF folder. Each read runs
// in a fresh process; prints the file's size, the read time, the process's
// peak memory per node, and the time against the 10^5 yardstick (linear
// reading keeps the 10^6 figure near 10).
//   blif_bench [nodes ...]   (default: 10000 100000 1000000)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "espresso/espresso.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "sparse/sparse.h"

namespace {

// Writes a flat netlist of `nodes` tables over 1000 inputs (fewer for small
// sizes); each table reads two to four earlier signals; the last 1000 tables
// are the outputs. Returns the number of lines.
long write_netlist(FILE* file, int nodes) {
    std::mt19937 random(12345);
    int inputs = std::max(10, std::min(1000, nodes / 10));
    int outputs = std::min(1000, nodes);
    long lines = 0;
    fprintf(file, ".model generated\n.inputs");
    for (int i = 0; i < inputs; i++)
        fprintf(file, " i%d", i);
    fprintf(file, "\n.outputs");
    for (int k = nodes - outputs; k < nodes; k++)
        fprintf(file, " n%d", k);
    fprintf(file, "\n");
    lines += 3;

    auto signal = [&](int below) -> std::string {
        int pick = (int)(random() % (unsigned)(inputs + below));
        return pick < inputs ? "i" + std::to_string(pick) : "n" + std::to_string(pick - inputs);
    };
    for (int k = 0; k < nodes; k++) {
        int fanins = 2 + (int)(random() % 3), rows = 1 + (int)(random() % 4);
        std::string line = ".names";
        for (int j = 0; j < fanins; j++)
            line += " " + signal(k);
        fprintf(file, "%s n%d\n", line.c_str(), k);
        for (int r = 0; r < rows; r++) {
            char row[8];
            for (int j = 0; j < fanins; j++)
                row[j] = "01-"[random() % 3];
            row[fanins] = '\0';
            fprintf(file, "%s 1\n", row);
        }
        lines += 1 + rows;
    }
    fprintf(file, ".end\n");
    return lines + 1;
}

double peak_rss_kib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss;
}

// Processor time of this process so far (a busy machine stretches the
// elapsed time, not this).
double cpu_seconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds that merely taking `kib` KiB of fresh memory into use costs on
// this machine (page faults can dominate on a virtual machine).
double fresh_memory_seconds(double kib) {
    std::size_t bytes = (std::size_t)(kib * 1024.0);
    double start = cpu_seconds();
    auto* block = (char*)malloc(bytes);
    if (!block)
        return -1.0;
    memset(block, 1, bytes);
    volatile char kept = block[bytes / 2];
    (void)kept;
    double seconds = cpu_seconds() - start;
    free(block);
    return seconds;
}

// Reads the file in a fresh process started as the converter starts the
// environment; the read time, or -1 after a failed read.
double timed_read(const std::string& path, int nodes) {
    int result[2];
    if (pipe(result) != 0)
        return -1.0;
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        define_cube_size(64);
        init_quor(0);
        FILE* file = fopen(path.c_str(), "r");
        network_t* network = nullptr;
        auto start = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds();
        read_register_filename(path.c_str());
        read_lineno = 0;
        int status = file ? read_blif(file, &network) : 0;
        double time =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = cpu_seconds() - cpu_start;
        double peak = peak_rss_kib();
        if (status != 1 || !network)
            time = -1.0;
        else
            printf("  read %7.3f s (cpu %7.3f s)  peak %8.1f MiB (%6.0f B/node)", time, cpu,
                   peak / 1024.0,
                   peak * 1024.0 / (nodes > 0 ? nodes : network_num_internal(network)));
        if (time >= 0)
            printf("  (fresh memory of that peak alone: cpu %.3f s)", fresh_memory_seconds(peak));
        fflush(stdout);
        if (write(result[1], &time, sizeof time) != (ssize_t)sizeof time)
            _exit(1);
        _exit(0);
    }
    close(result[1]);
    double time = -1.0;
    if (read(result[0], &time, sizeof time) != (ssize_t)sizeof time)
        time = -1.0;
    close(result[0]);
    waitpid(pid, nullptr, 0);
    return time;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    /* generated netlists */
    double yardstick = 0.0;
    for (int nodes : sizes) {
        char path[] = "/tmp/blif_bench_XXXXXX";
        int fd = mkstemp(path);
        FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (!file) {
            perror("blif_bench");
            return 1;
        }
        long lines = write_netlist(file, nodes);
        fclose(file);
        struct stat info;
        stat(path, &info);
        printf("%8d nodes  %8ld lines  %6.1f MiB", nodes, lines, info.st_size / 1048576.0);
        double time = timed_read(path, nodes);
        unlink(path);
        if (time < 0) {
            printf("  read failed\n");
            return 1;
        }
        if (nodes == 100000)
            yardstick = time;
        if (yardstick > 0.0)
            printf("  ratio to 10^5 %5.2f", time / yardstick);
        printf("\n");
    }

    /* the largest shared circuit */
    std::filesystem::path largest;
    std::uintmax_t largest_size = 0;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(BLIF_DATA_DIR, missing))
        if (entry.path().extension() == ".blif" && entry.file_size() > largest_size) {
            largest = entry.path();
            largest_size = entry.file_size();
        }
    if (largest.empty()) {
        printf("no shared BLIF circuits in %s\n", BLIF_DATA_DIR);
        return 0;
    }
    printf("%s (%ju bytes)", largest.filename().c_str(), largest_size);
    if (timed_read(largest.string(), 0) < 0)
        printf("  read failed");
    printf("\n");
    return 0;
}

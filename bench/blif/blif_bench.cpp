// Reading flat BLIF netlists through read_blif: generated netlists of 10^4,
// 10^5 and 10^6 nodes (random tables of two to four inputs and one to four
// rows), then the largest circuit of the shared BLIF folder, then generated
// hierarchies of .subckt calls beside the same networks written flat (a
// 64-bit ripple adder of full-adder calls, and binary trees of calls whose
// flattened networks have about 10^5 and 10^6 nodes). Each read runs in a
// fresh process; prints the file's size, the read time, the process's peak
// memory per node, and the time against a yardstick (the 10^5 read for the
// flat netlists, where linear reading keeps the 10^6 figure near 10; the
// flat read of the same network for a hierarchy). Each flat netlist read is
// then written through write_blif (timed, with its ratio to the 10^5 write),
// the written file read back and written again, and the two written texts
// compared table by table.
//   blif_bench [nodes ...]     (default: 10000 100000 1000000)
// Last, chains of 16,000 and 32,000 models each calling the next, and EQN
// files of two names of 10^5 and 2 x 10^5 characters, with the ratio of
// the two read times of each (near 2 where reading is linear).
//   blif_bench --hierarchies   (the hierarchies only)
//   blif_bench --growth        (the chains and long names only)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../child_measure.h"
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

// The tables of a written BLIF file (directive lines with their rows,
// continued lines joined), counted.
std::map<std::string, int> tables_of(const std::string& path) {
    std::map<std::string, int> tables;
    std::ifstream in(path);
    std::string line, table;
    bool continued = false;
    while (std::getline(in, line)) {
        if (!continued && !line.empty() && line[0] == '.' && !table.empty()) {
            tables[table]++;
            table.clear();
        }
        table += line + "\n";
        continued = !line.empty() && line.back() == '\\';
    }
    tables[table]++;
    return tables;
}

// Writes the network to `path` through write_blif; the elapsed time.
double write_file(network_t* network, const std::string& path, double* cpu) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return -1.0;
    write_blif(file, network, 0, 0);
    fclose(file);
    *cpu = cpu_seconds() - cpu_start;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the network read from `path`, reads the written file back and
// writes that again; prints the write time, the time of the read and the
// write together, and how many tables the second text does not share with
// the first. The write time, or -1.
double timed_write_round_trip(network_t* network, const std::string& path, double read_time) {
    std::string first = path + ".written", second = path + ".again";
    double cpu = 0.0;
    double time = write_file(network, first, &cpu);
    if (time < 0)
        return -1.0;
    printf("\n    write %7.3f s (cpu %7.3f s)  read and write %7.3f s  peak %8.1f MiB", time, cpu,
           read_time + time, peak_rss_kib() / 1024.0);

    /* the written text read back and written again */
    FILE* file = fopen(first.c_str(), "r");
    network_t* again = nullptr;
    read_register_filename(first.c_str());
    read_lineno = 0;
    int status = file ? read_blif(file, &again) : 0;
    if (file)
        fclose(file);
    if (status == 1 && again && write_file(again, second, &cpu) >= 0) {
        std::map<std::string, int> a = tables_of(first), b = tables_of(second);
        long differing = 0;
        for (const auto& [table, count] : b) {
            auto found = a.find(table);
            differing += found == a.end() ? count : std::max(0, count - found->second);
        }
        printf("  round trip: %ld of %zu tables differ", differing, b.size());
    } else {
        printf("  round trip: the written file does not read back");
        time = -1.0;
    }
    network_free(again);
    unlink(first.c_str());
    unlink(second.c_str());
    return time;
}

// The elapsed and processor times of one read; elapsed -1 after a failed
// read; the write time of the round trip (-1 when not asked for or failed).
struct read_times_t {
    double elapsed = -1.0;
    double cpu = -1.0;
    double write = -1.0;
};

// Reads the file in a fresh process started as the converter starts the
// environment; prints the times and the peak memory per node (`nodes`, or
// the network's internal nodes when 0); with `round_trip`, then writes it
// (timed_write_round_trip).
read_times_t timed_read(const std::string& path, int nodes, bool round_trip = false) {
    static_assert(sizeof(read_times_t) == 3 * sizeof(double), "the times travel as figures");
    read_times_t times;
    bool reported = in_child(
        [&](int result) {
            define_cube_size(64);
            init_quor(0);
            FILE* file = fopen(path.c_str(), "r");
            network_t* network = nullptr;
            auto start = std::chrono::steady_clock::now();
            double cpu_start = cpu_seconds();
            read_register_filename(path.c_str());
            read_lineno = 0;
            int status = file ? read_blif(file, &network) : 0;
            read_times_t measured;
            measured.elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            measured.cpu = cpu_seconds() - cpu_start;
            double peak = peak_rss_kib();
            if (status != 1 || !network)
                measured.elapsed = -1.0;
            else
                printf("  read %7.3f s (cpu %7.3f s)  peak %8.1f MiB (%6.0f B/node)",
                       measured.elapsed, measured.cpu, peak / 1024.0,
                       peak * 1024.0 / (nodes > 0 ? nodes : network_num_internal(network)));
            if (measured.elapsed >= 0)
                printf("  (fresh memory of that peak alone: cpu %.3f s)",
                       fresh_memory_seconds(peak));
            if (round_trip && measured.elapsed >= 0)
                measured.write = timed_write_round_trip(network, path, measured.elapsed);
            fflush(stdout);
            if (write(result, &measured, sizeof measured) != (ssize_t)sizeof measured)
                _exit(1);
        },
        (double*)&times, 3);
    if (!reported)
        times = {};
    return times;
}

// A new temporary file for a generated netlist, its path in `path` (a
// buffer of at least 24 bytes); null after a failure.
FILE* new_netlist_file(char* path) {
    strcpy(path, "/tmp/blif_bench_XXXXXX");
    int fd = mkstemp(path);
    return fd >= 0 ? fdopen(fd, "w") : nullptr;
}

/* ------------------------------------------------------------------------ */
/* Hierarchies                                                               */
/* ------------------------------------------------------------------------ */

// Writes a hierarchy (or the same network flat) and returns the number of
// nodes of the flattened network.
typedef long (*netlist_writer_t)(FILE* file, bool flat);

const char* const full_adder_tables = "11- 1\n1-1 1\n-11 1\n";

// A 64-bit ripple adder: 64 calls of a full adder, defined after the top.
long write_ripple_adder(FILE* file, bool flat) {
    const int bits = 64;
    fprintf(file, ".model adder\n.inputs c0");
    for (int i = 0; i < bits; i++)
        fprintf(file, " a%d b%d", i, i);
    fprintf(file, "\n.outputs c%d", bits);
    for (int i = 0; i < bits; i++)
        fprintf(file, " s%d", i);
    fprintf(file, "\n");
    for (int i = 0; i < bits; i++) {
        if (flat) {
            fprintf(file, ".names a%d b%d c%d s%d\n100 1\n010 1\n001 1\n111 1\n", i, i, i, i);
            fprintf(file, ".names a%d b%d c%d c%d\n%s", i, i, i, i + 1, full_adder_tables);
        } else {
            fprintf(file, ".subckt fa a=a%d b=b%d cin=c%d s=s%d cout=c%d\n", i, i, i, i, i + 1);
        }
    }
    fprintf(file, ".end\n");
    if (!flat)
        fprintf(file,
                ".model fa\n.inputs a b cin\n.outputs s cout\n"
                ".names a b cin s\n100 1\n010 1\n001 1\n111 1\n"
                ".names a b cin cout\n%s.end\n",
                full_adder_tables);
    return 2 * bits;
}

// The leaf block of the trees: tables of two to four inputs over 8 inputs
// and earlier tables; the last 8 tables are its outputs.
struct leaf_table_t {
    std::vector<int> fanins; // 0-7 the inputs, 8 + j table j
    std::vector<std::string> rows;
};

constexpr int leaf_width = 8;
constexpr int leaf_tables = 122;

std::vector<leaf_table_t> make_leaf() {
    std::mt19937 random(54321);
    std::vector<leaf_table_t> leaf(leaf_tables);
    for (int j = 0; j < leaf_tables; j++) {
        int fanins = 2 + (int)(random() % 3), rows = 1 + (int)(random() % 4);
        for (int k = 0; k < fanins; k++)
            leaf[j].fanins.push_back((int)(random() % (unsigned)(leaf_width + j)));
        for (int r = 0; r < rows; r++) {
            std::string row;
            for (int k = 0; k < fanins; k++)
                row += "01-"[random() % 3];
            leaf[j].rows.push_back(row);
        }
    }
    return leaf;
}

// The leaf's tables with their signals named: inputs, outputs, and the
// internal tables after a prefix.
void write_leaf(FILE* file, const std::vector<leaf_table_t>& leaf,
                const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                const std::string& prefix) {
    auto name = [&](int signal) {
        if (signal < leaf_width)
            return inputs[signal];
        int j = signal - leaf_width;
        if (j >= leaf_tables - leaf_width)
            return outputs[j - (leaf_tables - leaf_width)];
        return prefix + "n" + std::to_string(j);
    };
    for (int j = 0; j < leaf_tables; j++) {
        fprintf(file, ".names");
        for (int fanin : leaf[j].fanins)
            fprintf(file, " %s", name(fanin).c_str());
        fprintf(file, " %s\n", name(leaf_width + j).c_str());
        for (const std::string& row : leaf[j].rows)
            fprintf(file, "%s 1\n", row.c_str());
    }
}

std::vector<std::string> signal_names(const std::string& prefix) {
    std::vector<std::string> names;
    for (int k = 0; k < leaf_width; k++)
        names.push_back(prefix + std::to_string(k));
    return names;
}

// The flat form of a call of level `level`: two calls of the level below in
// series, down to the leaves; `id` numbers the calls as in a heap.
void write_flat_level(FILE* file, const std::vector<leaf_table_t>& leaf, int level, long id,
                      const std::vector<std::string>& inputs,
                      const std::vector<std::string>& outputs) {
    std::string prefix = "u" + std::to_string(id) + "_";
    if (level == 0) {
        write_leaf(file, leaf, inputs, outputs, prefix);
        return;
    }
    std::vector<std::string> middle = signal_names(prefix + "m");
    write_flat_level(file, leaf, level - 1, 2 * id, inputs, middle);
    write_flat_level(file, leaf, level - 1, 2 * id + 1, middle, outputs);
}

// A binary tree of calls `levels` deep: level k calls level k-1 twice, in
// series; the top comes first and the leaf last.
long write_tree(FILE* file, bool flat, int levels) {
    std::vector<leaf_table_t> leaf = make_leaf();
    std::vector<std::string> inputs = signal_names("x"), outputs = signal_names("y");
    auto header = [&](const std::string& name) {
        fprintf(file, ".model %s\n.inputs", name.c_str());
        for (const std::string& input : inputs)
            fprintf(file, " %s", input.c_str());
        fprintf(file, "\n.outputs");
        for (const std::string& output : outputs)
            fprintf(file, " %s", output.c_str());
        fprintf(file, "\n");
    };
    auto call = [&](int level, const std::vector<std::string>& from,
                    const std::vector<std::string>& to) {
        fprintf(file, ".subckt level%d", level);
        for (int k = 0; k < leaf_width; k++)
            fprintf(file, " %s=%s", inputs[k].c_str(), from[k].c_str());
        for (int k = 0; k < leaf_width; k++)
            fprintf(file, " %s=%s", outputs[k].c_str(), to[k].c_str());
        fprintf(file, "\n");
    };

    if (flat) {
        header("level" + std::to_string(levels));
        write_flat_level(file, leaf, levels, 1, inputs, outputs);
        fprintf(file, ".end\n");
    } else {
        std::vector<std::string> middle = signal_names("m");
        for (int level = levels; level > 0; level--) {
            header("level" + std::to_string(level));
            call(level - 1, inputs, middle);
            call(level - 1, middle, outputs);
            fprintf(file, ".end\n");
        }
        header("level0");
        write_leaf(file, leaf, inputs, outputs, "");
        fprintf(file, ".end\n");
    }
    return (long)leaf_tables << levels;
}

long write_tree_10(FILE* file, bool flat) { return write_tree(file, flat, 10); }
long write_tree_13(FILE* file, bool flat) { return write_tree(file, flat, 13); }

// Reads one hierarchy and the same network flat; prints both and the ratio
// of their processor times. 0 after a failure.
int compare_hierarchy(const char* title, netlist_writer_t writer) {
    read_times_t times[2];
    for (int flat = 0; flat < 2; flat++) {
        char path[32];
        FILE* file = new_netlist_file(path);
        if (!file) {
            perror("blif_bench");
            return 0;
        }
        long nodes = writer(file, flat != 0);
        fclose(file);
        struct stat info;
        stat(path, &info);
        printf("%-14s %-12s %8ld nodes  %6.1f MiB", title, flat ? "flat" : "hierarchical", nodes,
               info.st_size / 1048576.0);
        times[flat] = timed_read(path, (int)nodes);
        unlink(path);
        if (times[flat].elapsed < 0) {
            printf("  read failed\n");
            return 0;
        }
        printf("\n");
    }
    printf("%-14s hierarchical / flat: elapsed %.2f, cpu %.2f\n", title,
           times[0].elapsed / times[1].elapsed, times[0].cpu / times[1].cpu);
    return 1;
}

int run_hierarchies() {
    return compare_hierarchy("ripple adder", write_ripple_adder) &&
           compare_hierarchy("tree 10 levels", write_tree_10) &&
           compare_hierarchy("tree 13 levels", write_tree_13);
}

/* ------------------------------------------------------------------------ */
/* Growth of two inputs that once took quadratic time                       */
/* ------------------------------------------------------------------------ */

// A chain of `models` models, each calling the next, the last a buffer.
void write_model_chain(FILE* file, int models) {
    for (int k = 0; k + 1 < models; k++)
        fprintf(file, ".model m%d\n.inputs a\n.outputs b\n.subckt m%d a=a b=b\n.end\n", k, k + 1);
    fprintf(file, ".model m%d\n.inputs a\n.outputs b\n.names a b\n1 1\n.end\n", models - 1);
}

// An equation over two names of `length` characters.
void write_long_names(FILE* file, int length) {
    std::string in(length, 'i'), out(length, 'o');
    fprintf(file, "INORDER = %s;\nOUTORDER = %s;\n%s = !%s;\n", in.c_str(), out.c_str(),
            out.c_str(), in.c_str());
}

// The processor time of reading the file (as EQN, or as BLIF) in a fresh
// process; -1 after a failed read.
double cpu_of_read(const std::string& path, bool eqn) {
    double cpu = -1.0;
    bool reported = in_child(
        [&](int result) {
            define_cube_size(64);
            init_quor(0);
            FILE* file = fopen(path.c_str(), "r");
            double start = cpu_seconds();
            read_register_filename(path.c_str());
            read_lineno = 0;
            network_t* network = nullptr;
            bool read = false;
            if (file && eqn)
                read = (network = read_eqn(file)) != nullptr;
            else if (file)
                read = read_blif(file, &network) == 1 && network;
            double measured = read ? cpu_seconds() - start : -1.0;
            if (write(result, &measured, sizeof measured) != (ssize_t)sizeof measured)
                _exit(1);
        },
        &cpu, 1);
    return reported ? cpu : -1.0;
}

// Reads inputs of two sizes, the second twice the first, and prints their
// processor times and the ratio (near 2 when reading is linear in the size).
int compare_growth(const char* title, void (*writer)(FILE*, int), int size, bool eqn) {
    double cpu[2];
    for (int k = 0; k < 2; k++) {
        char path[32];
        FILE* file = new_netlist_file(path);
        if (!file) {
            perror("blif_bench");
            return 0;
        }
        writer(file, size << k);
        fclose(file);
        cpu[k] = cpu_of_read(path, eqn);
        unlink(path);
        if (cpu[k] < 0) {
            printf("%-18s %8d: read failed\n", title, size << k);
            return 0;
        }
    }
    printf("%-18s %8d: cpu %7.3f s  %8d: cpu %7.3f s  ratio %5.2f\n", title, size, cpu[0], 2 * size,
           cpu[1], cpu[1] / std::max(cpu[0], 1e-3));
    return 1;
}

int run_growth() {
    return compare_growth("model chain", write_model_chain, 16000, false) &&
           compare_growth("long EQN names", write_long_names, 100000, true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--hierarchies") == 0)
        return run_hierarchies() ? 0 : 1;
    if (argc == 2 && strcmp(argv[1], "--growth") == 0)
        return run_growth() ? 0 : 1;
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    /* generated netlists */
    double yardstick = 0.0, write_yardstick = 0.0;
    for (int nodes : sizes) {
        char path[32];
        FILE* file = new_netlist_file(path);
        if (!file) {
            perror("blif_bench");
            return 1;
        }
        long lines = write_netlist(file, nodes);
        fclose(file);
        struct stat info;
        stat(path, &info);
        printf("%8d nodes  %8ld lines  %6.1f MiB", nodes, lines, info.st_size / 1048576.0);
        read_times_t times = timed_read(path, nodes, true);
        double time = times.elapsed;
        unlink(path);
        if (time < 0) {
            printf("  read failed\n");
            return 1;
        }
        if (nodes == 100000) {
            yardstick = time;
            write_yardstick = times.write;
        }
        if (yardstick > 0.0)
            printf("\n    ratio to 10^5: read %5.2f", time / yardstick);
        if (write_yardstick > 0.0 && times.write > 0.0)
            printf("  write %5.2f", times.write / write_yardstick);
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
    } else {
        printf("%s (%ju bytes)", largest.filename().c_str(), largest_size);
        if (timed_read(largest.string(), 0, true).elapsed < 0)
            printf("  read failed");
        printf("\n");
    }

    /* hierarchies beside the same networks written flat, then the inputs
       that once grew quadratically */
    return run_hierarchies() && run_growth() ? 0 : 1;
}

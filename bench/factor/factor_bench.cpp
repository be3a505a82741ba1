// Factoring and elimination figures, one line per item:
// - every output node of the PLAs of ../shared/data/pla (minimised first):
//   cover and factored literals, quick factoring time, and good factoring
//   time under a per-node limit (run in a child process, ">limit" beyond);
// - quick factoring of random nodes of 250 to 2000 cubes over 20 inputs,
//   with the time ratio to the node of half the cubes;
// - eliminate 0 and eliminate 5 on generated ripple-carry adders and array
//   multipliers of about 10^3 to 10^5 nodes: factored literals before and
//   after, time, and time per node.
//
//   factor_bench [limit_seconds]   (default 2)
//
// Targets: all PLA outputs factor quickly in under 10 s in total; doubling
// the cubes of a random node at most multiplies its time by 5; ten times the
// nodes at most twelve times the elimination time.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Good factoring of a node in a child process ended by an alarm after
// `limit` seconds; the time, or -1 past the limit.
double good_factoring_time(node_t* node, int limit) {
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        alarm((unsigned)limit);
        auto start = std::chrono::steady_clock::now();
        factor_good(node);
        double time = seconds_since(start);
        _exit(write(ends[1], &time, sizeof time) == (ssize_t)sizeof time ? 0 : 1);
    }
    close(ends[1]);
    double time = -1;
    if (read(ends[0], &time, sizeof time) != (ssize_t)sizeof time)
        time = -1;
    close(ends[0]);
    waitpid(pid, nullptr, 0);
    return time;
}

void pla_outputs(const char* directory, int limit) {
    DIR* dir = opendir(directory);
    if (!dir) {
        printf("# PLAs of %s: no such directory\n", directory);
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pla") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    printf("# pla output: cover literals, factored literals, quick s, good s\n");
    double total = 0;
    long cover_total = 0, factored_total = 0;
    for (const std::string& name : names) {
        std::string path = std::string(directory) + "/" + name;
        FILE* file = fopen(path.c_str(), "r");
        network_t* read = file ? quor_read_pla(file, 1) : nullptr;
        if (file)
            fclose(file);
        if (!read) {
            printf("# %s: not read\n", path.c_str());
            continue;
        }
        network_t* network = network_espresso(read);
        if (network)
            network_free(read);
        else
            network = read;
        lsGen_t* gen;
        node_t* output;
        foreach_primary_output(network, gen, output) {
            node_t* driver = node_get_fanin(output, 0);
            if (driver->type != NODE_INTERNAL)
                continue;
            int cover = node_num_literal(driver);
            auto start = std::chrono::steady_clock::now();
            factor_quick(driver);
            double quick = seconds_since(start);
            total += quick;
            int factored = factor_num_literal(driver);
            cover_total += cover;
            factored_total += factored;
            double good = good_factoring_time(driver, limit);
            char good_text[32];
            if (good < 0)
                snprintf(good_text, sizeof good_text, ">%d", limit);
            else
                snprintf(good_text, sizeof good_text, "%.4f", good);
            printf("%s.%s %d %d %.4f %s\n", name.c_str(), node_long_name(output), cover, factored,
                   quick, good_text);
        }
        network_free(network);
    }
    printf("# all PLA outputs: %ld cover, %ld factored literals, quick %.3f s (target < 10 s)\n",
           cover_total, factored_total, total);
}

// A node of `cubes` distinct random cubes of 11 literals over the leaves.
node_t* random_node(std::mt19937& random, const std::vector<node_t*>& leaves, int cubes) {
    int nin = (int)leaves.size();
    std::set<std::string> drawn;
    while ((int)drawn.size() < cubes) {
        std::string cube(nin, '-');
        for (int k = 0; k < nin / 2 + 1; k++)
            cube[random() % nin] = random() % 2 ? '1' : '0';
        drawn.insert(cube);
    }
    set_family_t* F = sf_new(cubes, 2 * nin);
    for (const std::string& text : drawn) {
        set_t cube = set_fill(sf_set(F, F->count++), 2 * nin);
        for (int i = 0; i < nin; i++)
            if (text[i] != '-')
                set_remove(cube, text[i] == '1' ? 2 * i : 2 * i + 1);
    }
    node_t** fanin = ALLOC(node_t*, nin);
    std::copy(leaves.begin(), leaves.end(), fanin);
    return node_create(F, fanin, nin);
}

void random_nodes() {
    network_t* network = network_alloc();
    std::vector<node_t*> leaves;
    for (int i = 0; i < 20; i++) {
        node_t* leaf = node_alloc();
        leaf->name = util_strsav(("x" + std::to_string(i)).c_str());
        network_add_primary_input(network, leaf);
        leaves.push_back(leaf);
    }
    std::mt19937 random(1);
    printf("# random node: cubes, cover literals, factored literals, quick s, ratio\n");
    double previous = 0;
    for (int cubes : {250, 500, 1000, 2000}) {
        node_t* node = random_node(random, leaves, cubes);
        network_add_node(network, node);
        int cover = node_num_literal(node);
        auto start = std::chrono::steady_clock::now();
        factor_quick(node);
        double time = seconds_since(start);
        printf("random20x%d %d %d %.4f %s\n", cubes, cover, factor_num_literal(node), time,
               previous > 0 ? std::to_string(time / previous).c_str() : "-");
        previous = time;
    }
    network_free(network);
}

/* generated gate-level circuits */

node_t* gate(network_t* network, const std::vector<node_t*>& fanins,
             const std::vector<std::string>& cubes) {
    int nin = (int)fanins.size();
    set_family_t* F = sf_new((int)cubes.size(), 2 * nin);
    for (const std::string& text : cubes) {
        set_t cube = set_fill(sf_set(F, F->count++), 2 * nin);
        for (int i = 0; i < nin; i++)
            if (text[i] != '-')
                set_remove(cube, text[i] == '1' ? 2 * i : 2 * i + 1);
    }
    node_t** fanin = ALLOC(node_t*, nin);
    std::copy(fanins.begin(), fanins.end(), fanin);
    node_t* node = node_create(F, fanin, nin);
    network_add_node(network, node);
    return node;
}

node_t* input(network_t* network, const std::string& name) {
    node_t* node = node_alloc();
    node->name = util_strsav(name.c_str());
    network_add_primary_input(network, node);
    return node;
}

// A full adder of gates: sum and carry.
void full_adder(network_t* network, node_t* a, node_t* b, node_t* c, node_t** sum, node_t** carry) {
    node_t* p = gate(network, {a, b}, {"10", "01"});
    *sum = gate(network, {p, c}, {"10", "01"});
    node_t* g = gate(network, {a, b}, {"11"});
    node_t* t = gate(network, {p, c}, {"11"});
    *carry = gate(network, {g, t}, {"1-", "-1"});
}

network_t* ripple_adder(int bits) {
    network_t* network = network_alloc();
    node_t* carry = input(network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t *a = input(network, "a" + std::to_string(i)),
               *b = input(network, "b" + std::to_string(i));
        node_t* sum;
        full_adder(network, a, b, carry, &sum, &carry);
        network_add_primary_output(network, sum);
    }
    network_add_primary_output(network, carry);
    return network;
}

network_t* array_multiplier(int bits) {
    network_t* network = network_alloc();
    std::vector<node_t*> a, b;
    for (int i = 0; i < bits; i++) {
        a.push_back(input(network, "a" + std::to_string(i)));
        b.push_back(input(network, "b" + std::to_string(i)));
    }
    /* rows of partial products added with ripple rows */
    std::vector<node_t*> sum;
    for (int j = 0; j < bits; j++)
        sum.push_back(gate(network, {a[j], b[0]}, {"11"}));
    network_add_primary_output(network, sum[0]);
    for (int i = 1; i < bits; i++) {
        std::vector<node_t*> next;
        node_t* carry = nullptr;
        for (int j = 0; j < bits; j++) {
            node_t* product = gate(network, {a[j], b[i]}, {"11"});
            node_t* above = j + 1 < bits ? sum[j + 1] : nullptr;
            node_t* s;
            if (!above && !carry) {
                s = product;
            } else if (!above || !carry) {
                node_t* other = above ? above : carry;
                s = gate(network, {product, other}, {"10", "01"});
                carry = gate(network, {product, other}, {"11"});
                next.push_back(s);
                continue;
            } else {
                full_adder(network, product, above, carry, &s, &carry);
            }
            next.push_back(s);
        }
        if (carry)
            next.push_back(carry);
        network_add_primary_output(network, next[0]);
        sum = next;
    }
    for (std::size_t j = 1; j < sum.size(); j++)
        network_add_primary_output(network, sum[j]);
    return network;
}

long factored_literals(network_t* network) {
    long literals = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) literals += factor_num_literal(node);
    return literals;
}

void eliminations() {
    printf("# circuit: nodes, threshold, literals before, after, s, us per node\n");
    struct circuit_t {
        std::string name;
        network_t* (*build)(int);
        int size;
    };
    const circuit_t circuits[] = {
        {"ripple", ripple_adder, 200},        {"ripple", ripple_adder, 2000},
        {"ripple", ripple_adder, 20000},      {"multiplier", array_multiplier, 12},
        {"multiplier", array_multiplier, 40}, {"multiplier", array_multiplier, 126},
    };
    for (const circuit_t& circuit : circuits)
        for (int threshold : {0, 5}) {
            network_t* network = circuit.build(circuit.size);
            int nodes = network_num_internal(network);
            long before = factored_literals(network);
            auto start = std::chrono::steady_clock::now();
            eliminate(network, threshold, 1000);
            double time = seconds_since(start);
            printf("%s%d %d %d %ld %ld %.3f %.2f\n", circuit.name.c_str(), circuit.size, nodes,
                   threshold, before, factored_literals(network), time, 1e6 * time / nodes);
            network_free(network);
        }
}

} // namespace

int main(int argc, char** argv) {
    int limit = argc > 1 ? atoi(argv[1]) : 2;
    node_register_daemon(DAEMON_ALLOC, factor_alloc);
    node_register_daemon(DAEMON_FREE, factor_free);
    node_register_daemon(DAEMON_DUP, factor_dup);
    node_register_daemon(DAEMON_INVALID, factor_invalid);
    pla_outputs(PLA_DATA_DIR, limit < 1 ? 1 : limit);
    random_nodes();
    eliminations();
    return 0;
}

// Complement and tautology of covers of growing size: sums of pairs
// a1 b1 + ... + an bn, parity functions and random covers of 20 variables.
// Each case runs in a child process, which reports its time and peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "espresso/espresso.h"
#include "node/node.h"

namespace {

// A new cube of the space with the given literals (-1 free, 0, 1) of
// variables 0.. in order.
set_t literal_cube(const std::vector<int> &values) {
    set_t c = set_copy(new_cube(), cube.full_cube);
    for (size_t v = 0; v < values.size(); v++)
        if (values[v] >= 0) set_remove(c, 2 * (int)v + 1 - values[v]);
    return c;
}

void add_cube(set_family_t *F, const std::vector<int> &values) {
    set_t c = literal_cube(values);
    sf_addset(F, c);
    set_free(c);
}

// a1 b1 + ... + an bn over 2n variables.
set_family_t *pair_sum(int n) {
    define_cube_size(2 * n);
    set_family_t *F = sf_new(n, cube.num_parts);
    for (int i = 0; i < n; i++) {
        std::vector<int> values(2 * n, -1);
        values[2 * i] = values[2 * i + 1] = 1;
        add_cube(F, values);
    }
    return F;
}

// The odd-parity minterms of n variables.
set_family_t *parity(int n) {
    define_cube_size(n);
    set_family_t *F = sf_new(1 << (n - 1), cube.num_parts);
    for (int m = 0; m < (1 << n); m++) {
        if (!(__builtin_popcount(m) & 1)) continue;
        std::vector<int> values(n);
        for (int v = 0; v < n; v++)
            values[v] = (m >> v) & 1;
        add_cube(F, values);
    }
    return F;
}

// Random cubes of 20 variables, each variable a literal with probability
// `literal_share`.
set_family_t *random_cover(int cubes, double literal_share, unsigned seed) {
    define_cube_size(20);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    set_family_t *F = sf_new(cubes, cube.num_parts);
    for (int i = 0; i < cubes; i++) {
        std::vector<int> values(20);
        for (int v = 0; v < 20; v++)
            values[v] = share(random) < literal_share ? (int)(random() & 1) : -1;
        add_cube(F, values);
    }
    return F;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Complements F, then tests F and F plus its complement for tautology.
void run_case(const std::string &name, const std::function<set_family_t *()> &make) {
    fflush(stdout);
    pid_t child = fork();
    if (child != 0) {
        int status;
        waitpid(child, &status, 0);
        return;
    }

    set_family_t *F = make();
    auto start = std::chrono::steady_clock::now();
    set_family_t *C = complement(cube1list(F));
    double complement_time = seconds_since(start);

    start = std::chrono::steady_clock::now();
    int f_taut = tautology(cube1list(F));
    double taut_time = seconds_since(start);

    set_family_t *all = sf_join(F, C);
    start = std::chrono::steady_clock::now();
    int all_taut = tautology(cube1list(all));
    double all_taut_time = seconds_since(start);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("%-22s %7d %8d %10.3f %6s %8.3f %6s %8.3f %9ld\n", name.c_str(), F->count, C->count,
           complement_time, f_taut ? "yes" : "no", taut_time, all_taut ? "yes" : "NO",
           all_taut_time, usage.ru_maxrss / 1024);
    fflush(stdout);
    _exit(0);
}

} // namespace

int main() {
    printf("%-22s %7s %8s %10s %6s %8s %6s %8s %9s\n", "cover", "cubes", "compl", "compl s", "taut",
           "taut s", "F+C", "F+C s", "peak MiB");
    for (int n : {4, 8, 10, 12, 14, 16})
        run_case("a1b1+...+anbn n=" + std::to_string(n), [n] { return pair_sum(n); });
    for (int n : {8, 10, 12, 14, 16})
        run_case("parity n=" + std::to_string(n), [n] { return parity(n); });
    for (int cubes : {1000, 2000, 5000, 10000})
        for (double literal_share : {0.3, 0.5, 0.7})
            run_case("random20 p=" + std::to_string(literal_share).substr(0, 3) + " " +
                         std::to_string(cubes),
                     [cubes, literal_share] {
                         return random_cover(cubes, literal_share, (unsigned)cubes);
                     });
    return 0;
}

// The branch and bound of the hazard-removal linear program on generated
// programs of g groups of s alternatives, with and without bounding, and the
// time of one simplex evaluation of a program of 200 constraints over 100
// variables. Run by hand: ninja -C build-release lp_slow_bench.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "array/array.h"
#include "astg/astg.h"
#include "quor.h"

namespace {

// Each benchmark fills a program with constraints and objective variables, then hands its arrays
// to write_lp_recur or solve_lp and prints the time taken. A program owns its constraints, arrays
// and name texts for one run and releases them when the function returns, so nothing carries over
// between runs. main makes all runs between init_quor and end_quor.
struct program {
    array_t* constraints = array_make(lp_constraint_t*, 0);
    array_t* objective = array_make(int, 0);
    array_t* names = array_make(char*, 0);
    std::vector<std::string> texts;
    explicit program(int variables) : texts(variables) {
        for (int i = 0; i < variables; i++) {
            texts[i] = "v" + std::to_string(i);
            // The array holds bare pointers into texts, so texts gets its full size up front and
            // must not be resized afterwards; the destructor frees only the array.
            array_store_last(char*, names, &texts[i][0]);
        }
    }
    ~program() {
        for (int i = 0; i < array_length(constraints); i++)
            lp_free_constr(array_item(lp_constraint_t*, constraints, i));
        array_free(constraints);
        array_free(objective);
        array_free(names);
    }
    // vars and coefs must have equal lengths, as only the length of vars is passed on.
    void add(std::vector<int> vars, std::vector<int> coefs, double rhs, int type, int level) {
        add_constr(constraints,
                   lp_new_constr((int)vars.size(), vars.data(), coefs.data(), rhs, type, level));
    }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Group j: D_j = X_j + c_jk for one k (only the largest c is consistent),
// and D_j >= 10 + j.
void run_groups(int g, int s, int bounding) {
    program p(2 * g);
    // Variables 0 to g-1 are the X_j, the only ones in the objective; g to 2g-1 are the D_j.
    for (int j = 0; j < g; j++)
        array_store_last(int, p.objective, j);
    for (int j = 0; j < g; j++) {
        p.add({g + j}, {1}, 10.0 + j, 1, -1);
        // With g = 4, j = 1 and k = 1 this adds v5 - v1 >= 2.5, and the line above gives v5 >= 11.
        for (int k = 0; k < s; k++)
            p.add({g + j, j}, {1, -1}, 1.0 + k + 0.5 * j, 1, j);
    }
    std::vector<double> values(g), best_values(g);
    int boundings = 0, evaluations = 0;
    double best = -1.0;
    auto start = std::chrono::steady_clock::now();
    write_lp_recur(p.constraints, p.objective, p.names, values.data(), best_values.data(), 0,
                   bounding, 0, &boundings, &evaluations, &best);
    printf("g %2d s %d %-11s best %10.4f evaluations %7d boundings %6d time %.3f s\n", g, s,
           bounding ? "bounding" : "no bounding", best, evaluations, boundings,
           seconds_since(start));
}

void time_simplex() {
    const int n = 100, rows = 200;
    program p(n);
    for (int i = 0; i < n; i++)
        array_store_last(int, p.objective, i);
    for (int r = 0; r < rows; r++) {
        // Row 100 pairs variables 0 and 3. The two never coincide: that needs 6r + 3 to be a
        // multiple of 100, but it is odd.
        int i = r % n, j = (r * 7 + 3) % n;
        if (r < n)
            p.add({i}, {1}, 1.0 + (r % 5), 1, -1);
        else
            p.add({i, j}, {1, 1}, 50.0 + (r % 11), 2, -1);
    }
    std::vector<double> values(n);
    int evaluations = 0;
    const int runs = 20;
    double cost = 0;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < runs; k++)
        cost = solve_lp(p.constraints, p.objective, p.names, values.data(), &evaluations, 0);
    printf("simplex, %d constraints over %d variables: cost %.2f, %.3f ms per evaluation\n", rows,
           n, cost, 1000.0 * seconds_since(start) / runs);
}

} // namespace

int main() {
    init_quor(0);
    // Choosing one alternative per group gives s^g combinations, from 2^4 = 16 up to 3^10 = 59049.
    for (int s = 2; s <= 3; s++)
        for (int g = 4; g <= 10; g += 2) {
            run_groups(g, s, 0);
            run_groups(g, s, 1);
        }
    time_simplex();
    end_quor();
    return 0;
}

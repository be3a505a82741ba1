// Helpers of the cube and cover tests: a cube space for the length of a
// test, cubes and covers from their text, and truth tables of covers.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "set_helpers.h"
#include "util/util.h"

// The cube space of `binary` binary variables followed by variables of the
// given part counts, torn down when the guard goes.
class CubeSpaceGuard {
  public:
    CubeSpaceGuard(int binary, std::vector<int> mv_sizes) : mv_sizes_(std::move(mv_sizes)) {
        cube.num_binary_vars = binary;
        cube.num_vars = binary + (int)mv_sizes_.size();
        cube.var_size = ALLOC(int, cube.num_vars);
        for (size_t i = 0; i < mv_sizes_.size(); i++)
            cube.var_size[binary + i] = mv_sizes_[i];
        cube_setup();
    }
    ~CubeSpaceGuard() {
        setdown_cube();
        FREE(cube.var_size);
    }
    CubeSpaceGuard(const CubeSpaceGuard&) = delete;
    CubeSpaceGuard& operator=(const CubeSpaceGuard&) = delete;

  private:
    std::vector<int> mv_sizes_;
};

// Number of values of variable v.
inline int values_of(int v) { return cube.var_last_part[v] - cube.var_first_part[v] + 1; }

// A new cube from the minimiser's notation: one character per binary
// variable ("0", "1", "-", "?"), then per other variable a blank and one
// "0" or "1" per part. Missing text leaves a variable full.
inline set_t parse_cube(const std::string& text) {
    set_t c = set_copy(new_cube(), cube.full_cube);
    size_t at = 0;
    for (int v = 0; v < cube.num_binary_vars && at < text.size(); v++, at++) {
        set_remove(c, 2 * v);
        set_remove(c, 2 * v + 1);
        char ch = text[at];
        if (ch == '0' || ch == '-')
            set_insert(c, 2 * v);
        if (ch == '1' || ch == '-')
            set_insert(c, 2 * v + 1);
    }
    for (int v = cube.num_binary_vars; v < cube.num_vars && at < text.size(); v++) {
        at++; // the blank
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++, at++)
            if (at < text.size() && text[at] == '0')
                set_remove(c, i);
    }
    return c;
}

inline OwnedSet cube_from(const std::string& text) { return OwnedSet(parse_cube(text)); }

// A new cover of the listed cubes.
inline set_family_t* parse_cover(const std::vector<std::string>& cubes) {
    set_family_t* F = sf_new((int)cubes.size(), cube.num_parts);
    for (const std::string& text : cubes) {
        set_t c = parse_cube(text);
        sf_addset(F, c);
        set_free(c);
    }
    return F;
}

// The cubes of a cover as text, sorted.
inline std::vector<std::string> cover_text(const set_family_t* F) {
    std::vector<std::string> cubes;
    for (int i = 0; i < F->count; i++)
        cubes.push_back(pc1(sf_set(F, i)));
    std::sort(cubes.begin(), cubes.end());
    return cubes;
}

// The cubes of a cube list (each with its cofactor cube) as text, sorted.
inline std::vector<std::string> list_text(const cubelist_t T) {
    set_family_t* F = cubeunlist(T);
    std::vector<std::string> cubes = cover_text(F);
    sf_free(F);
    return cubes;
}

// Minterms: one value per variable, numbered in mixed radix with the
// first variable changing fastest.
inline long minterm_count() {
    long count = 1;
    for (int v = 0; v < cube.num_vars; v++)
        count *= values_of(v);
    return count;
}

// Calls visit(m) for every minterm m of cube c, by stepping through the
// values each variable may take.
template <typename Visit> void for_each_minterm_in(const unsigned int* c, Visit visit) {
    std::vector<std::vector<long>> offsets(cube.num_vars);
    long stride = 1;
    for (int v = 0; v < cube.num_vars; v++) {
        for (int k = 0; k < values_of(v); k++)
            if (is_in_set(c, cube.var_first_part[v] + k))
                offsets[v].push_back(k * stride);
        if (offsets[v].empty())
            return; // a void cube
        stride *= values_of(v);
    }
    std::vector<size_t> at(cube.num_vars, 0);
    for (;;) {
        long m = 0;
        for (int v = 0; v < cube.num_vars; v++)
            m += offsets[v][at[v]];
        visit(m);
        int v = 0;
        while (v < cube.num_vars && ++at[v] == offsets[v].size())
            at[v++] = 0;
        if (v == cube.num_vars)
            return;
    }
}

// The truth table of a cover over every minterm of the space.
inline std::vector<char> truth_table(const set_family_t* F) {
    std::vector<char> table(minterm_count(), 0);
    for (int i = 0; i < F->count; i++)
        for_each_minterm_in(sf_set(F, i), [&table](long m) { table[m] = 1; });
    return table;
}

// A random cube: each binary variable free with probability `free_share`,
// else 0 or 1; each other variable a random non-empty set of its parts.
inline set_t random_cube(std::mt19937& random, double free_share) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    set_t c = new_cube();
    for (int v = 0; v < cube.num_binary_vars; v++) {
        if (share(random) < free_share) {
            set_insert(c, 2 * v);
            set_insert(c, 2 * v + 1);
        } else {
            set_insert(c, 2 * v + (int)(random() & 1));
        }
    }
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        int first = cube.var_first_part[v], values = values_of(v);
        bool all = share(random) < free_share;
        for (int i = 0; i < values; i++)
            if (all || share(random) < 0.5)
                set_insert(c, first + i);
        set_insert(c, first + (int)(random() % values)); // never empty
    }
    return c;
}

inline set_family_t* random_cover(std::mt19937& random, int cubes, double free_share) {
    set_family_t* F = sf_new(cubes, cube.num_parts);
    for (int i = 0; i < cubes; i++) {
        set_t c = random_cube(random, free_share);
        sf_addset(F, c);
        set_free(c);
    }
    return F;
}

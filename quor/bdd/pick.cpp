// Cubes and minterms picked from a function, deterministically in the cube
// generator's order, subsets by mask variables and by minterm count, and
// the minterm fractions of the positive cofactors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bdd/step_support.h"

// Picks parts of a function by walking paths to one and turning them into cubes, whose nodes are
// made from the lowest level up. Literals travel as pairs of level and value, while cube arrays
// are by index and hold 0, 1 or 2 for an absent variable. The public functions check their
// variable lists, map them to sorted distinct levels and then work on levels alone or through the
// order arrays. Diagrams returned carry a reference for the caller, and DD_NO_EDGE or 0 reports
// failure or unsuitable arguments.
dd_edge_t dd_literal_cube(dd_manager_t* m, dd_literals_t literals) {
    std::sort(literals.begin(), literals.end());
    dd_edge_t cube = DD_ONE;
    for (size_t i = literals.size(); i-- > 0;) {
        int level = literals[i].first;
        dd_edge_t above = literals[i].second ? dd_node_at_level(m, level, cube, DD_ZERO)
                                             : dd_node_at_level(m, level, DD_ZERO, cube);
        dd_deref(m, cube);
        cube = above;
        if (!cube)
            return DD_NO_EDGE;
    }
    return cube;
}

// Needs a nonzero f: for DD_ZERO the loop does not run and the empty path looks like that of
// DD_ONE. The then branch is taken only where the else branch is zero.
void dd_first_path(dd_manager_t* m, dd_edge_t f, dd_literals_t* literals) {
    /* every nonzero function has a path to one, so no branch is undone */
    while (!dd_is_constant(f)) {
        dd_edge_t e = dd_else(m, f);
        int positive = e == DD_ZERO;
        literals->push_back({dd_level(m, f), positive});
        f = positive ? dd_then(m, f) : e;
    }
}

namespace {

// The listed variables once each, by level from the top.
std::vector<int> levels_of_vars(dd_manager_t* m, const int* vars, int count) {
    std::vector<int> levels;
    for (int i = 0; i < count; i++)
        levels.push_back(dd_level_of_index(m, vars[i]));
    std::sort(levels.begin(), levels.end());
    // Variables listed twice must count once, as the number of levels sets the scale of minterm
    // counts.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}

int valid_vars(dd_manager_t* m, const int* vars, int count) {
    for (int i = 0; i < count; i++)
        if (vars[i] < 0 || vars[i] >= dd_var_count(m))
            return 0;
    return 1;
}

// 1 when f depends only on variables at the levels listed (sorted).
int support_within(dd_manager_t* m, dd_edge_t f, const std::vector<int>& levels) {
    std::vector<char> in_support(dd_var_count(m));
    dd_support(m, f, in_support.data());
    for (int i = 0; i < dd_var_count(m); i++)
        if (in_support[i] &&
            !std::binary_search(levels.begin(), levels.end(), dd_level_of_index(m, i)))
            return 0;
    return 1;
}

// The minterm at the listed levels given by a cube's literal per index,
// absent variables taken as `bits` says (bit k for the k-th absent level
// from the bottom).
dd_edge_t minterm_of(dd_manager_t* m, const int* cube, const std::vector<int>& levels,
                     unsigned long long bits) {
    dd_literals_t literals;
    int absent = 0;
    // Going from the bottom gives the lowest absent level bit 0. With levels 0, 1, 2, a cube that
    // fixes only level 1 to 1 and bits 2, level 2 gets 0 and level 0 gets 1.
    for (size_t i = levels.size(); i-- > 0;) {
        int value = cube[dd_index_at_level(m, levels[i])];
        if (value == 2)
            value = (int)((bits >> absent++) & 1u);
        literals.push_back({levels[i], value});
    }
    return dd_literal_cube(m, literals);
}

} // namespace

int dd_pick_one_cube(dd_manager_t* m, dd_edge_t f, char* cube) {
    for (int i = 0; i < dd_var_count(m); i++)
        cube[i] = 2;
    if (f == DD_ZERO)
        return 0;
    dd_literals_t literals;
    dd_first_path(m, f, &literals);
    for (const auto& literal : literals)
        cube[dd_index_at_level(m, literal.first)] = (char)literal.second;
    return 1;
}

// Path literals of unlisted variables are dropped, so the list must cover the path for the minterm
// to lie in f. Listed variables absent from the path become 0.
dd_edge_t dd_pick_one_minterm(dd_manager_t* m, dd_edge_t f, const int* vars, int count) {
    if (f == DD_ZERO || !valid_vars(m, vars, count))
        return DD_NO_EDGE;
    std::vector<int> cube(dd_var_count(m), 2);
    dd_literals_t path;
    dd_first_path(m, f, &path);
    for (const auto& literal : path)
        cube[dd_index_at_level(m, literal.first)] = literal.second;
    return minterm_of(m, cube.data(), levels_of_vars(m, vars, count), 0);
}

int dd_pick_minterms(dd_manager_t* m, dd_edge_t f, const int* vars, int count, int k,
                     dd_edge_t* minterms) {
    if (k <= 0)
        return 1;
    if (!valid_vars(m, vars, count))
        return 0;
    std::vector<int> levels = levels_of_vars(m, vars, count);
    // Checked before anything is made, so that a request for more minterms than f has leaves the
    // output array untouched.
    if (!support_within(m, f, levels) || dd_count_minterm(m, f, (int)levels.size()) < (double)k)
        return 0;
    /* the cubes in order, each expanded over its absent variables */
    int made = 0;
    dd_cube_gen_t* gen = dd_cube_gen_start(m, f);
    for (; made < k && dd_cube_gen_has_cube(gen); dd_cube_gen_next(gen)) {
        const int* cube = dd_cube_gen_cube(gen);
        int absent = 0;
        for (int level : levels)
            absent += cube[dd_index_at_level(m, level)] == 2;
        // Ends once bits reaches 2 to the power of absent: with two absent variables it runs from
        // 0 to 3, since 4 >> 2 is 1. The test for 63 comes first to keep the shift within the
        // word, and k ends such loops.
        for (unsigned long long bits = 0; made < k && (absent >= 63 || bits >> absent == 0);
             bits++) {
            dd_edge_t minterm = minterm_of(m, cube, levels, bits);
            if (!minterm) {
                // On failure the caller gets nothing, so the minterms made so far are released.
                while (made > 0)
                    dd_deref(m, minterms[--made]);
                dd_cube_gen_free(gen);
                return 0;
            }
            minterms[made++] = minterm;
        }
    }
    dd_cube_gen_free(gen);
    return 1;
}

dd_edge_t dd_subset_with_mask_vars(dd_manager_t* m, dd_edge_t f, const int* vars, int var_count,
                                   const int* mask_vars, int mask_count) {
    if (!valid_vars(m, vars, var_count) || !valid_vars(m, mask_vars, mask_count))
        return DD_NO_EDGE;
    if (f == DD_ZERO)
        return DD_ZERO;
    /* weights: minterms with the variable at 1 minus those with it at 0 */
    int n = dd_var_count(m);
    int counted = (int)levels_of_vars(m, vars, var_count).size();
    std::vector<double> weight(n, 0.0);
    for (int i = 0; i < var_count; i++) {
        dd_edge_t x = dd_var(m, vars[i]);
        dd_edge_t positive = dd_cofactor(m, f, x);
        dd_edge_t negative = positive ? dd_cofactor(m, f, dd_not(x)) : DD_NO_EDGE;
        dd_deref(m, x);
        if (!negative)
            return dd_consume2(m, DD_NO_EDGE, positive, DD_NO_EDGE);
        // Both counts run over the same number of variables, so they share a scale, and later
        // steps use only the sign. For x0 AND x1 over two variables, x0 weighs 2 - 0 = 2.
        // Variables outside vars keep weight 0.
        weight[vars[i]] =
            dd_count_minterm(m, positive, counted) - dd_count_minterm(m, negative, counted);
        dd_consume2(m, DD_NO_EDGE, positive, negative);
    }
    /* the representative path, heavier branch first */
    std::vector<int> value(n, 2);
    for (dd_edge_t g = f; !dd_is_constant(g);) {
        dd_edge_t t = dd_then(m, g), e = dd_else(m, g);
        // A zero branch is not entered, so the path ends at one. At equal weight the else branch
        // wins.
        int take_then = e == DD_ZERO || (t != DD_ZERO && weight[dd_index(m, g)] > 0.0);
        value[dd_index(m, g)] = take_then;
        g = take_then ? t : e;
    }
    /* its mask literals, absent mask variables fixed by their weight */
    dd_literals_t literals;
    std::vector<char> done(n, 0);
    for (int i = 0; i < mask_count; i++) {
        int index = mask_vars[i];
        // A mask variable listed twice would otherwise put two literals at one level of the cube.
        if (done[index])
            continue;
        done[index] = 1;
        int literal = value[index] != 2 ? value[index] : weight[index] > 0.0;
        literals.push_back({dd_level_of_index(m, index), literal});
    }
    dd_edge_t cube = dd_literal_cube(m, literals);
    if (!cube)
        return DD_NO_EDGE;
    // The cube agrees with a path of f wherever that path tests a mask variable, so the
    // intersection is not empty.
    return dd_consume2(m, dd_and(m, f, cube), cube, DD_NO_EDGE);
}

namespace {

// A subset of s with `wanted` minterms over the listed levels from
// position `next` on.
dd_edge_t split_step(dd_manager_t* m, dd_edge_t s, const std::vector<int>& levels, size_t next,
                     double wanted) {
    int remaining = (int)(levels.size() - next);
    if (wanted <= 0)
        return DD_ZERO;
    // This also ends the descent when no levels remain: s is then a constant with at most one
    // minterm, and wanted is at least 1.
    if (dd_count_minterm(m, s, remaining) <= wanted)
        return dd_copy(m, s);
    int level = levels[next];
    dd_edge_t st, se;
    dd_branches(m, s, level, &st, &se);
    double in_then = dd_count_minterm(m, st, remaining - 1);
    // The then branch is used up first and the else branch supplies the rest. For NOT x0 OR x1 and
    // 2 wanted, the then branch x1 gives 1, the else branch one is cut to x1, and the result is
    // x1.
    if (wanted <= in_then) {
        dd_edge_t t = split_step(m, st, levels, next + 1, wanted);
        return dd_join_owned(m, level, t, DD_ZERO);
    }
    dd_edge_t e = split_step(m, se, levels, next + 1, wanted - in_then);
    // The branch st is borrowed from s, so it is copied before the join takes it over.
    return dd_join_owned(m, level, dd_copy(m, st), e);
}

} // namespace

dd_edge_t dd_split_set(dd_manager_t* m, dd_edge_t s, const int* vars, int count, double minterms) {
    if (!valid_vars(m, vars, count))
        return DD_NO_EDGE;
    std::vector<int> levels = levels_of_vars(m, vars, count);
    if (!support_within(m, s, levels) || minterms < 0 ||
        dd_count_minterm(m, s, (int)levels.size()) < minterms)
        return DD_NO_EDGE;
    // Whole counts keep the recursion within levels: with 0.5 wanted, a constant one with no
    // levels left would still exceed it and be split.
    return split_step(m, s, levels, 0, std::floor(minterms));
}

// The array needs one entry more than there are variables, the last for f itself. Counting over 0
// variables leaves the plain fraction, so x0 AND x1 in a manager of two variables gives 0.5, 0.5,
// 0.25.
int dd_cof_minterm(dd_manager_t* m, dd_edge_t f, double* fractions) {
    int n = dd_var_count(m);
    for (int i = 0; i < n; i++) {
        dd_edge_t x = dd_var(m, i);
        dd_edge_t positive = dd_cofactor(m, f, x);
        dd_deref(m, x);
        if (!positive)
            return 0;
        fractions[i] = dd_count_minterm(m, positive, 0);
        dd_deref(m, positive);
    }
    fractions[n] = dd_count_minterm(m, f, 0);
    return 1;
}

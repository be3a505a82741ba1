// Helpers of the minimiser tests: the option flags saved and restored around
// a test, OFF-sets of small covers, and the properties of a minimised cover
// checked against truth tables.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cube_helpers.h"

// Every option flag of the minimiser, restored when the guard goes; the
// defaults are in place while it lives unless the test changes them.
class FlagGuard {
  public:
    FlagGuard() : saved_(flags()) {
        debug = verbose_debug = trace = summary = pos = skip_make_sparse = 0;
        recompute_onset = single_expand = use_super_gasp = use_random_order = 0;
        unwrap_onset = remove_essential = force_irredundant = 1;
    }
    ~FlagGuard() {
        std::vector<int*> all = addresses();
        for (size_t i = 0; i < all.size(); i++)
            *all[i] = saved_[i];
    }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    static std::vector<int*> addresses() {
        return {&debug,
                &verbose_debug,
                &trace,
                &summary,
                &pos,
                &skip_make_sparse,
                &recompute_onset,
                &unwrap_onset,
                &single_expand,
                &remove_essential,
                &use_super_gasp,
                &use_random_order,
                &force_irredundant};
    }
    static std::vector<int> flags() {
        std::vector<int> values;
        for (int* flag : addresses())
            values.push_back(*flag);
        return values;
    }
    std::vector<int> saved_;
};

// A new cover of the complement of F + D.
inline set_family_t* off_set_of(const set_family_t* F, const set_family_t* D) {
    return complement(cube2list(F, D));
}

// Text with every "Time was ..." figure replaced by "T", for traces.
inline std::string without_times(std::string text) {
    const std::string key = "Time was ";
    for (size_t at = 0; (at = text.find(key, at)) != std::string::npos;) {
        at += key.size();
        size_t end = text.find(',', at);
        text.replace(at, end - at, "T");
    }
    return text;
}

// Which variables a cube may not be raised in.
enum class Primality { all_variables, inputs_only, not_checked };

// What a minimised cover should be, checked minterm by minterm.
struct CoverCheck {
    Primality prime = Primality::all_variables;
    bool irredundant = true;
};

// The smallest cube holding the listed minterms of the truth table (a cube
// without parts when there are none), as text.
inline std::string supercube_text(const std::vector<char>& minterms) {
    set_t c = new_cube();
    std::vector<long> stride(cube.num_vars, 1);
    for (int v = 1; v < cube.num_vars; v++)
        stride[v] = stride[v - 1] * values_of(v - 1);
    for (long m = 0; m < (long)minterms.size(); m++)
        if (minterms[m])
            for (int v = 0; v < cube.num_vars; v++)
                set_insert(c, cube.var_first_part[v] + (int)(m / stride[v] % values_of(v)));
    std::string text = pc1(c);
    set_free(c);
    return text;
}

// The cube c with variable v reduced to part j alone (a new cube).
inline set_t cube_at_part(const unsigned int* c, int v, int j) {
    set_t q = set_diff(set_save(c), c, cube.var_parts[v]);
    set_insert(q, j);
    return q;
}

// Checks that `result` covers on - dc, lies within on + dc, is made of
// primes and is irredundant (as asked), over the truth tables of the space.
inline void expect_minimised(const set_family_t* result, const std::vector<char>& on,
                             const std::vector<char>& dc, CoverCheck check = {}) {
    std::vector<int> count(on.size(), 0);
    for (int i = 0; i < result->count; i++)
        for_each_minterm_in(sf_set(result, i), [&count](long m) { count[m]++; });

    /* the function, within its don't-cares */
    for (size_t m = 0; m < on.size(); m++) {
        ASSERT_TRUE(count[m] > 0 || !on[m] || dc[m]) << "ON minterm " << m << " lost";
        ASSERT_TRUE(count[m] == 0 || on[m] || dc[m]) << "OFF minterm " << m << " covered";
    }

    for (int i = 0; i < result->count; i++) {
        const unsigned int* c = sf_set(result, i);

        /* prime: every part added brings in an OFF minterm */
        int last_var = check.prime == Primality::all_variables ? cube.num_vars
                       : check.prime == Primality::inputs_only ? cube.num_binary_vars
                                                               : 0;
        for (int v = 0; v < last_var; v++)
            for (int j = cube.var_first_part[v]; j <= cube.var_last_part[v]; j++) {
                if (is_in_set(c, j))
                    continue;
                set_t raised = cube_at_part(c, v, j);
                bool leaves = false;
                for_each_minterm_in(raised, [&](long m) { leaves = leaves || !(on[m] || dc[m]); });
                set_free(raised);
                EXPECT_TRUE(leaves) << pc1(c) << " is not prime: part " << j << " can be added";
            }

        /* irredundant: some care minterm only this cube covers */
        if (check.irredundant) {
            bool needed = false;
            for_each_minterm_in(c, [&](long m) { needed = needed || (count[m] == 1 && !dc[m]); });
            EXPECT_TRUE(needed) << pc1(c) << " is redundant";
        }
    }
}

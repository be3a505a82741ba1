// ADDs of the engine against arrays of 2^n doubles (value at assignment x,
// bit i of x the value of variable i) under identity and shuffled orders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "bdd_test_support.h"

namespace {

// Tests the engine's ADD operations by computing each result twice, once through the library and
// once on a plain array of doubles, and comparing the two at every assignment. Arrays become ADDs
// through add_of, and results return through values_of or value_at, which walk the diagram. The
// table of checks runs on one Case at a time, whose operands the first test builds afresh each
// round, while the later tests bring their own oracles for residues, distances, matrix products
// and special terminals. References must balance: each test ends by asking the manager for
// leftovers before freeing it.
typedef std::vector<double> values_t;
// The ADD of the values by Shannon expansion from the top level, through
// if-then-else on the variables' ADDs.
dd_edge_t expand(dd_manager_t* m, const values_t& v, int n, int level, unsigned fixed) {
    // With every level decided, fixed is a complete assignment and indexes the array directly.
    if (level == n)
        return dd_add_const(m, v[fixed]);
    // The recursion descends by level while fixed is keyed by variable index, so the array keeps
    // its meaning under a shuffled order. If variable 2 is on top, the first split sets or clears
    // bit 2 (value 4), not bit 0.
    int var = dd_index_at_level(m, level);
    dd_edge_t t = expand(m, v, n, level + 1, fixed | 1u << var);
    dd_edge_t e = expand(m, v, n, level + 1, fixed);
    dd_edge_t x = dd_add_ith_var(m, var);
    dd_edge_t r = dd_add_ite(m, x, t, e);
    // The result holds on to the nodes it needs, so the three references taken at this level are
    // given back here. Without this each level of the recursion would leave leftovers.
    for (dd_edge_t d : {t, e, x})
        dd_deref(m, d);
    return r;
}
dd_edge_t add_of(dd_manager_t* m, const values_t& v, int n) { return expand(m, v, n, 0, 0); }

// The same function another way: the sum over the assignments of the value
// times the assignment's cube.
dd_edge_t add_of_minterms(dd_manager_t* m, const values_t& v, int n) {
    dd_edge_t sum = dd_add_zero(m);
    std::vector<int> indices(n), phases(n);
    for (unsigned x = 0; x < v.size(); x++) {
        // Each variable gets a literal, so the cube is 1 at assignment x and 0 elsewhere. For n =
        // 3 and x = 5 the phases are 1, 0, 1.
        for (int i = 0; i < n; i++) {
            indices[i] = i;
            phases[i] = (x >> i) & 1;
        }
        dd_edge_t cube = dd_add_compute_cube(m, indices.data(), phases.data(), n);
        dd_edge_t value = dd_add_const(m, v[x]);
        // The term is v[x] at assignment x and zero at the others, so adding it settles one entry
        // of the array and leaves the rest of the sum as it was.
        dd_edge_t term = dd_add_apply(m, dd_add_times, nullptr, cube, value);
        dd_edge_t next = dd_add_apply(m, dd_add_plus, nullptr, sum, term);
        // The old sum is released along with the operands, and next, with its own reference, takes
        // its place. The release has to come before the assignment, or the old edge would be lost.
        for (dd_edge_t d : {cube, value, term, sum})
            dd_deref(m, d);
        sum = next;
    }
    return sum;
}

double value_at(dd_manager_t* m, dd_edge_t f, unsigned x) {
    // The bit to test is chosen by the node's variable index, so the walk works under any order,
    // and variables the path skips have no influence. It takes no references, so the caller must
    // keep f alive.
    while (!dd_is_add_terminal(m, f))
        f = (x >> dd_index(m, f)) & 1 ? dd_then(m, f) : dd_else(m, f);
    return dd_add_value(m, f);
}
values_t values_of(dd_manager_t* m, dd_edge_t f, int n) {
    values_t v(1u << n);
    for (unsigned x = 0; x < v.size(); x++)
        v[x] = value_at(m, f, x);
    return v;
}

// Values of each kind: small integers with repeats, 0-1 values, or a
// constant.
values_t random_values(std::mt19937& rng, int n, int kind) {
    values_t v(1u << n);
    // Drawn for every kind, even where it goes unused, so the call consumes a random number before
    // the values themselves.
    double constant = (double)(rng() % 5);
    // Kind 0 gives integers from -2 to 4, so zeros, negatives and repeats all occur. The draw is
    // cast to int before the subtraction because it is unsigned, and 0 - 2 would wrap to a huge
    // value. A kind other than 0 and 1 fills the array with one constant from 0 to 4.
    for (double& d : v)
        d = kind == 0 ? (double)((int)(rng() % 7) - 2) : kind == 1 ? (double)(rng() & 1) : constant;
    return v;
}

values_t map2(const values_t& a, const values_t& b,
              const std::function<double(double, double)>& op) {
    // The loop follows the length of a, so b must be at least as long.
    values_t r(a.size());
    for (size_t x = 0; x < a.size(); x++)
        r[x] = op(a[x], b[x]);
    return r;
}

// Compares a result with the expected values and releases it.
Result same(dd_manager_t* m, dd_edge_t r, const values_t& expected, int n) {
    if (!r)
        return fails("no result");
    // The values are read out before the reference goes, since the nodes may be reclaimed once
    // nothing holds them.
    values_t got = values_of(m, r, n);
    dd_deref(m, r);
    // The exact comparison is needed for infinities, which arise when a nonzero value is divided
    // by zero: infinity minus infinity is NaN, and NaN < 1e-9 is false, so the tolerance alone
    // would reject two equal infinities.
    for (size_t x = 0; x < got.size(); x++)
        if (!(got[x] == expected[x] || std::fabs(got[x] - expected[x]) < 1e-9))
            return fails("at " + std::to_string(x) + ": " + std::to_string(got[x]) + " for " +
                         std::to_string(expected[x]));
    return holds();
}

// A caller's operator: the larger of the operands plus the context's
// offset.
dd_edge_t larger(dd_manager_t* m, dd_edge_t* f, dd_edge_t* g, const void* context) {
    // Returning no edge for operands that are not both terminals leaves it to the apply to split
    // them further; a value can be given only when both are numbers.
    if (!dd_is_add_terminal(m, *f) || !dd_is_add_terminal(m, *g))
        return DD_NO_EDGE;
    double a = dd_add_value(m, *f), b = dd_add_value(m, *g);
    // The context is read as a double, so the caller must pass the address of one that is alive
    // for the whole apply. With operands 2 and 3 and offset 0.5 the terminal is 3.5.
    return dd_add_const(m, (a > b ? a : b) + *(const double*)context);
}

// The operands of one round in two matching forms: a, b and bits as arrays, fa, fb and fbits as
// their ADDs. The Case owns one reference on each ADD, which the checks borrow and must not
// release.
struct Case {
    dd_manager_t* m;
    int n;
    values_t a, b, bits; // bits: 0-1 values
    dd_edge_t fa, fb, fbits;
    // Shared with the test that builds the operands, so a draw made inside a check shifts all
    // later random operands. Adding or removing one changes what the following rounds see.
    std::mt19937* rng;

    unsigned size() const { return 1u << n; }
    dd_edge_t add(const values_t& v) const { return add_of(m, v, n); }
    // f with variable var set to bit at every assignment.
    static unsigned with(unsigned x, int var, bool bit) {
        // Example: x = 5 with variable 1 set to true gives 7, and with variable 0 set to false
        // gives 4.
        return bit ? x | 1u << var : x & ~(1u << var);
    }
};

// A named property of one Case. The run returns the first disagreement it meets, and the name
// appears only in the failure message.
struct Check {
    const char* name;
    std::function<Result(Case&)> run;
};

// A second reference on an edge.
dd_edge_t copy(dd_manager_t* m, dd_edge_t f) {
    // The extra reference lets a list that mixes copies with newly made variables be released
    // entry by entry, without using up the one the Case holds.
    dd_ref(m, f);
    return f;
}

double divided(double p, double q) {
    // The operands are finite, so NaN can come only from 0 / 0, which the engine defines as 0.
    // Other divisions by zero stay infinite, as in 3 / 0.
    double r = p / q;
    return std::isnan(r) ? 0.0 : r;
}

// The entries run in turn on the same Case, so each must leave the operands intact and release
// whatever else it makes, or the leftover check after the last round fails.
const Check checks[] = {
    {"apply with each operator",
     [](Case& c) {
         struct {
             dd_add_operator_t op;
             std::function<double(double, double)> value;
         } ops[] = {
             {dd_add_plus, [](double p, double q) { return p + q; }},
             {dd_add_minus, [](double p, double q) { return p - q; }},
             {dd_add_times, [](double p, double q) { return p * q; }},
             {dd_add_divide, divided},
             {dd_add_xnor, [](double p, double q) { return p == q ? 1.0 : 0.0; }},
         };
         // Each operator takes both the integer-valued or constant fa and the 0-1 fbits on the
         // left of fb, which is itself 0-1 in odd rounds.
         for (auto& op : ops)
             for (auto pair : {std::make_pair(c.fa, &c.a), std::make_pair(c.fbits, &c.bits)}) {
                 Result r = same(c.m, dd_add_apply(c.m, op.op, nullptr, pair.first, c.fb),
                                 map2(*pair.second, c.b, op.value), c.n);
                 if (!r)
                     return r;
             }
         /* the same operator with two contexts: cached apart */
         static const double offsets[] = {0.5, 1.0};
         // Iterating by reference hands the apply the address of each array element, so the two
         // contexts are distinct pointers. A loop variable held by value could show both offsets
         // under one address.
         for (const double& offset : offsets) {
             Result r = same(
                 c.m, dd_add_apply(c.m, larger, &offset, c.fa, c.fb),
                 map2(c.a, c.b, [&](double p, double q) { return std::max(p, q) + offset; }), c.n);
             if (!r)
                 return r;
         }
         return holds();
     }},
    {"if-then-else and complement",
     [](Case& c) {
         values_t expected(c.size()), complement(c.size());
         for (unsigned x = 0; x < c.size(); x++) {
             expected[x] = c.bits[x] ? c.a[x] : c.b[x];
             // Any nonzero value counts as true, negatives included: 0 becomes 1, while 3 and -2
             // both become 0.
             complement[x] = c.a[x] == 0 ? 1 : 0;
         }
         Result r = same(c.m, dd_add_ite(c.m, c.fbits, c.fa, c.fb), expected, c.n);
         return r ? same(c.m, dd_add_cmpl(c.m, c.fa), complement, c.n) : r;
     }},
    {"compose and vector compose",
     [](Case& c) {
         int var = (int)((*c.rng)() % c.n);
         values_t composed(c.size());
         // Replacing var by the 0-1 ADD means reading a with that variable's bit taken from bits
         // at the same x. With x = 5, var = 1 and bits[5] = 1 the value is a[7].
         for (unsigned x = 0; x < c.size(); x++)
             composed[x] = c.a[Case::with(x, var, c.bits[x])];
         Result r = same(c.m, dd_add_compose(c.m, c.fa, c.fbits, var), composed, c.n);
         if (!r)
             return r;
         /* every other variable gets the 0-1 ADD, the rest stay */
         std::vector<dd_edge_t> functions;
         // The vector is indexed by variable, not by level, and needs an entry for each variable.
         // The odd ones get the 0-1 ADD, and the even ones map to themselves.
         for (int i = 0; i < c.n; i++)
             functions.push_back(i % 2 ? copy(c.m, c.fbits) : dd_add_ith_var(c.m, i));
         values_t expected(c.size());
         for (unsigned x = 0; x < c.size(); x++) {
             // The substitution is simultaneous, so bits is read at the original x for each odd
             // variable, never at the partly changed y. For n = 4, x = 1 and bits[1] = 1, y
             // becomes 11.
             unsigned y = x;
             for (int i = 1; i < c.n; i += 2)
                 y = Case::with(y, i, c.bits[x]);
             expected[x] = c.a[y];
         }
         r = same(c.m, dd_add_vector_compose(c.m, c.fa, functions.data()), expected, c.n);
         for (dd_edge_t e : functions)
             dd_deref(c.m, e);
         return r;
     }},
    {"general vector compose",
     [](Case& c) {
         /* on[i] = a, off[i] = b for every variable: evaluated on the
            structure of the operand */
         std::vector<dd_edge_t> on(c.n, c.fa), off(c.n, c.fb);
         // A node yields a times its then part plus b times its else part, and a variable the path
         // skips contributes no factor. With a = 2, b = 3 and children 1 and 0 the node gives 2,
         // whereas a constant operand gives its own value unchanged.
         std::function<double(dd_edge_t, unsigned)> value = [&](dd_edge_t f, unsigned x) {
             if (dd_is_add_terminal(c.m, f))
                 return dd_add_value(c.m, f);
             return c.a[x] * value(dd_then(c.m, f), x) + c.b[x] * value(dd_else(c.m, f), x);
         };
         values_t expected(c.size());
         for (unsigned x = 0; x < c.size(); x++)
             expected[x] = value(c.fbits, x);
         // The entries of on and off borrow the references of the Case, so nothing is released
         // after this call, unlike in the other composes.
         return same(c.m, dd_add_general_vector_compose(c.m, c.fbits, on.data(), off.data()),
                     expected, c.n);
     }},
    {"non-simultaneous compose",
     [](Case& c) {
         /* the variable at the top gets the 0-1 ADD, the variable below it
            the top variable's ADD: done from the deepest level up, the
            second substitution sees the first */
         if (c.n < 2)
             return holds();
         int top = dd_index_at_level(c.m, 0), second = dd_index_at_level(c.m, 1);
         std::vector<dd_edge_t> functions;
         for (int i = 0; i < c.n; i++)
             functions.push_back(i == top      ? copy(c.m, c.fbits)
                                 : i == second ? dd_add_ith_var(c.m, top)
                                               : dd_add_ith_var(c.m, i));
         values_t expected(c.size());
         for (unsigned x = 0; x < c.size(); x++) {
             bool bit = c.bits[x];
             // Both variables end up reading bits[x]: second is first replaced by top, and then
             // top, now in both places, by the 0-1 ADD. A simultaneous compose would give second
             // the original value of top instead, so the two differ wherever that value is not
             // bits[x].
             expected[x] = c.a[Case::with(Case::with(x, second, bit), top, bit)];
         }
         Result r = same(c.m, dd_add_nonsim_compose(c.m, c.fa, functions.data()), expected, c.n);
         for (dd_edge_t e : functions)
             dd_deref(c.m, e);
         return r;
     }},
    {"permute and swap",
     [](Case& c) {
         std::vector<int> permutation(c.n);
         for (int i = 0; i < c.n; i++)
             permutation[i] = (i + 1) % c.n;
         values_t expected(c.size());
         // Variable i of the operand is read from variable permutation[i] of the assignment. For n
         // = 3 the map is 0 to 1, 1 to 2, 2 to 0, so x = 4 reads a[2].
         for (unsigned x = 0; x < c.size(); x++) {
             unsigned y = 0;
             for (int i = 0; i < c.n; i++)
                 if ((x >> permutation[i]) & 1)
                     y |= 1u << i;
             expected[x] = c.a[y];
         }
         Result r = same(c.m, dd_add_permute(c.m, c.fa, permutation.data()), expected, c.n);
         if (!r || c.n < 2)
             return r;
         int x0[] = {0}, y0[] = {c.n - 1};
         values_t swapped(c.size());
         // Both bits come from the unmodified x; taking the second from the changed value would
         // copy a bit instead of exchanging two. For n = 3, x = 1 reads a[4].
         for (unsigned x = 0; x < c.size(); x++)
             swapped[x] = c.a[Case::with(Case::with(x, 0, (x >> (c.n - 1)) & 1), c.n - 1, x & 1)];
         return same(c.m, dd_add_swap_variables(c.m, c.fa, x0, y0, 1), swapped, c.n);
     }},
    {"existential abstraction sums",
     [](Case& c) {
         std::vector<int> vars;
         for (int i = 0; i < c.n; i++)
             if ((*c.rng)() % 2)
                 vars.push_back(i);
         // Null phases make all literals positive. The random choice may be empty, and then the
         // mask below is 0 and the expected result is the operand itself.
         dd_edge_t cube = dd_add_compute_cube(c.m, vars.data(), nullptr, (int)vars.size());
         values_t expected(c.size(), 0.0);
         for (unsigned x = 0; x < c.size(); x++) {
             /* the sum over all values of the cube's variables */
             unsigned mask = 0;
             for (int v : vars)
                 mask |= 1u << v;
             // Assignments that agree outside the mask form one group, and each member receives
             // the whole group's sum. With n = 2 and variable 0 abstracted, x = 0 and x = 1 both
             // expect a[0] + a[1].
             for (unsigned y = 0; y < c.size(); y++)
                 if ((y & ~mask) == (x & ~mask))
                     expected[x] += c.a[y];
         }
         Result r = same(c.m, dd_add_exist_abstract(c.m, c.fa, cube), expected, c.n);
         /* not a product of positive variables */
         if (r && c.n >= 1) {
             int phase[] = {0};
             dd_edge_t negative =
                 dd_add_compute_cube(c.m, vars.data(), phase, vars.empty() ? 0 : 1);
             // With no variables chosen the cube has no negative literal to refuse, so the call is
             // skipped. A refused call returns no edge, which leaves only the cube to release.
             if (!vars.empty() && dd_add_exist_abstract(c.m, c.fa, negative) != DD_NO_EDGE)
                 r = fails("a negative cube accepted");
             dd_deref(c.m, negative);
         }
         dd_deref(c.m, cube);
         return r;
     }},
    {"maximum, thresholds and round-off",
     [](Case& c) {
         double largest = *std::max_element(c.a.begin(), c.a.end());
         dd_edge_t max = dd_add_find_max(c.m, c.fa);
         bool right = dd_add_value(c.m, max) == largest;
         dd_deref(c.m, max);
         if (!right)
             return fails("maximum");
         // An integer from -1 to 3, inside the range of the operand's values, so ties are common
         // and the strict and non-strict thresholds really differ.
         double level = (double)((int)((*c.rng)() % 5) - 1);
         TruthTable at_least = tt_const(c.n, false), above = tt_const(c.n, false);
         for (unsigned x = 0; x < c.size(); x++) {
             at_least.bits[x] = c.a[x] >= level;
             above.bits[x] = c.a[x] > level;
         }
         dd_edge_t t1 = dd_add_bdd_threshold(c.m, c.fa, level);
         dd_edge_t t2 = dd_add_bdd_strict_threshold(c.m, c.fa, level);
         right = tt_of(c.m, t1, c.n) == at_least && tt_of(c.m, t2, c.n) == above;
         dd_deref(c.m, t1);
         dd_deref(c.m, t2);
         if (!right)
             return fails("thresholds");
         values_t fine(c.size()), rounded(c.size());
         for (unsigned x = 0; x < c.size(); x++) {
             fine[x] = c.a[x] + 0.125 * (double)(x % 8); // halves round up at 2 places
             // Adding a half and taking the floor sends ties upwards, not away from zero: 0.125
             // becomes 0.13 and -1.875 becomes -1.87. Multiples of 1/8 are exact in binary, so the
             // ties are genuine.
             rounded[x] = std::floor(fine[x] * 100 + 0.5) / 100;
         }
         dd_edge_t f = c.add(fine);
         Result r = same(c.m, dd_add_roundoff(c.m, f, 2), rounded, c.n);
         dd_deref(c.m, f);
         return r;
     }},
    {"supremum norm",
     [](Case& c) {
         values_t near = c.a;
         // A single entry moves by 0.25, which lies between the two tolerances below: 0.3 must
         // accept the pair and 0.2 must find the one difference.
         near[(*c.rng)() % c.size()] += 0.25;
         dd_edge_t f = c.add(near);
         int within = dd_equal_sup_norm(c.m, c.fa, f, 0.3, 0);
         int outside = dd_equal_sup_norm(c.m, c.fa, f, 0.2, 0);
         dd_deref(c.m, f);
         return within == 1 && outside == 0 ? holds() : fails("tolerance");
     }},
    {"two constructions give one node",
     [](Case& c) {
         dd_edge_t other = add_of_minterms(c.m, c.a, c.n);
         // Edges are compared, not values: in one manager equal functions must share one node
         // however they were built. The values are small integers, so no rounding can separate the
         // terminals.
         bool same_node = other == c.fa;
         dd_deref(c.m, other);
         return same_node ? holds() : fails("different nodes");
     }},
};

TEST(BddAdd, OperationsAgreeWithValueArrays) {
    std::mt19937 rng(4503);
    for (int n = 1; n <= 8; n++) {
        for (bool shuffled : {false, true}) {
            Case c;
            // One manager serves all six rounds, so later operations meet cache entries and dead
            // nodes left by earlier ones.
            c.m = manager_with_order(rng, n, shuffled);
            c.n = n;
            c.rng = &rng;
            for (int round = 0; round < 6; round++) {
                // Rounds 2 and 5 use a constant for a. As b alternates between integers and 0-1
                // values, the constant meets both kinds.
                c.a = random_values(rng, n, round % 3 == 2 ? 2 : 0);
                c.b = random_values(rng, n, round % 2);
                c.bits = random_values(rng, n, 1);
                c.fa = c.add(c.a);
                c.fb = c.add(c.b);
                c.fbits = c.add(c.bits);
                for (const Check& check : checks)
                    EXPECT_TRUE(check.run(c))
                        << check.name << ", " << n << " variables, "
                        << (shuffled ? "shuffled" : "identity") << " order, round " << round;
                for (dd_edge_t e : {c.fa, c.fb, c.fbits})
                    dd_deref(c.m, e);
            }
            // The consistency check looks at the manager as the rounds left it, before the next
            // line collects. The operands are already released, so whatever then survives is a
            // leaked reference.
            EXPECT_EQ(dd_debug_check(c.m), 0);
            EXPECT_EQ(leftover_after_collection(c.m), "") << n << " variables";
            dd_manager_free(c.m);
        }
    }
}

TEST(BddAdd, ResiduesAgreeWithModuloArithmetic) {
    std::mt19937 rng(4504);
    for (int bits = 1; bits <= 8; bits++) {
        dd_manager_t* m = manager_with_order(rng, bits + 1, bits % 2 == 0);
        for (int modulus = 2; modulus <= 7; modulus++)
            for (int options = 0; options < 4; options++) {
                /* variables 1 .. bits; variable 0 is left out */
                dd_edge_t r = dd_add_residue(m, bits, modulus, options, 1);
                ASSERT_NE(r, DD_NO_EDGE);
                // Variable 0 takes both values here although the number ignores it, which also
                // shows that the result does not depend on it.
                for (unsigned x = 0; x < (1u << (bits + 1)); x++) {
                    long number = 0;
                    for (int j = 0; j < bits; j++) {
                        int bit = (x >> (j + 1)) & 1;
                        // Option bit 1 reverses the weights, making the first variable the most
                        // significant. With 3 bits, variable 1 then counts 4 instead of 1.
                        int position = options & 1 ? bits - 1 - j : j;
                        number += (long)bit << position;
                    }
                    // Option bit 2 reads the number as two's complement: with 3 bits, 5 is not
                    // below 4 and becomes -3.
                    if (options & 2 && number >= 1L << (bits - 1))
                        number -= 1L << bits;
                    // The remainder in C++ takes the sign of the dividend, so the modulus is added
                    // before reducing again: -3 modulo 5 goes from -3 to 2.
                    long expected = ((number % modulus) + modulus) % modulus;
                    ASSERT_EQ(value_at(m, r, x), (double)expected)
                        << bits << " bits, modulus " << modulus << ", options " << options;
                }
                /* at most `modulus` nodes per level */
                EXPECT_LE(dd_dag_size(m, r), bits * modulus + modulus);
                dd_deref(m, r);
            }
        // Zero bits and a modulus of 1 are refused with no edge, so there is nothing to release.
        EXPECT_EQ(dd_add_residue(m, 0, 3, 0, 0), DD_NO_EDGE);
        EXPECT_EQ(dd_add_residue(m, 3, 1, 0, 0), DD_NO_EDGE);
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

TEST(BddAdd, HammingDistanceAndMatrixProduct) {
    std::mt19937 rng(4505);
    for (bool shuffled : {false, true}) {
        dd_manager_t* m = manager_with_order(rng, 8, shuffled);
        /* distance between variables 0..3 and 4..7 */
        int x[] = {0, 1, 2, 3}, y[] = {4, 5, 6, 7};
        dd_edge_t distance = dd_add_hamming(m, x, y, 4);
        for (unsigned a = 0; a < 256; a++)
            ASSERT_EQ(value_at(m, distance, a), (double)__builtin_popcount((a & 15) ^ (a >> 4)));
        dd_deref(m, distance);
        /* A over rows 0,1 and inner 2,3; B over inner 2,3 and columns 4,5 */
        for (int trial = 0; trial < 5; trial++) {
            double A[4][4], B[4][4];
            values_t va(256), vb(256);
            for (int i = 0; i < 4; i++)
                for (int k = 0; k < 4; k++) {
                    A[i][k] = (double)(rng() % 5);
                    B[i][k] = (double)(rng() % 5);
                }
            for (unsigned a = 0; a < 256; a++) {
                // Each matrix is spread over all 256 assignments and ignores the variables it does
                // not use. For a = 39 the row is 3, the inner index 1 and the column 2, giving
                // A[3][1] and B[1][2].
                va[a] = A[a & 3][(a >> 2) & 3];
                vb[a] = B[(a >> 2) & 3][(a >> 4) & 3];
            }
            dd_edge_t fa = add_of(m, va, 8), fb = add_of(m, vb, 8);
            int inner[] = {2, 3};
            dd_edge_t product = dd_add_matrix_multiply(m, fa, fb, inner, 2);
            for (unsigned a = 0; a < 256; a++) {
                // The expected entry never looks at bits 2 and 3 of a, so the loop also shows that
                // the inner variables are gone from the product. The sums are small integers, so
                // the comparison can be exact.
                double expected = 0;
                for (int k = 0; k < 4; k++)
                    expected += A[a & 3][k] * B[k][(a >> 4) & 3];
                ASSERT_EQ(value_at(m, product, a), expected) << "trial " << trial;
            }
            for (dd_edge_t e : {fa, fb, product})
                dd_deref(m, e);
        }
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

TEST(BddAdd, TerminalsCubesAndSpecialValues) {
    dd_manager_t* m = dd_manager_new(3);
    /* terminals within the epsilon are one node; the constant one is 1.0 */
    dd_edge_t half = dd_add_const(m, 0.5), near = dd_add_const(m, 0.5 + 1e-13);
    // The terminal epsilon lies between the two offsets: 1e-13 merges with 0.5, while 1e-11 makes
    // a node of its own.
    dd_edge_t apart = dd_add_const(m, 0.5 + 1e-11), one = dd_add_const(m, 1.0);
    EXPECT_EQ(half, near);
    EXPECT_NE(half, apart);
    EXPECT_EQ(one, DD_ONE);
    // The ADD's zero is a terminal distinct from the BDD constant DD_ZERO, so the two cannot be
    // interchanged, although the constant one is shared.
    EXPECT_NE(dd_add_zero(m), DD_ZERO);
    EXPECT_EQ(dd_add_value(m, dd_add_zero(m)), 0.0);
    EXPECT_EQ(dd_add_value(m, dd_add_plus_infinity(m)), HUGE_VAL);
    /* a zero divided by zero is zero; one by zero infinity */
    dd_edge_t zero = dd_add_zero(m), infinity = dd_add_plus_infinity(m);
    EXPECT_EQ(dd_add_apply(m, dd_add_divide, nullptr, zero, zero), zero);
    EXPECT_EQ(dd_add_apply(m, dd_add_divide, nullptr, one, zero), infinity);
    /* the background starts as zero and keeps what is set */
    EXPECT_EQ(dd_add_background(m), zero);
    dd_add_set_background(m, half);
    dd_edge_t background = dd_add_background(m);
    EXPECT_EQ(background, half);
    dd_deref(m, background);
    // Putting zero back stops the manager from holding the 0.5 terminal as its background when
    // leftovers are counted at the end.
    dd_add_set_background(m, zero);
    /* a cube with phases: x0 (1 - x2) */
    int vars[] = {0, 2}, phases[] = {1, 0};
    dd_edge_t cube = dd_add_compute_cube(m, vars, phases, 2);
    // Assignments 1 and 3 have bit 0 set and bit 2 clear; variable 1 is not in the cube and stays
    // free.
    EXPECT_EQ(values_of(m, cube, 3), values_t({0, 1, 0, 1, 0, 0, 0, 0}));
    /* the BDD of x0 AND NOT x1 as a 0-1 ADD */
    dd_edge_t x0 = dd_var(m, 0), x1 = dd_var(m, 1);
    dd_edge_t f = dd_and(m, x0, dd_not(x1));
    dd_edge_t add = dd_bdd_to_add(m, f);
    EXPECT_EQ(values_of(m, add, 3), values_t({0, 1, 0, 0, 0, 1, 0, 0}));
    /* the mismatch printed */
    testing::internal::CaptureStdout();
    // The two functions differ by 1 at assignment 3 (0 against 1) and at 5 (1 against 0), beyond
    // the tolerance of 0.5. The last argument asks for a report, and the captured pair matches the
    // values at 3.
    EXPECT_EQ(dd_equal_sup_norm(m, add, cube, 0.5, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Offending nodes: 0 1\n");
    for (dd_edge_t e : {half, near, apart, cube, x0, x1, f, add})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

} // namespace

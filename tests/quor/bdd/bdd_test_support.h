// Truth tables over up to 10 variables as the oracle of the BDD engine's
// tests, conversions between them and BDDs, and manager invariant checks.
#pragma once

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

#include "bdd/bdd.h"

// A check's verdict, saying what failed.
typedef ::testing::AssertionResult Result;
inline Result fails(const std::string& what) { return ::testing::AssertionFailure() << what; }
inline Result holds() { return ::testing::AssertionSuccess(); }

const int TT_MAX_VARS = 10;
typedef std::bitset<1 << TT_MAX_VARS> table_bits_t;

// A Boolean function of variables 0 .. n-1 (bit x: the value at the
// assignment whose bit i is variable i).
struct TruthTable {
    int n = 0;
    table_bits_t bits;

    int size() const { return 1 << n; }
    bool at(unsigned x) const { return bits[x]; }
    bool operator==(const TruthTable& o) const { return n == o.n && bits == o.bits; }
    bool operator!=(const TruthTable& o) const { return !(*this == o); }
};

TruthTable tt_const(int n, bool value);
TruthTable tt_var(int n, int var);
TruthTable tt_not(const TruthTable& f);
TruthTable tt_and(const TruthTable& f, const TruthTable& g);
TruthTable tt_or(const TruthTable& f, const TruthTable& g);
TruthTable tt_xor(const TruthTable& f, const TruthTable& g);
TruthTable tt_ite(const TruthTable& f, const TruthTable& g, const TruthTable& h);
// f with variable var fixed to value (still a function of n variables).
TruthTable tt_cofactor(const TruthTable& f, int var, bool value);
TruthTable tt_exist(const TruthTable& f, const std::vector<int>& vars);
TruthTable tt_forall(const TruthTable& f, const std::vector<int>& vars);
TruthTable tt_compose(const TruthTable& f, int var, const TruthTable& g);
TruthTable tt_permute(const TruthTable& f, const std::vector<int>& permutation);
// The generalised cofactor by its definition: f at the point of c nearest
// to each assignment, differences at level l weighing 2^(n-1-l).
TruthTable tt_constrain(const TruthTable& f, const TruthTable& c, const std::vector<int>& level_of);
bool tt_depends_on(const TruthTable& f, int var);
// Nodes of the reduced BDD with complement edges under the given order:
// the distinct non-constant cofactors by top-level prefixes, a function and
// its complement counted once, plus the constant node.
int tt_dag_size(const TruthTable& f, const std::vector<int>& level_of);

// Random functions of several shapes: dense, sparse, small formulas,
// literals and constants.
TruthTable tt_random(std::mt19937& rng, int n);

// BDD <-> truth table. to_bdd returns a referenced edge; by_minterms builds
// the same function another way (a disjunction of minterm cubes).
TruthTable tt_of(dd_manager_t* m, dd_edge_t f, int n);
dd_edge_t bdd_of(dd_manager_t* m, const TruthTable& f);
dd_edge_t bdd_of_minterms(dd_manager_t* m, const TruthTable& f);

// A manager whose variable order is a random permutation (variables placed
// at random levels as they are created), or the identity.
dd_manager_t* manager_with_order(std::mt19937& rng, int n, bool shuffled);
std::vector<int> levels_of(dd_manager_t* m);

// Checks the manager's structural invariants (regular then-edges, children
// below parents, reduced and unique nodes, reference counts consistent with
// the live parents); returns a description of the first violation or "".
std::string manager_violation(dd_manager_t* m);
// After every client reference is gone: collects garbage and checks that
// only the projection nodes the manager holds remain.
std::string leftover_after_collection(dd_manager_t* m);

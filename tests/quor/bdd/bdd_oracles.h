// Brute-force oracles over truth tables for the BDD operations beyond the
// basic ones: cubes, distances, paths, projections and substitutions.
#pragma once

#include <functional>
#include <vector>

#include "bdd_test_support.h"

// The function of n variables whose value at assignment x is p(x).
TruthTable tt_from(int n, const std::function<bool(unsigned)>& p);
// 1 when f and g agree wherever care holds.
bool tt_agree_on(const TruthTable& f, const TruthTable& g, const TruthTable& care);
bool tt_implies(const TruthTable& f, const TruthTable& g);
// A nonzero conjunction of literals?
bool tt_is_cube(const TruthTable& f);
// The largest cube that f implies (zero for f zero).
TruthTable tt_essential(const TruthTable& f);
// The least Hamming distance between minterms of f and g (-1 for none).
int tt_min_distance(const TruthTable& f, const TruthTable& g);
// The least total weight of the variables at 1 over f's minterms (-1 for
// none).
long tt_min_weight(const TruthTable& f, const std::vector<int>& weights);
// Every variable i replaced by functions[i].
TruthTable tt_vector_compose(const TruthTable& f, const std::vector<TruthTable>& functions);
// The compatible projection of r onto the variables `ys` with the
// reference values `reference` (one per y): per assignment of the other
// variables the admitted y-values nearest the reference, distance weighted
// by level (level_of), the top one weighing most.
TruthTable tt_cprojection(const TruthTable& r, const std::vector<int>& ys,
                          const std::vector<int>& reference, const std::vector<int>& level_of);
// f's minterm count among the assignments with variable var at 1, divided
// by their number.
double tt_positive_fraction(const TruthTable& f, int var);

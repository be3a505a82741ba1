// Brute-force oracles over truth tables.
#include "bdd_oracles.h"

#include <algorithm>

TruthTable tt_from(int n, const std::function<bool(unsigned)>& p) {
    TruthTable t = tt_const(n, false);
    for (int x = 0; x < t.size(); x++)
        t.bits[x] = p((unsigned)x);
    return t;
}

// The XOR marks the assignments where the two differ and the mask keeps those inside care, so an
// empty care accepts any pair of functions.
bool tt_agree_on(const TruthTable& f, const TruthTable& g, const TruthTable& care) {
    return ((f.bits ^ g.bits) & care.bits).none();
}

bool tt_implies(const TruthTable& f, const TruthTable& g) { return (f.bits & ~g.bits).none(); }

bool tt_is_cube(const TruthTable& f) { return f.bits.any() && tt_essential(f) == f; }

TruthTable tt_essential(const TruthTable& f) {
    // Starts from the constant 1 for a nonzero f and narrows by each literal f implies. With n = 2
    // and f true at assignments 1 and 3, x0 is implied and x1 is implied in neither phase, so the
    // result is x0. A zero f implies both phases of a variable, hence the early way out.
    TruthTable cube = tt_const(f.n, f.bits.any());
    for (int i = 0; i < f.n && f.bits.any(); i++) {
        TruthTable x = tt_var(f.n, i);
        if (tt_implies(f, x))
            cube = tt_and(cube, x);
        if (tt_implies(f, tt_not(x)))
            cube = tt_and(cube, tt_not(x));
    }
    return cube;
}

int tt_min_distance(const TruthTable& f, const TruthTable& g) {
    // -1 stands for no pair found yet and survives when either function is zero.
    int best = -1;
    for (int a = 0; a < f.size(); a++) {
        if (!f.bits[a])
            continue;
        for (int b = 0; b < g.size(); b++) {
            int d = __builtin_popcount((unsigned)(a ^ b));
            if (g.bits[b] && (best < 0 || d < best))
                best = d;
        }
    }
    return best;
}

long tt_min_weight(const TruthTable& f, const std::vector<int>& weights) {
    long best = -1;
    for (int x = 0; x < f.size(); x++) {
        if (!f.bits[x])
            continue;
        long w = 0;
        for (int i = 0; i < f.n; i++)
            if ((x >> i) & 1)
                w += weights[i];
        if (best < 0 || w < best)
            best = w;
    }
    return best;
}

TruthTable tt_vector_compose(const TruthTable& f, const std::vector<TruthTable>& functions) {
    return tt_from(f.n, [&](unsigned x) {
        // All bits of y are read at the same x, so the substitution is simultaneous: a function
        // put in for one variable is not itself substituted into.
        unsigned y = 0;
        for (int i = 0; i < f.n; i++)
            if (functions[i].bits[x])
                y |= 1u << i;
        return (bool)f.bits[y];
    });
}

TruthTable tt_cprojection(const TruthTable& r, const std::vector<int>& ys,
                          const std::vector<int>& reference, const std::vector<int>& level_of) {
    /* distance of x's y-values from the reference, top level most significant */
    auto distance = [&](unsigned x) {
        std::vector<std::pair<int, int>> by_level;
        for (size_t k = 0; k < ys.size(); k++)
            by_level.push_back(
                {level_of[ys[k]], (int)(((x >> ys[k]) & 1) != (unsigned)reference[k])});
        // Sorting puts the top level first, and the doubling below then gives it the highest
        // weight. With two y's, a mismatch at the upper one alone gives 2 and at the lower one
        // alone gives 1.
        std::sort(by_level.begin(), by_level.end());
        unsigned long d = 0;
        for (const auto& bit : by_level)
            d = d * 2 + bit.second;
        return d;
    };
    unsigned y_mask = 0;
    for (int y : ys)
        y_mask |= 1u << y;
    return tt_from(r.n, [&](unsigned x) {
        if (!r.bits[x])
            return false;
        /* no admitted y-value for the same other variables is nearer */
        for (unsigned other = 0; other < (unsigned)r.size(); other++)
            if ((other & ~y_mask) == (x & ~y_mask) && r.bits[other] &&
                distance(other) < distance(x))
                return false;
        return true;
    });
}

double tt_positive_fraction(const TruthTable& f, int var) {
    TruthTable x = tt_var(f.n, var);
    // Half of all assignments have the variable at 1, which makes size / 2 the denominator.
    return (double)(f.bits & x.bits).count() / (double)(f.size() / 2);
}

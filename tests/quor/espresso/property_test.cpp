// Random covers and cubes checked against truth tables and against
// variable-by-variable reference definitions, in spaces of several layouts.
#include <gtest/gtest.h>

#include <random>

#include "cube_helpers.h"

namespace {

// Tests the cover algorithms against truth tables, and the operations on single cubes against slow
// definitions that look at one part at a time. A layout describes a cube space; those for covers
// are small enough to enumerate every minterm, those for cubes are wider. Each test sets up the
// space with a guard before it makes any cube, since the helpers and reference functions read the
// global cube. The random generators have fixed seeds taken from the layout, so a failure can be
// repeated.
struct Layout {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
    int covers;    // random covers tried
    int max_cubes; // cubes per cover, at most
};

// Truth tables of up to a few thousand minterms.
const Layout cover_layouts[] = {
    {"ten binary", 10, {}, 60, 40},
    {"five binary", 5, {}, 60, 12},
    {"four binary and two multiple-valued", 4, {3, 5}, 60, 30},
    {"a multiple-valued variable across two words", 2, {30, 3}, 40, 20},
    {"only multiple-valued", 0, {4, 3, 5}, 40, 15},
    {"seventeen binary and an output", 17, {2}, 4, 25},
};

// Cube pairs only: wider spaces.
const Layout cube_layouts[] = {
    {"ten binary", 10, {}, 0, 0},
    {"seventeen binary and two others", 17, {3, 5}, 0, 0},
    {"forty binary", 40, {}, 0, 0},
    {"thirty-three binary and a wide one", 33, {40, 2}, 0, 0},
    {"only multiple-valued", 0, {4, 33, 2}, 0, 0},
};

// A cover is a tautology exactly when this count equals the size of its table.
long count_true(const std::vector<char>& table) {
    long count = 0;
    for (char value : table)
        count += value != 0;
    return count;
}

// The table f is made once and every later result is compared with it, so F must stay unchanged
// throughout. The cube lists built for tautology, complement, simplify and simp_comp are used up
// by those calls, so each call gets a new one.
void check_cover(std::mt19937& random, int cubes) {
    std::uniform_real_distribution<double> share(0.1, 0.8);
    OwnedFamily F(random_cover(random, cubes, share(random)));
    std::vector<char> f = truth_table(F.get());
    long size = (long)f.size();

    /* tautology */
    EXPECT_EQ(tautology(cube1list(F.get())), count_true(f) == size);

    /* complement: disjoint from F, together everything */
    OwnedFamily C(complement(cube1list(F.get())));
    std::vector<char> c = truth_table(C.get());
    // A minterm in both covers or in neither would give equal entries, so this one comparison
    // checks both disjointness and completeness.
    for (long m = 0; m < size; m++)
        ASSERT_NE(c[m], f[m]) << "minterm " << m;

    /* F with its complement is a tautology, less one cube of it usually not */
    OwnedFamily all(sf_join(F.get(), C.get()));
    EXPECT_EQ(tautology(cube1list(all.get())), 1);
    // The check avoids a remainder by zero. The other cubes may still cover what the deleted one
    // held, so the expected answer comes from a new truth table.
    if (all->count > 0) {
        sf_delset(all.get(), (int)(random() % all->count));
        EXPECT_EQ(tautology(cube1list(all.get())), count_true(truth_table(all.get())) == size);
    }

    /* simplify: the same function, no more cubes */
    OwnedFamily S(simplify(cube1list(F.get())));
    EXPECT_EQ(truth_table(S.get()), f);
    EXPECT_LE(S->count, F->count);

    /* both at once */
    set_family_t *S2, *C2;
    simp_comp(cube1list(F.get()), &S2, &C2);
    OwnedFamily owned_S2(S2), owned_C2(C2);
    EXPECT_EQ(truth_table(S2), f);
    EXPECT_LE(S2->count, F->count);
    EXPECT_EQ(truth_table(C2), c);

    /* containment keeps the function */
    OwnedFamily contained(sf_contain(sf_save(F.get())));
    EXPECT_EQ(truth_table(contained.get()), f);

    /* cofactors agree with F inside the cube */
    OwnedSet cube_c(random_cube(random, share(random)));
    cubelist_t T = cube1list(F.get());
    cubelist_t Tc = cofactor(T, cube_c.get());
    // Tc is turned into a cover before tautology uses it up below. T is only read by cofactor and
    // cube_is_covered, so it is freed here.
    OwnedFamily G(cubeunlist(Tc));
    std::vector<char> g = truth_table(G.get());
    bool covered = true;
    // Outside the cube the cofactor may differ from F, so only minterms inside are compared. The
    // same pass finds whether F holds all of them, which is when F covers the cube and the
    // cofactor is a tautology.
    for_each_minterm_in(cube_c.get(), [&](long m) {
        EXPECT_EQ(g[m], f[m]) << "minterm " << m;
        covered = covered && f[m];
    });
    EXPECT_EQ(cube_is_covered(T, cube_c.get()), covered ? 1 : 0);
    EXPECT_EQ(tautology(Tc), covered ? 1 : 0);
    free_cubelist(T);
}

TEST(CoverProperties, AgainstTruthTables) {
    for (const Layout& layout : cover_layouts) {
        SCOPED_TRACE(layout.name);
        CubeSpaceGuard space(layout.binary, layout.mv_sizes);
        // One generator serves all covers of a layout, so a given cover depends on every draw
        // before it; running a later index alone gives another cover.
        std::mt19937 random(layout.binary * 131 + (int)layout.mv_sizes.size());
        for (int i = 0; i < layout.covers; i++) {
            SCOPED_TRACE(i);
            check_cover(random, 1 + (int)(random() % layout.max_cubes));
            // A failed ASSERT leaves only check_cover, so the loops have to be stopped here.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

/* reference definitions, one variable at a time */

bool parts_meet(const unsigned int* a, const unsigned int* b, int v) {
    // For a binary variable, 0 and 1 share no part while a dash meets either. An emptied variable
    // meets nothing, not even itself.
    for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
        if (is_in_set(a, i) && is_in_set(b, i))
            return true;
    return false;
}

bool variable_full(const unsigned int* a, int v) {
    for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
        if (!is_in_set(a, i))
            return false;
    return true;
}

// Counts the variables without a common part: 01- and 10- are at distance 2.
int reference_distance(const unsigned int* a, const unsigned int* b) {
    int dist = 0;
    for (int v = 0; v < cube.num_vars; v++)
        dist += !parts_meet(a, b, v);
    return dist;
}

// Where the cubes meet the result is their intersection, elsewhere their union: 01 and 11 give -1.
// Parts are collected in ascending order for the comparison with elements_of.
std::vector<int> reference_consensus(const unsigned int* a, const unsigned int* b) {
    std::vector<int> parts;
    for (int v = 0; v < cube.num_vars; v++) {
        bool meet = parts_meet(a, b, v);
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            if (meet ? is_in_set(a, i) && is_in_set(b, i) : is_in_set(a, i) || is_in_set(b, i))
                parts.push_back(i);
    }
    return parts;
}

// Keeps the parts of a in just those variables where a and b do not meet. For 01- and 11- that is
// part 0 alone.
std::vector<int> reference_lowered(const unsigned int* a, const unsigned int* b) {
    std::vector<int> parts;
    for (int v = 0; v < cube.num_vars; v++)
        if (!parts_meet(a, b, v))
            for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
                if (is_in_set(a, i))
                    parts.push_back(i);
    return parts;
}

// Gives the one variable that is not full, or -1 when there is none or more than one: -1- gives 1,
// and 11- gives -1. An emptied variable counts as not full.
int reference_active(const unsigned int* a) {
    int active = -1, count = 0;
    for (int v = 0; v < cube.num_vars; v++)
        if (!variable_full(a, v)) {
            active = v;
            count++;
        }
    return count == 1 ? active : -1;
}

// The cofactoring cube is merged in first, since parts it adds can make a variable full. For one
// binary variable with a and b both 0, a cofactor of 0 gives 1, while a cofactor of 1 fills both
// and gives 0.
int reference_common(const unsigned int* a, const unsigned int* b, const unsigned int* cof) {
    OwnedSet x(new_cube()), y(new_cube());
    set_or(x.get(), a, cof);
    set_or(y.get(), b, cof);
    for (int v = 0; v < cube.num_vars; v++)
        if (!variable_full(x.get(), v) && !variable_full(y.get(), v))
            return 1;
    return 0;
}

// A random cube with the given share of free variables, sometimes with a
// variable emptied.
set_t random_test_cube(std::mt19937& random) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    set_t c = random_cube(random, share(random));
    if (cube.num_vars > 0 && random() % 8 == 0) {
        int v = (int)(random() % cube.num_vars);
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            set_remove(c, i);
    }
    return c;
}

TEST(CubeProperties, WordParallelOperationsMatchTheirDefinitions) {
    for (const Layout& layout : cube_layouts) {
        SCOPED_TRACE(layout.name);
        CubeSpaceGuard space(layout.binary, layout.mv_sizes);
        std::mt19937 random(7 + layout.binary);
        OwnedSet r(new_cube());
        for (int i = 0; i < 3000; i++) {
            /* pairs that are often close: b is a with a few variables changed */
            OwnedSet a(random_test_cube(random));
            OwnedSet b(set_save(a.get()));
            OwnedSet other(random_test_cube(random));
            // Up to three variables of b are replaced, possibly the same one twice. This keeps
            // many pairs at distances 0, 1 and 2, the cases cdist0 and cdist01 tell apart.
            int changes = (int)(random() % 4);
            for (int k = 0; k < changes; k++) {
                int v = (int)(random() % cube.num_vars);
                for (int p = cube.var_first_part[v]; p <= cube.var_last_part[v]; p++)
                    if (is_in_set(other.get(), p))
                        set_insert(b.get(), p);
                    else
                        set_remove(b.get(), p);
            }
            int dist = reference_distance(a.get(), b.get());
            ASSERT_EQ(cdist(a.get(), b.get()), dist) << pc1(a.get()) << " " << pc2(b.get());
            ASSERT_EQ(cdist0(a.get(), b.get()), dist == 0 ? 1 : 0);
            ASSERT_EQ(cdist01(a.get(), b.get()), dist < 2 ? dist : 2);

            consensus(r.get(), a.get(), b.get());
            ASSERT_EQ(elements_of(r.get()), reference_consensus(a.get(), b.get()));

            // force_lower adds parts to what r already holds, so the consensus must be cleared out
            // first.
            set_clear(r.get(), cube.num_parts);
            force_lower(r.get(), a.get(), b.get());
            ASSERT_EQ(elements_of(r.get()), reference_lowered(a.get(), b.get()));

            ASSERT_EQ(cactive(a.get()), reference_active(a.get())) << pc1(a.get());
            // A full cube less one part has exactly one variable that is not full, so the answer
            // must be v and never -1.
            OwnedSet single(set_copy(new_cube(), cube.full_cube));
            int v = (int)(random() % cube.num_vars);
            set_remove(single.get(), cube.var_first_part[v] + (int)(random() % values_of(v)));
            ASSERT_EQ(cactive(single.get()), v);
            ASSERT_EQ(ccommon(a.get(), b.get(), other.get()),
                      reference_common(a.get(), b.get(), other.get()));
            ASSERT_EQ(full_row(a.get(), other.get()),
                      setp_full(set_or(r.get(), a.get(), other.get()), cube.num_parts));
        }
    }
}

} // namespace

// The steps of minimisation without complement: the smallest cube containing
// a complement with its list pruning, reduction with the unreduced companion,
// cube orders applied to both covers, the budgeted unate complement, and the
// greedy merging and expansion of the don't-care simplification.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "minimize/minimize_internal.h"
#include "minimize_helpers.h"

namespace {

using Texts = std::vector<std::string>;

bool is_void(const unsigned int* c) {
    for (int v = 0; v < cube.num_vars; v++)
        if (setp_disjoint(c, cube.var_parts[v]))
            return true;
    return false;
}

// The smallest cube containing the complement of random lists, small and
// large enough to be pruned (more than 200 cubes, or more than 50 at every
// third level), against truth tables.
TEST(NocompSteps, SmallestCubeContainingTheComplement) {
    FlagGuard flags;
    std::mt19937 random(5);
    CubeSpaceGuard space(7, {});
    const int sizes[] = {2, 5, 12, 60, 210, 260};
    for (int k = 0; k < 48; k++) {
        int size = sizes[k % 6];
        int level = 1 + k % 3;
        set_family_t* F = random_cover(random, size, k % 2 ? 0.75 : 0.55);
        std::vector<char> f = truth_table(F), outside(f.size());
        for (size_t m = 0; m < f.size(); m++)
            outside[m] = !f[m];
        set_t s = nc_sccc(cube1list(F), level);
        bool any = false;
        for (char m : outside)
            any = any || m;
        if (any)
            EXPECT_EQ(pc1(s), supercube_text(outside)) << size << " cubes, level " << level;
        else
            EXPECT_TRUE(is_void(s)) << pc1(s);
        set_free(s);
        sf_free(F);
    }
}

struct PruneCase {
    const char* name;
    Texts list;
    Texts kept;
};

// Cubes two or more away from the cube of opposite shared literals go, when
// at least two literals are shared by every cube.
const PruneCase prune_cases[] = {
    {"two shared literals: every cube goes", {"11-0", "11-1", "110-"}, {}},
    {"cubes two away go", {"1-0-", "1-1-", "1--1"}, {"1-0-", "1-1-"}},
    {"one shared literal: nothing goes",
     {"1-0-", "1-1-", "1--1", "1--0"},
     {"1--0", "1--1", "1-0-", "1-1-"}},
    {"one cube: nothing goes", {"1100"}, {"1100"}},
};

TEST(NocompSteps, PruningLists) {
    FlagGuard flags;
    CubeSpaceGuard space(4, {});
    for (const PruneCase& c : prune_cases) {
        SCOPED_TRACE(c.name);
        set_family_t* F = parse_cover(c.list);
        cubelist_t list = cube1list(F);
        rem_unnec_r_cubes(list);
        EXPECT_EQ(list_text(list), c.kept);
        free_cubelist(list);
        sf_free(F);
    }
}

// The reduction keeps the unreduced companion cube for cube, also when cubes
// disappear, and the reduced cover with D still holds F.
TEST(NocompSteps, ReductionKeepsItsCompanionAligned) {
    FlagGuard flags;
    std::mt19937 random(8);
    CubeSpaceGuard space(5, {3});
    for (int k = 0; k < 30; k++) {
        set_family_t* F = random_cover(random, 2 + k % 9, 0.5);
        set_family_t* D = random_cover(random, k % 3, 0.3);
        std::vector<char> f = truth_table(F), d = truth_table(D);
        set_family_t* before = sf_save(F);
        set_family_t* RC;
        F = nc_reduce(F, &RC, D);
        ASSERT_EQ(F->count, RC->count);
        for (int i = 0; i < F->count; i++) {
            EXPECT_TRUE(setp_implies(sf_set(F, i), sf_set(RC, i)));
            bool from_input = false;
            for (int j = 0; j < before->count; j++)
                from_input = from_input || setp_equal(sf_set(RC, i), sf_set(before, j));
            EXPECT_TRUE(from_input) << pc1(sf_set(RC, i));
        }
        std::vector<char> reduced = table_or(truth_table(F), d);
        for (size_t m = 0; m < f.size(); m++)
            ASSERT_TRUE(reduced[m] || !f[m]) << "minterm " << m << " lost";
        sf_free(before);
        sf_free(RC);
        sf_free(F);
        sf_free(D);
    }
}

// A cube the don't-cares hold leaves both covers.
TEST(NocompSteps, ReductionDropsACubeFromBothCovers) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"00", "11"});
    set_family_t* D = parse_cover({"0-"});
    set_family_t* RC;
    F = nc_reduce(F, &RC, D);
    EXPECT_EQ(cover_text(F), (Texts{"11"}));
    EXPECT_EQ(cover_text(RC), (Texts{"11"}));
    sf_free(F);
    sf_free(RC);
    sf_free(D);
}

// The pseudo-random order and the mini sort move the companion's cubes with
// F's (each companion cube carries the index of its F cube in its stamp).
TEST(NocompSteps, OrdersMoveBothCovers) {
    FlagGuard flags;
    CubeSpaceGuard space(4, {});
    set_family_t* F = parse_cover({"0000", "1---", "01--", "--11", "0-1-", "1101", "-0-0"});
    for (int order = 0; order < 2; order++) {
        SCOPED_TRACE(order ? "mini sort" : "random order");
        set_family_t* G = sf_save(F);
        set_family_t* RC = sf_save(F);
        for (int i = 0; i < RC->count; i++)
            put_set_stamp(sf_set(RC, i), i);
        if (order)
            G = nc_mini_sort(G, &RC, ascend);
        else
            G = nc_random_order(G, RC);
        ASSERT_EQ(RC->count, F->count);
        for (int j = 0; j < G->count; j++)
            EXPECT_TRUE(setp_equal(sf_set(G, j), sf_set(F, set_stamp(sf_set(RC, j)))));

        /* the same orders as the main loop's */
        set_family_t* H = order ? mini_sort(sf_save(F), ascend) : random_order(sf_save(F));
        std::vector<std::string> g, h;
        for (int j = 0; j < G->count; j++) {
            g.push_back(pc1(sf_set(G, j)));
            h.push_back(pc1(sf_set(H, j)));
        }
        EXPECT_EQ(g, h);
        sf_free(G);
        sf_free(H);
        sf_free(RC);
    }
    sf_free(F);
}

// The budgeted unate complement: the minimal rows of the complement of at
// most `budget` elements.
TEST(NocompSteps, BudgetedUnateComplement) {
    FlagGuard flags;
    std::mt19937 random(21);
    for (int k = 0; k < 60; k++) {
        int size = 3 + k % 6, rows = 1 + k % 7, budget = k % 5;
        set_family_t* A = sf_new(rows, size);
        for (int r = 0; r < rows; r++) {
            set_t row = set_clear(sf_set(A, A->count++), size);
            for (int e = 0; e < size; e++)
                if (random() % 3 == 0)
                    set_insert(row, e);
            if (setp_empty(row))
                set_insert(row, (int)(random() % size));
        }
        set_family_t* all = unate_compl(sf_save(A));
        std::vector<std::vector<int>> expected;
        for (int i = 0; i < all->count; i++)
            if (set_ord(sf_set(all, i)) <= budget)
                expected.push_back(elements_of(sf_set(all, i)));
        std::sort(expected.begin(), expected.end());
        set_family_t* within = ncp_unate_compl(A, budget);
        std::vector<std::vector<int>> got = family_elements(within);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "budget " << budget;
        sf_free(all);
        sf_free(within);
    }
}

// The special cases of the budgeted complement of cube lists; a binate list
// needs a split.
TEST(NocompSteps, BudgetedComplementSpecialCases) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    struct Case {
        Texts list;
        int budget;
        int handled;
        Texts complement;
    } const cases[] = {
        {{}, 3, 1, {"---"}},
        {{"1-0"}, 3, 1, {"--1", "0--"}},
        {{"1--", "---"}, 3, 1, {}},
        {{"11-", "1-1"}, 3, 1, {"-00", "0--"}},
        {{"1--", "-1-", "--1"}, 3, 1, {"000"}},
        {{"1--", "-1-", "--1"}, 2, 1, {}},
        {{"11-", "00-"}, 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.list));
        set_family_t* F = parse_cover(c.list);
        cubelist_t list = cube1list(F);
        set_family_t* R = nullptr;
        int handled = ncp_compl_special_cases(list, &R, c.budget);
        EXPECT_EQ(handled, c.handled);
        if (handled) {
            EXPECT_EQ(cover_text(R), c.complement);
            sf_free(R);
        } else {
            free_cubelist(list);
        }
        sf_free(F);
    }
}

struct MergeCase {
    const char* name;
    int binary;
    Texts G;
    Texts offset;
    int limit;
    Texts expected;
};

// Greedy merging: cubes close enough to the base cube join it while the union
// stays clear of the reduced off-set.
const MergeCase merge_cases[] = {
    {"one literal apart, nothing blocks: merged", 3, {"110", "111"}, {}, 3, {"11-"}},
    {"one literal apart, the union blocked: apart",
     3,
     {"110", "111"},
     {"0-1", "111"},
     3,
     {"110", "111"}},
    {"limit 0 merges nothing", 3, {"110", "111"}, {}, 0, {"110", "111"}},
    {"three literals apart at limit 3: apart", 3, {"000", "111"}, {}, 3, {"000", "111"}},
    {"two literals apart at limit 3: merged", 3, {"000", "110"}, {}, 3, {"--0"}},
    {"a free base absorbs every later cube", 3, {"000", "---", "1-1"}, {}, 1, {"---"}},
};

TEST(NocompSteps, GreedyMerging) {
    FlagGuard flags;
    for (const MergeCase& c : merge_cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.binary, {});
        set_family_t* offset = parse_cover(c.offset);
        ROS = offset;
        set_family_t* R = myexpand(parse_cover(c.G), c.limit);
        ROS = nullptr;
        EXPECT_EQ(cover_text(R), c.expected);
        sf_free(R);
        sf_free(offset);
    }
}

// More free variables sort first.
TEST(NocompSteps, MergeOrder) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    OwnedSet a = cube_from("1--"), b = cube_from("-1-"), c = cube_from("---");
    set_t pa = a.get(), pb = b.get(), pc = c.get();
    EXPECT_EQ(mydescend(&pa, &pc), 1);
    EXPECT_EQ(mydescend(&pc, &pa), -1);
    EXPECT_EQ(mydescend(&pa, &pb), 0);
    EXPECT_EQ(cube_order(pc), 3);
    OwnedSet d = cube_from("10-"), e = cube_from("0-1");
    EXPECT_EQ(literals_to_raise(d.get(), e.get()), 2);
    EXPECT_EQ(literals_to_raise(e.get(), d.get()), 2);
    set_family_t* F = parse_cover({"11-", "-01"});
    EXPECT_EQ(is_orthagonal(d.get(), F), 0);
    OwnedSet f = cube_from("010");
    EXPECT_EQ(is_orthagonal(f.get(), F), 1);
    sf_free(F);
}

// Expansion to the largest cube: each cube grows within the function as the
// off-set lets it, and is marked prime.
TEST(NocompSteps, ExpansionToTheLargestCube) {
    FlagGuard flags;
    std::mt19937 random(4);
    CubeSpaceGuard space(5, {3});
    for (int k = 0; k < 20; k++) {
        set_family_t* F = random_cover(random, 2 + k % 6, 0.4);
        set_family_t* BB = complement(cube1list(F));
        set_family_t* G = expand_to_largest(sf_save(F), BB);
        std::vector<char> f = truth_table(F);
        for (int i = 0; i < G->count; i++) {
            const unsigned int* c = sf_set(G, i);
            EXPECT_TRUE(setp_implies(sf_set(F, i), c));
            EXPECT_TRUE(within(c, f)) << pc1(c);
            EXPECT_TRUE(test_flag(c, PRIME_FLAG));
        }
        sf_free(F);
        sf_free(BB);
        sf_free(G);
    }
}

// The recursive simplification holds F apart from D and stays within F + D.
TEST(NocompSteps, RecursiveSimplification) {
    FlagGuard flags;
    std::mt19937 random(13);
    CubeSpaceGuard space(5, {3});
    for (int k = 0; k < 30; k++) {
        set_family_t* F = random_cover(random, 1 + k % 10, 0.5);
        set_family_t* D = random_cover(random, k % 4, 0.4);
        std::vector<char> f = truth_table(F), d = truth_table(D);
        set_family_t* G = dc_simplify(cube1list(F), cube1list(D));
        std::vector<char> g = truth_table(G);
        for (size_t m = 0; m < f.size(); m++) {
            ASSERT_TRUE(g[m] || !f[m] || d[m]) << "minterm " << m << " lost";
            ASSERT_TRUE(!g[m] || f[m] || d[m]) << "minterm " << m << " added";
        }
        sf_free(F);
        sf_free(D);
        sf_free(G);
    }
}

} // namespace

// Reduction of covers (the smallest cube containing a complement, the order
// of the calls) and the irredundant cover (the split, the covering table,
// the cubes kept, and cube indices beyond 16 bits).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "espresso/espresso_internal.h"
#include "minimiser_helpers.h"
#include "sparse/sparse.h"

namespace {

using Texts = std::vector<std::string>;

bool any(const std::vector<char>& minterms) {
    for (char m : minterms)
        if (m)
            return true;
    return false;
}

// 1 when some variable of c has no part.
bool is_void(const unsigned int* c) {
    for (int v = 0; v < cube.num_vars; v++)
        if (setp_disjoint(c, cube.var_parts[v]))
            return true;
    return false;
}

struct Layout {
    int binary;
    std::vector<int> mv_sizes;
};
const Layout layouts[] = {{6, {}}, {4, {3}}, {3, {4, 3}}};

// The SCCC of random covers, and the reduction of each of their cubes,
// against truth tables.
TEST(Reduce, SmallestCubesAgreeWithTruthTables) {
    FlagGuard flags;
    std::mt19937 random(3);
    for (const Layout& layout : layouts) {
        CubeSpaceGuard space(layout.binary, layout.mv_sizes);
        for (int k = 0; k < 40; k++) {
            set_family_t* F = random_cover(random, 1 + k % 9, 0.5);
            set_family_t* D = random_cover(random, k % 3, 0.3);
            std::vector<char> f = truth_table(F), d = truth_table(D);

            /* the complement of F */
            std::vector<char> outside(f.size());
            for (size_t m = 0; m < f.size(); m++)
                outside[m] = !f[m];
            set_t s = sccc(cube1list(F));
            if (any(outside))
                EXPECT_EQ(pc1(s), supercube_text(outside));
            else
                EXPECT_TRUE(is_void(s)) << pc1(s);
            set_free(s);

            /* each cube's minterms that no other cube nor D holds */
            cubelist_t FD = cube2list(F, D);
            for (int i = 0; i < F->count; i++) {
                set_family_t* others = sf_save(F);
                sf_delset(others, i);
                std::vector<char> rest = truth_table(others);
                sf_free(others);
                std::vector<char> only(f.size(), 0);
                set_family_t* alone = sf_new(1, cube.num_parts);
                sf_addset(alone, sf_set(F, i));
                std::vector<char> mine = truth_table(alone);
                sf_free(alone);
                for (size_t m = 0; m < f.size(); m++)
                    only[m] = mine[m] && !rest[m] && !d[m];
                set_t c = reduce_cube(FD, sf_set(F, i));
                if (any(only))
                    EXPECT_EQ(pc1(c), supercube_text(only)) << "cube " << pc1(sf_set(F, i));
                else
                    EXPECT_TRUE(is_void(c)) << pc1(c);
                set_free(c);
            }
            free_cubelist(FD);
            sf_free(F);
            sf_free(D);
        }
    }
}

struct ReduceCase {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
    Texts F, D, expected;
};

const ReduceCase reduce_cases[] = {
    {"a cube the don't-cares cover disappears", 2, {}, {"00"}, {"0-"}, {}},
    {"disjoint cubes stay", 2, {}, {"00", "11"}, {}, {"00", "11"}},
    {"a cube shrinks to what only it holds", 2, {}, {"0-"}, {"01"}, {"00"}},
    {"the output shrinks too", 2, {2}, {"0- 11"}, {"0- 01"}, {"0- 10"}},
};

TEST(Reduce, Cases) {
    FlagGuard flags;
    for (const ReduceCase& c : reduce_cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.binary, c.mv_sizes);
        set_family_t* F = parse_cover(c.F);
        set_family_t* D = parse_cover(c.D);
        F = reduce(F, D);
        EXPECT_EQ(cover_text(F), c.expected);
        sf_free(F);
        sf_free(D);
    }
}

// Unreduced cubes keep their place and get the prime flag; reduced ones lose it.
TEST(Reduce, Flags) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"11", "0-"});
    set_family_t* D = parse_cover({"01"});
    F = reduce(F, D);
    ASSERT_EQ(F->count, 2);
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        EXPECT_EQ(test_flag(p, PRIME_FLAG), std::string(pc1(p)) == "11") << pc1(p);
        EXPECT_TRUE(test_flag(p, ACTIVE_FLAG)) << pc1(p);
    }
    sf_free(F);
    sf_free(D);
}

// Disjoint cubes do not reduce, so reduce returns them in the order it chose.
const Texts disjoint_cover = {"-100", "00-1", "10-0"};

Texts reduce_order() {
    set_family_t* F = parse_cover(disjoint_cover);
    set_family_t* D = sf_new(1, cube.num_parts);
    F = reduce(F, D);
    Texts order;
    for (int i = 0; i < F->count; i++)
        order.push_back(pc1(sf_set(F, i)));
    sf_free(F);
    sf_free(D);
    return order;
}

Texts sorted_order(set_family_t* (*sort)(set_family_t*)) {
    set_family_t* F = sort(parse_cover(disjoint_cover));
    Texts order;
    for (int i = 0; i < F->count; i++)
        order.push_back(pc1(sf_set(F, i)));
    sf_free(F);
    return order;
}

Texts reduction_sort() { return sorted_order(sort_reduce); }
Texts weight_sort() {
    return sorted_order([](set_family_t* F) { return mini_sort(F, descend); });
}

TEST(Reduce, OrderAlternatesBetweenCalls) {
    FlagGuard flags;
    CubeSpaceGuard space(4, {});
    ASSERT_NE(reduction_sort(), weight_sort());
    Texts first = reduce_order(), second = reduce_order(), third = reduce_order();
    EXPECT_EQ(first, third);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == reduction_sort() || first == weight_sort());
    EXPECT_TRUE(second == reduction_sort() || second == weight_sort());

    /* the random order does not take a turn */
    use_random_order = 1;
    reduce_order();
    use_random_order = 0;
    EXPECT_EQ(reduce_order(), second);
}

// Exits with 0 when the first two calls take the reduction sort, then the
// weight sort.
void exit_with_first_orders() {
    CubeSpaceGuard space(4, {});
    bool first = reduce_order() == reduction_sort();
    bool second = reduce_order() == weight_sort();
    std::exit(first && second ? 0 : 1);
}

// In a process of its own, the first call takes the reduction sort.
TEST(ReduceDeathTest, FirstCallOfTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_with_first_orders(), testing::ExitedWithCode(0), "");
}

struct SplitCase {
    const char* name;
    Texts F, D;
    int E, Rt, Rp;     // sizes of the split
    int table_rows;    // rows of the covering table
    Texts irredundant; // the cubes kept, sorted (empty: any one of a choice)
};

const SplitCase split_cases[] = {
    {"no redundant cube", {"00", "11"}, {}, 2, 0, 0, 0, {"00", "11"}},
    {"covered by the relatively essential cubes", {"0-", "-1", "01"}, {}, 2, 1, 0, 0, {"-1", "0-"}},
    {"covered by the don't-cares", {"0-", "11"}, {"1-"}, 1, 1, 0, 0, {"0-"}},
    {"two equal cubes: one row holding both", {"0-", "0-"}, {}, 0, 0, 2, 1, {"0-"}},
};

TEST(Irredundant, SplitTableAndCover) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    for (const SplitCase& c : split_cases) {
        SCOPED_TRACE(c.name);
        set_family_t* F = parse_cover(c.F);
        set_family_t* D = parse_cover(c.D);
        set_family_t *E, *Rt, *Rp;
        irred_split_cover(F, D, &E, &Rt, &Rp);
        EXPECT_EQ(E->count, c.E);
        EXPECT_EQ(Rt->count, c.Rt);
        EXPECT_EQ(Rp->count, c.Rp);
        for (int i = 0; i < F->count; i++)
            EXPECT_EQ(set_stamp(sf_set(F, i)), i);

        sm_matrix_t* table = irred_derive_table(D, E, Rp);
        EXPECT_EQ(table->nrows, c.table_rows);
        for (sm_row_t* row = table->first_row; row; row = row->next_row)
            EXPECT_EQ(row->length, Rp->count);
        sm_free_space(table);
        sf_free(E);
        sf_free(Rt);
        sf_free(Rp);

        F = irredundant(F, D);
        EXPECT_EQ(cover_text(F), c.irredundant);
        sf_free(F);
        sf_free(D);
    }
}

// The relatively essential cubes are flagged so; the chosen ones only active.
TEST(Irredundant, MarksTheCubesToKeep) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    // E: 00- and 1-0; of the others, -11 alone covers what E leaves
    set_family_t* F = parse_cover({"00-", "0-1", "-11", "11-", "1-0", "011"});
    set_family_t* D = sf_new(1, cube.num_parts);
    std::vector<char> before = truth_table(F);
    mark_irredundant(F, D);
    Texts essential, kept;
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        if (test_flag(p, RELESSEN_FLAG))
            essential.push_back(pc1(p));
        if (test_flag(p, ACTIVE_FLAG))
            kept.push_back(pc1(p));
    }
    EXPECT_EQ(essential, (Texts{"00-", "1-0"}));
    F = sf_inactive(F);
    EXPECT_EQ(truth_table(F), before);
    EXPECT_EQ(F->count, 3);
    sf_free(F);
    sf_free(D);
}

// Random covers: the kept cubes cover the function and none of them is
// covered by the others.
TEST(Irredundant, RandomCovers) {
    FlagGuard flags;
    std::mt19937 random(5);
    for (const Layout& layout : layouts) {
        CubeSpaceGuard space(layout.binary, layout.mv_sizes);
        for (int k = 0; k < 30; k++) {
            set_family_t* F = random_cover(random, 2 + k % 14, 0.5);
            set_family_t* D = random_cover(random, k % 3, 0.3);
            std::vector<char> f = truth_table(F), d = truth_table(D), on(f.size());
            for (size_t m = 0; m < f.size(); m++)
                on[m] = f[m] && !d[m];
            F = irredundant(F, D);
            std::vector<char> dc = d;
            for (size_t m = 0; m < f.size(); m++)
                dc[m] = d[m] || f[m]; // any minterm of F may stay
            expect_minimised(F, on, dc, {Primality::not_checked, false});
            for (int i = 0; i < F->count; i++) {
                cubelist_t rest = cube2list(F, D);
                EXPECT_FALSE(cube_is_covered(rest, sf_set(F, i))) << pc1(sf_set(F, i));
                free_cubelist(rest);
            }
            sf_free(F);
            sf_free(D);
        }
    }
}

// Cube indices are kept as ints beside the split covers, not only in the
// 16-bit stamps, so the table's columns map back for covers of any size.
TEST(Irredundant, IndicesBeyondSixteenBits) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"0-", "-1", "01", "0-", "11"});
    set_family_t* D = sf_new(1, cube.num_parts);
    irred_split_t split;
    irred_split_indexed(F, D, &split);

    /* every cube of F in exactly one part, under its own index */
    std::vector<int> seen(F->count, 0);
    auto visit = [&](const set_family_t* part, const int* index) {
        for (int i = 0; i < part->count; i++) {
            ASSERT_LT(index[i], F->count);
            EXPECT_TRUE(setp_equal(sf_set(part, i), sf_set(F, index[i])));
            seen[index[i]]++;
        }
    };
    visit(split.E, split.E_index);
    visit(split.Rt, split.Rt_index);
    visit(split.Rp, split.Rp_index);
    EXPECT_EQ(seen, std::vector<int>(F->count, 1));
    ASSERT_GT(split.Rp->count, 1);

    /* columns far beyond 65535 come out as given */
    const int offset = 1 << 20;
    std::vector<int> columns;
    for (int i = 0; i < split.Rp->count; i++)
        columns.push_back(offset + split.Rp_index[i]);
    sm_matrix_t* table = irred_derive_columns(D, split.E, split.Rp, columns.data());
    ASSERT_GT(table->nrows, 0);
    for (sm_row_t* row = table->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            EXPECT_NE(std::find(columns.begin(), columns.end(), e->col_num), columns.end())
                << e->col_num;
    sm_free_space(table);
    free_irred_split(&split);
    sf_free(F);
    sf_free(D);
}

// The stamping split (which exact minimisation uses) refuses covers whose
// indices would not fit the stamp. The covers are made before the child
// starts, so that they stay reachable when it exits.
TEST(IrredundantDeathTest, StampsRefuseLargeCovers) {
    CubeSpaceGuard space(17, {});
    set_family_t* F = sf_new(65537, cube.num_parts);
    for (int i = 0; i < 65537; i++) {
        set_t p = set_copy(sf_set(F, F->count++), cube.full_cube);
        for (int v = 0; v < 17; v++)
            set_remove(p, 2 * v + 1 - ((i >> v) & 1));
    }
    set_family_t* D = sf_new(1, cube.num_parts);
    set_family_t *E, *Rt, *Rp;
    EXPECT_EXIT(irred_split_cover(F, D, &E, &Rt, &Rp), testing::ExitedWithCode(1),
                quor_test::exact("espresso: irredundant: a cover of more than 65536 cubes "
                                 "cannot be stamped\n"));
    sf_free(F);
    sf_free(D);
}

} // namespace

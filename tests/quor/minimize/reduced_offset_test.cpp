// Reduced off-sets and overexpanded cubes of random functions, checked
// against truth tables: the overexpanded cube bounds every implicant that
// contains the cube, and a cube containing the requested one avoids the
// reduced off-set exactly when it is an implicant; the tree and the list
// operations behind them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "minimize/minimize_internal.h"
#include "minimize_helpers.h"

namespace {

using Texts = std::vector<std::string>;

struct Layout {
    int binary;
    std::vector<int> mv_sizes;
};
const Layout layouts[] = {{6, {}}, {4, {3}}, {3, {4, 3}}};

// Checks an off-set BB for cube c of the function with table on_dc: it holds
// every OFF minterm, and a cube containing c avoids it exactly when it lies
// within the function (so c's expansions reach every prime and no more).
void expect_reduced_offset(const set_family_t* BB, const unsigned int* c,
                           const std::vector<char>& on_dc) {
    std::vector<char> off_covered = truth_table(BB);
    for (size_t m = 0; m < on_dc.size(); m++)
        ASSERT_TRUE(on_dc[m] || off_covered[m]) << "OFF minterm " << m << " missing";
    for_each_cube_containing(c, [&](const unsigned int* e) {
        if (!testing::Test::HasFailure()) {
            EXPECT_EQ(!meets_cover(e, BB), within(e, on_dc))
                << "cube " << pc1(e) << " containing " << pc2(c);
        }
    });
}

// The overexpanded cube contains c and every implicant containing c.
void expect_upper_bound(const unsigned int* OC, const unsigned int* c,
                        const std::vector<char>& on_dc) {
    ASSERT_TRUE(setp_implies(c, OC)) << pc1(OC) << " misses " << pc2(c);
    for_each_cube_containing(c, [&](const unsigned int* e) {
        if (!testing::Test::HasFailure() && within(e, on_dc)) {
            EXPECT_TRUE(setp_implies(e, OC)) << "implicant " << pc1(e) << " outside " << pc2(OC);
        }
    });
}

// Overexpanded cubes and reduced off-sets of each cube of random covers, with
// cofactor trees of several depths, and with and without grouping of cubes.
TEST(ReducedOffset, RandomFunctions) {
    FlagGuard flags;
    std::mt19937 random(11);
    const int levels[] = {1, 2, 4};
    for (const Layout& layout : layouts) {
        CubeSpaceGuard space(layout.binary, layout.mv_sizes);
        for (int k = 0; k < 36; k++) {
            int level = levels[k % 3];
            int zeros = k % 2 ? cube.num_parts : 0;
            set_family_t* F = random_cover(random, 1 + k % 11, 0.45);
            set_family_t* D = random_cover(random, k % 3, 0.3);
            std::vector<char> on_dc = table_or(truth_table(F), truth_table(D));
            SCOPED_TRACE("level " + std::to_string(level) + ", F " +
                         testing::PrintToString(cover_text(F)) + ", D " +
                         testing::PrintToString(cover_text(D)));

            init_ROS(F, D, level, 3, zeros);
            set_t OC = new_cube();
            for (int i = 0; i < F->count; i++) {
                const unsigned int* c = sf_set(F, i);

                /* the overexpanded cube, and the off-set inside it */
                get_OC(c, OC, nullptr);
                expect_upper_bound(OC, c, on_dc);
                set_family_t* inside = get_ROS1(c, OC, root);
                set_family_t* BB = sf_append(sf_save(inside), compl_cube(OC));
                expect_reduced_offset(BB, c, on_dc);
                sf_free(inside);
                sf_free(BB);

                /* the cached request, which may serve several cubes */
                expect_reduced_offset(get_ROS(i, F, nullptr), c, on_dc);
                if (HasFailure())
                    break;
            }
            set_free(OC);
            close_ROS();
            sf_free(F);
            sf_free(D);
            if (HasFailure())
                return;
        }
    }
}

// With level 1 the tree is one leaf holding F then D.
TEST(ReducedOffset, LevelOneTreeIsOneLeaf) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* F = parse_cover({"1-0", "01-"});
    set_family_t* D = parse_cover({"-11"});
    init_ROS(F, D, 1, 3, cube.num_parts);
    ASSERT_NE(root->list, nullptr);
    EXPECT_EQ(root->left, nullptr);
    EXPECT_EQ(list_text(root->list), (Texts{"-11", "01-", "1-0"}));
    EXPECT_EQ(cover_text(Tree_cover), (Texts{"-11", "01-", "1-0"}));
    close_ROS();

    /* deeper trees split binate lists only */
    init_ROS(F, D, 3, 3, cube.num_parts);
    EXPECT_EQ(root->list, nullptr);
    EXPECT_NE(root->left, nullptr);
    close_ROS();
    sf_free(F);
    sf_free(D);
}

// A cube that is its own overexpanded cube gets the complement of itself.
TEST(ReducedOffset, CubeEqualToItsOverexpandedCube) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* F = parse_cover({"11-", "0-0"});
    set_family_t* D = nc_new_cover(1);
    init_ROS(F, D, 1, 3, 0);
    set_t OC = new_cube();
    get_OC(sf_set(F, 0), OC, nullptr);
    EXPECT_STREQ(pc1(OC), "11-");
    EXPECT_EQ(cover_text(get_ROS(0, F, nullptr)), (Texts{"-0-", "0--"}));
    set_free(OC);
    close_ROS();
    sf_free(F);
    sf_free(D);
}

struct ListCase {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
    Texts list;
    const char* c;
    Texts expected;
};

// Cubes that cannot matter for c: those not containing c, and those lacking
// what c must keep where every cube holds one literal.
const ListCase noncov_cases[] = {
    {"cubes not containing c go",
     3,
     {},
     {"1--", "-1-", "0--", "11-"},
     "11-",
     {"-1-", "1--", "11-"}},
    {"a void-free list keeps its order", 2, {}, {"--", "1-"}, "10", {"--", "1-"}},
};
const ListCase unnec_cases[] = {
    {"a shared literal that c lacks empties the list", 3, {}, {"1-0", "1-1"}, "0--", {}},
    {"a shared literal that c has keeps everything", 3, {}, {"1-0", "1-1"}, "1--", {"1-0", "1-1"}},
    {"one missing part that c holds", 1, {3}, {"- 110", "- 111", "0 111"}, "- 001", {"- 111"}},
    {"a single cube is left alone", 2, {}, {"11"}, "00", {"11"}},
};

TEST(ReducedOffset, CubesThatCannotMatter) {
    FlagGuard flags;
    for (int kind = 0; kind < 2; kind++) {
        const ListCase* cases = kind == 0 ? noncov_cases : unnec_cases;
        int count = kind == 0 ? std::size(noncov_cases) : std::size(unnec_cases);
        for (int k = 0; k < count; k++) {
            const ListCase& t = cases[k];
            SCOPED_TRACE(t.name);
            CubeSpaceGuard space(t.binary, t.mv_sizes);
            set_family_t* A = parse_cover(t.list);
            cubelist_t list = cube1list(A);
            OwnedSet c = cube_from(t.c);
            if (kind == 0)
                nc_rem_noncov_cubes(c.get(), list);
            else
                nc_rem_unnec_cubes(c.get(), list);
            set_family_t* kept = cubeunlist(list);
            std::vector<std::string> in_order;
            for (int i = 0; i < kept->count; i++)
                in_order.push_back(pc1(sf_set(kept, i)));
            std::sort(in_order.begin(), in_order.end());
            EXPECT_EQ(in_order, t.expected);
            sf_free(kept);
            free_cubelist(list);
            sf_free(A);
        }
    }
}

// The binary split puts free cubes into each half unless a literal cube of
// that half contains them; containment within a list keeps the larger cube.
TEST(ReducedOffset, SplittingLists) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* A = parse_cover({"0--", "1-1", "-11", "-00"});
    cubelist_t list = cube1list(A);
    set_t cl = parse_cube("0--"), cr = parse_cube("1--");
    cubelist_t L, R;
    nc_bin_cof(list, &L, &R, cl, cr, 0);
    /* "-11" and "-00" lie in "0--" on the left; only "-11" lies in "1-1" */
    EXPECT_EQ(list_text(L), (Texts{"---"}));
    EXPECT_EQ(list_text(R), (Texts{"--1", "-00"}));
    EXPECT_EQ(list_text(list), (Texts{"-00", "-11"}));
    free_cubelist(L);
    free_cubelist(R);

    cubelist_t all = cube1list(A);
    nc_cof_contain(all);
    EXPECT_EQ(list_text(all), (Texts{"-00", "-11", "0--", "1-1"}));
    set_family_t* B = parse_cover({"1-1", "1--", "111", "1--"});
    cubelist_t dup = cube1list(B);
    nc_cof_contain(dup);
    EXPECT_EQ(list_text(dup), (Texts{"1--"}));
    free_cubelist(dup);
    free_cubelist(all);
    free_cubelist(list);
    set_free(cl);
    set_free(cr);
    sf_free(A);
    sf_free(B);
}

// Independent parts: the group of the first cube that is not full, the rest
// beside it; the covered flags are left clear.
TEST(ReducedOffset, PartitionIntoIndependentLists) {
    FlagGuard flags;
    CubeSpaceGuard space(4, {});
    set_family_t* A = parse_cover({"----", "1---", "-0--", "--1-", "--11"});
    cubelist_t list = cube1list(A);
    cubelist_t P, Q;
    testing::internal::CaptureStdout();
    int rest = nc_cubelist_partition(list, &P, &Q, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "COMPONENT_REDUCTION: split into 1 4\n");
    ASSERT_EQ(rest, 4);
    EXPECT_EQ(list_text(P), (Texts{"1---"}));
    EXPECT_EQ(list_text(Q), (Texts{"----", "--1-", "--11", "-0--"}));
    for (int i = 0; i < A->count; i++)
        EXPECT_FALSE(test_flag(sf_set(A, i), COVERED_FLAG));
    free_cubelist(P);
    free_cubelist(Q);

    /* one connected list does not split */
    set_family_t* B = parse_cover({"11--", "-11-", "--11"});
    cubelist_t joined = cube1list(B);
    EXPECT_EQ(nc_cubelist_partition(joined, &P, &Q, 0), 0);
    free_cubelist(joined);
    free_cubelist(list);
    sf_free(A);
    sf_free(B);
}

// The product of two covers: pairwise intersections, the larger cover
// outside; an empty factor gives an empty product.
TEST(ReducedOffset, ProductOfCovers) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* P = multiply2_sf(parse_cover({"1--", "-1-"}), parse_cover({"--0", "0--"}));
    EXPECT_EQ(cover_text(P), (Texts{"-10", "01-", "1-0", "?--"}));
    sf_free(P);
    set_family_t* E = multiply2_sf(parse_cover({"1--"}), nc_new_cover(1));
    EXPECT_EQ(E->count, 0);
    sf_free(E);

    /* restricting one variable */
    set_family_t* R = parse_cover({"---", "0-1"});
    OwnedSet half = cube_from("1--");
    nc_sf_multiply(R, half.get(), 0);
    EXPECT_EQ(cover_text(R), (Texts{"1--", "?-1"}));
    sf_free(R);
}

TEST(ReducedOffsetDeathTest, ProductOfCoversOfDifferentSizes) {
    EXPECT_EXIT(multiply2_sf(make_family(6, {{0, 1}}), make_family(8, {{2}})),
                testing::ExitedWithCode(1), "espresso: multiply2_sf: sf_size mismatch");
}

} // namespace

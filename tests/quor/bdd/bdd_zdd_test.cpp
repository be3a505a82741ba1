// ZDDs of the engine against explicit families of subsets of up to 8
// elements (sets as bit masks), and covers against truth tables, under
// three orders of the ZDD variables: the identity, shuffled with the two
// literals of each variable side by side, and shuffled apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "bdd_oracles.h"

namespace {

// Runs the engine's ZDD operations beside the same operations done by hand on sets of bit masks.
// The first two tests draw families at random, build them with zdd_of and read results back with
// family_of; covers are also compared as truth tables through function_of. Bit 2v of a mask is
// variable v and bit 2v+1 its negation, so mask 9 is x0 and not x1. Rounds release the edges they
// build before leftover_after_collection looks for survivors.
typedef std::set<unsigned> family_t;
const int ELEMENTS = 8; // ZDD variables 0..7: the literals of BDD variables 0..3

// The ZDD of a family: one chain per set, from its deepest element up,
// joined by union.
dd_edge_t zdd_of(dd_manager_t* m, const family_t& family) {
    dd_edge_t zero = dd_add_zero(m);
    dd_edge_t r = zero;
    for (unsigned set : family) {
        std::vector<int> elements;
        for (int e = 0; e < ELEMENTS; e++)
            if ((set >> e) & 1)
                elements.push_back(e);
        // Level 0 is the top, so falling levels put the deepest element first and each new node
        // lies above its then-child. Under the identity order the set {0, 2} gets the node for 2
        // first, then the node for 0 over it.
        std::sort(elements.begin(), elements.end(), [&](int a, int b) {
            return dd_zdd_level_of_index(m, a) > dd_zdd_level_of_index(m, b);
        });
        dd_edge_t chain = DD_ONE;
        for (int e : elements) {
            // The zero else-child makes e mandatory, so the chain holds exactly one set. The new
            // node keeps its child alive, which lets the loop drop the old chain.
            dd_edge_t next = dd_zdd_node(m, e, chain, zero);
            dd_deref(m, chain);
            chain = next;
        }
        dd_edge_t joined = dd_zdd_union(m, r, chain);
        dd_deref(m, r);
        dd_deref(m, chain);
        r = joined;
    }
    return r;
}

// Walks the paths of f and adds to out the set of each one that ends in DD_ONE. The mask gathers
// the elements whose then-edge was taken; an element skipped on a path is absent from its set. No
// references are taken, so the caller must hold f.
void collect(dd_manager_t* m, dd_edge_t f, unsigned set, family_t* out) {
    if (f == DD_ONE) {
        out->insert(set);
        return;
    }
    // DD_ONE is handled above, so a terminal met here is the empty family and adds nothing.
    if (dd_is_add_terminal(m, f))
        return;
    collect(m, dd_zdd_then(m, f), set | 1u << dd_zdd_index(m, f), out);
    collect(m, dd_zdd_else(m, f), set, out);
}
family_t family_of(dd_manager_t* m, dd_edge_t f) {
    family_t out;
    collect(m, f, 0, &out);
    return out;
}

// Sets of up to 8 elements, or cubes (no set holding both literals of a
// variable), at random.
family_t random_family(std::mt19937& rng, bool cubes, int count) {
    family_t f;
    // Equal draws merge, so count is only an upper bound on the size; 0 gives the empty family.
    for (int k = 0; k < count; k++) {
        unsigned set = rng() & 0xff;
        // A pair equal to 3 holds both literals of v and loses one at random: mask 7 becomes 5 or
        // 6.
        if (cubes)
            for (int v = 0; v < ELEMENTS / 2; v++)
                if (((set >> (2 * v)) & 3) == 3)
                    set &= ~(1u << (2 * v + (rng() & 1)));
        f.insert(set);
    }
    return f;
}

// Looks for a pair of bits 2v and 2v+1 that are both set. Mask 6 is consistent, as bits 1 and 2
// belong to different variables; mask 12 is not.
bool contradictory(unsigned set) {
    for (int v = 0; v < ELEMENTS / 2; v++)
        if (((set >> (2 * v)) & 3) == 3)
            return true;
    return false;
}

// The function of a cover over n BDD variables.
TruthTable function_of(const family_t& cover, int n) {
    TruthTable t = tt_const(n, false);
    for (unsigned cube : cover) {
        // Starting from true makes the empty cube the constant true, while an empty cover leaves t
        // false.
        TruthTable c = tt_const(n, true);
        for (int v = 0; v < ELEMENTS / 2; v++) {
            if ((cube >> (2 * v)) & 1)
                c = tt_and(c, tt_var(n, v));
            if ((cube >> (2 * v + 1)) & 1)
                c = tt_and(c, tt_not(tt_var(n, v)));
        }
        t = tt_or(t, c);
    }
    return t;
}

// A manager of n BDD variables with the ZDD variables 0..7 in one of the
// three orders.
dd_manager_t* manager(std::mt19937& rng, int setup, int* n) {
    *n = setup == 2 ? 8 : 4;
    // Setup 2 has eight BDD variables with one ZDD variable each, so the literals of a pair land
    // wherever the shuffle puts them. The others have four with two each, which keeps a pair on
    // neighbouring levels. Either way there are 8 elements.
    dd_manager_t* m = manager_with_order(rng, *n, setup != 0);
    EXPECT_EQ(dd_zdd_vars_from_bdd_vars(m, setup == 2 ? 1 : 2), 1);
    EXPECT_EQ(dd_zdd_var_count(m), ELEMENTS);
    return m;
}

const char* setup_names[] = {"identity", "shuffled in pairs", "shuffled apart"};

TEST(BddZdd, FamiliesAgreeWithExplicitSets) {
    std::mt19937 rng(4506);
    for (int setup = 0; setup < 3; setup++) {
        int n;
        dd_manager_t* m = manager(rng, setup, &n);
        dd_edge_t zero = dd_add_zero(m);
        for (int round = 0; round < 40; round++) {
            family_t a = random_family(rng, false, (int)(rng() % 12));
            family_t b = random_family(rng, false, (int)(rng() % 12));
            dd_edge_t fa = zdd_of(m, a), fb = zdd_of(m, b);
            family_t both, either = a, only_a;
            for (unsigned s : a)
                (b.count(s) ? both : only_a).insert(s);
            either.insert(b.begin(), b.end());
            dd_edge_t u = dd_zdd_union(m, fa, fb), d = dd_zdd_diff(m, fa, fb);
            dd_edge_t i = dd_zdd_intersect(m, fa, fb);
            EXPECT_EQ(family_of(m, u), either) << setup_names[setup] << ", round " << round;
            EXPECT_EQ(family_of(m, d), only_a) << setup_names[setup] << ", round " << round;
            EXPECT_EQ(family_of(m, i), both) << setup_names[setup] << ", round " << round;
            EXPECT_EQ(dd_zdd_count(m, fa), (double)a.size());
            /* zero-suppression: a node with an empty then-child is its else */
            int element = (int)(rng() % ELEMENTS);
            dd_edge_t below = dd_zdd_node(m, element, zero, DD_ONE);
            EXPECT_EQ(below, DD_ONE);
            for (dd_edge_t e : {fa, fb, u, d, i})
                dd_deref(m, e);
        }
        EXPECT_EQ(dd_debug_check(m), 0);
        // Holds only if the rounds gave back all their references, including those to intermediate
        // results.
        EXPECT_EQ(leftover_after_collection(m), "") << setup_names[setup];
        dd_manager_free(m);
    }
}

TEST(BddZdd, CoversAgreeWithTheirDefinitions) {
    std::mt19937 rng(4507);
    for (int setup = 0; setup < 3; setup++) {
        int n;
        dd_manager_t* m = manager(rng, setup, &n);
        for (int round = 0; round < 30; round++) {
            std::string where =
                std::string(setup_names[setup]) + ", round " + std::to_string(round);
            family_t f = random_family(rng, true, (int)(rng() % 8));
            // At least one cube, because the expected quotient is an intersection over the
            // divisor's cubes and is undefined for none.
            family_t g = random_family(rng, true, 1 + (int)(rng() % 3));
            dd_edge_t zf = zdd_of(m, f), zg = zdd_of(m, g);
            /* product: the unions without contradiction */
            family_t product;
            for (unsigned c : f)
                for (unsigned d : g)
                    if (!contradictory(c | d))
                        product.insert(c | d);
            dd_edge_t zp = dd_zdd_product(m, zf, zg);
            EXPECT_EQ(family_of(m, zp), product) << where;
            /* weak division of a dividend built to be divisible, and its
               definition */
            family_t rest = random_family(rng, true, (int)(rng() % 4));
            family_t dividend = product;
            dividend.insert(rest.begin(), rest.end());
            dd_edge_t zr = zdd_of(m, rest);
            dd_edge_t zdividend = dd_zdd_union(m, zp, zr);
            family_t quotient;
            bool first = true;
            // Intersects, over the divisor's cubes d, what is left of the dividend's cubes
            // containing d once d is taken out. Dividing {17, 20, 5} by {1, 4} gives the parts
            // {16, 4} and {16, 1}, so the quotient is {16}.
            for (unsigned d : g) {
                family_t part;
                for (unsigned c : dividend)
                    if ((c & d) == d)
                        part.insert(c & ~d);
                if (first)
                    quotient = part;
                else {
                    family_t kept;
                    for (unsigned q : quotient)
                        if (part.count(q))
                            kept.insert(q);
                    quotient = kept;
                }
                first = false;
            }
            dd_edge_t zq = dd_zdd_weak_div(m, zdividend, zg);
            EXPECT_EQ(family_of(m, zq), quotient) << where;
            // The product may miss dividend cubes, which form the remainder, but must not bring in
            // new ones; hence inclusion and not equality.
            dd_edge_t back = dd_zdd_product(m, zq, zg);
            for (unsigned c : family_of(m, back))
                EXPECT_TRUE(dividend.count(c)) << where << ": quotient times divisor outside";
            /* division by the empty cube and of the empty family */
            EXPECT_EQ(dd_zdd_weak_div(m, zf, DD_ONE), zf);
            // Gives back the reference returned by the division above; the one from zdd_of must
            // last to the end of the round.
            dd_deref(m, zf);
            EXPECT_EQ(dd_zdd_weak_div(m, zf, dd_add_zero(m)), dd_add_zero(m));
            /* the three cofactors by each literal pair */
            for (int v = 0; v < ELEMENTS / 2; v++) {
                unsigned positive = 1u << (2 * v), negative = 1u << (2 * v + 1);
                family_t with_positive, with_negative, neither;
                for (unsigned c : f) {
                    if ((c & positive) && !(c & negative))
                        with_positive.insert(c & ~positive);
                    if ((c & negative) && !(c & positive))
                        with_negative.insert(c & ~negative);
                    if (!(c & (positive | negative)))
                        neither.insert(c);
                }
                dd_edge_t f1, f0, fd;
                // Either literal may name the variable, and the random choice expects the same
                // three results from both. A failure ends the test before the edges are read.
                ASSERT_EQ(dd_zdd_cofactors3(m, zf, 2 * v + (int)(rng() & 1), &f1, &f0, &fd), 1);
                EXPECT_EQ(family_of(m, f1), with_positive) << where;
                EXPECT_EQ(family_of(m, f0), with_negative) << where;
                EXPECT_EQ(family_of(m, fd), neither) << where;
                for (dd_edge_t e : {f1, f0, fd})
                    dd_deref(m, e);
            }
            /* the cover's function, and the complement's */
            dd_edge_t bdd = dd_make_bdd_from_zdd_cover(m, zf);
            EXPECT_EQ(tt_of(m, bdd, n), function_of(f, n)) << where;
            // A function can have many covers, so the complement is compared as a function and not
            // cube by cube.
            dd_edge_t complement = dd_zdd_complement(m, zf);
            EXPECT_EQ(function_of(family_of(m, complement), n), tt_not(function_of(f, n))) << where;
            for (dd_edge_t e : {zf, zg, zp, zr, zdividend, zq, back, bdd, complement})
                dd_deref(m, e);
        }
        EXPECT_EQ(leftover_after_collection(m), "") << setup_names[setup];
        dd_manager_free(m);
    }
}

TEST(BddZdd, IsopCoversLieBetweenTheBoundsAndAreIrredundant) {
    std::mt19937 rng(4508);
    for (int setup = 0; setup < 3; setup++) {
        int n;
        dd_manager_t* m = manager(rng, setup, &n);
        for (int round = 0; round < 40; round++) {
            /* bounds over the first four variables */
            TruthTable tf = tt_random(rng, 4), tg = tt_random(rng, 4), th = tt_random(rng, 4);
            // Ignores the variables above the first four: with n = 8, assignment 18 reads entry 2.
            // Only those four have literals among the 8 elements.
            auto widen = [&](const TruthTable& t) {
                return tt_from(n, [&](unsigned x) { return (bool)t.bits[x & 15]; });
            };
            // tf lies between the two bounds whatever tg and th are, so a solution exists.
            TruthTable lower = widen(tt_and(tf, tg)), upper = widen(tt_or(tf, th));
            dd_edge_t l = bdd_of(m, lower), u = bdd_of(m, upper);
            dd_edge_t cover;
            dd_edge_t r = dd_zdd_isop(m, l, u, &cover);
            ASSERT_NE(r, DD_NO_EDGE);
            family_t cubes = family_of(m, cover);
            TruthTable t = tt_of(m, r, n);
            std::string where =
                std::string(setup_names[setup]) + ", round " + std::to_string(round);
            EXPECT_EQ(function_of(cubes, n), t) << where;
            EXPECT_TRUE(tt_implies(lower, t) && tt_implies(t, upper)) << where;
            // Each cube must cover a point of lower that the others miss. If lower is constant
            // false, only the empty cover passes.
            for (unsigned cube : cubes) {
                family_t fewer = cubes;
                fewer.erase(cube);
                EXPECT_FALSE(tt_implies(lower, function_of(fewer, n)))
                    << where << ": redundant cube";
            }
            for (dd_edge_t e : {l, u, r, cover})
                dd_deref(m, e);
        }
        EXPECT_EQ(leftover_after_collection(m), "") << setup_names[setup];
        dd_manager_free(m);
    }
}

TEST(BddZdd, VariablesFollowTheBddOrder) {
    /* five BDD variables in reverse order */
    dd_manager_t* m = dd_manager_new(0);
    // Each new variable takes level 0 and pushes the earlier ones down, so variable i ends at
    // level 4 - i.
    for (int i = 0; i < 5; i++)
        dd_deref(m, dd_new_var_at_level(m, 0));
    EXPECT_EQ(dd_zdd_vars_from_bdd_vars(m, 2), 1);
    EXPECT_EQ(dd_zdd_var_count(m), 10);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(dd_zdd_level_of_index(m, 2 * i), 2 * (4 - i));
        EXPECT_EQ(dd_zdd_level_of_index(m, 2 * i + 1), 2 * (4 - i) + 1);
    }
    /* a new BDD variable on top: its two ZDD variables go on top, and a
       node built before keeps its meaning */
    dd_edge_t set = dd_zdd_node(m, 3, DD_ONE, dd_add_zero(m));
    dd_edge_t var = dd_new_var_at_level(m, 0);
    EXPECT_EQ(dd_zdd_vars_from_bdd_vars(m, 2), 1);
    EXPECT_EQ(dd_zdd_level_of_index(m, 10), 0);
    // Element 3 is the negative literal of variable 1; it was at level 7 and the two new levels
    // push it to 9.
    EXPECT_EQ(dd_zdd_level_of_index(m, 3), 2 * (4 - 1) + 1 + 2);
    EXPECT_EQ(family_of(m, set), family_t({1u << 3}));
    EXPECT_EQ(dd_debug_check(m), 0);
    for (dd_edge_t e : {set, var})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    /* ZDD variables made in index order cannot follow the reversed order */
    dd_manager_t* other = dd_manager_new(0);
    for (int i = 0; i < 5; i++)
        dd_deref(other, dd_new_var_at_level(other, 0));
    dd_edge_t node = dd_zdd_node(other, 9, DD_ONE, dd_add_zero(other));
    // The refusal leaves element 0 on top, where the reversed order would need it at level 8.
    EXPECT_EQ(dd_zdd_vars_from_bdd_vars(other, 2), 0);
    EXPECT_EQ(dd_zdd_level_of_index(other, 0), 0);
    dd_deref(other, node);
    dd_manager_free(other);
    dd_manager_free(m);
}

} // namespace

// Generators of cubes and nodes through their loop protocol, and the
// essential variables of a function.
#include <set>

#include "cuPort_test_support.h"

namespace {

// The cubes a generator yields, each as its literal values.
std::vector<std::vector<int>> cubes_of(bdd_t* f) {
    // Runs the whole loop protocol: the first call makes the generator, the status tells whether
    // the array holds a cube, and the generator is freed at the end. The literals are copied out
    // before each step, so the result does not depend on what later calls do with the array.
    std::vector<std::vector<int>> cubes;
    array_t* cube = nullptr;
    bdd_gen_t* gen = bdd_first_cube(f, &cube);
    // The status is read before the array is touched: a function without cubes leaves the pointer
    // null, and the loop body must not run.
    while (bdd_gen_read_status(gen) == 1) {
        std::vector<int> literals;
        for (int i = 0; i < array_length(cube); i++)
            literals.push_back(array_item(int, cube, i));
        cubes.push_back(literals);
        bdd_next_cube(gen, &cube);
    }
    EXPECT_EQ(bdd_gen_free(gen), 0);
    return cubes;
}

// A literal is 0 for a negated variable, 1 for a plain one and 2 for one that is absent. The cubes
// do not overlap: x or y comes as {0, 1, 2}, which is y without x, and then {1, 2, 2}, which is x.
TEST(BddGenerators, CubesOfSmallFunctions) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* x = bdd_get_variable(mgr, 0);
    bdd_t* y = bdd_get_variable(mgr, 1);
    bdd_t* one = bdd_one(mgr);
    bdd_t* zero = bdd_zero(mgr);
    // The last two arguments are the phases of the operands; 0 takes the complement, so this is x
    // and not y.
    bdd_t* x_not_y = bdd_and(x, y, 1, 0);
    bdd_t* x_or_y = bdd_or(x, y, 1, 1);
    typedef std::vector<std::vector<int>> cubes_t;
    struct {
        const char* name;
        bdd_t* f;
        cubes_t cubes;
    } cases[] = {
        {"zero", zero, {}},
        {"one", one, {{2, 2, 2}}},
        {"x and not y", x_not_y, {{1, 0, 2}}},
        {"x or y", x_or_y, {{0, 1, 2}, {1, 2, 2}}},
    };
    // Vectors compare in order, so the order of the cubes is checked too, not just the set of
    // them.
    for (const auto& c : cases)
        EXPECT_EQ(cubes_of(c.f), c.cubes) << c.name;
    for (bdd_t* h : {x, y, one, zero, x_not_y, x_or_y})
        bdd_free(h);
    bdd_end(mgr);
}

TEST(BddGenerators, EmptyGeneratorAndTheEndLeaveTheArrayAlone) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* zero = bdd_zero(mgr);
    // An address that is only compared, never followed; any write by the generator would change
    // it.
    array_t* untouched = reinterpret_cast<array_t*>(0x1234);
    array_t* cube = untouched;
    bdd_gen_t* gen = bdd_first_cube(zero, &cube);
    EXPECT_EQ(bdd_gen_read_status(gen), 0);
    EXPECT_EQ(cube, untouched);
    bdd_gen_free(gen);
    /* after the last cube */
    bdd_t* x = bdd_get_variable(mgr, 2);
    // Variable 2 alone has the single cube {2, 2, 1}, so the next step already meets the end.
    gen = bdd_first_cube(x, &cube);
    ASSERT_EQ(bdd_gen_read_status(gen), 1);
    array_t* last = cube;
    // Copied before the step, since an equal pointer alone would not show that the contents had
    // been overwritten.
    std::vector<int> before = {array_item(int, cube, 0), array_item(int, cube, 1),
                               array_item(int, cube, 2)};
    EXPECT_EQ(bdd_next_cube(gen, &cube), 0);
    EXPECT_EQ(bdd_gen_read_status(gen), 0);
    EXPECT_EQ(cube, last);
    EXPECT_EQ(before, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ((std::vector<int>{array_item(int, cube, 0), array_item(int, cube, 1),
                                array_item(int, cube, 2)}),
              before);
    bdd_gen_free(gen);
    bdd_free(zero);
    bdd_free(x);
    bdd_end(mgr);
}

// On random functions the cubes are disjoint and cover the function, and
// the node generator yields each node of the function once.
TEST(BddGenerators, CubesCoverAndNodesAreVisitedOnce) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(4404);
    // Even rounds use 4 variables and odd rounds 8, so each manager serves 30 functions in turn.
    bdd_manager_t* managers[] = {bdd_start(4), bdd_start(8)};
    for (int round = 0; round < 60; round++) {
        bdd_manager_t* mgr = managers[round % 2];
        int n = bdd_num_vars(mgr);
        TruthTable table = tt_random(rng, n);
        bdd_t* f = handle_of(mgr, table);
        TruthTable covered = tt_const(n, false);
        for (const std::vector<int>& cube : cubes_of(f)) {
            TruthTable c = tt_const(n, true);
            // Rebuilds the cube as a product: with four variables, {1, 0, 2, 2} becomes variable 0
            // and not variable 1, and each 2 leaves its variable free.
            for (int i = 0; i < n; i++)
                if (cube[i] != 2)
                    c = tt_and(c, cube[i] ? tt_var(n, i) : tt_not(tt_var(n, i)));
            // Tested before the cube joins the union, as afterwards it would overlap with itself.
            EXPECT_TRUE(tt_and(c, covered).bits.none()) << "overlapping cubes";
            covered = tt_or(covered, c);
        }
        EXPECT_EQ(covered, table);
        std::set<bdd_node_t*> nodes;
        bdd_node_t* node = nullptr;
        int visits = 0;
        bdd_gen_t* gen = bdd_first_node(f, &node);
        while (bdd_gen_read_status(gen)) {
            visits++;
            nodes.insert(node);
            // Nodes must come without the complement mark; otherwise one node could enter the set
            // as two different pointers.
            EXPECT_EQ(bdd_is_complement(node), 0);
            bdd_next_node(gen, &node);
        }
        bdd_gen_free(gen);
        // The two counts work together: the visits match the size of the function, and a set of
        // the same size rules out repeats.
        EXPECT_EQ(visits, bdd_size(f));
        EXPECT_EQ((int)nodes.size(), visits);
        bdd_free(f);
    }
    for (bdd_manager_t* mgr : managers) {
        EXPECT_EQ(leftover_after_collection(mgr), "");
        bdd_end(mgr);
    }
}

// x and not y forces both variables, x to 1 and y to 0. The result holds the plain variable in
// either case, so y is expected and not its complement.
TEST(BddGenerators, EssentialVariablesAndConstantNodes) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* x = bdd_get_variable(mgr, 0);
    bdd_t* y = bdd_get_variable(mgr, 1);
    bdd_t* x_not_y = bdd_and(x, y, 1, 0);
    array_t* essential = bdd_find_essential(x_not_y);
    ASSERT_EQ(array_length(essential), 2);
    EXPECT_TRUE(bdd_equal(array_item(bdd_t*, essential, 0), x));
    EXPECT_TRUE(bdd_equal(array_item(bdd_t*, essential, 1), y));
    // The caller owns both the array and the handles in it.
    free_handles(essential);
    bdd_t* zero = bdd_zero(mgr);
    // Starts at a value that is neither 0 nor 1, so a flag left unwritten would show.
    int complemented = -1;
    // Zero has no node of its own: it is the complemented pointer to the constant one. The regular
    // node and the marked pointer both count as constant.
    bdd_node_t* regular = bdd_get_node(zero, &complemented);
    EXPECT_EQ(complemented, 1);
    EXPECT_EQ(bdd_is_constant(bdd_pointer(zero)), 1);
    EXPECT_EQ(bdd_is_constant(regular), 1);
    EXPECT_EQ(bdd_is_constant(bdd_pointer(x)), 0);
    for (bdd_t* h : {x, y, x_not_y, zero})
        bdd_free(h);
    bdd_end(mgr);
}

} // namespace

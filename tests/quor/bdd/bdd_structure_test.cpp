// Canonical form of the BDD engine's diagrams: one node per function,
// complement edges, DAG sizes, and the order of the cube and node
// generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bdd_test_support.h"

namespace {

// Builds a function of three variables x0, x1, x2 from a small formula:
// "x0&!x1", "x0|x1", "x0^x1", "ite(x0,x1,x2)", "0", "1".
dd_edge_t formula(dd_manager_t* m, const std::string& text) {
    // The projections are held only while the formula is built and are released at the end; the
    // caller owns the returned edge and must release it. A text that matches no case gives
    // DD_NO_EDGE.
    dd_edge_t x[3];
    for (int i = 0; i < 3; i++)
        x[i] = dd_var(m, i);
    dd_edge_t r;
    if (text == "0")
        r = DD_ZERO;
    else if (text == "1")
        r = DD_ONE;
    else if (text == "x0")
        r = dd_and(m, x[0], DD_ONE);
    else if (text == "x0&x1")
        r = dd_and(m, x[0], x[1]);
    else if (text == "x0&x1&x2") {
        // The intermediate product has a reference of its own, which must go once the
        // three-variable result exists, or the leftover check at the end of a test would report
        // it.
        dd_edge_t ab = dd_and(m, x[0], x[1]);
        r = dd_and(m, ab, x[2]);
        dd_deref(m, ab);
    } else if (text == "x0&!x1")
        r = dd_and(m, x[0], dd_not(x[1]));
    else if (text == "x0|x1")
        r = dd_or(m, x[0], x[1]);
    else if (text == "x0|x2")
        r = dd_or(m, x[0], x[2]);
    else if (text == "!x0|x2")
        r = dd_or(m, dd_not(x[0]), x[2]);
    else if (text == "x0^x1")
        r = dd_xor(m, x[0], x[1]);
    else if (text == "x0^x1^x2") {
        dd_edge_t ab = dd_xor(m, x[0], x[1]);
        r = dd_xor(m, ab, x[2]);
        dd_deref(m, ab);
    } else if (text == "ite(x0,x1,x2)")
        r = dd_ite(m, x[0], x[1], x[2]);
    else
        r = DD_NO_EDGE;
    for (int i = 0; i < 3; i++)
        dd_deref(m, x[i]);
    return r;
}

// Writes one word per cube, with one digit per variable in index order, whatever the level order
// is: 0 and 1 are literals, 2 is a variable missing from the path. The zero function gives an
// empty string.
std::string cubes_of(dd_manager_t* m, dd_edge_t f) {
    std::string text;
    dd_cube_gen_t* gen = dd_cube_gen_start(m, f);
    for (; dd_cube_gen_has_cube(gen); dd_cube_gen_next(gen)) {
        if (!text.empty()) text += " ";
        for (int i = 0; i < dd_var_count(m); i++)
            text += (char)('0' + dd_cube_gen_cube(gen)[i]);
    }
    dd_cube_gen_free(gen);
    return text;
}

TEST(BddStructure, DagSizesCountTheConstantAndShareComplements) {
    // The sizes include the constant node. x0^x1 needs just 3 because both children of the x0 node
    // are the same x1 node, once plain and once complemented; without complement edges it would
    // need two x1 nodes.
    struct {
        const char* formula;
        int size;
    } cases[] = {
        {"0", 1},     {"1", 1},      {"x0", 2},       {"x0&x1", 3},    {"x0|x1", 3},
        {"x0^x1", 3}, {"x0&!x1", 3}, {"x0&x1&x2", 4}, {"x0^x1^x2", 4}, {"ite(x0,x1,x2)", 4},
    };
    dd_manager_t* m = dd_manager_new(3);
    for (const auto& c : cases) {
        dd_edge_t f = formula(m, c.formula);
        EXPECT_EQ(dd_dag_size(m, f), c.size) << c.formula;
        // Negation only flips the mark on the edge, so the nodes reached, and with them the size,
        // stay the same.
        EXPECT_EQ(dd_dag_size(m, dd_not(f)), c.size) << c.formula;
        dd_deref(m, f);
    }
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// The digits follow variable indices while the sequence of cubes follows levels. For x0^x1 with x1
// on top, the else branch x1 = 0 comes first and needs x0 = 1, which gives 102 before 012; with x0
// on top the two swap.
TEST(BddStructure, CubesComeElseBranchFirst) {
    // order: "identity" or a level list (variable index at each level)
    struct {
        const char* formula;
        std::vector<int> index_at_level;
        const char* cubes;
    } cases[] = {
        {"0", {0, 1, 2}, ""},
        {"1", {0, 1, 2}, "222"},
        {"x0&!x1", {0, 1, 2}, "102"},
        {"x0|x1", {0, 1, 2}, "012 122"},
        {"x0^x1", {0, 1, 2}, "012 102"},
        {"!x0|x2", {0, 1, 2}, "022 121"},
        {"ite(x0,x1,x2)", {0, 1, 2}, "021 112"},
        {"x0|x2", {2, 0, 1}, "120 221"},
        {"x0^x1", {1, 0, 2}, "102 012"},
    };
    for (const auto& c : cases) {
        dd_manager_t* m = dd_manager_new(0);
        // create variables 0, 1, 2, each above the earlier ones that end
        // up below it
        std::vector<int> final_level(3);
        // Inverts the level list, so that final_level tells for each variable index the level it
        // has to reach.
        for (int l = 0; l < 3; l++)
            final_level[c.index_at_level[l]] = l;
        for (int index = 0; index < 3; index++) {
            // The insertion level is the number of existing variables that belong above the new
            // one. For the list {2, 0, 1} the final levels are 1, 2, 0: variable 0 goes in at
            // level 0, variable 1 at level 1, and variable 2 at level 0, pushing the others down.
            int level = 0;
            for (int earlier = 0; earlier < index; earlier++)
                level += final_level[earlier] < final_level[index];
            dd_deref(m, dd_new_var_at_level(m, level));
        }
        // Confirms the order first, since the expected cube strings mean nothing under another
        // one.
        for (int l = 0; l < 3; l++)
            ASSERT_EQ(dd_index_at_level(m, l), c.index_at_level[l]);
        dd_edge_t f = formula(m, c.formula);
        EXPECT_EQ(cubes_of(m, f), c.cubes) << c.formula;
        dd_deref(m, f);
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

// Random functions: the cubes are disjoint paths covering exactly f, and
// consecutive cubes first differ, in level order, by 0 then 1.
TEST(BddStructure, CubeEnumerationCoversFunctionInPathOrder) {
    // The fixed seed makes each run draw the same functions and orders, so a failing trial can be
    // repeated.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; trial++) {
        int n = 1 + (int)(rng() % 8);
        // Even trials use the natural variable order and odd ones a shuffled order, so that code
        // mixing up index and level is noticed.
        dd_manager_t* m = manager_with_order(rng, n, trial % 2);
        TruthTable table = tt_random(rng, n);
        dd_edge_t f = bdd_of(m, table);
        TruthTable covered = tt_const(n, false);
        std::vector<int> previous;
        int cubes = 0;
        dd_cube_gen_t* gen = dd_cube_gen_start(m, f);
        for (; dd_cube_gen_has_cube(gen); dd_cube_gen_next(gen)) {
            const int* cube = dd_cube_gen_cube(gen);
            std::vector<int> by_level(n);
            // Starts at the constant 1 and is narrowed by each literal of the cube; a variable
            // marked 2 leaves it unchanged, so a cube of nothing but 2s covers every assignment.
            TruthTable term = tt_const(n, true);
            for (int i = 0; i < n; i++) {
                by_level[dd_level_of_index(m, i)] = cube[i];
                if (cube[i] != 2) {
                    TruthTable lit = tt_var(n, i);
                    term = tt_and(term, cube[i] ? lit : tt_not(lit));
                }
            }
            ASSERT_TRUE(tt_and(covered, term).bits.none()) << "cubes overlap";
            covered = tt_or(covered, term);
            // Two paths that agree down to some level have reached the same node there. Their
            // first difference is therefore at a variable both of them test, and with the else
            // branch first it must go from 0 to 1, not from or to 2.
            if (!previous.empty()) {
                int level = 0;
                while (level < n && previous[level] == by_level[level])
                    level++;
                ASSERT_LT(level, n);
                EXPECT_EQ(previous[level], 0);
                EXPECT_EQ(by_level[level], 1);
            }
            previous = by_level;
            cubes++;
        }
        // Advancing a generator that has already run out must report 0 again instead of starting
        // over.
        EXPECT_EQ(dd_cube_gen_next(gen), 0);
        dd_cube_gen_free(gen);
        EXPECT_EQ(covered, table);
        // Only the zero function has no cube; the constant 1 has one, made of 2s alone.
        EXPECT_EQ(cubes == 0, table.bits.none());
        dd_deref(m, f);
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

TEST(BddStructure, NodeGeneratorGivesChildrenFirstElseChildFirst) {
    dd_manager_t* m = dd_manager_new(3);
    dd_edge_t f = formula(m, "ite(x0,x1,x2)");
    std::vector<int> indices;
    // Starting from a complemented edge checks that the generator hands out the nodes themselves,
    // without the mark of the edge it was given.
    dd_node_gen_t* gen = dd_node_gen_start(m, dd_not(f));
    for (; dd_node_gen_has_node(gen); dd_node_gen_next(gen)) {
        dd_edge_t node = dd_node_gen_node(gen);
        EXPECT_FALSE(dd_is_complement(node));
        indices.push_back(dd_index(m, node));
    }
    dd_node_gen_free(gen);
    // The else child x2 is finished before the then child x1, the constant below both comes ahead
    // of them, and the root x0 comes last.
    EXPECT_EQ(indices, (std::vector<int>{DD_CONSTANT_INDEX, 2, 1, 0}));
    dd_deref(m, f);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

TEST(BddStructure, RandomNodeEnumerationIsChildrenFirstAndComplete) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; trial++) {
        int n = 1 + (int)(rng() % 10);
        dd_manager_t* m = manager_with_order(rng, n, trial % 2);
        dd_edge_t f = bdd_of(m, tt_random(rng, n));
        // Holds the regular edges handed out so far. It serves to find repeats, to check that
        // children came earlier, and to compare the final count with the DAG size.
        std::set<dd_edge_t> seen;
        dd_node_gen_t* gen = dd_node_gen_start(m, f);
        dd_edge_t last = DD_NO_EDGE;
        for (; dd_node_gen_has_node(gen); dd_node_gen_next(gen)) {
            dd_edge_t node = dd_node_gen_node(gen);
            EXPECT_TRUE(seen.insert(node).second) << "node twice";
            if (!dd_is_constant(node)) {
                // A then-edge without a complement mark is what keeps the form canonical:
                // otherwise a function could be stored both as a node and as the complement of a
                // second node.
                EXPECT_FALSE(dd_is_complement(dd_raw_then(m, node))) << "complemented then-edge";
                EXPECT_TRUE(seen.count(dd_regular(dd_raw_then(m, node))));
                EXPECT_TRUE(seen.count(dd_regular(dd_raw_else(m, node))));
            }
            last = node;
        }
        dd_node_gen_free(gen);
        // With children first, the root has to be the last node. The generator gives regular
        // edges, so the mark on f is removed before comparing.
        EXPECT_EQ(last, dd_regular(f));
        EXPECT_EQ((int)seen.size(), dd_dag_size(m, f));
        dd_deref(m, f);
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

// The edge numbering against a plain recursive one: children first, the
// then-cofactor before the else-cofactor, a node once per phase, the
// constant 0 left out; the manager is left as it was.
int reference_number(dd_manager_t* m, dd_edge_t f, std::map<dd_edge_t, int>& numbers,
                     std::vector<dd_numbered_edge_t>& entries) {
    if (f == DD_ZERO)
        return -1;
    // The map is keyed by edge, complement mark included, so a node reached in both phases gets
    // two numbers.
    auto known = numbers.find(f);
    if (known != numbers.end())
        return known->second;
    dd_numbered_edge_t entry = {DD_CONSTANT_INDEX, -1, -1};
    // dd_then and dd_else give the cofactors of the edge, with its complement mark taken into
    // account, whereas the raw accessors give what the node stores. The phase is thus carried down
    // to the constants.
    if (f != DD_ONE) {
        entry.then_number = reference_number(m, dd_then(m, f), numbers, entries);
        entry.else_number = reference_number(m, dd_else(m, f), numbers, entries);
        entry.index = dd_index(m, f);
    }
    // The number is taken after both children have theirs, so it exceeds theirs and the root ends
    // up with the highest, entries.size() - 1.
    numbers[f] = (int)entries.size();
    entries.push_back(entry);
    return numbers[f];
}

TEST(BddStructure, EdgeNumberingIsChildrenFirstPerPhase) {
    std::mt19937 rng(17);
    for (int trial = 0; trial < 200; trial++) {
        int n = 1 + (int)(rng() % 9);
        dd_manager_t* m = manager_with_order(rng, n, trial % 2);
        dd_edge_t g = bdd_of(m, tt_random(rng, n));
        dd_edge_t h = bdd_of(m, tt_random(rng, n));
        /* both phases of shared nodes: g xor h reaches nodes as either */
        dd_edge_t f = dd_xor(m, g, h);
        // The constants are the border cases: DD_ONE gives a single entry without children and
        // DD_ZERO gives none, so a count of 0 is expected.
        for (dd_edge_t root : {f, dd_not(f), g, DD_ONE, DD_ZERO}) {
            std::map<dd_edge_t, int> numbers;
            std::vector<dd_numbered_edge_t> expected;
            reference_number(m, root, numbers, expected);
            // The array in got belongs to the test and is given back with dd_free_block, while
            // kept points to memory that stays with the manager and must not be freed here.
            dd_numbered_edge_t* got = nullptr;
            int count = dd_number_edges(m, root, &got);
            /* the same numbering in the memory the manager keeps */
            const dd_numbered_edge_t* kept = nullptr;
            int kept_count = dd_number_edges_kept(m, root, &kept);
            ASSERT_EQ(count, (int)expected.size()) << trial;
            ASSERT_EQ(kept_count, count) << trial;
            for (const dd_numbered_edge_t* numbering : {(const dd_numbered_edge_t*)got, kept}) {
                for (int i = 0; i < count; i++) {
                    EXPECT_EQ(numbering[i].index, expected[i].index) << trial << " " << i;
                    EXPECT_EQ(numbering[i].then_number, expected[i].then_number)
                        << trial << " " << i;
                    EXPECT_EQ(numbering[i].else_number, expected[i].else_number)
                        << trial << " " << i;
                }
            }
            dd_free_block(got);
            EXPECT_EQ(manager_violation(m), "");
        }
        for (dd_edge_t e : {f, g, h})
            dd_deref(m, e);
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

// The plain cheapest-path search over the recursive numbering: distances
// from the root in falling numbers, the first edge to reach an edge at its
// least distance kept; the variables of the path's then-edges from the
// constant 1 up, and the path's cost.
std::vector<int> reference_cheapest_path(dd_manager_t* m, dd_edge_t f,
                                         const std::vector<int>& costs, int else_cost,
                                         long long* cost) {
    std::map<dd_edge_t, int> numbers;
    std::vector<dd_numbered_edge_t> entries;
    reference_number(m, f, numbers, entries);
    int count = (int)entries.size();
    // LLONG_MAX marks an edge not reached yet, and from stays -1 at the root, which later ends the
    // walk back. f must not be DD_ZERO, because that has no entries and leaves no root to start
    // at.
    std::vector<long long> distance(count, LLONG_MAX);
    std::vector<int> from(count, -1);
    std::vector<bool> by_then(count, false);
    distance[count - 1] = 0;
    int one = -1;
    // A parent has a higher number than its children, so going down the numbers means that
    // distance[u] is final before it is passed on. One sweep is enough, even with negative costs.
    for (int u = count - 1; u >= 0; u--) {
        const dd_numbered_edge_t& entry = entries[u];
        if (entry.index == DD_CONSTANT_INDEX) {
            one = u;
            continue;
        }
        for (int side = 0; side < 2; side++) {
            // Side 0 is the then-edge, charged with its variable's cost, and side 1 the else-edge
            // with its flat cost. A child number of -1 is the constant 0, through which no
            // satisfying path runs.
            int child = side == 0 ? entry.then_number : entry.else_number;
            if (child < 0)
                continue;
            long long through = distance[u] + (side == 0 ? costs[entry.index] : else_cost);
            // The strict comparison lets the first edge win a tie. The kept search is compared
            // path for path, so using <= here would change which of several equally cheap paths is
            // expected.
            if (through < distance[child]) {
                distance[child] = through;
                from[child] = u;
                by_then[child] = side == 0;
            }
        }
    }
    *cost = distance[one];
    std::vector<int> path;
    // Walks back from the constant 1 to the root, which is why the variables come out bottom
    // first. Else-edges add to the cost but not to the list.
    for (int at = one; from[at] >= 0; at = from[at])
        if (by_then[at])
            path.push_back(entries[from[at]].index);
    return path;
}

// The kept cheapest-path search finds the plain search's path, ties and
// all, over a run of diagrams each without the previous path's cube (the
// way cutsets are excluded one after another), with the costs kept from
// call to call, changed, or dropped by a collection. Costs so large that
// the plain search could cut distances off are refused.
TEST(BddStructure, KeptCheapestPathIsThePlainSearchs) {
    struct cost_case {
        int low, high, else_cost;
    };
    /* narrow ranges tie often; negative costs and else-edges that cost;
       large costs whose sums pass what the kept costs hold */
    const std::vector<cost_case> cases = {{0, 2, 0},
                                          {1, 1, 0},
                                          {-3, 3, 0},
                                          {0, 5, 1},
                                          {2, 40, 0},
                                          {1 << 27, 1 << 29, 0},
                                          {1 << 29, (1 << 30) - 1, 0},
                                          {-(1 << 24), 1 << 29, 0}};
    std::mt19937 rng(29);
    int compared = 0;
    for (int trial = 0; trial < 300; trial++) {
        const cost_case& c = cases[trial % cases.size()];
        int n = 1 + (int)(rng() % 9);
        dd_manager_t* m = manager_with_order(rng, n, trial % 2);
        std::vector<int> costs(n);
        // Draws from low to high, both included: -3 and 3 give a remainder modulo 7 and thus seven
        // possible costs.
        for (int& cost : costs)
            cost = c.low + (int)(rng() % (unsigned)(c.high - c.low + 1));
        dd_edge_t g = bdd_of(m, tt_random(rng, n));
        dd_edge_t h = bdd_of(m, tt_random(rng, n));
        dd_edge_t f = dd_or(m, g, h);
        dd_deref(m, g);
        dd_deref(m, h);
        // Stops at the constants, as DD_ZERO has no path left to search for and DD_ONE has no
        // variable to exclude.
        for (int step = 0; step < 8 && f != DD_ZERO && f != DD_ONE; step++) {
            long long cost;
            std::vector<int> expected = reference_cheapest_path(m, f, costs, c.else_cost, &cost);
            std::vector<int> got(n);
            int length = dd_cheapest_path_kept(m, f, costs.data(), n, c.else_cost, got.data());
            // Adds up, per variable, how far the cheaper of its two edges can go below zero. Costs
            // {-3, 2} with an else cost of 0 give 3; without negative costs the sum is 0 and the
            // bound below rests on the path's cost alone.
            long long negative = 0;
            for (int i = 0; i < n; i++)
                negative -= std::min({0, costs[i], c.else_cost});
            // At this bound the kept search must answer -1 instead of a path. Two then-edges of 1
            // << 29 each already add up to 1 << 30 and are refused, whereas one alone is accepted.
            if (cost + 3 * negative >= (1LL << 30)) {
                EXPECT_EQ(length, -1) << trial;
            } else {
                // Has to be fatal: a negative length passed on to resize would turn into a huge
                // unsigned size.
                ASSERT_GE(length, 0) << trial;
                got.resize(length);
                EXPECT_EQ(got, expected) << trial << " " << step;
                compared++;
            }
            /* the next diagram: the path's cube excluded */
            dd_edge_t cube = DD_ONE;
            dd_ref(m, cube);
            // The cube holds just the then-variables, so excluding it removes every assignment
            // that has all of them at 1, whatever the others are. An empty path leaves the cube at
            // DD_ONE and the rest at DD_ZERO, which ends the run.
            for (int index : expected) {
                dd_edge_t var = dd_var(m, index);
                dd_edge_t next = dd_and(m, cube, var);
                dd_deref(m, var);
                dd_deref(m, cube);
                cube = next;
            }
            dd_edge_t rest = dd_and(m, f, dd_not(cube));
            dd_deref(m, cube);
            dd_deref(m, f);
            f = rest;
            // After the collection the next search has to rebuild whatever costs it kept, and
            // after the changed cost it must not answer from the old ones. Both come in mid-run,
            // so that steps before and after them are compared as well.
            if (step == 3)
                dd_collect_garbage(m);
            if (step == 5)
                costs[rng() % n] += 1;
        }
        /* costs missing */
        if (f != DD_ZERO && f != DD_ONE) {
            // One cost fewer than there are variables has to be refused, even when the diagram
            // does not test the last variable.
            std::vector<int> room(n);
            EXPECT_EQ(dd_cheapest_path_kept(m, f, costs.data(), n - 1, c.else_cost, room.data()),
                      -1);
        }
        dd_deref(m, f);
        EXPECT_EQ(manager_violation(m), "");
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
    // Makes sure that enough paths were really compared, since refused searches and constant
    // functions would otherwise let the test pass while checking little.
    EXPECT_GT(compared, 300);

    /* x0 x1 x2 x3 x4 + x0' x4: the then-side of x0 costs four costly
       then-edges, more than a kept cost holds, the else-side one cheap one */
    dd_manager_t* m = manager_with_order(rng, 5, false);
    dd_edge_t f = DD_ONE;
    dd_ref(m, f);
    for (int index = 0; index < 5; index++) {
        dd_edge_t var = dd_var(m, index);
        dd_edge_t next = dd_and(m, f, var);
        dd_deref(m, var);
        dd_deref(m, f);
        f = next;
    }
    dd_edge_t first = dd_var(m, 0), last = dd_var(m, 4);
    dd_edge_t other = dd_and(m, dd_not(first), last);
    dd_edge_t g = dd_or(m, f, other);
    for (dd_edge_t e : {first, last, other, f})
        dd_deref(m, e);
    // Through the then-side of x0 the path costs 3 * ((1 << 30) - 1) + 5 = 3221225474, and through
    // the else-side 0 + 5 = 5. The search must drop the costly side without refusing the whole
    // diagram, and the path found is x4 alone.
    std::vector<int> costs = {0, (1 << 30) - 1, (1 << 30) - 1, (1 << 30) - 1, 5};
    long long cost;
    std::vector<int> expected = reference_cheapest_path(m, g, costs, 0, &cost);
    std::vector<int> got(5);
    got.resize(dd_cheapest_path_kept(m, g, costs.data(), 5, 0, got.data()));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected, std::vector<int>{4});
    dd_deref(m, g);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// The same function built two ways is the same edge; complementing is
// free and exact.
TEST(BddStructure, EachFunctionHasOneEdge) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 300; trial++) {
        int n = 1 + (int)(rng() % 8);
        dd_manager_t* m = manager_with_order(rng, n, trial % 2);
        TruthTable table = tt_random(rng, n);
        // One edge comes from if-then-else over cofactors, the other from ANDs and ORs over
        // minterms. Comparing the edges themselves, not their truth tables, is what tests that
        // equal functions share one node.
        dd_edge_t by_shannon = bdd_of(m, table);
        dd_edge_t by_minterms = bdd_of_minterms(m, table);
        EXPECT_EQ(by_shannon, by_minterms);
        EXPECT_EQ(dd_not(dd_not(by_shannon)), by_shannon);
        dd_edge_t negated = dd_xor(m, by_shannon, DD_ONE);
        EXPECT_EQ(negated, dd_not(by_shannon));
        // Negates a second time by selecting 0 where the negated function holds and 1 elsewhere,
        // so an operation, not a flipped mark, must lead back to the first edge.
        dd_edge_t back = dd_ite(m, negated, DD_ZERO, DD_ONE);
        EXPECT_EQ(back, by_shannon);
        EXPECT_EQ(manager_violation(m), "");
        // Several of these edges are equal, yet each result came with its own reference, so each
        // is released separately.
        for (dd_edge_t e : {by_shannon, by_minterms, negated, back})
            dd_deref(m, e);
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

TEST(BddStructure, ConstantsAndAccessors) {
    dd_manager_t* m = dd_manager_new(2);
    EXPECT_EQ(DD_ZERO, dd_not(DD_ONE));
    for (dd_edge_t constant : {DD_ONE, DD_ZERO}) {
        EXPECT_TRUE(dd_is_constant(constant));
        EXPECT_EQ(dd_index(m, constant), DD_CONSTANT_INDEX);
        EXPECT_EQ(dd_level(m, constant), DD_CONSTANT_INDEX);
        EXPECT_EQ(dd_dag_size(m, constant), 1);
    }
    dd_edge_t a = dd_var(m, 0), b = dd_var(m, 1);
    dd_edge_t f = dd_and(m, dd_not(a), b); // NOT (a OR NOT b): stored complemented
    EXPECT_EQ(dd_index(m, f), 0);
    EXPECT_EQ(dd_then(m, f), DD_ZERO);
    EXPECT_EQ(dd_else(m, f), b);
    EXPECT_EQ(dd_is_complement(f), 1);
    // The stored node is a OR NOT b, whose then-child is the constant 1. Storing f directly would
    // need DD_ZERO, a complemented edge, as then-child, so the mark moves to the edge leading to
    // the node and both raw children are the opposites of f's cofactors.
    EXPECT_EQ(dd_raw_then(m, f), DD_ONE);
    EXPECT_EQ(dd_raw_else(m, f), dd_not(b));
    EXPECT_EQ(dd_then(m, a), DD_ONE);
    EXPECT_EQ(dd_else(m, a), DD_ZERO);
    for (dd_edge_t e : {a, b, f})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

} // namespace

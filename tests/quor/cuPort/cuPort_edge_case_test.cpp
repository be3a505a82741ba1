// Edge cases of the BDD interface: complements and phases, constants,
// variable limits, quantification by arrays, tests on constants, counts,
// sizes, array lengths, live-node counts and saturated references.
#include <cmath>

#include "bdd/bdd_internal.h"
#include "cuPort_test_support.h"

namespace {

TEST(BddInterface, ComplementsAndPhases) {
    bdd_manager_t* mgr = bdd_start(2);
    bdd_t* a = bdd_get_variable(mgr, 0);
    bdd_t* b = bdd_get_variable(mgr, 1);
    bdd_t* f = bdd_xor(a, b);
    bdd_t* not_f = bdd_not(f);
    bdd_t* again = bdd_not(not_f);
    EXPECT_TRUE(bdd_equal(again, f));
    EXPECT_FALSE(bdd_equal(not_f, f));
    /* or with both phases 0 is the complement of the conjunction */
    bdd_t* both = bdd_and(a, b, 1, 1);
    bdd_t* neither = bdd_or(a, b, 0, 0);
    bdd_t* complement = bdd_not(both);
    EXPECT_TRUE(bdd_equal(neither, complement));
    for (bdd_t* h : {a, b, f, not_f, again, both, neither, complement})
        bdd_free(h);
    // No collection runs before this check, so the count must fall to 0 from the frees alone: a
    // single handle left out of the loop would show up here.
    EXPECT_EQ(bdd_read_node_count(mgr), 0);
    bdd_end(mgr);
}

TEST(BddInterface, Constants) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* one = bdd_one(mgr);
    bdd_t* zero = bdd_zero(mgr);
    bdd_t* x = bdd_get_variable(mgr, 1);
    bdd_t* not_x = bdd_not(x);
    for (bdd_t* constant : {one, zero}) {
        // 65535 lies above 65533, the largest id a variable can get, so a constant's id and level
        // cannot be mistaken for those of a variable.
        EXPECT_EQ(bdd_top_var_id(constant), 65535);
        EXPECT_EQ(bdd_top_var_level(mgr, constant), 65535);
        bdd_t* top = bdd_top_var(constant);
        EXPECT_TRUE(bdd_equal(top, constant));
        bdd_free(top);
    }
    /* the tautology test with phase 0 holds for zero alone */
    struct {
        // Each row holds a function and the results expected for phase 1 and phase 0. A function
        // that is not constant, such as x or its complement, gives 0 for both.
        bdd_t* f;
        int phase_1, phase_0;
    } tautologies[] = {{one, 1, 0}, {zero, 0, 1}, {x, 0, 0}, {not_x, 0, 0}};
    for (const auto& t : tautologies) {
        EXPECT_EQ(bdd_is_tautology(t.f, 1), t.phase_1);
        EXPECT_EQ(bdd_is_tautology(t.f, 0), t.phase_0);
    }
    bdd_t* top = bdd_top_var(not_x);
    // The top variable comes back as the plain variable, even when the function is its complement.
    EXPECT_TRUE(bdd_equal(top, x));
    EXPECT_EQ(bdd_top_var_id(not_x), 1);
    for (bdd_t* h : {one, zero, x, not_x, top})
        bdd_free(h);
    bdd_end(mgr);
}

TEST(BddInterface, VariableLimits) {
    bdd_manager_t* mgr = bdd_start(0);
    // The manager has no variables yet, so there is no variable 0 to insert after.
    EXPECT_EQ(bdd_create_variable_after(mgr, 0), nullptr);
    // Asking for an id creates the ones below it too: 65533 takes the count from 0 to 65534, which
    // fills the manager.
    bdd_t* last = bdd_get_variable(mgr, 65533);
    // Stops the test on null, since the lines below use this handle.
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(bdd_num_vars(mgr), 65534);
    EXPECT_EQ(bdd_top_var_id(last), 65533);
    EXPECT_EQ(bdd_get_variable(mgr, 65534), nullptr);
    EXPECT_EQ(bdd_create_variable(mgr), nullptr);
    EXPECT_EQ(bdd_create_variable_after(mgr, 65534), nullptr);
    EXPECT_EQ(bdd_create_variable_after(mgr, -1), nullptr);
    // The failed requests above must not have added a variable.
    EXPECT_EQ(bdd_num_vars(mgr), 65534);
    bdd_free(last);
    bdd_end(mgr);
}

TEST(BddInterface, VariablesAfterOthers) {
    bdd_manager_t* mgr = bdd_start(3);
    // The new variable takes the next free id, 3, but sits at level 1, right below variable 0. Ids
    // therefore stop matching levels from here on.
    bdd_t* below_0 = bdd_create_variable_after(mgr, 0);
    // The argument is an id, not a level. Variable 2 has moved down to level 3, so the new id 4
    // lands at level 4; counting from level 2 would have put it above variable 2.
    bdd_t* below_2 = bdd_create_variable_after(mgr, 2);
    bdd_t* at_bottom = bdd_create_variable(mgr);
    /* levels: 0, 3, 1, 2, 4, 5 */
    const int order[] = {0, 3, 1, 2, 4, 5};
    for (int level = 0; level < 6; level++)
        EXPECT_EQ(bdd_get_id_from_level(mgr, level), order[level]);
    EXPECT_EQ(bdd_get_id_from_level(mgr, 6), -1);
    EXPECT_EQ(bdd_top_var_level(mgr, below_0), 1);
    EXPECT_EQ(bdd_top_var_id(at_bottom), 5);
    // Six variables exist, so index 7 creates ids 6 and 7 and brings the count to 8.
    bdd_t* by_index = bdd_var_with_index(mgr, 7);
    EXPECT_EQ(bdd_num_vars(mgr), 8);
    EXPECT_EQ(bdd_top_var_id(by_index), 7);
    for (bdd_t* h : {below_0, below_2, at_bottom, by_index})
        bdd_free(h);
    bdd_end(mgr);
}

TEST(BddInterface, QuantifyingOverArrays) {
    // The fixed seed gives the same table on each run, so a failure can be repeated.
    std::mt19937 rng(44);
    bdd_manager_t* mgr = bdd_start(5);
    TruthTable table = tt_random(rng, 5);
    bdd_t* f = handle_of(mgr, table);
    bdd_t* x1 = bdd_get_variable(mgr, 1);
    bdd_t* x3 = bdd_get_variable(mgr, 3);
    array_t* none = array_of({});
    // The array is unsorted and names x3 twice. The result must still match quantifying over the
    // set {1, 3}.
    array_t* twice = array_of({x3, x1, x3});
    bdd_t* copy = bdd_smooth(f, none);
    EXPECT_TRUE(bdd_equal(copy, f));
    bdd_t* smoothed = bdd_smooth(f, twice);
    EXPECT_EQ(table_of(smoothed, 5), tt_exist(table, {1, 3}));
    /* implication of an empty array: the truth of g_phase */
    EXPECT_EQ(bdd_leq_array(f, none, 1, 1), 1);
    EXPECT_EQ(bdd_leq_array(f, none, 1, 0), 0);
    // The handles are freed by name, once each: going through the array would free x3 twice.
    for (bdd_t* h : {f, x1, x3, copy, smoothed})
        bdd_free(h);
    array_free(none);
    array_free(twice);
    EXPECT_EQ(bdd_read_node_count(mgr), 0);
    bdd_end(mgr);
}

TEST(BddInterface, CountsAndSizes) {
    bdd_manager_t* mgr = bdd_start(70);
    bdd_t* one = bdd_one(mgr);
    for (int n : {0, 3, 70}) {
        std::vector<int> indices;
        for (int i = 0; i < n; i++)
            indices.push_back(i);
        array_t* vars = variables(mgr, indices);
        // 2^70 does not fit a 64-bit integer, but a double holds any power of two in its range
        // exactly, so an exact comparison works. With n = 0 the count is 1.
        EXPECT_EQ(bdd_count_onset(one, vars), std::ldexp(1.0, n)) << n;
        free_handles(vars);
    }
    bdd_t* a = bdd_get_variable(mgr, 4);
    bdd_t* b = bdd_get_variable(mgr, 9);
    bdd_t* both = bdd_and(a, b, 1, 1);
    bdd_t* either = bdd_xor(a, b);
    EXPECT_EQ(bdd_size(both), 3);
    // The constant counts as one node, and both cofactors of the exclusive or share a single node
    // for b, one of them complemented. That makes a, b and the constant: 3.
    EXPECT_EQ(bdd_size(either), 3);
    EXPECT_EQ(bdd_size(one), 1);
    for (bdd_t* h : {one, a, b, both, either})
        bdd_free(h);
    bdd_end(mgr);
}

TEST(BddInterface, PairwiseOperationsNeedEqualLengths) {
    bdd_manager_t* mgr = bdd_start(3);
    array_t* two = variables(mgr, {0, 1});
    array_t* three = variables(mgr, {0, 1, 2});
    struct {
        array_t* (*op)(bdd_manager_t*, array_t*, array_t*);
        const char* message;
    } cases[] = {
        {bdd_pairwise_and, "bdd_pairwise_and: Arrays of different lengths.\n"},
        {bdd_pairwise_or, "bdd_pairwise_or: Arrays of different lengths.\n"},
        {bdd_pairwise_xor, "bdd_pairwise_xor: Arrays of different lengths.\n"},
    };
    for (const auto& c : cases) {
        // Starts as a non-null dummy that is never dereferenced, so the null check below proves
        // that the operation itself returned null.
        array_t* result = reinterpret_cast<array_t*>(1);
        EXPECT_EQ(stderr_of([&] { result = c.op(mgr, two, three); }), c.message);
        EXPECT_EQ(result, nullptr);
    }
    free_handles(two);
    free_handles(three);
    bdd_end(mgr);
}

TEST(BddInterface, LiveNodesLeaveOutTheManagersOwnVariableNodes) {
    bdd_manager_t* mgr = bdd_start(6);
    EXPECT_EQ(bdd_read_node_count(mgr), 0);
    bdd_t* a = bdd_get_variable(mgr, 0);
    bdd_t* b = bdd_get_variable(mgr, 3);
    bdd_t* f = bdd_and(a, b, 1, 0); // a AND NOT b: its node and b's
    // f keeps the nodes it needs alive, so the handles of its operands can go first.
    bdd_free(a);
    bdd_free(b);
    // The node of b counts now because f refers to it, although the six variables alone gave 0
    // above.
    EXPECT_EQ(bdd_read_node_count(mgr), 2);
    EXPECT_EQ(bdd_check_zero_ref(mgr), 2);
    bdd_free(f);
    dd_collect_garbage(mgr);
    EXPECT_EQ(bdd_read_node_count(mgr), 0);
    bdd_end(mgr);
}

TEST(BddInterface, SaturatedReferencesKeepANodeForGood) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* a = bdd_get_variable(mgr, 0);
    bdd_t* b = bdd_get_variable(mgr, 1);
    bdd_t* f = bdd_or(a, b, 1, 1);
    bdd_t* g = bdd_and(a, b, 1, 1);
    // The edge is saved now because the handle f is freed before its node is inspected.
    dd_edge_t kept = edge_of(f);
    std::vector<bdd_t*> copies;
    // Enough references to push the count to its saturated value, from which later frees no longer
    // lower it.
    for (int i = 0; i < 70000; i++)
        copies.push_back(bdd_dup(f));
    for (bdd_t* h : copies)
        bdd_free(h);
    // With these, each handle taken has been given back, so only saturation can keep a node
    // through the collection.
    for (bdd_t* h : {a, b, f, g})
        bdd_free(h);
    dd_collect_garbage(mgr);
    /* f's node stays, with b's below it; g's went */
    EXPECT_EQ(bdd_read_node_count(mgr), 2);
    EXPECT_EQ(dd_node(mgr, kept)->ref, DD_REF_SATURATED);
    bdd_end(mgr);
}

TEST(BddInterface, HookWordsStartEmptyAndStay) {
    bdd_manager_t* first = bdd_start(2);
    bdd_manager_t* second = bdd_start(2);
    bdd_external_hooks_t* hooks = bdd_get_external_hooks(first);
    EXPECT_EQ(hooks->network, nullptr);
    EXPECT_EQ(hooks->unused1, nullptr);
    EXPECT_EQ(hooks->unused2, nullptr);
    int info;
    // Only the address of info matters, as the test never reads through it.
    hooks->network = &info;
    // Creating a variable changes the manager between the write and the read, and the stored word
    // must survive that.
    bdd_t* x = bdd_create_variable(first);
    EXPECT_EQ(bdd_get_external_hooks(first)->network, &info);
    // The words belong to one manager each, so the write to the first must not show in the second.
    EXPECT_EQ(bdd_get_external_hooks(second)->network, nullptr);
    EXPECT_EQ(bdd_get_manager(x), first);
    EXPECT_EQ(bdd_get_free(x), 0);
    EXPECT_EQ(bdd_get_package_name(), 2);
    bdd_free(x);
    bdd_end(first);
    bdd_end(second);
}

} // namespace

// Region selection by minimum-cost cutsets and the restructuring engine's
// pass: the minimum-cost assignment, the costs, the attempts at falling
// targets, the clean-up and order of the chosen nodes, the slack gap, the
// pinned required times and the saved network of a failed selection.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "cuPort/cuPort.h"
#include "io/io.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using speed_test::network_of_blif;
using speed_test::network_ptr;
using speed_test::node_named;
using speed_test::options_for;
using speed_test::read_fixture;

// The initialiser runs with the other globals, before a test body starts; the value itself is not
// read again in these tests.
const bool started = quor_test::start_environment_once();

// Looks the transform up by name so that the tests do not depend on its place in the table.
// Callers index saving and area with the result directly, so the name must be one the table holds;
// -1 is no usable slot.
int index_of(const char* name) {
    for (int i = 0; i < SP_NUM_LOCAL_TRANS; i++)
        if (std::string(local_transforms[i].name) == name)
            return i;
    return -1;
}

// Three variables standing for three nodes of their own.
struct selection_space {
    // Members are initialised in the order they are declared, so the manager and the table exist
    // before the constructor body uses them.
    bdd_manager_t* manager = bdd_start(3);
    st_table_t* variables = st_init_table(st_ptrcmp, st_ptrhash);
    node_t* nodes[3];
    bdd_t* vars[3];
    selection_space() {
        for (int i = 0; i < 3; i++) {
            nodes[i] = node_alloc();
            vars[i] = bdd_get_variable(manager, i);
            // The key is the variable's index itself, cast to a pointer, and not an address; the
            // table maps BDD variable i to nodes[i].
            st_insert(variables, (char*)(intptr_t)i, (char*)nodes[i]);
        }
    }
    // The BDDs go before the manager that made them. A test must likewise free its own BDDs before
    // the space leaves scope.
    ~selection_space() {
        for (int i = 0; i < 3; i++) {
            bdd_free(vars[i]);
            node_free(nodes[i]);
        }
        st_free_table(variables);
        bdd_end(manager);
    }
    // Translates the picked nodes back to variable indices, so that a test can compare sets. A
    // null result and an empty array both give an empty set, so a test that must tell them apart
    // calls nsp_best_selection itself.
    std::set<int> chosen(bdd_t* f, std::vector<int> costs, int* total) {
        // The costs are taken by value because the call wants a plain int pointer; costs[k] is the
        // price of variable k.
        array_t* picked = nsp_best_selection(f, variables, costs.data(), 0, total);
        std::set<int> indices;
        for (int i = 0; picked && i < array_length(picked); i++)
            for (int k = 0; k < 3; k++)
                if (array_item(node_t*, picked, i) == nodes[k])
                    indices.insert(k);
        if (picked)
            array_free(picked);
        return indices;
    }
};

TEST(RegionSelection, MinimumCostAssignments) {
    selection_space space;
    int total = -1;
    bdd_t* zero = bdd_zero(space.manager);
    // The zero function has no satisfying assignment, which is reported as null and not as an
    // empty array.
    EXPECT_EQ(nsp_best_selection(zero, space.variables, nullptr, 0, &total), nullptr);
    bdd_free(zero);
    bdd_t* one = bdd_one(space.manager);
    // The constant one holds with no variable set, so the answer is an array of length zero that
    // still has to be freed.
    array_t* empty = nsp_best_selection(one, space.variables, nullptr, 0, &total);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(array_length(empty), 0);
    array_free(empty);
    bdd_free(one);

    // x0 or x1. With costs 3 and 5 the cheaper x0 wins with total 3; with 7 and 5 it is x1 with
    // total 5. x2 costs only 1 but is not in the function, so it must not turn up in either
    // answer.
    bdd_t* either = bdd_or(space.vars[0], space.vars[1], 1, 1);
    EXPECT_EQ(space.chosen(either, {3, 5, 1}, &total), (std::set<int>{0}));
    EXPECT_EQ(total, 3);
    EXPECT_EQ(space.chosen(either, {7, 5, 1}, &total), (std::set<int>{1}));
    EXPECT_EQ(total, 5);
    bdd_free(either);
}

TEST(RegionSelection, FewestNodesFirstWithTheObjective) {
    /* x0 alone (area 10) or x1 and x2 together (area 1 each) */
    selection_space space;
    bdd_t* pair = bdd_and(space.vars[1], space.vars[2], 1, 1);
    bdd_t* f = bdd_or(space.vars[0], pair, 1, 1);
    // amax is the largest of the areas used below and n the number of candidates; both go into
    // every cost.
    int n = 3, amax = 10, total;
    for (int objective : {1, 0}) {
        std::vector<int> costs;
        for (int area : {10, 1, 1})
            costs.push_back(sp_selection_cost(area, amax, n, objective));
        // With the objective set, the single node x0 wins in spite of its area of 10. Without it
        // the pair wins, as its areas add up to 2.
        std::set<int> expected = objective ? std::set<int>{0} : std::set<int>{1, 2};
        EXPECT_EQ(space.chosen(f, costs, &total), expected) << objective;
    }
    bdd_free(f);
    bdd_free(pair);
}

// Weight records of every critical internal node with "noalg" as best and
// the given saving (and guaranteed saving), regions attached.
st_table_t* noalg_records(network_t* network, speed_options_t* options, double saving,
                          double area) {
    // The order matters: the trace computes the delays, then the threshold is set in the options,
    // and speed_critical below is asked with those options.
    delay_trace(network, options->model);
    set_speed_thresh(network, options);
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL || !speed_critical(node, options))
            continue;
        weight_info_t* w = new_weight_info(SP_NUM_LOCAL_TRANS);
        w->collapse_net = sp_get_network_to_collapse(node, options, &w->dup_area);
        w->best = index_of("noalg");
        // Only the slot of the best transform is filled; saving and area are indexed by w->best,
        // so a test that changes best must also fill the new slot.
        w->saving[w->best] = saving;
        w->area[w->best] = area;
        w->eps = saving;
        w->eps_set = 1;
        w->crit_slack = options->crit_slack;
        // A node for which new_speed_is_fanout_po gives 1 gets can_invert 0, and one for which it
        // gives 0 gets 1.
        w->can_invert = 1 - new_speed_is_fanout_po(node);
        // The table is keyed by node pointer and holds the record itself, so a test that looks a
        // record up and writes to it changes what the engine reads. The caller releases it all
        // with new_free_weight_info.
        st_insert(weights, (char*)node, (char*)w);
    }
    return weights;
}

TEST(RegionSelection, TheUnitModelTakesTheFirstCutsetUntried) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    st_table_t* weights = noalg_records(network.get(), &options, 2.0, 1.0);
    array_t* chosen = new_speed_select_xform(network.get(), &options, weights, 1.0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_GT(array_length(chosen), 0);
    st_generator_t* walk = st_init_gen(weights);
    char *key, *value;
    // A null best_net in every record shows that no trial network was kept for a node.
    while (st_gen(walk, &key, &value))
        EXPECT_EQ(((weight_info_t*)value)->best_net, nullptr);
    st_free_gen(walk);
    array_free(chosen);
    new_free_weight_info(weights);
}

TEST(RegionSelection, FailingTrialsHalveTheTargetAndTheCheapestIsReturned) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    // One cut allows at most two trials per attempt, which the count at the end of the test relies
    // on.
    options.num_cuts = 1;
    options.debug = 2;
    /* noalg changes nothing: every trial fails */
    st_table_t* weights = noalg_records(network.get(), &options, 2.0, 1.0);
    array_t* chosen = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          // The start of 0.16 fixes the expected list: halving gives 0.08, 0.04,
                          // 0.02 and 0.01, and no further reduction may be printed.
                          chosen = new_speed_select_xform(network.get(), &options, weights, 0.16);
                      }).first;
    // A cutset comes back even though no trial improved anything.
    ASSERT_NE(chosen, nullptr);
    EXPECT_GT(array_length(chosen), 0);
    std::regex reducing("REDUCING THRESHOLD TO ([0-9.]+)\n");
    std::vector<std::string> targets;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), reducing);
         it != std::sregex_iterator(); ++it)
        targets.push_back((*it)[1]);
    EXPECT_EQ(targets, (std::vector<std::string>{"0.08", "0.04", "0.02", "0.01"})) << out;

    /* at most num_cuts + 1 trials per attempt */
    size_t at = 0;
    // Cuts the trace at each REJECTING and counts the trial messages in each piece. The piece
    // after the last REJECTING is checked too, before the loop ends.
    while (true) {
        size_t end = out.find("REJECTING", at);
        std::string attempt =
            out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int trials = 0;
        for (size_t p = attempt.find("check; IMPROVEMENT"); p != std::string::npos;
             p = attempt.find("check; IMPROVEMENT", p + 1))
            trials++;
        EXPECT_LE(trials, 2);
        if (end == std::string::npos)
            break;
        // One past the start of the match, so that the next find cannot return the same REJECTING.
        at = end + 1;
    }
    array_free(chosen);
    new_free_weight_info(weights);
}

// The selection under node limits from one node up: a limit its BDDs stay
// under changes nothing; one they pass ends the search with the cutset
// chosen so far, none when the first attempt passes it.
TEST(RegionSelection, ANodeLimitEndsTheSearchWithTheCutsetChosenSoFar) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    options.num_cuts = 50; /* each exclusion can grow the open function */
    options.debug = 2;
    st_table_t* weights = noalg_records(network.get(), &options, 2.0, 1.0);
    struct selection_t {
        std::string out;
        std::vector<std::string> names;
        bool stopped() const { return out.find("SELECTION OVER") != std::string::npos; }
    };
    // Runs one selection under the given limit and puts the global limit back afterwards. All runs
    // share the same weight records, so comparing them is only meaningful because a run must not
    // influence the next.
    auto select = [&](long limit) {
        long kept = new_speed_selection_node_limit;
        new_speed_selection_node_limit = limit;
        array_t* chosen = nullptr;
        selection_t s;
        s.out = quor_test::quor_streams_of([&] {
                    chosen = new_speed_select_xform(network.get(), &options, weights, 0.16);
                }).first;
        new_speed_selection_node_limit = kept;
        // Holds for a stopped search as well: it returns an empty array, not null.
        EXPECT_NE(chosen, nullptr) << limit;
        for (int i = 0; chosen && i < array_length(chosen); i++)
            s.names.push_back(node_name(array_item(node_t*, chosen, i)));
        if (chosen)
            array_free(chosen);
        return s;
    };
    // Limit 0 stands for no limit here and gives the trace and cutset that the later runs are
    // compared with.
    selection_t unlimited = select(0);
    ASSERT_FALSE(unlimited.stopped()) << unlimited.out;
    ASSERT_FALSE(unlimited.names.empty());

    // A limit of one node is passed in the first attempt, before a trial is made, so there is
    // neither a cutset nor a trial message.
    selection_t least = select(1);
    EXPECT_TRUE(least.stopped()) << least.out;
    EXPECT_TRUE(least.names.empty());
    EXPECT_EQ(least.out.find("check; IMPROVEMENT"), std::string::npos) << least.out;

    bool kept_a_cutset = false;
    for (long limit = 2; limit <= 100; limit++) {
        selection_t limited = select(limit);
        if (!limited.stopped()) {
            // The whole trace is compared, not just the result, so a limit that is not reached may
            // not alter a single step of the search.
            EXPECT_EQ(limited.out, unlimited.out) << limit;
            EXPECT_EQ(limited.names, unlimited.names) << limit;
            continue;
        }
        /* stopped after a trial: that trial's cutset is kept */
        bool tried = limited.out.find("check; IMPROVEMENT") != std::string::npos;
        // Checked in both directions: a trial before the stop must leave a cutset, and without a
        // trial there must be none.
        EXPECT_EQ(tried, !limited.names.empty()) << limit << "\n" << limited.out;
        kept_a_cutset = kept_a_cutset || tried;
    }
    // Without this the loop could pass with no limit that stops the search after a trial, and the
    // kept cutset would go untested.
    EXPECT_TRUE(kept_a_cutset);
    new_free_weight_info(weights);
}

// speed_up under small node limits ends and keeps the network's function.
TEST(RegionSelection, SpeedUpUnderANodeLimitKeepsTheFunction) {
    for (long limit : {1L, 110L, 130L, 160L, 200L, 300L, 0L}) {
        network_ptr network = network_of_blif(read_fixture("adder8.blif"));
        // Copied before the command runs, because speed_up changes the network it is given.
        network_ptr original(network_dup(network.get()), network_free);
        long kept = new_speed_selection_node_limit;
        new_speed_selection_node_limit = limit;
        // The command takes the address of the pointer and may put another network there, so the
        // smart pointer gives up ownership first and takes back whatever current holds afterwards.
        network_t* current = network.release();
        int status = -1;
        quor_test::quor_streams_of(
            [&] { status = com_execute(&current, "speed_up -m unit-fanout"); });
        network.reset(current);
        new_speed_selection_node_limit = kept;
        EXPECT_EQ(status, 0) << limit;
        EXPECT_EQ(ntbdd_verify_network(network.get(), original.get(), 0, 1), 1)
            << limit << error_string();
    }
}

TEST(RegionSelection, ReorderingDropsSpuriousNodesAndPutsRequiredTypeFirst) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.debug = 1;
    st_table_t* weights = noalg_records(network.get(), &options, 2.0, 1.0);
    node_t* n2 = network_find_node(network.get(), "n2");
    node_t* n3 = network_find_node(network.get(), "n3");
    node_t* n4 = network_find_node(network.get(), "n4");
    node_t* n5 = network_find_node(network.get(), "n5");
    // The output node "o" only passes on its single fanin, so that fanin is the last gate of the
    // chain.
    node_t* root = node_get_fanin(node_named(network.get(), "o"), 0);
    /* n5 saves nothing; n4 lies within the root's region of distance 3 */
    weight_info_t* w5;
    // The lookup yields the record in the table, so clearing the saving below is seen by the
    // reordering.
    st_lookup(weights, (char*)n5, (char**)&w5);
    w5->saving[w5->best] = 0.0;
    array_t* selection = array_make(node_t*, 0);
    for (node_t* node : {n2, root, n5})
        array_store_last(node_t*, selection, node);
    std::string out = quor_test::quor_streams_of([&] {
                          speed_reorder_cutset(&options, weights, &selection);
                      }).first;
    // Of the three nodes only n5 is dropped. n2 was stored first but comes out behind the root.
    ASSERT_EQ(array_length(selection), 2);
    EXPECT_EQ(array_item(node_t*, selection, 0), root);
    EXPECT_EQ(array_item(node_t*, selection, 1), n2);
    EXPECT_NE(out.find("NOTE: 1 spurious nodes deleted from cut\n"), std::string::npos) << out;
    array_free(selection);

    /* a node inside another's region whose every path ends there goes */
    selection = array_make(node_t*, 0);
    array_store_last(node_t*, selection, n4);
    array_store_last(node_t*, selection, root);
    out = quor_test::quor_streams_of([&] {
              speed_reorder_cutset(&options, weights, &selection);
          }).first;
    ASSERT_EQ(array_length(selection), 1);
    EXPECT_EQ(array_item(node_t*, selection, 0), root);
    EXPECT_NE(out.find("in TFI of"), std::string::npos) << out;
    array_free(selection);

    /* a node of the required type comes first, inputs first among them */
    weight_info_t* w2;
    st_lookup(weights, (char*)n2, (char**)&w2);
    weight_info_t* w3;
    st_lookup(weights, (char*)n3, (char**)&w3);
    // Both the choice and its saving must change: the saving is read at the index of best, and the
    // value stored earlier sits in the noalg slot.
    w2->best = w3->best = index_of("repower");
    w2->saving[w2->best] = w3->saving[w3->best] = 2.0;
    array_t* nodes = array_make(node_t*, 0);
    for (node_t* node : {root, n3, n2})
        array_store_last(node_t*, nodes, node);
    array_t* ordered = sp_generate_revised_order(nodes, &options, weights);
    // The input order root, n3, n2 becomes n2, n3, root: the two repower nodes lead, the one
    // nearer the inputs first, and the root, still noalg, follows.
    EXPECT_EQ(array_item(node_t*, ordered, 0), n2);
    EXPECT_EQ(array_item(node_t*, ordered, 1), n3);
    EXPECT_EQ(array_item(node_t*, ordered, 2), root);
    array_free(ordered);
    array_free(nodes);
    new_free_weight_info(weights);
}

TEST(RegionSelection, AreaSavingNodesJoinTheSelection) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // A negative area means that the transform saves area, which is what makes these nodes worth
    // adding.
    st_table_t* weights = noalg_records(network.get(), &options, 2.0, -1.0);
    array_t* selection = array_make(node_t*, 0);
    node_t* root = node_get_fanin(node_named(network.get(), "o"), 0);
    array_store_last(node_t*, selection, root);
    st_table_t* set = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          sp_expand_selection(&options, selection, weights, &set);
                      }).first;
    // Every record ends up in the selection. The root was there already, so the message counts one
    // less: seven records would give "Added 6 nodes".
    int records = weights->num_entries;
    EXPECT_EQ(array_length(selection), records);
    EXPECT_EQ(set->num_entries, records);
    EXPECT_EQ(out, "INFO: Added " + std::to_string(records - 1) + " nodes for area saving\n");
    st_free_table(set);
    array_free(selection);

    /* not under the mapped model */
    options.model = DELAY_MODEL_MAPPED;
    selection = array_make(node_t*, 0);
    array_store_last(node_t*, selection, root);
    // The first table has been freed, so this call must store a new one in set even though it adds
    // no node; the free below depends on it.
    sp_expand_selection(&options, selection, weights, &set);
    EXPECT_EQ(array_length(selection), 1);
    st_free_table(set);
    array_free(selection);
    new_free_weight_info(weights);
}

// Two separate AND gates. Under the unit model o1 arrives at 1.0 and o2 at 1.3, because c arrives
// at 0.3; the gap between the outputs is thus 0.3.
const char* TWO2 = ".model two2\n.inputs a b c d\n.outputs o1 o2\n"
                   ".input_arrival c 0.3 0.3\n"
                   ".names a b o1\n11 1\n.names c d o2\n11 1\n.end\n";

TEST(RestructuringEngine, TheSlackGapAndPinnedRequiredTimes) {
    network_ptr one = network_of_blif(read_fixture("and8chain.blif"));
    delay_trace(one.get(), DELAY_MODEL_UNIT);
    double gap = -1;
    // With a single output there is no second slack to compare with: the call returns 0 and still
    // overwrites the -1 with a gap of 0.
    EXPECT_EQ(nsp_first_slack_diff(one.get(), &gap), 0);
    EXPECT_EQ(gap, 0.0);

    network_ptr two = network_of_blif(TWO2);
    delay_trace(two.get(), DELAY_MODEL_UNIT);
    EXPECT_EQ(nsp_first_slack_diff(two.get(), &gap), 1);
    EXPECT_NEAR(gap, 0.3, 1e-9);

    /* an unconstrained output is pinned during a pass, unset after it */
    node_t* o1 = node_named(two.get(), "o1");
    // The pinned time is the latest arrival over all outputs, 1.3, and not o1's own arrival of
    // 1.0. The returned table is what the restore needs.
    st_table_t* pinned = speed_store_required_times(two.get());
    delay_time_t required;
    EXPECT_TRUE(delay_get_po_required_time(o1, &required));
    EXPECT_NEAR(required.rise, 1.3, 1e-9);
    speed_restore_required_times(pinned);
    EXPECT_FALSE(delay_get_po_required_time(o1, &required));
    // The raw parameter has to be back at the unset mark as well; a leftover 1.3 would act as a
    // user's constraint in later traces.
    EXPECT_EQ(delay_get_parameter(o1, DELAY_REQUIRED_RISE), DELAY_NOT_SET);

    /* the threshold is twice the gap for the pass only */
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.debug = 1;
    std::string out = quor_test::quor_streams_of([&] { new_speed(two.get(), &options); }).first;
    EXPECT_NE(out.find("crit_slack = 0.60"), std::string::npos) << out;
    // The 0.60 used during the pass must not stay in the caller's options.
    EXPECT_EQ(options.thresh, 0.5);
}

TEST(RestructuringEngine, NothingToGainLeavesTheNetwork) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    node_t* o = node_named(network.get(), "o");
    // The chain is seven unit gates deep, so a required time of 10 leaves a slack of 3 and nothing
    // is critical. Rise and fall are both set, as each has its own parameter.
    delay_set_parameter(o, DELAY_REQUIRED_RISE, 10.0);
    delay_set_parameter(o, DELAY_REQUIRED_FALL, 10.0);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.debug = 1;
    int result = 0;
    std::string out =
        quor_test::quor_streams_of([&] { result = new_speed(network.get(), &options); }).first;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "No saving possible at this stage\n");
    EXPECT_EQ(network_num_internal(network.get()), 7);
    // A required time set by the user must survive the pass, unlike one pinned by the engine.
    EXPECT_EQ(delay_get_parameter(o, DELAY_REQUIRED_RISE), 10.0);
}

TEST(RestructuringEngine, APassOnTheChainIsFasterAndEqual) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    // Taken before the decomposition, so the check at the end covers both that step and the pass.
    network_ptr original(network_dup(network.get()), network_free);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    speed_init_decomp(network.get(), &options);
    int result = new_speed(network.get(), &options);
    EXPECT_EQ(result, 1);
    double latest;
    // Traced again because the pass has changed the structure; the chain took 7.0 before.
    delay_trace(network.get(), DELAY_MODEL_UNIT);
    delay_latest_output(network.get(), &latest);
    EXPECT_LT(latest, 7.0);
    EXPECT_EQ(ntbdd_verify_network(network.get(), original.get(), 0, 1), 1) << error_string();
    /* no placeholder or boundary output is left */
    EXPECT_EQ(network_num_po(network.get()), 1);
    EXPECT_EQ(network_num_pi(network.get()), 8);
}

TEST(RestructuringEngine, AFailedSelectionSavesTheNetworkForInspection) {
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/sp_fail_testXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // TMPDIR is set only around the call, so that the saved file lands in the new folder.
    setenv("TMPDIR", folder, 1);
    char* saved = sp_save_failed_network(network.get(), &options);
    unsetenv("TMPDIR");
    ASSERT_NE(saved, nullptr);
    std::string name = saved;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(name.rfind(std::string(folder) + "/sp_fail", 0), 0u) << name;
    FILE* file = fopen(saved, "r");
    ASSERT_NE(file, nullptr);
    network_t* back = nullptr;
    read_blif(file, &back);
    fclose(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ntbdd_verify_network(back, network.get(), 0, 1), 1);
    network_free(back);
    // The file goes first, as rmdir removes only an empty directory, and its name is freed only
    // after this use.
    unlink(saved);
    rmdir(folder);
    FREE(saved);
}

} // namespace

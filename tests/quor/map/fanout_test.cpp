// Fanout optimisation pieces: the algorithm table and the preparation of a
// run, multi-dimensional arrays, the choice among delay times, the
// single-source scheme through "noalg", fanout trees (linking, required
// times, listing) and the node log.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "map/fanout_internal.h"
#include "fanout_problem_support.h"
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

// The initialiser runs during static initialisation, before any test body, so the environment is
// up by the time a fixture reads a library or network.
const bool started = quor_test::start_environment_once();

// Collects names in table order, not in the order words were given: selecting top_down before
// lt_trees still lists lt_trees first. Expected lists in the tests below must follow the table.
std::vector<std::string> enabled_names(array_t* algs) {
    std::vector<std::string> names;
    for (int i = 0; i < array_length(algs); i++)
        if (fanout_alg_at(algs, i)->on)
            names.push_back(fanout_alg_at(algs, i)->name);
    return names;
}

// Every test starts from the table's defaults.
class FanoutAlgs : public ::testing::Test {
  protected:
    // GoogleTest calls this even after a failed ASSERT, so properties and on flags changed by one
    // test do not leak into the next.
    void TearDown() override { fanout_opt_free_fanout_algs(); }
};

// The order of rows and properties is checked as well as their values. Other tests of this fixture
// rely on it: they take lt_trees as algorithm 1, fanout_dump as algorithm 3 and max_gaps as
// property 2 of lt_trees. A row inserted in the middle shifts those indices too.
TEST_F(FanoutAlgs, TableRowsAndTheirProperties) {
    array_t* algs = fanout_opt_get_fanout_alg(0, nullptr);
    struct Row {
        const char* name;
        int on;
        std::vector<std::pair<std::string, int>> properties;
    } rows[] = {
        {"noalg", 1, {{"min_size", 1}, {"peephole", 1}}},
        {"lt_trees", 1, {{"min_size", 1}, {"peephole", 1}, {"max_gaps", 5}}},
        {"two_level", 1, {{"min_size", 2}, {"peephole", 1}}},
        {"fanout_dump", 0, {{"min_size", 2}, {"peephole", 0}, {"dump_threshold", 20}}},
        {"mixed_lt_trees", 1, {{"min_size", 1}, {"peephole", 1}, {"max_gaps", 3}, {"max_x", 10}, {"max_y", 10}}},
        {"bottom_up", 1, {{"min_size", 2}, {"peephole", 1}}},
        {"balanced", 1, {{"min_size", 2}, {"peephole", 1}}},
        {"top_down", 0, {{"min_size", 2}, {"peephole", 1}, {"mode", 6}, {"debug", 0}}},
    };
    // Fatal on purpose: the loop reads eight entries by index, so a shorter table must end the
    // test here.
    ASSERT_EQ(array_length(algs), 8);
    for (int i = 0; i < 8; i++) {
        fanout_alg_t* alg = fanout_alg_at(algs, i);
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(alg->name, rows[i].name);
        EXPECT_EQ(alg->on, rows[i].on);
        /* the values reach the algorithm only when a run starts */
        EXPECT_EQ(alg->min_size, 0);
        EXPECT_EQ(alg->peephole, 0);
        // The properties are copied into pairs with std::string names so that one comparison
        // covers text, value, order and count, rather than comparing the addresses of the names.
        std::vector<std::pair<std::string, int>> properties;
        for (int k = 0; k < array_length(alg->properties); k++) {
            fanout_prop_t* prop = array_slot<fanout_prop_t>(alg->properties, k);
            properties.push_back({prop->name, prop->value});
        }
        EXPECT_EQ(properties, rows[i].properties);
    }
    /* the same array every time */
    EXPECT_EQ(fanout_opt_get_fanout_alg(0, nullptr), algs);
}

// Three things are pinned: an unknown word is skipped without stopping the rest, noalg stays on
// although it is not named, and a new selection replaces the former one instead of adding to it.
TEST_F(FanoutAlgs, SelectionAlwaysKeepsNoalg) {
    char lt[] = "lt_trees", top[] = "top_down", none[] = "nosuch";
    char* words[] = {top, none, lt};
    array_t* algs = fanout_opt_get_fanout_alg(3, words);
    EXPECT_EQ(enabled_names(algs), (std::vector<std::string>{"noalg", "lt_trees", "top_down"}));
    // Passes just the second word, "nosuch". Nothing known is selected, so lt_trees and top_down
    // from the first call go off and noalg alone remains.
    algs = fanout_opt_get_fanout_alg(1, words + 1);
    EXPECT_EQ(enabled_names(algs), (std::vector<std::string>{"noalg"}));
    /* no words: unchanged */
    EXPECT_EQ(enabled_names(fanout_opt_get_fanout_alg(0, nullptr)), (std::vector<std::string>{"noalg"}));
}

// The cases share one table and run in order, so a value set by one is still there for the next: 5
// holds until -12 is stored, then 7, and the last row expects that 7 because noalg has no max_gaps
// to change. The index is the algorithm's position for a bare name or a successful setting, and -1
// for anything refused. "7x" counts as 7: the digits before the first other character are used.
TEST_F(FanoutAlgs, PropertyWordsAndTheIndex) {
    array_t* algs = fanout_opt_get_fanout_alg(0, nullptr);
    struct Case {
        std::vector<std::string> words;
        int index;
        int max_gaps; // lt_trees's value afterwards
    } cases[] = {
        {{}, -1, 5},
        {{"nosuch"}, -1, 5},
        {{"lt_trees"}, 1, 5},
        {{"lt_trees", "max_gaps"}, -1, 5},
        {{"lt_trees", "nosuch", "3"}, -1, 5},
        {{"lt_trees", "max_gaps", "9", "1"}, -1, 5},
        {{"lt_trees", "max_gaps", "-12"}, 1, -12},
        {{"lt_trees", "max_gaps", "7x"}, 1, 7},
        {{"noalg", "max_gaps", "1"}, -1, 7},
    };
    for (const Case& c : cases) {
        // The pointers refer to the strings held in the case itself, so the loop over them must go
        // by reference; a copy per iteration would leave each pointer dangling.
        std::vector<char*> words;
        for (const std::string& w : c.words)
            words.push_back(const_cast<char*>(w.c_str()));
        // Starts at a value no row expects, so a call that forgets to write the index fails even
        // in the rows that expect -1.
        int index = 42;
        fanout_opt_set_fanout_param(algs, (int)words.size(), words.data(), &index);
        EXPECT_EQ(index, c.index) << testing::PrintToString(c.words);
        EXPECT_EQ(array_slot<fanout_prop_t>(fanout_alg_at(algs, 1)->properties, 2)->value, c.max_gaps);
    }
}

// Setting a property changes the table only; fanout_opt_init_algorithms carries it to the
// algorithm. The test sets values on one enabled and one disabled row and then checks which of
// them arrive.
TEST_F(FanoutAlgs, RunAppliesPropertiesOfEnabledAlgorithmsOnly) {
    array_t* algs = fanout_opt_get_fanout_alg(0, nullptr);
    char lt[] = "lt_trees", gaps[] = "max_gaps", seven[] = "7", size[] = "min_size", three[] = "3";
    char* set_gaps[] = {lt, gaps, seven};
    char* set_size[] = {lt, size, three};
    int index;
    fanout_opt_set_fanout_param(algs, 3, set_gaps, &index);
    fanout_opt_set_fanout_param(algs, 3, set_size, &index);
    char dump[] = "fanout_dump", threshold[] = "dump_threshold", nine[] = "9";
    char* set_threshold[] = {dump, threshold, nine};
    fanout_opt_set_fanout_param(algs, 3, set_threshold, &index);

    // Both globals get known values that differ from the ones set in the table: max_gaps can only
    // become 7 through the run's start, and a threshold of 9 would show that the disabled row had
    // been applied.
    fanout_alg_settings::lt_trees_max_gaps = 0;
    fanout_dump::DUMP_THRESHOLD = 20;
    network_t* network = network_alloc();
    fanout_opt_init_algorithms(algs, network);
    fanout_alg_t* lt_trees = fanout_alg_at(algs, 1);
    // min_size comes from the changed property (3 instead of the default 1), while peephole was
    // left alone and arrives with its default 1. A run's start thus applies untouched properties
    // too.
    EXPECT_EQ(lt_trees->min_size, 3);
    EXPECT_EQ(lt_trees->peephole, 1);
    EXPECT_EQ(fanout_alg_settings::lt_trees_max_gaps, 7);
    EXPECT_EQ(fanout_alg_at(algs, 0)->optimize, noalg_optimize);
    /* "fanout_dump" is disabled: neither its properties nor its init run */
    EXPECT_EQ(fanout_dump::DUMP_THRESHOLD, 20);
    EXPECT_EQ(fanout_alg_at(algs, 3)->optimize, nullptr);
    EXPECT_EQ(fanout_alg_at(algs, 3)->min_size, 0);

    network_free(network);
}

/* ------------------------------------------------------------------------ */

TEST(Multidim, RowMajorWithTheLastIndexFastest) {
    // Each element stores its own indices as decimal digits, so the raw data shows where it was
    // put. The position of (i, j, k) is (i * 3 + j) * 4 + k: (0, 1, 0) lies at 4 and holds 10, (1,
    // 0, 0) at 12 holds 100, and (1, 2, 3) at 23 holds 123.
    int dims[3] = {2, 3, 4};
    multidim_t* array = generic_multidim_alloc((int)sizeof(int), 3, dims);
    EXPECT_EQ(array->n_elts, 24);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 4; k++)
                multidim_at<int>(array, i, j, k) = 100 * i + 10 * j + k;
    const int* data = (const int*)array->data;
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 1);
    EXPECT_EQ(data[4], 10);
    EXPECT_EQ(data[12], 100);
    EXPECT_EQ(data[23], 123);
    /* the dimensions are the array's own copy */
    dims[0] = 99;
    EXPECT_EQ(array->dims[0], 2);
    multidim_free(array);
}

// Each case breaks one rule and keeps the others: a double is asked for at valid indices, 3 is the
// first index past a dimension of 3, -1 lies below the range, and the last gives one index to an
// array of two dimensions.
TEST(Multidim, BadAccessesStopWithTheirReason) {
    int dims[2] = {3, 2};
    struct Case {
        const char* what;
        std::function<void(multidim_t*)> access;
        const char* reason;
    } cases[] = {
        {"element size", [](multidim_t* a) { multidim_at<double>(a, 0, 0); }, "inconsistent object size"},
        {"index too large", [](multidim_t* a) { multidim_at<int>(a, 3, 0); }, "index out of bounds "},
        {"negative index", [](multidim_t* a) { multidim_at<int>(a, 0, -1); }, "index out of bounds "},
        {"index count", [](multidim_t* a) { multidim_at<int>(a, 0); }, "index out of bounds "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block runs in a child process, so the abort does not end the test program and the
        // array is allocated only there. The pattern is anchored at both ends, so extra output on
        // stderr fails too; the source line is matched as any number so that edits to that source
        // do not break the test.
        EXPECT_EXIT(
            {
                multidim_t* array = generic_multidim_alloc((int)sizeof(int), 2, dims);
                c.access(array);
            },
            testing::KilledBySignal(SIGABRT),
            "^" + std::string("multidim array error: ") + c.reason + "Fatal error: file map/multidim, line [0-9]+\n" +
                "multidim array error\n$");
    }
    // A code without a reason text of its own must still abort, with the fallback text.
    EXPECT_EXIT(multidim_array_abort(7), testing::KilledBySignal(SIGABRT), "^multidim array error: unknown error");
}

// Despite its name the function picks the largest value, where a time counts as the smaller of its
// rise and fall. In the first case these are 1, 2 and 2, so index 1 wins, being the first of the
// two equal ones; in the second they are 2, 2 and 3, giving index 2. The fourth has -1, -2 and -1
// and keeps index 0.
TEST(FindMinimumIndex, LargestWorstComponentFirstOnTies) {
    struct Case {
        std::vector<delay_time_t> times;
        int index;
    } cases[] = {
        {{{1, 9}, {3, 2}, {2, 5}}, 1},
        {{{4, 2}, {2, 3}, {3, 7}}, 2},
        {{{5, 5}}, 0},
        {{{-1, 3}, {0, -2}, {7, -1}}, 0},
        {{{1, 1}, {1, 1}, {2, 1}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_minimum_index(c.times.data(), (int)c.times.size()), c.index);
}

/* ------------------------------------------------------------------------ */

// The fanout delay model over buffer_two_inverters.genlib (buf, inv1 with
// load 1, block 1, drive 0.2; inv2 with load 2, block 0.5, drive 0.1) and
// primary input a of nand_plain.blif as the source (drive 0, arrival 0).
class SingleSource : public fanout_problem_test::FanoutSourceTest {
  protected:
    // With drive 0 the load put on the source costs no time, and with arrival 0 the slack equals
    // the required time at the source, so the tests can compare slacks with hand-computed required
    // times. No source is added here, because the polarity differs between tests; each adds it
    // before building or timing a tree.
    void SetUp() override {
        FanoutSourceTest::SetUp();
        set_source_drive(0.0);
        set_source_arrival(0.0);
    }
};

// Rise and fall are minimised separately, so they may come from different sinks: the rise of 6 is
// the second sink's and the fall of 7 the third's. No buffer is used, hence the area of 0.
TEST_F(SingleSource, SinksOfTheSourcesPolarityAttachDirectly) {
    fanout_delay_add_source(a, 0);
    sink_pair sets(sinks({{1.0, {10, 10}}, {2.0, {6, 8}}, {1.5, {9, 7}}}), {});
    fanout_cost_t cost;
    ASSERT_EQ(noalg_optimize(sets.pair, tree, &cost), 1);
    ASSERT_EQ(array_length(tree), 4);
    fanout_node_t* root = fanout_tree_node(tree, 0);
    EXPECT_EQ(root->gate, first_source());
    EXPECT_EQ(root->n_children, 3);
    // Node 0 is the root, so sink i of the tree is entry i - 1 of the sorted array. The comparison
    // is by pointer: the tree refers to the link records themselves, not to copies of them.
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ(fanout_tree_node(tree, i)->type, FANOUT_SINK);
        EXPECT_EQ(fanout_tree_node(tree, i)->sink, array_item(gate_link_t*, sets.pair[0].sorted, i - 1));
    }
    /* the slack at the source: a drives 4.5 at no cost */
    expect_time(cost.slack, 6, 7);
    EXPECT_DOUBLE_EQ(cost.area, 0.0);
}

// The set of the source's own polarity is empty, so the four nodes are the source, one inverter
// and the two sinks. inv2's larger input load of 2 does not count against it, as the source has
// drive 0. The area of 2 is that of inv2 alone.
TEST_F(SingleSource, OtherPolarityThroughTheBestInverter) {
    fanout_delay_add_source(a, 0);
    struct Case {
        double load;     // of each of two sinks required at 10
        int inverter;    // chosen delay-model index
        double required; // at the source
    } cases[] = {
        /* inv1: 10 - 0.2 * 2 - 1 = 8.6; inv2: 10 - 0.1 * 2 - 0.5 = 9.3 */
        {1.0, 2, 9.3},
        /* a total of 5: inv1 10 - 1 - 1 = 8, inv2 10 - 0.5 - 0.5 = 9 */
        {2.5, 2, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        sink_pair sets({}, sinks({{c.load, {10, 10}}, {c.load, {10, 10}}}));
        // Each case builds into a tree of its own, since the fixture's tree would still hold the
        // nodes of the case before. It is freed at the end of the loop body; TearDown frees only
        // the fixture's.
        array_t* result = fanout_tree_alloc();
        fanout_cost_t cost;
        ASSERT_EQ(noalg_optimize(sets.pair, result, &cost), 1);
        ASSERT_EQ(array_length(result), 4);
        EXPECT_EQ(fanout_tree_node(result, 0)->gate, first_source());
        EXPECT_EQ(fanout_tree_node(result, 0)->n_children, 1);
        EXPECT_EQ(fanout_tree_node(result, 1)->type, FANOUT_BUFFER);
        EXPECT_EQ(fanout_tree_node(result, 1)->gate, c.inverter);
        EXPECT_EQ(fanout_tree_node(result, 1)->n_children, 2);
        expect_time(cost.slack, c.required, c.required);
        EXPECT_DOUBLE_EQ(cost.area, 2.0);
        fanout_tree_free(result, 0);
    }
}

TEST_F(SingleSource, EqualInvertersKeepTheFirst) {
    /* inv2 given inv1's delays: equal required times whatever its area */
    fanout_delay_entry(2)->block = {1, 1};
    fanout_delay_entry(2)->drive = {0.2, 0.2};
    fanout_delay_add_source(a, 0);
    // Both inverters now reach 10 - 0.2 * 5 - 1 = 8. The area of 1 confirms that index 1, inv1,
    // was kept.
    sink_pair sets({}, sinks({{2.0, {10, 10}}, {3.0, {10, 10}}}));
    fanout_cost_t cost;
    ASSERT_EQ(noalg_optimize(sets.pair, tree, &cost), 1);
    ASSERT_EQ(array_length(tree), 4);
    EXPECT_EQ(fanout_tree_node(tree, 1)->gate, 1);
    expect_time(cost.slack, 8, 8);
    EXPECT_DOUBLE_EQ(cost.area, 1.0);
}

TEST_F(SingleSource, BothPolaritiesAndANegativeSource) {
    /* a source of polarity 1 serves set 1 directly and set 0 through an inverter */
    fanout_delay_add_source(a, 1);
    // The pins of the second set start at 5, so a pin alone tells which set a sink in the tree
    // came from.
    sink_pair sets(sinks({{1.0, {10, 12}}}), sinks({{1.0, {20, 21}}, {1.0, {22, 22}}}, 5));
    fanout_cost_t cost;
    ASSERT_EQ(noalg_optimize(sets.pair, tree, &cost), 1);
    ASSERT_EQ(array_length(tree), 5);
    // The root's children are the two directly served sinks and then the inverter, whose single
    // sink follows it in the array. That order is what the checks by index below depend on.
    EXPECT_EQ(fanout_tree_node(tree, 0)->n_children, 3);
    EXPECT_EQ(fanout_tree_node(tree, 1)->sink->pin, 5);
    EXPECT_EQ(fanout_tree_node(tree, 2)->sink->pin, 6);
    EXPECT_EQ(fanout_tree_node(tree, 3)->type, FANOUT_BUFFER);
    EXPECT_EQ(fanout_tree_node(tree, 4)->sink->pin, 0);
    /* at the inverters' inputs, rise and fall swapped: inv1 (12 - 0.2 - 1,
       10 - 0.2 - 1) = (10.8, 8.8), inv2 (11.4, 9.4); the worst decides */
    EXPECT_EQ(fanout_tree_node(tree, 3)->gate, 2);
    // The direct sinks are not needed before (20, 21), so the inverter's branch sets both
    // components: 12 - 0.1 - 0.5 = 11.4 for rise and 10 - 0.1 - 0.5 = 9.4 for fall.
    expect_time(cost.slack, 11.4, 9.4);
    EXPECT_DOUBLE_EQ(cost.area, 2.0);
}

/* ------------------------------------------------------------------------ */

TEST_F(SingleSource, EdgesOfAPreorderForest) {
    // The nodes are inserted in preorder, and the count given with each gate tells the linking how
    // many of the following subtrees belong to it. Here the array becomes 0 root, 1 sink, 2
    // buffer, 3 and 4 its sinks, 5 second root, 6 its sink. Gates 3 and 4 lie past the three
    // buffers and inverters, which is why they become sources and gate 1 a buffer.
    gate_link_t links[4] = {{z, 0, 1, {1, 1}}, {z, 1, 1, {1, 1}}, {z, 2, 1, {1, 1}}, {z, 3, 1, {1, 1}}};
    /* root 0 -> (sink 0, buffer -> (sink 1, sink 2)); root 1 -> (sink 3) */
    fanout_tree_insert_gate(tree, 3, 2);
    fanout_tree_insert_sink(tree, &links[0]);
    fanout_tree_insert_gate(tree, 1, 2);
    fanout_tree_insert_sink(tree, &links[1]);
    fanout_tree_insert_sink(tree, &links[2]);
    fanout_tree_insert_gate(tree, 4, 1);
    fanout_tree_insert_sink(tree, &links[3]);
    fanout_tree_add_edges(tree);
    auto node = [&](int i) { return fanout_tree_node(tree, i); };
    EXPECT_EQ(node(0)->type, FANOUT_SOURCE);
    EXPECT_EQ(node(2)->type, FANOUT_BUFFER);
    EXPECT_EQ(node(5)->type, FANOUT_SOURCE);
    EXPECT_EQ(node(0)->children[0], node(1));
    EXPECT_EQ(node(0)->children[1], node(2));
    EXPECT_EQ(node(2)->children[0], node(3));
    EXPECT_EQ(node(2)->children[1], node(4));
    EXPECT_EQ(node(5)->children[0], node(6));
    // The array of roots belongs to the caller and is freed below, but its entries point at the
    // tree's own nodes and must not be freed with it.
    array_t* roots = fanout_tree_get_root_node(tree);
    ASSERT_EQ(array_length(roots), 2);
    EXPECT_EQ(array_item(fanout_node_t*, roots, 0), node(0));
    EXPECT_EQ(array_item(fanout_node_t*, roots, 1), node(5));
    array_free(roots);

    /* linking again is harmless; a copy is linked anew over its own records */
    fanout_tree_add_edges(tree);
    EXPECT_EQ(node(0)->children[1], node(2));
    array_t* copy = fanout_tree_alloc();
    fanout_tree_copy(copy, tree);
    fanout_tree_add_edges(copy);
    EXPECT_EQ(fanout_tree_node(copy, 2)->children[1], fanout_tree_node(copy, 4));
    fanout_tree_free(copy, 0);
}

TEST_F(SingleSource, UnexpectedNodeTypesStop) {
    // A root with one sink is enough to reach each check: a source below the root is refused while
    // linking, and a type that is none of the known ones while printing and while computing a
    // load.
    gate_link_t link = {z, 0, 1, {1, 1}};
    fanout_tree_insert_gate(tree, 3, 1);
    fanout_tree_insert_sink(tree, &link);
    fanout_tree_node(tree, 1)->type = FANOUT_SOURCE;
    EXPECT_EXIT(fanout_tree_add_edges(tree), testing::KilledBySignal(SIGABRT),
                fatal_report("map/fanout_tree", "unexpected node type in do_build_rooted_tree"));
    // The abort happened in the child process, so here the tree is still unlinked. The type is
    // restored and the tree linked first; only then is the node spoiled again, so that the next
    // two functions meet the bad type in an otherwise complete tree. The added source takes index
    // 3, the gate the root already names.
    fanout_tree_node(tree, 1)->type = FANOUT_SINK;
    fanout_delay_add_source(a, 0);
    fanout_tree_add_edges(tree);
    fanout_tree_node(tree, 1)->type = 7;
    EXPECT_EXIT(print_fanout_tree(tree, 0), testing::KilledBySignal(SIGABRT),
                fatal_report("map/fanout_tree_print", "unexpected node type"));
    EXPECT_EXIT(fanout_tree_get_node_load(fanout_tree_node(tree, 1)), testing::KilledBySignal(SIGABRT),
                fatal_report("map/fanout_tree_eval", "unexpected node type in fanout_tree_get_node_load"));
}

TEST_F(SingleSource, RequiredTimeOfOneBufferWithTwoSinksByHand) {
    /* a drives inv2 (load 2), inv2 drives two sinks of load 1 */
    fanout_delay_add_source(a, 0);
    int source = first_source();
    gate_link_t links[2] = {{z, 0, 1.0, {10, 12}}, {z, 1, 1.0, {11, 9}}};
    fanout_tree_insert_gate(tree, source, 1);
    fanout_tree_insert_gate(tree, 2, 2);
    fanout_tree_insert_sink(tree, &links[0]);
    fanout_tree_insert_sink(tree, &links[1]);
    fanout_tree_add_edges(tree);
    // No gate involved has an area of 7, so finding 7 afterwards shows that fanout_tree_check
    // leaves the area of the cost alone.
    fanout_cost_t cost = {MINUS_INFINITY, 7.0};
    fanout_tree_check(tree, &cost, nullptr);
    fanout_node_t* inverter = fanout_tree_node(tree, 1);
    /* at inv2's intrinsic point: minima (10, 9) less 0.1 * 2 */
    expect_time(inverter->required, 9.8, 8.8);
    /* at its input, inverted: (8.8 - 0.5, 9.8 - 0.5); a drives load 2 at no cost */
    expect_time(fanout_tree_node(tree, 0)->required, 8.3, 9.3);
    EXPECT_DOUBLE_EQ(cost.area, 7.0);
    EXPECT_EQ(inverter->polarity, 1);
    EXPECT_EQ(fanout_tree_node(tree, 2)->polarity, 1);
    // The two loads agree only by chance of the numbers: the source sees inv2's input load of 2,
    // while the inverter sees its two sinks of load 1 each.
    EXPECT_DOUBLE_EQ(fanout_tree_get_source_load(tree), 2.0);
    EXPECT_DOUBLE_EQ(fanout_tree_get_node_load(inverter), 2.0);
    delay_time_t first = map_compute_fanout_tree_req_time(tree);
    expect_time(first, 8.3, 9.3);

    /* arrivals: a at 0, inv2's output at 0.5 per transition plus 0.1 * 2 */
    fanout_tree_compute_arrival_times(tree);
    expect_time(inverter->arrival, 0.5, 0.5);
    expect_time(fanout_tree_node(tree, 2)->arrival, 0.7, 0.7);

    /* one-level cost of the inverter: its gate's area and input load */
    compute_buffer_node_cost(inverter);
    EXPECT_DOUBLE_EQ(inverter->area, 2.0);
    EXPECT_DOUBLE_EQ(inverter->load, 2.0);
    // The source adds no area of its own, so its 2 is the inverter's, and it has no input load.
    compute_buffer_node_cost(fanout_tree_node(tree, 0));
    EXPECT_DOUBLE_EQ(fanout_tree_node(tree, 0)->area, 2.0);
    EXPECT_DOUBLE_EQ(fanout_tree_node(tree, 0)->load, 0.0);
}

TEST_F(SingleSource, ListingIndentsFourBlanksPerLevel) {
    fanout_delay_add_source(a, 0);
    // The second link has no node, so the listing must fall back on its pin and print "-3-" where
    // the others show a name.
    gate_link_t links[3] = {{z, 0, 1.0, {10, 12}}, {nullptr, 3, 1.0, {11, 9}}, {z, 2, 0.5, {4, 4}}};
    fanout_tree_insert_gate(tree, first_source(), 2);
    fanout_tree_insert_gate(tree, 2, 2);
    fanout_tree_insert_sink(tree, &links[0]);
    fanout_tree_insert_sink(tree, &links[1]);
    fanout_tree_insert_sink(tree, &links[2]);
    fanout_tree_add_edges(tree);
    // Fills in the required times that the listing shows; it needs the edges, so linking comes
    // before it.
    fanout_tree_check(tree, nullptr, nullptr);
    /* z is an output: its name prints in braces */
    std::string out = quor_test::quor_streams_of([&] { print_fanout_tree(tree, 0); }).first;
    // The buffer's line gives the required time at its input, inversion and block delay included,
    // not the (9.8, 8.8) that the node's required field holds. The source's (4, 4) comes from the
    // directly attached sink, which is needed earlier than the buffer.
    EXPECT_EQ(out, "source(a,p(0),s(4.000,4.000))\n"
                   "    buffer(inv2,p(1),l(2.000),r(8.300,9.300))\n"
                   "        sink({z},p(1),l(1.000),r(10.000,12.000))\n"
                   "        sink(-3-,p(1),l(1.000),r(11.000,9.000))\n"
                   "    sink({z},p(0),l(0.500),r(4.000,4.000))\n");
}

/* ------------------------------------------------------------------------ */

// The dump writes into the working directory: each test runs in a scratch
// folder of its own.
class FanoutDump : public SingleSource {
  protected:
    void SetUp() override {
        SingleSource::SetUp();
        old_dir = std::filesystem::current_path();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and afterwards the
        // string is the real folder name that scratch takes over.
        std::string pattern = testing::TempDir() + "fanout_dump_XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        scratch = pattern;
        std::filesystem::current_path(scratch);
        // These are globals that outlive a test: the counter grows with each file written, and one
        // test lowers the threshold. Without the reset the file names and limits expected below
        // would depend on the order of the tests.
        fanout_dump::file_counter = 0;
        fanout_dump::DUMP_THRESHOLD = 20;
        fanout_delay_add_source(a, 0);
    }
    // The old working directory is restored first, so that the scratch folder is no longer in use
    // when it is removed. The base TearDown comes last, as it ends the delay model.
    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(scratch);
        FREE(fanout_dump::current_network_name);
        SingleSource::TearDown();
    }
    // Runs the dump on n sinks of the signal and m of its complement; the
    // result, the cost and what went to quorerr.
    std::string dump(int n, int m) {
        // The two sets differ in load, required times and pins (from 0 and from 100), so each line
        // of a written file can be traced to its set. The result and the cost start at values the
        // dump must not leave, which shows that it writes them. It reports no solution: result 0,
        // the worst slack and an empty tree, whether or not a file was written.
        std::vector<std::pair<double, delay_time_t>> positive(n, {1.0, {5, 6}}), negative(m, {2.0, {7, 8}});
        sink_pair sets(sinks(positive), sinks(negative, 100));
        fanout_cost_t cost = {ZERO_DELAY, 0.0};
        int result = 1;
        std::string errors = quor_test::quor_streams_of([&] { result = do_fanout_dump(sets.pair, tree, &cost); }).second;
        EXPECT_EQ(result, 0);
        expect_time(cost.slack, MINUS_INFINITY.rise, MINUS_INFINITY.fall);
        EXPECT_DOUBLE_EQ(cost.area, 1073741824.0);
        EXPECT_EQ(array_length(tree), 0);
        return errors;
    }
    // A file that cannot be opened reads as an empty text. Checks that some text is absent
    // therefore prove something only next to one that finds text in the same file.
    std::string file_text(const std::string& name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path old_dir, scratch;
};

TEST_F(FanoutDump, ThresholdAndCounter) {
    fanout_alg_t alg = {};
    fanout_dump_init(network.get(), &alg);
    EXPECT_EQ(alg.optimize, do_fanout_dump);
    // Both sets count towards the threshold of 20: 12 + 7 = 19 writes nothing, 12 + 8 = 20 does.
    // The skipped call uses up no number, so the next two files are 0 and 1 and the counter ends
    // at 2.
    EXPECT_EQ(dump(12, 7), "");
    EXPECT_FALSE(std::filesystem::exists("nand_plain.0.fanout"));
    EXPECT_EQ(dump(12, 8), "");
    EXPECT_EQ(dump(20, 0), "");
    EXPECT_EQ(fanout_dump::file_counter, 2);

    /* the first file: the input with its drive and arrival, an output per sink */
    std::string first = file_text("nand_plain.0.fanout");
    EXPECT_NE(first.find(".model nand_plain.0.fanout\n"), std::string::npos) << first;
    EXPECT_NE(first.find(".inputs a\n.outputs z(0) z(1) "), std::string::npos) << first;
    EXPECT_NE(first.find(".input_drive a 0.00 0.00 \n"), std::string::npos) << first;
    EXPECT_NE(first.find(".output_required z(0) 5.00 6.00 \n"), std::string::npos) << first;
    EXPECT_NE(first.find("z(11)"), std::string::npos) << first;
    /* the other polarity through the default inverter */
    EXPECT_NE(first.find(".gate inv2 a=a O=.inv.\n"), std::string::npos) << first;
    EXPECT_NE(first.find(".names .inv. z(100)\n"), std::string::npos) << first;
    EXPECT_NE(first.find(".output_required z(100) 7.00 8.00 \n"), std::string::npos) << first;
    EXPECT_NE(first.find(".output_load z(100) 2.00 \n"), std::string::npos) << first;
    // All 20 sinks of this problem have the source's polarity, so no inverter may appear in the
    // file.
    std::string second = file_text("nand_plain.1.fanout");
    EXPECT_NE(second.find(".model nand_plain.1.fanout\n"), std::string::npos);
    EXPECT_EQ(second.find(".inv."), std::string::npos) << second;

    /* the threshold property */
    fanout_prop_t prop = {(char*)"dump_threshold", 19, fanout_dump_set_dump_threshold};
    // Calls the property's update directly with 19, as no table is set up here. Now 19 sinks are
    // enough, and the third file written gets number 2.
    prop.update(&alg, &prop);
    EXPECT_EQ(dump(19, 0), "");
    EXPECT_TRUE(std::filesystem::exists("nand_plain.2.fanout"));
}

// The folder part of the network's name is dropped for the file on disk, which lands in the
// working directory, but it stays in the error message and in the .model line.
TEST_F(FanoutDump, NamesWithFoldersAndExistingFilesAreNotOverwritten) {
    network_set_name(network.get(), "dir/t");
    fanout_alg_t alg = {};
    fanout_dump_init(network.get(), &alg);
    { std::ofstream("t.0.fanout") << "mine\n"; }
    EXPECT_EQ(dump(20, 0), "can't open file dir/t.0.fanout\n");
    EXPECT_EQ(file_text("t.0.fanout"), "mine\n");
    // A failed write does not advance the counter, so once the obstacle is removed the next call
    // uses number 0 again.
    EXPECT_EQ(fanout_dump::file_counter, 0);
    std::filesystem::remove("t.0.fanout");
    EXPECT_EQ(dump(20, 0), "");
    EXPECT_NE(file_text("t.0.fanout").find(".model dir/t.0.fanout\n"), std::string::npos);
    EXPECT_EQ(fanout_dump::file_counter, 1);
}

/* ------------------------------------------------------------------------ */

TEST_F(SingleSource, NodeLogCleanupDeletesLoggedNodesAndClearsBindings) {
    read_library("buffer_two_inverters.genlib");
    lib_gate_t* inv1 = lib_get_gate(lib_get_library(), "inv1");
    map_options_t options = DEFAULT_OPTIONS;
    options.log_nodes = 1;
    fanout_log_init(&options);
    /* a -> n1 -> n2, both logged and bound; z's driver keeps its node */
    node_t* n1 = node_literal(a, 0);
    network_add_node(network.get(), n1);
    node_t* n2 = node_literal(n1, 0);
    network_add_node(network.get(), n2);
    for (node_t* node : {n1, n2}) {
        // The mapping record must be allocated before a gate can be bound to the new node.
        map_alloc(node);
        map_record_of(node)->gate = inv1;
        fanout_log_register_node(node);
    }
    // z is a primary output, so its only fanin is the internal node that computes it. That node is
    // bound but not logged: it must survive the cleanup and lose just its gate.
    node_t* driver = z->fanin[0];
    map_record_of(driver)->gate = inv1;
    map_record_of(a)->gate = inv1;
    /* a constant keeps its binding like an input */
    node_t* constant = node_constant(1);
    network_add_node(network.get(), constant);
    map_alloc(constant);
    map_record_of(constant)->gate = inv1;
    // Counted after the constant was added, so the difference of 2 is exactly n1 and n2. The
    // cleanup deletes both, and neither pointer may be used after it.
    int before = network_num_internal(network.get());
    fanout_log_cleanup_network(network.get());
    EXPECT_EQ(network_num_internal(network.get()), before - 2);
    EXPECT_EQ(network_find_node(network.get(), node_long_name(driver)), driver);
    EXPECT_EQ(map_record_of(driver)->gate, nullptr);
    EXPECT_EQ(map_record_of(a)->gate, inv1);
    EXPECT_EQ(map_record_of(constant)->gate, inv1);

    /* without the flag nothing is logged */
    options.log_nodes = 0;
    fanout_log_init(&options);
    node_t* n3 = node_literal(a, 1);
    network_add_node(network.get(), n3);
    fanout_log_register_node(n3);
    fanout_log_cleanup_network(network.get());
    // Finding the same pointer under its name shows that the node itself survived, although it was
    // registered just like n1 and n2.
    EXPECT_EQ(network_find_node(network.get(), node_long_name(n3)), n3);
}

} // namespace

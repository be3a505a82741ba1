// Delay-mode mapping: the block delay table, timing records, timing over a
// network, and the delay-weighted covering of hand-built ACTs.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "../exact_text.h"
#include "act_test_support.h"
#include "delay/delay.h"

namespace {

// Follows delays from a text table to the covering of ACTs. The table gives a block delay for a
// number of fanouts; the forward trace adds these up into arrival times, which a cost table keeps
// in records found by node name. The backward trace, slacks and critical flags build on those
// arrivals. The covering tests need the arrival times of the inputs in the cost table first, and
// then weigh the number of blocks against arrival by a mode.
const bool environment = quor_test::start_environment_once();

using act_test::ActBuilder;
using pld_test::internal_named;
using pld_test::network_ptr;
using pld_test::node_named;

// A delay file of the given text (removed with the object).
struct DelayFile {
    // Declared before the constructor body uses it: the name is picked first, then the text is
    // written to it.
    std::string path = quor_test::new_output_file();
    explicit DelayFile(const std::string& text) {
        FILE* file = fopen(path.c_str(), "w");
        fputs(text.c_str(), file);
        fclose(file);
    }
    // In table_of the object is a temporary that lives until the end of the full expression, so
    // the file still exists while act_read_delay reads it.
    ~DelayFile() { remove(path.c_str()); }
};

// A delay table read from text.
array_t* table_of(const std::string& text) { return act_read_delay(DelayFile(text).path.c_str()); }

// A cost table released with its records.
struct CostTable {
    st_table_t* table = st_init_table(strcmp, st_strhash);
    ~CostTable() {
        // The records are freed before the table, since the table is what leads to them.
        free_cost_table(table);
        st_free_table(table);
    }
};

// The values rise by 1.0 for each fanout, so a fanout of 5, past the two printed entries, gives
// 3.0 + 3 * 1.0 = 6.0. A fanout of 0 has no delay.
TEST(ActDelayTable, LookupAndExtrapolation) {
    array_t* delays = act_read_delay(pld_test::fixture_path("delay3.txt").c_str());
    ASSERT_NE(delays, nullptr);
    EXPECT_EQ(act_delay_for_fanout(delays, 0), 0.0);
    EXPECT_EQ(act_delay_for_fanout(delays, 1), 2.0);
    EXPECT_EQ(act_delay_for_fanout(delays, 2), 3.0);
    EXPECT_EQ(act_delay_for_fanout(delays, 5), 6.0);
    // The correction is the delay at the second count less the delay at the first, so equal counts
    // give 0.0. A first count of 0 gives 0.0 as well, not the 4.0 that a plain difference would
    // give.
    EXPECT_EQ(act_get_node_delay_correction(nullptr, delays, 1, 1), 0.0);
    EXPECT_EQ(act_get_node_delay_correction(nullptr, delays, 1, 3), 4.0 - 2.0);
    EXPECT_EQ(act_get_node_delay_correction(nullptr, delays, 0, 3), 0.0);
    // The printing runs in a child process so that its standard output can be captured and
    // compared as a whole.
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        print_delay_values(delays);
        return 0;
    });
    EXPECT_EQ(run.out, "printing actel delay info for number of fanouts...\n"
                       " delay[1] = 2.000000\n"
                       " delay[2] = 3.000000\n"
                       "\n");
    array_free(delays);

    /* gaps stay 0.0; a later pair replaces an earlier one */
    delays = table_of("3 3 4.0 1 2.0 1 2.5");
    // After the leading 3 the text holds pairs of fanout and delay in no fixed order: 3 gets 4.0,
    // 1 gets 2.0 and then 2.5, and no pair names 2.
    EXPECT_EQ(act_delay_for_fanout(delays, 2), 0.0);
    EXPECT_EQ(act_delay_for_fanout(delays, 1), 2.5);
    EXPECT_EQ(act_delay_for_fanout(delays, 3), 4.0);
    array_free(delays);

    // A file that cannot be opened gives null, while malformed contents abort the program.
    EXPECT_EQ(act_read_delay("/nonexistent/delay.txt"), nullptr);
}

TEST(ActDelayTableDeathTest, MalformedFilesAreFatal) {
    // Each text breaks one rule: a leading count of 0, a pair for fanout 0, and a negative delay.
    // The messages are compared exactly, including the file and line they name.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 1 2.0", "Fatal error: file pld/act_read, line 42\n"
                    "Error(act_read_delay): first word in the file should be > 0\n"},
        {"3 0 2.0", "Fatal error: file pld/act_read, line 46\n"
                    "Error(act_read_delay): number of fanouts should be > 0\n"},
        {"3 1 -1.0", "Fatal error: file pld/act_read, line 48\n"
                     "Error(act_read_delay): delay should not be negative\n"},
    };
    for (const Case& c : cases) {
        // The file is made outside EXPECT_EXIT because the child dies by a signal and runs no
        // destructors; the object in the parent removes it.
        DelayFile file(c.text);
        EXPECT_EXIT(act_read_delay(file.path.c_str()), testing::KilledBySignal(SIGABRT),
                    quor_test::exact(c.message))
            << c.text;
    }
}

TEST(ActTimingRecords, InputArrivalsAndWeightedCost) {
    network_ptr network = pld_test::network_of_fixture("and2.blif");
    CostTable costs;
    node_t* a = node_named(network.get(), "a");
    node_t* b = node_named(network.get(), "b");
    // Only b gets an arrival time, so a shows the default of 0.0. The required time has not been
    // set at this point and reads as -1.0.
    delay_set_parameter(b, DELAY_ARRIVAL_RISE, 1.5);
    act_set_pi_arrival_time_network(network.get(), costs.table);
    EXPECT_EQ(act_get_arrival_time(a, costs.table), 0.0);
    EXPECT_EQ(act_get_arrival_time(b, costs.table), 1.5);
    EXPECT_EQ(act_get_required_time(b, costs.table), -1.0);

    act_cost_t* record = act_set_required_time(b, costs.table, 4.0);
    record->cost = 3;
    // The weighted cost is (1 - mode) * cost + mode * arrival, here 1.5 + 0.75 = 2.25.
    EXPECT_EQ(act_cost_delay(record, 0.5), 0.5 * 3 + 0.5 * 1.5);
    // A stored value is returned as it is, 7.0 and not 2.25. Code that changes the cost or arrival
    // of a record therefore has to invalidate it, which puts back the marker -1.0.
    record->cost_and_arrival_time = 7.0;
    EXPECT_EQ(act_cost_delay(record, 0.5), 7.0);
    act_invalidate_cost_and_arrival_time(record);
    EXPECT_EQ(record->cost_and_arrival_time, -1.0);
}

TEST(ActNetworkTiming, ChainTraces) {
    network_ptr network = pld_test::network_of_fixture("chain4.blif");
    array_t* delays = act_read_delay(pld_test::fixture_path("delay3.txt").c_str());
    CostTable costs;
    // The trace starts from an empty table, so it has to enter the arrival times of the inputs
    // itself.
    act_delay_trace_forward(network.get(), costs.table, delays);
    const char* chain[] = {"n1", "n2", "n3"};
    // Each node has one fanout and adds delay(1) = 2.0 to its latest fanin, giving 2.0, 4.0 and
    // 6.0. The node that drives o is the fourth and arrives at 8.0; the output adds nothing.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(act_get_arrival_time(node_named(network.get(), chain[i]), costs.table),
                  2.0 * (i + 1));
    node_t* output = node_named(network.get(), "o");
    node_t* last = node_get_fanin(output, 0);
    EXPECT_EQ(act_get_arrival_time(last, costs.table), 8.0);
    EXPECT_EQ(act_get_arrival_time(output, costs.table), 8.0);
    EXPECT_EQ(act_get_max_arrival_time(network.get(), costs.table), 8.0);

    /* without output requirements the required times of the chain are its
       arrivals; the later inputs have slack */
    act_delay_trace_backward(network.get(), costs.table, delays);
    // The order matters: slack is required time less arrival, so both traces come first, and the
    // critical flags are set from the slacks. With a threshold of 0.0, nodes without slack are
    // critical.
    act_set_slack_network(network.get(), costs.table);
    act_find_critical_nodes(network.get(), costs.table, 0.0);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network.get(), gen, node) {
        if (node_type(node) == NODE_PI)
            continue;
        EXPECT_EQ(act_get_required_time(node, costs.table),
                  act_get_arrival_time(node, costs.table))
            << node_long_name(node);
        char* record = nullptr;
        st_lookup(costs.table, node_long_name(node), &record);
        EXPECT_TRUE(((act_cost_t*)record)->is_critical) << node_long_name(node);
    }

    // Input e arrives at 0.0 but is needed only at 8.0 - 2.0 = 6.0, just before the last block.
    EXPECT_EQ(act_get_slack_node(node_named(network.get(), "e"), costs.table), 6.0);

    /* collapse weights */
    char* record = nullptr;
    st_lookup(costs.table, "n2", &record);
    node_t* n2 = node_named(network.get(), "n2");
    // The critical node n2 weighs 0.0, while the primary input a gets -1.0.
    EXPECT_EQ(act_compute_area_weight_node_for_collapse(n2, (act_cost_t*)record), 0.0);
    node_t* a = node_named(network.get(), "a");
    st_lookup(costs.table, "a", &record);
    EXPECT_EQ(act_compute_area_weight_node_for_collapse(a, (act_cost_t*)record), -1.0);
    array_free(delays);
}

TEST(ActNetworkTimingDeathTest, NodeWithoutFanoutsIsFatal) {
    network_ptr network = pld_test::network_of_fixture("chain4.blif");
    node_t* dangling = node_literal(node_named(network.get(), "a"), 0);
    network_add_node(network.get(), dangling);
    array_t* delays = act_read_delay(pld_test::fixture_path("delay3.txt").c_str());
    // The trace runs only in the child, so this table stays empty in the parent and has no records
    // to free.
    st_table_t* costs = st_init_table(strcmp, st_strhash);
    EXPECT_EXIT(act_delay_trace_forward(network.get(), costs, delays),
                testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file pld/act_dutil, line 75\n"
                                 "Error: act_delay_trace(): node with 0 fanout found\n"));
    st_free_table(costs);
    array_free(delays);
}

// A network of inputs x y z a b c d (arrival times given) read by one node,
// with the delay table of delay3.txt.
struct DelayStage {
    // Members are initialized in the order of declaration, and node is looked up in network, so
    // network must stay first. The AND of all seven inputs only makes them fanins of one node; the
    // function being covered comes from the ACT given to cover.
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs x y z a b c d\n.outputs o\n"
        ".names x y z a b c d o\n1111111 1\n.end\n");
    array_t* delays = act_read_delay(pld_test::fixture_path("delay3.txt").c_str());
    CostTable costs;
    node_t* node = internal_named(network.get(), "o");

    // Gives every input an arrival time, 0.0 when the map has none, because covering reads them
    // from the cost table.
    explicit DelayStage(const std::map<std::string, double>& arrivals = {}) {
        lsGen_t* gen;
        node_t* input;
        foreach_primary_input(network.get(), gen, input) {
            auto given = arrivals.find(node_long_name(input));
            act_set_arrival_time(input, costs.table, given == arrivals.end() ? 0.0 : given->second);
        }
    }
    ~DelayStage() { array_free(delays); }

    // Covers an ACT at a mode; the cost record (owned by the caller).
    act_cost_t* cover(act_vertex_t* root, double mode) {
        // A mode of 1.0 counts arrival alone; the closer it is to 0.0, the more the number of
        // blocks counts.
        return make_tree_and_map_delay(node, root, network.get(), delays, costs.table, mode);
    }
};

TEST(ActDelayCover, WeightOfBlocksAgainstArrival) {
    /* x ? b : (y ? d : c), b late: one block or two arrive together */
    for (double mode : {1.0, 0.01}) {
        // With b at 10.0, one block arrives at 10.0 + 2.0 = 12.0. Two blocks do too, since the
        // inner one is ready at 2.0, long before b. At mode 0.01 one block costs 0.99 + 0.12 =
        // 1.11 against 1.98 + 0.12 = 2.10 and wins; at mode 1.0 the two tie at 12.0 and the simple
        // pattern 0 is kept.
        DelayStage stage({{"b", 10.0}});
        ActBuilder builder;
        act_vertex_t* root =
            builder.mux("x", builder.mux("y", builder.literal("c"), builder.literal("d")),
                        builder.literal("b"));
        act_cost_t* record = stage.cover(root, mode);
        EXPECT_EQ(record->arrival_time, 12.0) << mode;
        EXPECT_EQ(root->pattern_num, mode == 1.0 ? 0 : 1) << mode;
        EXPECT_EQ(record->cost, mode == 1.0 ? 2 : 1) << mode;
        EXPECT_DOUBLE_EQ(record->cost_and_arrival_time,
                         (1 - mode) * record->cost + mode * record->arrival_time);
        free_cost_struct(record);
    }
}

TEST(ActDelayCover, OrPatternsWhateverTheOption) {
    DelayStage stage;
    ActBuilder builder;
    // The same vertex is placed under x and y, giving x ? b : (y ? b : (z ? d : c)), which one
    // block covers with x and y on its OR gate.
    act_vertex_t* shared = builder.literal("b");
    act_vertex_t* root = builder.mux(
        "x", builder.mux("y", builder.mux("z", builder.literal("c"), builder.literal("d")), shared),
        shared);
    // The option is global, so it is restored right after the covering, before the checks, to keep
    // it from reaching other tests. Pattern 4 is chosen although the option is off.
    int saved = act_is_or_used;
    act_is_or_used = 0;
    act_cost_t* record = stage.cover(root, 0.5);
    act_is_or_used = saved;
    EXPECT_EQ(root->pattern_num, 4);
    EXPECT_EQ(record->cost, 1);
    EXPECT_EQ(record->arrival_time, 2.0);
    free_cost_struct(record);
}

TEST(ActDelayCover, FanoutCorrectionAndBuffers) {
    /* n1 = a b drives three fanouts: its block's 2.0 plus delay(3) - delay(1) */
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs a b c d e\n.outputs x y z\n.names a b n1\n11 1\n"
        ".names n1 c x\n11 1\n.names n1 d y\n11 1\n.names n1 e z\n11 1\n.end\n");
    array_t* delays = act_read_delay(pld_test::fixture_path("delay3.txt").c_str());
    CostTable costs;
    act_set_pi_arrival_time_network(network.get(), costs.table);
    node_t* n1 = node_named(network.get(), "n1");
    make_act(n1);
    act_vertex_t* root = act_slot_of(n1)->local->act->root;
    // The root is taken out of the slot before local_actFree, so that freeing the node's ACT
    // leaves the tree for the covering below.
    act_slot_of(n1)->local->act->root = nullptr;
    local_actFree(n1);
    act_cost_t* record = make_tree_and_map_delay(n1, root, network.get(), delays, costs.table, 0.5);
    EXPECT_EQ(record->cost, 1);
    EXPECT_EQ(record->arrival_time, 2.0 + (4.0 - 2.0));
    free_cost_struct(record);

    /* a buffer of a costs nothing and arrives with a */
    act_set_arrival_time(node_named(network.get(), "a"), costs.table, 1.5);
    ActBuilder builder;
    act_vertex_t* buffer = builder.literal("a");
    // The buffer is covered in the place of n1, so the three fanouts of n1 still add 4.0 - 2.0 =
    // 2.0 to the 1.5 of a. No block delay is added, which gives 3.5.
    record = make_tree_and_map_delay(n1, buffer, network.get(), delays, costs.table, 0.5);
    EXPECT_EQ(record->cost, 0);
    EXPECT_EQ(record->arrival_time, 1.5 + (4.0 - 2.0));
    free_cost_struct(record);
    array_free(delays);
}

TEST(ActDelayCover, DelayOrderAndMissingNames) {
    network_ptr network = pld_test::network_of_fixture("chain4.blif");
    CostTable costs;
    array_t* delays = act_read_delay(pld_test::fixture_path("delay3.txt").c_str());
    act_delay_trace_forward(network.get(), costs.table, delays);
    // The fanins come latest first: n1 arrives at 2.0 and c at 0.0. Inputs, outputs and constants
    // have no order and give null.
    array_t* order = act_order_for_delay(node_named(network.get(), "n2"), costs.table);
    EXPECT_EQ(pld_test::names_of(order), "n1 c");
    array_free(order);
    EXPECT_EQ(act_order_for_delay(node_named(network.get(), "a"), costs.table), nullptr);
    EXPECT_EQ(act_order_for_delay(node_named(network.get(), "o"), costs.table), nullptr);
    node_t* constant = node_constant(1);
    EXPECT_EQ(act_order_for_delay(constant, costs.table), nullptr);
    node_free(constant);

    // A literal whose name is not in the network ends the program with status 1, so the call runs
    // in a child and its return of 0 is not reached.
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        ActBuilder builder;
        map_act_delay(builder.literal("nosuch"), network.get(), delays, costs.table, 0.5);
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, " get_node_literal_of_network(): node is NULL\n");
    array_free(delays);
}

} // namespace

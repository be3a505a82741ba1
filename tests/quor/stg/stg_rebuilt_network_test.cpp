// What a rebuilt network takes from its state transition graph: the names
// of its inputs and outputs (also in its own graph and its don't-care
// network), and the clock with the latch type of the graph's edge kind.
#include <gtest/gtest.h>

#include <string>

#include "../environment_once.h"
#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "clock/clock.h"
#include "latch/latch.h"
#include "network/network.h"
#include "stg/stg.h"
#include "stg_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_output;
using stg_test::machine;
using stg_test::name_array;
using stg_test::names_text;

// Checks how a state transition graph's names and clock reach a network. Each test builds a small
// network by hand and a one-state graph, calls the function under test, then compares terminal
// names, latch fields or captured messages. Two tests cover terminal naming, for an empty network
// and for one with a latch; the other two cover connecting the clock, with success and with
// failure. The initializer below runs during static initialization, so the environment is started
// before a test body needs it.
const bool started = quor_test::start_environment_once();

// A graph of one state with the given input and output names.
stg_t* named_graph(const std::vector<const char*>& inputs,
                   const std::vector<const char*>& outputs) {
    // The vector sizes become the graph's input and output widths, so {"a", "b"} gives width 2;
    // the single state has no transitions.
    stg_t* stg = machine((int)inputs.size(), (int)outputs.size(), {{"s", "0"}}, {});
    stg_set_names(stg, name_array(inputs), 1);
    stg_set_names(stg, name_array(outputs), 0);
    return stg;
}

TEST(StgRebuiltNetwork, AnEmptyNetworkGetsTheGraphsInputsAndConstantOutputs) {
    network_t* network = network_alloc();
    stg_t* stg = named_graph({"a", "b"}, {"y", "z"});
    stg_set_network_pipo_names(network, stg);
    EXPECT_EQ(network_test::names_of(network->pi), "a b");
    EXPECT_EQ(network_test::names_of(network->po), "y z");
    // Both outputs, y and z, must be driven by a constant-zero node, since the network had no
    // logic to drive them.
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        EXPECT_EQ(node_function(node_get_fanin((node_t*)item->data, 0)), FUNC_ZERO);
    EXPECT_TRUE(network_check(network));
    network_free(network);
    stg_free(stg);
}

TEST(StgRebuiltNetwork, LatchEndsAndRealTerminalsRenamedWithTheOtherGraph) {
    /* real input x, latch output q, real output f = x q, latch input d = x */
    network_t* network = network_alloc();
    node_t* x = add_input(network, "x");
    node_t* q = add_input(network, "q");
    add_output(network, network_test::add_internal(network, "g", {x, q}, {"11"}), "f");
    latch_t* latch;
    // Pairing d with q makes them latch ends, which leaves x and f as the only real terminals for
    // the graph's names.
    network_create_latch(network, &latch, add_output(network, x, "d"), q);
    stg_t* own = named_graph({"x"}, {"f"});
    // Attached before the call so that the renaming reaches this graph too. The test itself
    // releases only the network and the other graph.
    network->stg = own;
    stg_t* stg = named_graph({"in"}, {"out"});

    stg_set_network_pipo_names(network, stg);
    // Real terminals take the graph's names by position, while latch ends keep their old name
    // behind a prefix: q becomes LatchOut_q.
    EXPECT_EQ(network_test::names_of(network->pi), "in LatchOut_q");
    EXPECT_EQ(network_test::names_of(network->po), "out LatchIn_d");
    EXPECT_EQ(names_text(stg_get_names(own, 1)), "in");
    EXPECT_EQ(names_text(stg_get_names(own, 0)), "out");
    EXPECT_TRUE(network_check(network));
    network_free(network);
    stg_free(stg);
}

TEST(StgRebuiltNetwork, TheClockControlsEveryLatchByTheEdgeKind) {
    const struct {
        int edge_kind;
        int type;
        // Edge kind -1 selects no edge: the latch stays UNKNOWN and gets no control.
        bool controlled;
    } cases[] = {{0, RISING_EDGE, true}, {1, FALLING_EDGE, true}, {-1, UNKNOWN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge_kind);
        network_t* network = network_alloc();
        node_t* q = add_input(network, "q");
        latch_t* latch;
        network_create_latch(network, &latch, add_output(network, q, "d"), q);
        stg_t* stg = named_graph({}, {});
        // Zeroed memory leaves the clock fields not set below at 0.
        auto* clock = (stg_clock_data_t*)calloc(1, sizeof(stg_clock_data_t));
        clock->name = util_strsav("clk");
        clock->cycle_time = 10.0;
        clock->rise_nominal = 1.0;
        clock->fall_nominal = 6.0;
        g_set_g_slot_static(stg, STG_CLOCK_DATA, clock);
        stg_test::set_int_slot(stg, STG_EDGE_KIND, c.edge_kind);

        stg_network_add_clock(network, stg);
        // The call returns 1 for edge kind -1 as well, and the clk input is expected in all three
        // cases.
        auto texts = quor_test::quor_streams_of(
            [&] { EXPECT_EQ(stg_network_connect_clock(network, stg), 1); });
        EXPECT_EQ(texts.first, "");
        clock_rec_t* network_clock = clock_get_by_name(network, "clk");
        ASSERT_TRUE(network_clock);
        EXPECT_EQ(clock_get_cycletime(network), 10.0);
        EXPECT_EQ(clock_get_parameter(network_clock, CLOCK_FALL, CLOCK_NOMINAL), 6.0);
        node_t* clk = network_find_node(network, "clk");
        ASSERT_TRUE(clk);
        EXPECT_EQ(clk->type, NODE_PI);
        EXPECT_EQ(latch->synch_type, c.type);
        // The latch refers to a control node, not to the input itself, so the clock is looked for
        // at that node's fanin 0.
        if (c.controlled)
            EXPECT_EQ(node_get_fanin(latch->control, 0), clk);
        else
            EXPECT_EQ(latch->control, nullptr);

        /* a second connection reuses the control, saying so */
        if (c.controlled) {
            texts = quor_test::quor_streams_of([&] { stg_network_connect_clock(network, stg); });
            // The message is compared letter for letter, so its spelling here must match the
            // printed text.
            EXPECT_EQ(texts.first, "Fanouts present for clcok input\n");
        }
        EXPECT_TRUE(network_check(network));
        network_free(network);
        stg_free(stg);
    }
}

TEST(StgRebuiltNetwork, AClockNamedLikeANodeThatIsNoInputFails) {
    network_t* network = network_alloc();
    // The name clk is taken by an output here, so the lookup finds a node of the wrong kind.
    add_output(network, add_input(network, "a"), "clk");
    stg_t* stg = named_graph({}, {});
    auto* clock = (stg_clock_data_t*)calloc(1, sizeof(stg_clock_data_t));
    clock->name = util_strsav("clk");
    g_set_g_slot_static(stg, STG_CLOCK_DATA, clock);
    // Starts at 1 so that the 0 expected below can only come from the call.
    int connected = 1;
    auto texts =
        quor_test::quor_streams_of([&] { connected = stg_network_connect_clock(network, stg); });
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(texts.second, "clock input clk names a node that is not a primary input\n");
    // Input a is still the only one: the failed call added no clock input.
    EXPECT_EQ(network_num_pi(network), 1);
    network_free(network);
    stg_free(stg);
}

} // namespace

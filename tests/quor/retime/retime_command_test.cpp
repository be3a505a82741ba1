// Tests of the retime command on networks: the period reached and kept in
// the working clock setting, the graph of the retimed network, and mapped
// networks whose registers stay bound to the flip-flop and keep their
// initial state.
#include <memory>
#include <string>

#include "clock/clock.h"
#include "map/map.h"
#include "retime_test_support.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;

// The period and legality of the network's graph (temporary nodes removed
// again).
double period_of(network_t* network, int mapped, double register_delay, bool* legal) {
    // The graph has to be built before the temporary nodes are deleted from the network, and the
    // period is then read from the graph alone.
    graph_ptr graph(retime_network_to_graph(network, 1, mapped), re_graph_free);
    re_delete_temp_nodes(network);
    *legal = retime_check_graph(graph.get()) == 1;
    return re_cycle_delay(graph.get(), register_delay);
}

// clock_get_cycletime reads the current setting, so that setting is switched for the read and put
// back, leaving the network as later checks expect it.
double cycle_time(network_t* network, int setting) {
    int previous = clock_get_current_setting(network);
    clock_set_current_setting(network, setting);
    double time = clock_get_cycletime(network);
    clock_set_current_setting(network, previous);
    return time;
}

} // namespace

TEST(RetimeCommand, PeriodReachedGoesToTheWorkingSetting) {
    // Both option sets must reach the same period, and each starts from a freshly read network
    // because the command changes it.
    for (const char* line : {"retime -n -i", "retime -n -i -f"}) {
        network_t* network = read_fixture("nand_pipe4.blif");
        command_run result = run(&network, line);
        EXPECT_EQ(result.status, 0) << line << result.err;
        EXPECT_NE(result.out.find("RETIME: Final cycle time  achieved = 2.40 \n"), std::string::npos)
            << line << result.out;
        bool legal = false;
        EXPECT_DOUBLE_EQ(period_of(network, 0, 0.0, &legal), 2.4) << line;
        EXPECT_TRUE(legal) << line;
        EXPECT_DOUBLE_EQ(cycle_time(network, CLOCK_WORKING), 2.4) << line;
        // The specification still reads -1.0 after the run, so the period reached went to the
        // working setting alone.
        EXPECT_DOUBLE_EQ(cycle_time(network, CLOCK_SPECIFICATION), -1.0) << line;
        EXPECT_STREQ(network_name(network), "nand_pipe4");
        // With -i no initial states are worked out, so the latches hold 3, the unknown value.
        for (lsHandle_t* item = network->latch->first; item; item = item->next)
            EXPECT_EQ(((latch_t*)item->data)->initial_value, 3) << line;
        network_free(network);
    }
}

TEST(RetimeCommand, SpecificationCycleTimeIsTheTarget) {
    // Four gates in a row lead to two latches, and the .cycle line supplies the target. The
    // initial 4.80 is 1.2 per gate; one latch moved to the middle leaves two gates per stage, or
    // 2.40.
    std::string path = text_file(".model timed\n.inputs a b\n.outputs o\n.cycle 3.0\n"
                                 ".names a b n1\n11 0\n.names n1 b n2\n11 0\n.names n2 b n3\n11 0\n"
                                 ".names n3 b n4\n11 0\n.latch n4 q1 0\n.latch q1 o 0\n.end\n");
    network_t* network = read_file(path);
    // The network is already in memory, so the file can go before any check has a chance to fail.
    unlink(path.c_str());
    command_run result = run(&network, "retime -n -i");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Retiming will try to meet the cycle time of the clock setting\n"
                               "RETIME: Initial clk = 4.80 , Desired clk = 3.00 \n",
                               0),
              0u)
        << result.out;
    EXPECT_NE(result.out.find("Success at 3.00 , Delay is 2.40 \n\n"), std::string::npos);
    // The target of 3.0 must survive the run; the better 2.4 is recorded only as the working cycle
    // time.
    EXPECT_DOUBLE_EQ(cycle_time(network, CLOCK_SPECIFICATION), 3.0);
    EXPECT_DOUBLE_EQ(cycle_time(network, CLOCK_WORKING), 2.4);
    network_free(network);
}

TEST(RetimeCommand, MappedRegistersStayFlipFlops) {
    load_library();
    lib_gate_t* flip_flop = lib_get_gate(lib_get_library(), "dff");
    for (const char* line : {"retime -i", "retime"}) {
        // Plain retime works out initial states, while -i leaves them unknown; the expected latch
        // values and the final comparison both depend on this.
        bool initial_states = std::string(line) == "retime";
        network_t* network = read_fixture("nand_pipe4.blif");
        // The gate checks below need a mapped network, so map runs first, using the library loaded
        // at the start of the test.
        ASSERT_EQ(run(&network, "map").status, 0);
        command_run result = run(&network, line);
        EXPECT_EQ(result.status, 0) << line << result.err;
        EXPECT_NE(result.out.find("RETIME: Final cycle time  achieved = 2.40 \n"),
                  std::string::npos)
            << line << result.out;
        EXPECT_TRUE(lib_network_is_mapped(network)) << line;
        // The loop below would pass on an empty latch list, so the count is checked first.
        EXPECT_GT(lsLength(network->latch), 2) << line;
        for (lsHandle_t* item = network->latch->first; item; item = item->next) {
            latch_t* latch = (latch_t*)item->data;
            // The binding is stored twice, on the latch and on the node driving its input, and the
            // two must agree after retiming.
            EXPECT_EQ(latch->gate, flip_flop) << line;
            EXPECT_EQ(lib_gate_of(latch->latch_input->fanin[0]), flip_flop) << line;
            EXPECT_TRUE(initial_states ? latch->initial_value == 0 || latch->initial_value == 1
                                       : latch->initial_value == 3)
                << line;
        }
        bool legal = false;
        // The graph is built as mapped and a register delay of 1.2 is passed, unlike the unmapped
        // test, which passes 0.
        EXPECT_DOUBLE_EQ(period_of(network, 1, 1.2, &legal), 2.4) << line;
        EXPECT_TRUE(legal) << line;
        // The comparison starts from the initial states, so it is made only when the latches hold
        // known values.
        if (initial_states) {
            EXPECT_TRUE(same_behaviour(network, fixture("nand_pipe4.blif")));
        }
        network_free(network);
    }
}

// The speed-up driver loop with stub passes: the acceptance rule, the end
// after a second attempt, a failed trace, and downsizing of mapped
// networks.
#include <string>

#include "buffer_test_support.h"
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using speed_test::node_named;
using speed_test::options_for;

// Runs the speed-up loop with a stub in place of its optimizing pass, so that the outcome of each
// pass is known beforehand. The stub does no restructuring: it moves the arrival times of inputs a
// and c, steered by the file-level variables below. These are shared by the tests, so reset_stub
// must come before each run of the loop. The tests then compare the number of passes, the printed
// lines and the delay or gate of the network that the loop leaves behind.
const bool started = quor_test::start_environment_once();

int calls = 0;
double step = 0.0;    // how much earlier a pass makes input a
int improving = 0;    // passes that improve before they stop
int break_at = 0;     // the pass that breaks the trace (0: none)
double slow_down = 0; // how much later a pass makes input c

int stub_pass(network_t* network, speed_options_t* options) {
    calls++;
    if (break_at && calls == break_at) {
        // The pass itself still reports 0. The failure comes up only when the loop next traces,
        // under a model that has no library to work with.
        options->model = DELAY_MODEL_MAPPED;
        return 0;
    }
    node_t* a = network_find_node(network, "a");
    if (calls <= improving) {
        // Rise and fall move by the same amount because an inverter on the path swaps the edges;
        // moving one alone would not shift both edges of the output.
        delay_set_parameter(a, DELAY_ARRIVAL_RISE, delay_get_parameter(a, DELAY_ARRIVAL_RISE) - step);
        delay_set_parameter(a, DELAY_ARRIVAL_FALL, delay_get_parameter(a, DELAY_ARRIVAL_FALL) - step);
    }
    // The time is set, not added, so repeated passes leave c at the same value. The network must
    // have an input c when this is used; CHAIN has none.
    if (slow_down > 0) {
        node_t* c = network_find_node(network, "c");
        delay_set_parameter(c, DELAY_ARRIVAL_RISE, slow_down);
        delay_set_parameter(c, DELAY_ARRIVAL_FALL, slow_down);
    }
    return 0;
}

void reset_stub(double by, int times, int breaking = 0, double later = 0) {
    calls = 0;
    step = by;
    improving = times;
    break_at = breaking;
    slow_down = later;
}

double latest(network_t* network, delay_model_t model) {
    double value;
    // Traces afresh, since the arrival times may have changed after the loop's last trace. This
    // replaces the timing stored on the network.
    delay_trace(network, model);
    delay_latest_output(network, &value);
    return value;
}

const char* CHAIN = ".model c\n.inputs a b\n.outputs o\n.input_arrival a 2 2\n"
                    ".names a b n\n11 1\n.names n o\n0 1\n.end\n";

TEST(SpeedUpLoop, AcceptsOnlyImprovementsBeyondTheTolerance) {
    struct loop_case {
        const char* name;
        double step;
        int improving;
        int calls;
        double delay;
    };
    // Input a arrives at 2 and passes two gates, so the delay starts at 4. With two steps of 0.5,
    // passes 1 and 2 are accepted and bring it to 3, and passes 3 and 4 gain nothing, hence 4
    // calls. A gain of 4e-7 counts as none, so that case ends after 2 calls.
    for (const loop_case& c : {loop_case{"tiny steps", 4e-7, 10, 2, 4.0},
                               loop_case{"no change", 0.0, 0, 2, 4.0},
                               loop_case{"two real steps", 0.5, 2, 4, 3.0}}) {
        SCOPED_TRACE(c.name);
        // The loop gets the address of the pointer and may put another network there, so the test
        // holds a raw pointer and frees whatever it finds at the end.
        network_t* network = speed_test::network_of_blif(CHAIN).release();
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.trace = 1;
        reset_stub(c.step, c.improving);
        int status = -1;
        std::string out = quor_test::quor_streams_of(
                              [&] { status = speed_up_loop_with(&network, &options, stub_pass); })
                              .first;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(calls, c.calls);
        // The margin of 1e-9 is finer than the tiny step of 4e-7, so this also shows that a
        // rejected change does not stay in the result.
        EXPECT_NEAR(latest(network, DELAY_MODEL_UNIT), c.delay, 1e-9);
        EXPECT_EQ(out.rfind("distance = 3 , Selection = CRITICAL", 0), 0u) << out;
        network_free(network);
    }
}

TEST(SpeedUpLoop, AFailedTraceStopsWithTheLastAcceptedNetwork) {
    network_t* network = speed_test::network_of_blif(CHAIN).release();
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // Pass 1 takes the delay from 4 to 3.5 and is accepted; pass 2 breaks the trace before it
    // changes any arrival.
    reset_stub(0.5, 5, 2);
    int status = 0;
    std::string out = quor_test::quor_streams_of(
                          [&] { status = speed_up_loop_with(&network, &options, stub_pass); })
                          .first;
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Mapped Delay model: no current library"), std::string::npos) << out;
    // The unit model is named outright because the stub has left the options on the mapped one.
    EXPECT_NEAR(latest(network, DELAY_MODEL_UNIT), 3.5, 1e-9);
    network_free(network);
}

// n drives the critical output o2 and an oversized inverter for o1, which
// is far from critical: a smaller inverter there unloads n.
const char* MAPPED = ".model d\n.inputs a b c\n.outputs o1 o2\n"
                     ".gate nand2 a=a b=b O=n\n.gate inv2 a=n O=o1\n.gate nand2 a=n b=c O=o2\n.end\n";

TEST(SpeedUpLoop, DownsizingTheCandidateOrTheCurrentNetwork) {
    // The library must be read first: MAPPED names its gates, and they are looked up there.
    speed_test::read_nand_library("buffering_library.genlib");
    struct downsize_case {
        const char* name;
        double later;
        const char* line;
    };
    for (const downsize_case& c : {downsize_case{"candidate", 0.0, "Downsizing transformed netw !!!\n"},
                                   downsize_case{"current", 30.0, "Downsizing saved netw !!!\n"}}) {
        SCOPED_TRACE(c.name);
        network_t* network = buffer_test::network_of_blif(MAPPED).release();
        node_t* o1 = node_named(network, "o1");
        // With o1 required at 100 and o2 at 0, the inverter has slack to give up while o2 decides
        // the delay.
        delay_set_parameter(o1, DELAY_REQUIRED_RISE, 100.0);
        delay_set_parameter(o1, DELAY_REQUIRED_FALL, 100.0);
        node_t* o2 = node_named(network, "o2");
        delay_set_parameter(o2, DELAY_REQUIRED_RISE, 0.0);
        delay_set_parameter(o2, DELAY_REQUIRED_FALL, 0.0);
        speed_options_t options = options_for(DELAY_MODEL_MAPPED);
        options.req_times_set = 1;
        // No pass makes a earlier. With c left alone the candidate is downsized; with c arriving
        // at 30 the candidate is worse, and the saved network is downsized instead.
        reset_stub(0.0, 0, 0, c.later);
        std::string out = quor_test::quor_streams_of(
                              [&] { EXPECT_EQ(speed_up_loop_with(&network, &options, stub_pass), 0); })
                              .first;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_NE(out.find("\tSlack "), std::string::npos) << out;
        // The output is looked up again by name, because the loop may have replaced the network
        // that the earlier o1 pointer belongs to.
        EXPECT_STREQ(lib_gate_name(lib_gate_of(node_get_fanin(node_named(network, "o1"), 0))),
                     "inv1");
        network_free(network);
    }
}

} // namespace

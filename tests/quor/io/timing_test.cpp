// The timing directives beyond BLIF's own lines: the directive reader in the
// attribute modes of SLIF, the SLIF form of the timing writer, and the
// writer's stop for a synchronising clock without a node.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../exact_text.h"
#include "../stream_text.h"
#include "clock/clock.h"
#include "io/io_internal.h"
#include "io_test_support.h"

namespace {

using io_test::read_blif_text;

// Checks how delay directives travel between text, network and SLIF output. Each test reads a
// small BLIF model into a network. The first then pushes single lines through read_delay by way of
// `directive`, the second prints the network's delay data as SLIF attributes, and the third
// expects the writer to abort. The environment is started once before the tests of the suite and
// stopped once after them, while every test builds and frees its own network.
class Timing : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }
};

// Inputs a and b, the output z (a node named on `.outputs`) and the clock
// clk, with no timing data.
const char plain_model[] = ".model t\n.inputs a b\n.outputs z\n.clock clk\n"
                           ".names a b clk z\n111 1\n.end\n";

// One directive line through read_delay in a mode: its result, and the
// error buffer's text.
int directive(network_t* network, lsList_t* outputs, const std::string& line, int mode,
              std::string* errors) {
    // The line arrives as a const string, so it is copied into a mutable array. The iterators
    // leave out the terminator, which is why it is pushed separately.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    // Starting the error buffer afresh keeps the messages of an earlier line out of the text that
    // is returned for this one.
    error_init();
    char* rest;
    // Splits the directive's name from its arguments: "area 5" gives the word "area", and `rest`
    // points at what follows it in the same buffer. The buffer must therefore outlive the
    // read_delay call.
    char* word = gettoken(buffer.data(), &rest);
    int result = read_delay(network, outputs, word, rest, mode);
    *errors = error_string();
    return result;
}

// All lines run on one network, and the values are checked only after the loop, so the checks see
// the sum of the accepted lines. Changing the order or the numbers of the cases changes what the
// later checks must expect.
TEST_F(Timing, AttributeModesSetNodesOrTheNetworkAsAWhole) {
    io_test::ReadOutcome outcome = read_blif_text(plain_model);
    ASSERT_NE(outcome.network, nullptr);
    network_t* network = outcome.network;
    node_t* a = network_find_node(network, "a");
    node_t* b = network_find_node(network, "b");
    // The list stands for the model's outputs and holds just a pointer to z. The node stays the
    // network's own, so the list is destroyed without a release function.
    lsList_t* outputs = lsCreate();
    lsNewEnd(outputs, (lsGeneric)network_find_node(network, "z"), nullptr);

    struct Case {
        const char* line;
        int mode;
        int result;
        const char* errors;
    };
    // A result of 1 goes with a line that took effect, 0 with a refused line and its message, and
    // -1 with `attribute`, which leaves no message at all. A message does not always mean refusal:
    // wire_load_slope in mode 10 reports one and still returns 1.
    const Case cases[] = {
        {"area 5", 10, 0, "area is a global attribute\n"},
        {"cost 5", 11, 1, ""},
        {"wire_load_slope 0.4", 10, 1, "wire_load_slope is a global attribute\n"},
        {"delay UNKNOWN 1 2 3 4 5 6", 11, 1, ""},
        {"input_arrival 1 2", 11, 1, ""},
        {"output_load 3", 11, 1, ""},
        {"input_arrival 1 2 b r'clk", 11, 0,
         "cannot specify transition for .global_input_arrival\n"},
        {"input_arrival a 7 8 a f'clk", 10, 1, ""},
        {"output_required z 9", 10, 0, "wrong number arguments to output_required\n"},
        {"attribute a 1", 10, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string errors;
        EXPECT_EQ(directive(network, outputs, c.line, c.mode, &errors), c.result);
        EXPECT_EQ(errors, c.errors);
    }

    /* the network's values */
    EXPECT_EQ(network->area_given, 1);
    // The accepted line behind this value is `cost 5` in mode 11; `area 5` in mode 10 came back
    // with 0.
    EXPECT_EQ(network->area, 5.0);
    // Stored although the line left a message in the error buffer.
    EXPECT_EQ(delay_get_default_parameter(network, DELAY_WIRE_LOAD_SLOPE), 0.4);
    // Without a node name, `input_arrival 1 2` in mode 11 sets the network's defaults, rise first
    // and fall second.
    EXPECT_EQ(delay_get_default_parameter(network, DELAY_DEFAULT_ARRIVAL_RISE), 1.0);
    EXPECT_EQ(delay_get_default_parameter(network, DELAY_DEFAULT_ARRIVAL_FALL), 2.0);
    EXPECT_EQ(delay_get_default_parameter(network, DELAY_DEFAULT_OUTPUT_LOAD), 3.0);

    /* the pin delays on every input; a's arrival with its edge */
    for (node_t* input : {a, b}) {
        // The delay line names no node, so its six numbers reach both inputs, in the order input
        // load, maximum load, block rise, drive rise, block fall, drive fall.
        SCOPED_TRACE(input->name);
        EXPECT_EQ(delay_get_parameter(input, DELAY_PHASE), DELAY_PHASE_VALUE_NEITHER);
        EXPECT_EQ(delay_get_parameter(input, DELAY_INPUT_LOAD), 1.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_MAX_INPUT_LOAD), 2.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_BLOCK_RISE), 3.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_DRIVE_RISE), 4.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_BLOCK_FALL), 5.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_DRIVE_FALL), 6.0);
    }
    EXPECT_EQ(delay_get_parameter(a, DELAY_ARRIVAL_RISE), 7.0);
    EXPECT_EQ(delay_get_parameter(a, DELAY_ARRIVAL_FALL), 8.0);
    // The default arrival of the network does not show here: b had no arrival line of its own, so
    // its parameter still reads as not set.
    EXPECT_EQ(delay_get_parameter(b, DELAY_ARRIVAL_RISE), DELAY_NOT_SET);
    clock_edge_t edge;
    int side;
    // In `input_arrival a 7 8 a f'clk` the second `a` is not the node but the side of the clock
    // edge, read back as 1, and `f` selects the falling edge.
    ASSERT_EQ(delay_get_synch_edge(a, &edge, &side), 1);
    EXPECT_STREQ(clock_name(edge.clock), "clk");
    EXPECT_EQ(edge.transition, CLOCK_FALL);
    EXPECT_EQ(side, 1);

    lsDestroy(outputs, nullptr);
    network_free(network);
}

// The arrival of a is read with the edge `b r'clk`, yet its attribute line carries only the two
// times.
TEST_F(Timing, SlifFormWritesAttributesWithoutEdges) {
    io_test::ReadOutcome outcome = read_blif_text(
        ".model t\n.inputs a b\n.outputs z\n.clock clk\n.default_input_arrival 1 2\n"
        ".wire_load_slope 0.4\n.wire 0.1 0.3\n.input_arrival a 1 2 b r'clk\n.input_drive b 0.5 "
        "0.5\n.output_load z 3\n.names a b clk z\n111 1\n.end\n");
    ASSERT_NE(outcome.network, nullptr) << outcome.errors;
    // Both writers append to the same stream, so the order of the calls is the order of the
    // expected text; the wire loads come last.
    std::string text = stream_text([&](FILE* stream) {
        write_blif_slif_delay(stream, outcome.network, 1, 0);
        delay_print_slif_wire_loads(outcome.network, stream);
    });
    // The `%f` marks in the `.type` lines are literal text, not formats. The output_required type
    // is declared even though the model sets no such value. Numbers come out with two decimals, so
    // 0.5 is written as 0.50.
    EXPECT_EQ(text, ".type input_arrival %f %f ;\n"
                    ".type output_required %f %f ;\n"
                    ".type input_drive %f %f ;\n"
                    ".type output_load %f ;\n"
                    ".global_attribute input_arrival 1.00 2.00;\n"
                    ".global_attribute wire_load_slope 0.40;\n"
                    ".attribute input_arrival a 1.00 2.00;\n"
                    ".attribute input_drive b 0.50 0.50;\n"
                    ".attribute output_load z 3.00;\n"
                    ".global_attribute wire 0.10 0.30\n");
    network_free(outcome.network);
}

TEST_F(Timing, SynchronisingClockWithoutNodeStopsTheWriter) {
    // In this style the child process runs the test again from its beginning instead of continuing
    // from a plain fork, so the network is built anew there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    io_test::ReadOutcome outcome =
        read_blif_text(".model t\n.inputs a\n.outputs z\n.clock clk\n"
                       ".output_required z 5 5 b r'clk\n.names a z\n0 1\n.end\n");
    ASSERT_NE(outcome.network, nullptr) << outcome.errors;
    network_t* network = outcome.network;
    // The clock has to exist while the text is read, since the edge on z refers to it. Its node is
    // taken away only afterwards, which leaves an edge whose clock has no node.
    network_delete_node(network, network_find_node(network, "clk"));
    // The abort happens in the child process alone. The parent carries on with its own network and
    // must still free it.
    EXPECT_EXIT(write_blif_slif_delay(stdout, network, 0, 0), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file io/write_util, line 548\n"
                                 "Clock specified in sychronization edge is not in network\n"));
    network_free(network);
}

} // namespace

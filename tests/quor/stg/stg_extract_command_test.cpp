// The stg_extract command with its totals (times masked) and its check,
// run as scripts on the fixtures of data/ in child processes; its topology
// and initial-state refusals, which keep the network's graph; and the
// clock record and edge kind of clocked machines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../io/io_test_support.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "network/network.h"
#include "stg/stg.h"
#include "stg_test_support.h"

namespace {

using stg_test::clock_text;
using stg_test::int_slot;

const bool started = quor_test::start_environment_once();

std::string masked(const std::string& text) {
    // The class takes digits, point, signs and exponent, so 0.02 and 1e-05 both become T. The line
    // end belongs to the match, so a time followed by other text stays as it is and fails the
    // comparison.
    return std::regex_replace(text, std::regex("Total time = [0-9.e+-]+\n"), "Total time = T\n");
}

// The totals of an extraction, time masked.
std::string totals(int states, int edges) {
    // Spelled in the form masked() produces, so it has to be compared with text that went through
    // masked().
    return "Total number of states = " + std::to_string(states) +
           "\nTotal number of edges = " + std::to_string(edges) + "\nTotal time = T\n";
}

// stg_extract prints this line for its own check and stg_cover prints it again, but the success
// line comes from stg_cover alone; hence checking + checking in the first case.
const std::string checking = "Checking to see that the STG covers the network...\n";

struct ScriptCase {
    const char* what;
    std::vector<std::string> lines;
    int status; // of the last line
    std::string out;
    bool whole; // the whole output, else its beginning
};

TEST(StgExtractCommand, TotalsChecksAndGraphs) {
    const std::string data = std::string(getenv("TESTS_DIR")) + "/data";
    // The totals follow from the machines: the counter has 4 states and one input, with an edge
    // for each input value, so 4 and 8; count9 has 2^9 = 512 states with one edge each, which is
    // above the 500 transitions where the check is skipped unless -c forces it.
    const ScriptCase cases[] = {
        {"a counter with enable, then its check alone",
         {"read_blif cnt.blif", "stg_extract", "stg_cover"},
         0,
         totals(4, 8) + checking + checking + "STG covers the network\n",
         true},
        {"all states give the same totals and the start state 00",
         {"read_blif cnt.blif", "stg_extract -a", "write_kiss"},
         0,
         totals(4, 8) + checking + ".i 1\n.o 1\n.p 8\n.s 4\n.r 00\n",
         false},
        {"latches as the only inputs, in latch order",
         {"read_blif swap.blif", "stg_extract", "_stg_dump_graph"},
         0,
         totals(2, 2) + checking +
             "\nInitial state 10\nPI list: \nPO list: {z}  \nPresentState input  output "
             "NextState\n10  1 01\n01  0 10\n\n",
         true},
        {"a chain of 64 states, longer than the recursion",
         {"read_blif count6.blif", "stg_extract", "_stg_dump_graph"},
         0,
         totals(64, 64) + checking + "\nInitial state 000000\n",
         false},
        {"more than 500 transitions skip the check",
         {"read_blif count9.blif", "stg_extract"},
         0,
         totals(512, 512) +
             "NOTE: There are more than 500 transitions\n\tSkipping the check that network "
             "covers the STG\n\tUse the -c option to force this check\n",
         true},
        {"-c checks them all the same",
         {"read_blif count9.blif", "stg_extract -c"},
         0,
         totals(512, 512) + checking,
         true},
        {"-e extracts beyond 16 latches",
         {"read_blif ring17.blif", "stg_extract -e"},
         0,
         totals(17, 17) + checking,
         true},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        quor_test::ChildRun run = quor_test::run_in_child([&c, &data] {
            // 99 differs from the status 0 that the cases expect, so a missing fixture directory
            // shows as a status mismatch.
            if (chdir(data.c_str()) != 0)
                return 99;
            return stg_test::run_lines(c.lines);
        });
        EXPECT_EQ(run.status, c.status);
        // Mask first, then cut: the printed time varies in length, so a prefix taken from the raw
        // text would end at a different place from run to run.
        std::string out = masked(run.out);
        if (c.whole)
            EXPECT_EQ(out, c.out);
        else
            EXPECT_EQ(out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(run.err, "");
    }
}

// A network read from the BLIF text, carrying a graph of its own.
network_t* network_with_graph(const std::string& blif) {
    io_test::ReadOutcome read = io_test::read_blif_text(blif);
    // A non-fatal check, because gtest's ASSERT macros need a function returning void; after a
    // failed read the caller's ASSERT_TRUE stops on the null network.
    EXPECT_EQ(read.status, 1) << read.errors;
    if (read.network)
        read.network->stg = stg_alloc();
    return read.network;
}

// topology is true for the refusals over clocks and latch control, and false for the two over
// initial values, where err is the whole text.
struct RefusalCase {
    const char* what;
    const char* command;
    const char* blif;
    const char* err;
    bool topology; // followed by the topology line
};

TEST(StgExtractCommand, RefusalsKeepTheGraph) {
    const std::string topology = "STG cannot be extracted for this topology\n";
    // The first model is refused although its latch uses c1 alone: declaring a second clock is
    // enough. In the last two, the 2 ending the .latch line is BLIF's don't-care initial value, so
    // plain extraction has no single state to start from, and with -a the start state is not found
    // in the extracted graph.
    const RefusalCase cases[] = {
        {"two clocks", "stg_extract",
         ".model t\n.inputs a\n.outputs z\n.clock c1 c2\n.latch a q re c1 0\n"
         ".names q z\n1 1\n.end\n",
         "Multiple clocks found int the design\n", true},
        {"two controls", "stg_extract",
         ".model t\n.inputs a c1 c2\n.outputs z\n.latch a q0 re c1 0\n.latch q0 q1 re c2 0\n"
         ".names q1 z\n1 1\n.end\n",
         "Different signals control latches\n", true},
        {"a level-sensitive latch", "stg_extract",
         ".model t\n.inputs a\n.outputs z\n.clock clk\n.latch a q ah clk 0\n"
         ".names q z\n1 1\n.end\n",
         "Latch type other than edge-triggered found\n", true},
        {"rising and falling edges on one clock", "stg_extract",
         ".model t\n.inputs a\n.outputs z\n.clock clk\n.latch a q0 re clk 0\n"
         ".latch q0 q1 fe clk 0\n.names q1 z\n1 1\n.end\n",
         "Latches of different types present in design\n", true},
        {"a control from the clock and a real input", "stg_extract",
         ".model t\n.inputs a en\n.outputs z\n.clock clk\n.names clk en g\n11 1\n"
         ".latch a q re g 0\n.names q z\n1 1\n.end\n",
         "Gated clocks found in the design\n", true},
        {"no control and the clock reaching an output", "stg_extract",
         ".model t\n.inputs a\n.outputs z\n.clock clk\n.latch a q 0\n"
         ".names q clk z\n11 1\n.end\n",
         "Path from Clock to latch input or PO found\n", true},
        {"an undefined initial value", "stg_extract",
         ".model t\n.inputs a\n.outputs z\n.latch a q 2\n.names q z\n1 1\n.end\n",
         "Network must have a single initial state to extract the STG\n", false},
        {"an undefined initial value in all states", "stg_extract -a",
         ".model t\n.inputs a\n.outputs z\n.latch a q 2\n.names q z\n1 1\n.end\n",
         "Initial state not found in extracted stg\n", false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = network_with_graph(c.blif);
        ASSERT_TRUE(network);
        stg_t* previous = network->stg;
        int status = 0;
        // Run in the test's own process, unlike the scripts above, so that the graph's address can
        // be compared afterwards.
        auto texts = quor_test::quor_streams_of([&] { status = com_execute(&network, c.command); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(texts.first, "");
        EXPECT_EQ(texts.second, std::string(c.err) + (c.topology ? topology : ""));
        // Compared by address: a refused extraction must leave the very same graph attached, not
        // an equal or a new one.
        EXPECT_EQ(network_stg(network), previous);
        network_free(network);
    }
}

TEST(StgExtractCommand, ClockedMachinesRecordTheirClockAndEdge) {
    // Both machines change state when clk rises. In the second, nclk is the inverse of clk, so the
    // falling edge of nclk is the rising edge of clk; the inverter is folded into the edge, and
    // both cases must record the clock as clk with edge kind 0.
    const struct {
        const char* what;
        const char* blif;
    } cases[] = {
        {"rising edge on the clock",
         ".model t\n.inputs a\n.outputs z\n.clock clk\n.latch a q re clk 0\n"
         ".names q z\n1 1\n.end\n"},
        {"falling edge on the inverted clock",
         ".model t\n.inputs a\n.outputs z\n.clock clk\n.names clk nclk\n0 1\n"
         ".latch a q fe nclk 0\n.names q z\n1 1\n.end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        io_test::ReadOutcome read = io_test::read_blif_text(c.blif);
        ASSERT_TRUE(read.network) << read.errors;
        network_t* network = read.network;
        int status = 0;
        auto texts =
            quor_test::quor_streams_of([&] { status = com_execute(&network, "stg_extract"); });
        EXPECT_EQ(status, 0) << texts.second;
        stg_t* stg = network_stg(network);
        ASSERT_TRUE(stg);
        // The name is compared with the blank after it, which rules out a longer name; the timing
        // numbers that follow are left open.
        EXPECT_EQ(clock_text(stg).substr(0, 4), "clk ");
        EXPECT_EQ(int_slot(stg, STG_EDGE_KIND), 0);
        // The latch takes the value of a, so both 0 and 1 are reached from the initial 0.
        EXPECT_EQ(int_slot(stg, STG_NUM_STATES), 2);
        network_free(network);
    }
}

} // namespace

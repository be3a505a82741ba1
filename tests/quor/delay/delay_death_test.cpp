// Stops of the delay package, each in a child process: bad parameter codes
// and phases, a bad model for a terminal, missing inputs of a simulated
// gate, and a delay error raised while no analysis runs.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "../exact_text.h"
#include "delay_test_support.h"

namespace {

using namespace delay_test;

// One stop: the action that has to end the process, and the file and message its report must name.
struct StopCase {
    const char* what;
    // Held as a function so that nothing happens while the table is built; the call is made inside
    // the death check.
    std::function<void()> run;
    const char* file;
    const char* message;
};

// The internal-error report of a file with any line number.
std::string fatal_report(const std::string& file, const std::string& message) {
    // The last character of the first pattern and the first character of the second are cut, so
    // that the two join around "[0-9]+" and the digits between them may vary.
    std::string head = quor_test::exact("Fatal error: file " + file + ", line ");
    std::string tail = quor_test::exact("\n" + message + "\n");
    return head.substr(0, head.size() - 1) + "[0-9]+" + tail.substr(1);
}

// The package is started in the test body before the table is run. Networks allocated by the cases
// are not freed, as the process that made them ends in the stop.
TEST(DelayDeath, StopsReportTheirSource) {
    start_delay();
    // Yields an input on which no parameter has been set yet, in a network of its own.
    auto fresh_node = [] {
        network_t* network = network_alloc();
        return add_input(network, "a");
    };
    delay_pin_t pin = {{1, 1}, {0, 0}, DELAY_PHASE_NONINVERTING, 1, 1, {0, 0}};
    // Both entries may point at the same record, since the case using them is meant to stop on the
    // arrivals. In the arrays with a gap the first entry is present, so the stop comes from the
    // second input.
    delay_pin_t* pin_pair[] = {&pin, &pin};
    delay_pin_t* pins_with_gap[] = {&pin, nullptr};
    delay_time_t zero = {0, 0};
    delay_time_t* arrivals[] = {&zero, &zero};
    delay_time_t* arrivals_with_gap[] = {&zero, nullptr};
    // Parameter codes divide into those for nodes and those for networks, and using one on the
    // wrong side stops. DELAY_ADD_WIRE_LOAD can be set on a network but not read back. A phase
    // that was not set stops as well, whereas other unset node parameters read as DELAY_NOT_SET.
    const StopCase cases[] = {
        {"phase of fresh settings", [&] { delay_get_parameter(fresh_node(), DELAY_PHASE); },
         "delay/delay", "bad phase value in delay_get_parameter"},
        {"bad phase value", [&] { delay_set_parameter(fresh_node(), DELAY_PHASE, 3.0); },
         "delay/delay", "bad phase in delay_set_parameter"},
        {"network code set on a node",
         [&] { delay_set_parameter(fresh_node(), DELAY_ADD_WIRE_LOAD, 1.0); }, "delay/delay",
         "bad enum value in delay_set_parameter"},
        {"network code read from a node",
         [&] { delay_get_parameter(fresh_node(), DELAY_WIRE_LOAD_SLOPE); }, "delay/delay",
         "bad enum in delay_get_parameter"},
        {"node code set on a network",
         [] { delay_set_default_parameter(network_alloc(), DELAY_REQUIRED_FALL, 1.0); },
         "delay/delay", "bad param in delay_set_default_parameter"},
        {"wire load read from a network",
         [] { delay_get_default_parameter(network_alloc(), DELAY_ADD_WIRE_LOAD); }, "delay/delay",
         "bad param in delay_get_global_parameter"},
        {"bad model for a terminal", [&] { get_pin_delay(fresh_node(), 0, DELAY_MODEL_UNKNOWN); },
         "delay/delay", "io_delay: bad model"},
        {"simulated gate without pins", [&] { delay_map_simulate(1, arrivals, nullptr, 1.0); },
         "delay/mapdelay", "no delay model -- should have been caught earlier"},
        {"simulated gate missing a pin record",
         [&] { delay_map_simulate(2, arrivals, pins_with_gap, 1.0); }, "delay/mapdelay",
         "no pin delay -- should have been caught earlier"},
        {"simulated gate missing an arrival",
         [&] { delay_map_simulate(2, arrivals_with_gap, pin_pair, 1.0); }, "delay/mapdelay",
         "no pin_arrival time ?"},
        {"a delay error outside an analysis",
         [] {
             // The nodes of this chain have no library gate, so asking for the library model
             // fails. The expected message carries its own newline, and fatal_report adds another
             // after it.
             network_t* network = inverter_chain();
             get_pin_delay(network_find_node(network, "x2"), 0, DELAY_MODEL_LIBRARY);
         },
         "delay/delay", "cannot use library model: node 'x2' not mapped\n"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the signal and the text have to match, so an abort from some other place does not
        // pass.
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), fatal_report(c.file, c.message));
    }
}

} // namespace

// Stops of the clock package, each in a child process.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "../exact_text.h"
#include "clock/clock.h"
#include "list/list.h"
#include "network/network.h"

namespace {

// Makes the clock package abort in several ways and matches the whole error report of each. A
// table pairs a misuse with its expected message, and the loop runs each entry in a child process
// that must die by SIGABRT. The pattern built here accepts any line number, so edits to the
// package's source do not break the test.
std::string fatal_report(const std::string& message) {
    std::string head = quor_test::exact("Fatal error: file clock/clock, line ");
    std::string tail = quor_test::exact("\n" + message + "\n");
    return head.substr(0, head.size() - 1) + "[0-9]+" + tail.substr(1);
}

// A network with the clocks a and b, their rising edges dependent.
clock_rec_t* linked_pair() {
    // The network is not freed: callers reach it through a->network, and the child process ends by
    // aborting.
    network_t* network = network_alloc();
    clock_rec_t* a = clock_create("a");
    clock_rec_t* b = clock_create("b");
    clock_add_to_network(network, a);
    clock_add_to_network(network, b);
    clock_add_dependency(a, CLOCK_RISE, b, CLOCK_RISE);
    return a;
}

TEST(ClockDeath, StopsReportTheirSource) {
    const struct {
        const char* what;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"bad code stored", [] { clock_set_parameter(linked_pair(), 0, 1, 1.0); },
         "bad enum value in clock_set_parameter"},
        {"bad code read", [] { clock_get_parameter(linked_pair(), 0, 7); },
         "bad enum value in clock_get_parameter"},
        {"read outside a network", [] { clock_get_parameter(clock_create("x"), 0, 0); },
         "Clock not part of a network\n"},
        {"edges outside a network",
         [] { clock_add_dependency(clock_create("x"), 0, clock_create("y"), 0); },
         "Edge not part of network\n"},
        {"dependents outside a network", [] { clock_gen_dependency(clock_create("x"), 0); },
         "Edge not part of network\n"},
        {"asymmetric lists",
         [] {
             clock_rec_t* a = linked_pair();
             clock_rec_t* b = clock_get_by_name(a->network, "b");
             lsGeneric data;
             // Drops an entry from a's list alone, so b still lists a when the removal below
             // compares the two sides.
             lsDelBegin(a->dependency[0], &data);
             clock_remove_dependency(a, CLOCK_RISE, b, CLOCK_RISE);
         },
         "SERIOUS ERROR: asymmetric dependency lists\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Some messages end in a newline of their own, so their reports close with two.
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), fatal_report(c.message));
    }
}

} // namespace

// Fatal stops of the network package, each in a child process: the report
// on standard error and the abort.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "../exact_text.h"
#include "network/network.h"
#include "network/network_build.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;

// One way to make the package abort. The run function builds its own networks, because it executes
// in a child process and nothing it makes reaches another case.
struct FatalCase {
    const char* what;
    std::function<void()> run;
    // Part of the expected text, so a stop that prints another number fails the case even when its
    // message is right.
    int line;
    const char* message;
};

TEST(NetworkDeath, FatalStopsReportTheirSourceAndLine) {
    const FatalCase cases[] = {
        {"a taken name that is not made up",
         [] {
             network_t* network = network_alloc();
             add_input(network, "a");
             add_input(network, "a");
         },
         268, "attempt to add node with same name as some existing node"},
        {"a node of another network",
         [] {
             network_t* network = network_alloc();
             node_t* a = add_input(network_alloc(), "a");
             network_delete_node(network, a);
         },
         364, "network_delete_node: attempt to delete node not in network"},
        {"a node of no network", [] { network_delete_node(network_alloc(), node_alloc()); }, 364,
         "network_delete_node: attempt to delete node not in network"},
        {"a new long name already in use",
         [] {
             network_t* network = network_alloc();
             add_input(network, "a");
             network_change_node_name(network, add_input(network, "b"), util_strsav("a"));
         },
         528, "network_change_name: node with same name already exists"},
        {"a named output under a name in use",
         [] {
             network_t* network = network_alloc();
             add_input(network, "a");
             // Expects the same line and message as the rename above: the clash is reported by the
             // renaming code.
             network_add_named_primary_output(network, add_input(network, "b"), "a");
         },
         528, "network_change_name: node with same name already exists"},
        {"a long name missing from the table",
         [] {
             network_t* network = network_alloc();
             node_t* a = add_input(network, "a");
             // Alters the name in place without telling the name table, so the rename below looks
             // up "x" and finds no entry.
             a->name[0] = 'x';
             network_change_node_name(network, a, util_strsav("y"));
         },
         521, "network_change_name: node not found in name table"},
        {"an input missing from the input list",
         [] {
             network_t* network = network_alloc();
             node_t* a = add_input(network, "a");
             // Takes a, the sole input, off the input list only. It stays in the node list, so the
             // deletion gets past the membership stop at 364 and reaches the one at 470.
             lsDelBegin(network->pi, (lsGeneric*)&a);
             network_delete_node(network, a);
         },
         470, "network_change_node_type: PI node not in PI list"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string report = "Fatal error: file network/network_util, line " +
                             std::to_string(c.line) + "\n" + c.message + "\n";
        // The abort ends just the child, so the loop goes on to the next case. A run that returns
        // normally fails, as does one with the right signal but different text.
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), quor_test::exact(report));
    }
}

} // namespace

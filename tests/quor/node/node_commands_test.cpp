// The node commands on a network built in code, each run in a child process
// of its own: what they print, how they change the nodes named, and which of
// them leave a copy for `undo`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Inputs a, b, c, d; f = a b + a c + d and g = b + c, both outputs;
// h = a b + a b'; s = a b + a; x = a c'; k = a b' c' + d.
network_t* division_network() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* d = add_input(network, "d");
    node_t* f = add_internal(network, "f", {a, b, c, d}, {"11--", "1-1-", "---1"});
    node_t* g = add_internal(network, "g", {b, c}, {"1-", "-1"});
    add_internal(network, "h", {a, b}, {"11", "10"});
    add_internal(network, "s", {a, b}, {"1-", "11"});
    add_internal(network, "x", {a, c}, {"10"});
    add_internal(network, "k", {a, b, c, d}, {"100-", "---1"});
    add_output(network, f, "fo");
    add_output(network, g, "go");
    return network;
}

struct Case {
    const char* what;
    std::vector<const char*> lines;
    std::vector<const char*> shown; // nodes printed after the lines
    int status;                     // of the last line
    const char* out;
    const char* err;
};

TEST(NodeCommands, OnANetworkBuiltInCode) {
    const Case cases[] = {
        {"_div prints quotient and remainder", {"_div f g"}, {}, 0, "q = a\nr = d\n", ""},
        {"_div through the outputs' names", {"_div fo go"}, {}, 0, "q = a\nr = d\n", ""},
        {"_div with a zero quotient", {"_div g f"}, {}, 0, "q = -0-\nr = b + c\n", ""},
        {"_cof by a cube", {"_cof f x"}, {}, 0, "cof = b + d\n", ""},
        {"wd re-expresses f with g",
         {"wd f g"},
         {"f", "g"},
         0,
         "     {fo} = a {go} + d\n     {go} = b + c\n",
         ""},
        {"wd that finds no quotient", {"wd g f"}, {"g"}, 0, "     {go} = b + c\n", ""},
        {"wd without -c leaves k", {"wd k g"}, {"k"}, 0, "     k = a b' c' + d\n", ""},
        {"wd -c uses g's complement", {"wd -c k g"}, {"k"}, 0, "     k = a {go}' + d\n", ""},
        {"invert", {"invert g h"}, {"g", "h"}, 0, "     g = b' c'\n     h = a'\n", ""},
        {"_scc", {"_scc s"}, {"s"}, 0, "     s = a\n", ""},
        {"_sim with the default method",
         {"_sim"},
         {"f", "h"},
         0,
         "     {fo} = a b + a c + d\n     h = a\n",
         ""},
        {"_sim -m exact-lits on a node list",
         {"_sim -m exact-lits f h"},
         {"f", "h", "s"},
         0,
         "     {fo} = a b + a c + d\n     h = a\n     s = a b + a\n",
         ""},
        {"undo after wd brings f back",
         {"wd f g", "undo"},
         {"f"},
         0,
         "     {fo} = a b + a c + d\n",
         ""},
        {"_sim saves no copy for undo",
         {"_sim h", "undo"},
         {"h"},
         1,
         "     h = a\n",
         "undo: no network currently saved\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quor_test::ChildRun run = quor_test::run_in_child([&c] {
            quor_test::start_environment();
            network_t* network = division_network();
            int status = 0;
            for (const char* line : c.lines)
                status = com_execute(&network, line);
            for (const char* name : c.shown)
                node_print(stdout, network_find_node(network, name));
            network_free(network);
            quor_test::stop_environment();
            return status;
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace

// Node-list arguments of commands: every word form through the three list
// functions, names not found, and short names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "command/command.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::names_of;

// Feeds word lists to the functions that turn command arguments into nodes, and compares the
// resulting names and the messages on quorerr. Each test builds its own small sequential network;
// list_nodes makes an argument vector from the words, calls one function through this pointer type
// and captures quorerr meanwhile. The functions share a signature, so one table can hold the
// expected result of each for the same words.
typedef array_t* (*node_list_t)(network_t*, int, char**);

// Inputs a, b and the latch output q; n = a b, m = n q; output o of m, the
// latch input d of n, and clk of a, the latch's control.
struct Sequential {
    // Members are initialised in declaration order, so each node must stand after the nodes it
    // reads. This order is also the one in which "*" lists them.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* q = add_input(network, "q");
    node_t* n = add_internal(network, "n", {a, b}, {"11"});
    node_t* m = add_internal(network, "m", {n, q}, {"11"});
    node_t* o = add_output(network, m, "o");
    node_t* d = add_output(network, n, "d");
    node_t* clk = add_output(network, a, "clk");
    Sequential() {
        latch_t* latch;
        // The latch makes q, d and clk differ from true inputs and outputs, which is what
        // separates com_get_true_io_nodes from the other two.
        network_create_latch(network, &latch, d, q);
        latch_set_control(latch, clk);
    }
    ~Sequential() { network_free(network); }
};

// The names of the nodes the words give, and what quorerr received.
struct Listed {
    std::string names, err;
};

Listed list_nodes(node_list_t list, network_t* network, std::vector<std::string> words) {
    // Word 0 is the command name, as in a real call, and is not looked up. The vector points into
    // words, which lives until the call has returned.
    std::vector<char*> argv = {const_cast<char*>("cmd")};
    for (std::string& word : words)
        argv.push_back(&word[0]);
    char* buffer = nullptr;
    size_t length = 0;
    FILE* saved = quorerr;
    quorerr = open_memstream(&buffer, &length);
    array_t* nodes = list(network, (int)argv.size(), argv.data());
    // Closing the memory stream brings buffer and length up to date, so it must come before they
    // are read. The buffer then has to be freed here.
    fclose(quorerr);
    quorerr = saved;
    Listed listed = {names_of(nodes), std::string(buffer, length)};
    free(buffer);
    return listed;
}

TEST(NodeList, WordFormsInTheThreeFunctions) {
    struct Case {
        std::vector<std::string> words;
        const char* nodes;      // com_get_nodes
        const char* true_nodes; // com_get_true_nodes
        const char* true_io;    // com_get_true_io_nodes
    };
    const char* all = "a b q n m o d clk";
    // A named output stands for its driver in com_get_nodes but for itself in the true variants:
    // "i(o)" gives m's inputs n and q in the first and m in the others. Likewise "o(d)" gives the
    // fanouts of n, or nothing. A node named twice is listed twice, and the closing bracket may be
    // "]" or absent.
    const Case cases[] = {
        {{}, all, all, all},
        {{"*"}, all, all, all},
        {{"*", "n"}, "a b q n m o d clk n", "a b q n m o d clk n", "a b q n m o d clk n"},
        {{"i()"}, "a b q", "a b q", "a b"},
        {{"o()"}, "m n a", "o d clk", "o"},
        {{"i(m)"}, "n q", "n q", "n q"},
        {{"i(m]"}, "n q", "n q", "n q"},
        {{"i("}, "a b q", "a b q", "a b"},
        {{"i(o)"}, "n q", "m", "m"},
        {{"o(n)"}, "m d", "m d", "m d"},
        {{"o(d)"}, "m d", "", ""},
        {{"o", "d", "n"}, "m n n", "o d n", "o d n"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& word : c.words)
            words += word + " ";
        SCOPED_TRACE(words);
        Sequential net;
        const node_list_t lists[] = {com_get_nodes, com_get_true_nodes, com_get_true_io_nodes};
        const char* expected[] = {c.nodes, c.true_nodes, c.true_io};
        for (int f = 0; f < 3; f++) {
            SCOPED_TRACE(f);
            Listed listed = list_nodes(lists[f], net.network, c.words);
            EXPECT_EQ(listed.names, expected[f]);
            EXPECT_EQ(listed.err, "");
        }
    }
}

TEST(NodeList, NamesNotFoundAreReportedAndSkipped) {
    Sequential net;
    Listed listed = list_nodes(com_get_nodes, net.network, {"n", "zz", "i(yy)", "o(xx]", "m"});
    EXPECT_EQ(listed.names, "n m");
    EXPECT_EQ(listed.err, "'zz' not found\n'yy' not found\n'xx' not found\n");

    /* an output that lost its driver has none to give */
    net.o->nin = 0;
    listed = list_nodes(com_get_nodes, net.network, {"o"});
    // The input count is put back before the network is freed at the end of the test.
    net.o->nin = 1;
    EXPECT_EQ(listed.names, "");
    EXPECT_EQ(listed.err, "'o' not found\n");
}

TEST(NodeList, ShortNameModeReadsShortNames) {
    Sequential net;
    network_change_node_short_name(net.network, net.n, util_strsav("sn"));
    network_change_node_short_name(net.network, net.o, util_strsav("so"));
    name_mode = SHORT_NAME_MODE;
    Listed listed = list_nodes(com_get_true_nodes, net.network, {"sn", "i(so)", "clk"});
    Listed drivers = list_nodes(com_get_nodes, net.network, {"so"});
    // name_mode is global, so both lists are taken first and the mode is reset before the checks
    // and later tests. The long name clk is not found in short mode.
    name_mode = LONG_NAME_MODE;
    EXPECT_EQ(listed.names, "n m");
    EXPECT_EQ(listed.err, "'clk' not found\n");
    EXPECT_EQ(drivers.names, "m");
}

} // namespace

// The options of simplify and _simp, read back from the node records and the
// settings they leave, each run in a child process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "command/command.h"
#include "network/network.h"
#include "node/node.h"
#include "simplify/simplify.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// x = a b, y = x + a b' driving the output o.
network_t* xy_network() {
    // Since x is a b, y = a b + a b' comes down to a, so y can shrink while the output has to stay
    // the same function.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* x = add_internal(network, "x", {a, b}, {"11"});
    node_t* y = add_internal(network, "y", {x, a, b}, {"1--", "-10"});
    add_output(network, y, "o");
    return network;
}

// Looks the node up by name and joins its method, accept and dctype codes in that order, so
// "6,1,4" is method 6, accept 1, dctype 4.
std::string record_of(network_t* network, const char* name) {
    simp_record_t* r = SIMP_RECORD(network_find_node(network, name));
    return std::to_string(r->method) + "," + std::to_string(r->accept) + "," +
           std::to_string(r->dctype);
}

TEST(SimplifyCommands, CodesLevelsAndUsage) {
    struct Case {
        // The lines run one after another in the same child. The row with "-i 2:1" followed by "-m
        // nocomp" ends at levels 1:0, so options of one command must not carry over to the next.
        std::vector<const char*> lines;
        int status;
        // A node that no command has simplified shows 7,4,7: both nodes do in the rows with status
        // 1, and so does y after "simplify a x".
        const char* out;   // records of x and y, then the fanin and fanout levels
        const char* usage; // the command named in the usage, or null
    } cases[] = {
        {{"simplify"}, 0, "x 6,0,5 y 6,0,5 levels 1:0", nullptr},
        {{"simplify -i 2:1"}, 0, "x 6,0,1 y 6,0,1 levels 2:1", nullptr},
        {{"simplify -i :3"}, 0, "x 6,0,1 y 6,0,1 levels 1:3", nullptr},
        {{"simplify -i 2:1", "simplify -m nocomp"}, 0, "x 5,0,5 y 5,0,5 levels 1:0", nullptr},
        {{"simplify -l -d"}, 0, "x 6,0,0 y 6,0,0 levels 1:0", nullptr},
        {{"simplify -d -l"}, 0, "x 6,0,6 y 6,0,6 levels 1:0", nullptr},
        {{"simplify -d -i 2 -m dcsimp"}, 0, "x 4,0,1 y 4,0,1 levels 2:0", nullptr},
        {{"_simp"}, 0, "x 6,0,1 y 6,0,1 levels 1:0", nullptr},
        {{"_simp -d fanout -i 2"}, 0, "x 6,0,3 y 6,0,3 levels 2:0", nullptr},
        {{"_simp -d support -o 1"}, 0, "x 6,0,1 y 6,0,1 levels 1:1", nullptr},
        {{"_simp -i 2 -d fanout"}, 0, "x 6,0,2 y 6,0,2 levels 2:0", nullptr},
        {{"_simp -d all -i 3 -a cubes"}, 0, "x 6,1,4 y 6,1,4 levels 3:0", nullptr},
        {{"_simp -m espresso -a always -f none o"}, 0, "x 7,4,7 y 1,3,1 levels 1:0", nullptr},
        {{"simplify a x"}, 0, "x 6,0,5 y 7,4,7 levels 1:0", nullptr},
        {{"simplify -i \"2 1\""}, 1, "x 7,4,7 y 7,4,7 levels 1:0", "simplify"},
        {{"simplify -i \"\""}, 1, "x 7,4,7 y 7,4,7 levels 1:0", "simplify"},
        {{"simplify -f size"}, 1, "x 7,4,7 y 7,4,7 levels 1:0", "simplify"},
        {{"simplify -m espresso"}, 1, "x 7,4,7 y 7,4,7 levels 1:0", "simplify"},
        {{"_simp -m bogus"}, 1, "x 7,4,7 y 7,4,7 levels 1:0", "_simp"},
        {{"_simp -d level"}, 1, "x 7,4,7 y 7,4,7 levels 1:0", "_simp"},
    };
    // Lives outside the loop so that later rows are compared with the first usage seen. The first
    // such row is a simplify one, which makes the _simp rows check that both commands print the
    // same options.
    std::string usage_text; // after the command's name; in full in the command cases
    for (const Case& c : cases) {
        std::string line = c.lines.back();
        SCOPED_TRACE(line);
        quor_test::ChildRun run = quor_test::run_in_child([&c] {
            node_discard_all_daemons();
            quor_test::start_environment();
            network_t* network = xy_network();
            // The copy has to be taken before the commands run, because they change the network in
            // place or through the pointer passed to com_execute.
            network_t* original = network_dup(network);
            int status = 0;
            // Each pass overwrites status, so the child reports the result of the last line.
            for (const char* line : c.lines)
                status = com_execute(&network, line);
            printf("x %s y %s levels %d:%d", record_of(network, "x").c_str(),
                   record_of(network, "y").c_str(), simp_fanin_level, simp_fanin_fanout_level);
            // A failed check adds text to the output, which then differs from c.out in the parent;
            // the exit status is left to the command.
            if (network_verify(original, network, 0) != 1)
                printf(" not equivalent");
            network_free(original);
            network_free(network);
            quor_test::stop_environment();
            return status;
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        if (c.usage) {
            /* the same text every time, the command's name in its first line */
            std::string head = "usage: " + std::string(c.usage) + " [-d]";
            // rfind from position 0 tests for a prefix. The assertion must stop the test here, as
            // substr below would throw on an error text shorter than head.
            ASSERT_EQ(run.err.rfind(head, 0), 0u) << run.err;
            std::string text = run.err.substr(head.size());
            if (usage_text.empty())
                usage_text = text;
            EXPECT_EQ(text, usage_text);
        } else {
            // A row without a usage must leave the error stream empty, so a stray warning fails it
            // too.
            EXPECT_EQ(run.err, "");
        }
    }
}

} // namespace

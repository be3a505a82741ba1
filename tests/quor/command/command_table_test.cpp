// The command table: registration, replacement with its warning, and what a
// command function receives from the interpreter.
#include <gtest/gtest.h>

#include "child_process.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"

namespace {

using quor_test::ChildRun;
using quor_test::run_in_child;
using quor_test::start_command_package;

// Registers small command functions, runs them through com_execute in a child process, and reads
// the results back from the child's output and exit status. The functions print what identifies
// them or what they were given, so the output shows which version ran and with which words. This
// address is only compared by show_call and must not reach code that looks inside a network.
network_t* const some_network = reinterpret_cast<network_t*>(0x1000);

int first_version(network_t**, int, char**) {
    printf("first\n");
    return 0;
}

int second_version(network_t**, int, char**) {
    printf("second\n");
    return 0;
}

// Shows what the interpreter hands over and returns the word count.
int show_call(network_t** network, int argc, char** argv) {
    // The outer pointer is tested first because com_execute may also be called with a null network
    // pointer.
    printf("network %s,", network && *network == some_network ? "passed" : "missing");
    for (int i = 0; i < argc; ++i)
        printf(" [%s]", argv[i]);
    printf("\n");
    return argc;
}

TEST(CommandTable, RegistrationReplacesAfterAWarning) {
    ChildRun run = run_in_child([] {
        start_command_package();
        network_t* network = network_alloc(); // the second x saves a copy of it
        // Replacing a command returns 0 just like a first registration, so the warning on quorerr
        // is the only sign of it. Built-in commands such as echo can be replaced too.
        int results[3] = {com_add_command("x", first_version, 0),
                          com_add_command("x", second_version, 1),
                          com_add_command("echo", first_version, 0)};
        printf("%d %d %d\n", results[0], results[1], results[2]);
        com_execute(&network, "x; echo");
        network_free(network);
        end_command();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0 0 0\nsecond\nfirst\n");
    EXPECT_EQ(run.err, "warning: redefining 'x'\nwarning: redefining 'echo'\n");
}

TEST(CommandTable, CommandReceivesNetworkAndExpandedWords) {
    struct Case {
        const char* line;
        const char* shown;
        int status;
    };
    // The status is the word count including the command name, so "show a 'b c'" gives 3. In the
    // last line the first show returns 2, and that nonzero status keeps the second from running;
    // after alias the line goes on.
    const Case cases[] = {
        {"show", "network passed, [show]\n", 1},
        {"show a 'b c'", "network passed, [show] [a] [b c]\n", 3},
        {"alias s show x; s y", "network passed, [show] [x] [y]\n", 3},
        {"show a; show b", "network passed, [show] [a]\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ChildRun run = run_in_child([&c] {
            start_command_package();
            com_add_command("show", show_call, 0);
            network_t* network = some_network;
            int status = com_execute(&network, c.line);
            end_command();
            return status;
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.shown);
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandTable, VariablesAreReadByName) {
    ChildRun run = run_in_child([] {
        start_command_package();
        com_execute(nullptr, "set prompt2 \"more: \"; set empty");
        // A variable set without a value reads as an empty string, whereas an unknown one reads as
        // null. That is why the last lookup is tested instead of being passed to %s.
        printf("[%s] [%s] [%s] %s\n", com_get_flag("open_path"), com_get_flag("prompt2"),
               com_get_flag("empty"), com_get_flag("unset_name") ? "set" : "null");
        com_execute(nullptr, "unset prompt2");
        printf("%s\n", com_get_flag("prompt2") ? "set" : "null");
        end_command();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[.:.] [more: ] [] null\nnull\n");
}

} // namespace

// Built-in commands whose results depend on the process-wide state: time,
// undo, the command list of help, and the graphics blocks of help and set.
#include <gtest/gtest.h>

#include "child_process.h"
#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

using quor_test::ChildRun;
using quor_test::run_in_child;
using quor_test::start_command_package;

// Drives built-in commands through com_execute and compares what they print, or for undo the
// exchanged pointers, with exact expectations. Where globals are involved, a forked child starts
// the command package, plants values such as g_TimeLast or backup_network, executes the line and
// calls end_command; the parent then checks the captured text. The dash test calls com_open_file
// directly in the test process. The two addresses declared here are bare numbers to compare and
// swap, so no code run with them may dereference them.
network_t* const first_network = reinterpret_cast<network_t*>(0x1000);
network_t* const second_network = reinterpret_cast<network_t*>(0x2000);

int do_nothing(network_t**, int, char**) { return 0; }

TEST(Builtins, TimeAddsTheLastCommandsToTheTotal) {
    ChildRun run = run_in_child([] {
        start_command_package(0);
        // The elapsed time is planted in milliseconds, so the output depends on no clock. The
        // total carries over between the two calls: 1500 + 250 = 1750 prints as 1.8, while 250
        // alone prints as 0.2, as both are exact ties that round to the even digit.
        g_TimeLast = 1500;
        com_execute(nullptr, "time");
        g_TimeLast = 250;
        com_execute(nullptr, "time");
        end_command();
        return 0;
    });
    EXPECT_EQ(run.out, "elapse: 1.5 seconds, total: 1.5 seconds\n"
                       "elapse: 0.2 seconds, total: 1.8 seconds\n");
}

TEST(Builtins, UndoExchangesWithTheSavedNetwork) {
    ChildRun run = run_in_child([] {
        start_command_package(0);
        backup_network = first_network;
        network_t* network = second_network;
        int first = com_execute(&network, "undo");
        // Checked before the next undo, which exchanges the same two pointers again and so must
        // bring back the starting state.
        bool swapped = network == first_network && backup_network == second_network;
        int second = com_execute(&network, "undo");
        bool back = network == second_network && backup_network == first_network;
        printf("%d %s, %d %s\n", first, swapped ? "swapped" : "not swapped", second,
               back ? "back" : "not back");
        // The saved network is still a bare address, so it is cleared before end_command can treat
        // it as a real one.
        backup_network = nullptr;
        end_command();
        return 0;
    });
    EXPECT_EQ(run.out, "0 swapped, 0 back\n");
    EXPECT_EQ(run.err, "");
}

TEST(Builtins, HelpListsCommandsFivePerLine) {
    struct Case {
        const char* line;
        const char* listing;
    };
    // Plain help pads names to 15 columns, so twelve names fill lines of five, five and two; BDS-2
    // names take 25 columns, three to a line. Names with a leading underscore appear only with -a,
    // which leaves out the others and keeps the BDS-2 heading with nothing under it.
    const Case cases[] = {
        {"help", "alias          echo           help           history        quit           \n"
                 "set            source         time           unalias        undo           \n"
                 "unset          usage          \n"
                 "\nBDS-2 Commands:\n\n"
                 "bds_a                    bds_b                    bds_c                    \n"
                 "bds_d                    \n"
                 "\n"},
        {"help -a", "_best          _iloop         _which         \n"
                    "\nBDS-2 Commands:\n\n"
                    "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ChildRun run = run_in_child([&c] {
            start_command_package(0);
            // Registered out of order, so the expected listing also proves that help sorts the
            // names.
            for (const char* name : {"bds_d", "bds_b", "bds_a", "bds_c"})
                com_add_command(name, do_nothing, 0);
            int status = com_execute(nullptr, c.line);
            end_command();
            return status;
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.listing);
        EXPECT_EQ(run.err, "");
    }
}

TEST(Builtins, GraphicsBlocksOfSetAndHelp) {
    ChildRun run = run_in_child([] {
        start_command_package(1);
        com_execute(nullptr, "set name \"a value\"; alias say echo x; help -g 80x24 say");
        com_execute(nullptr, "help; help a b");
        end_command();
        return 0;
    });
    // Start-up gives the first two blocks and set the third, while alias writes none. Help on say
    // reports echo, the first word the alias stands for. Both help without a topic and help with
    // two words fall back to the topic help.
    EXPECT_EQ(run.out, "#START-GRAPHICS-COMMAND\n"
                       "cmd\tnew\tcmd\n"
                       ".version\tQUOR 1.2 (compiled <compile date not supplied>)\n"
                       "#END-GRAPHICS-COMMAND\n"
                       "#START-GRAPHICS-COMMAND\n"
                       "quor\tset\tquor\n"
                       "open_path\t.:.\n"
                       "#END-GRAPHICS-COMMAND\n"
                       "#START-GRAPHICS-COMMAND\n"
                       "quor\tset\tquor\n"
                       "name\ta value\n"
                       "#END-GRAPHICS-COMMAND\n"
                       "#START-GRAPHICS-COMMAND\n"
                       "help\tnew\thelp\n"
                       ".geometry\t80x24\n"
                       ".topic\techo\n"
                       "#END-GRAPHICS-COMMAND\n"
                       "#START-GRAPHICS-COMMAND\n"
                       "help\tnew\thelp\n"
                       ".topic\thelp\n"
                       "#END-GRAPHICS-COMMAND\n"
                       "#START-GRAPHICS-COMMAND\n"
                       "help\tnew\thelp\n"
                       ".topic\thelp\n"
                       "#END-GRAPHICS-COMMAND\n");
    EXPECT_EQ(run.err, "");
}

TEST(Builtins, DashOpensTheStandardStreams) {
    struct Case {
        const char* mode;
        FILE* stream;
        const char* path;
    };
    // Only "w" selects standard output here; "a" gives standard input, just as "r" does.
    const Case cases[] = {{"w", stdout, "stdout"}, {"r", stdin, "stdin"}, {"a", stdin, "stdin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        char* path = nullptr;
        EXPECT_EQ(com_open_file("-", c.mode, &path, 0), c.stream);
        EXPECT_STREQ(path, c.path);
        // The reported path is an allocated string that belongs to the caller, even for a standard
        // stream.
        FREE(path);
    }
}

} // namespace

// Start-up and shut-down of the whole environment: what it writes, the
// graphics header, the interrupt signal and the streams it leaves behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sstream>
#include <vector>

#include "child_process.h"
#include "command/command.h"
#include "quor.h"

namespace {

using quor_test::ChildRun;
using quor_test::run_in_child;

// Starts and stops the whole environment in a child process and checks what that leaves on the
// streams, in the signal disposition and in the redirected files. With graphics on, the expected
// text is this fixed header, then one command name per line, then the closing line. The header
// ends inside the commands block, so listed_commands gets the names by cutting off both fixed
// ends. The last test needs no child, as it only reads the version and library strings.
const char graphics_start[] = "#START-GRAPHICS-COMMAND\n"
                              "cmd\tnew\tcmd\n"
                              ".version\tQUOR 1.2 (compiled <compile date not supplied>)\n"
                              "#END-GRAPHICS-COMMAND\n"
                              "#START-GRAPHICS-COMMAND\n"
                              "quor\tset\tquor\n"
                              "open_path\t.:.\n"
                              "#END-GRAPHICS-COMMAND\n"
                              "#START-GRAPHICS-COMMAND\n"
                              "quor\tcommands\tquor\n";
const char graphics_end[] = "#END-GRAPHICS-COMMAND\n";

// The command names of the last block: what lies between its header and its
// end line.
std::vector<std::string> listed_commands(const std::string& text) {
    // The text must be at least as long as both fixed parts together, or the unsigned length would
    // wrap around. The caller asserts this first.
    std::string body = text.substr(strlen(graphics_start),
                                   text.size() - strlen(graphics_start) - strlen(graphics_end));
    std::vector<std::string> names;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

TEST(Startup, WritesNothingWithoutGraphics) {
    ChildRun run = run_in_child([] {
        quor_test::start_environment(0);
        quor_test::stop_environment();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(Startup, GraphicsBlocksOnTheChosenStream) {
    // These names must be present, but the list may hold more, since the other packages register
    // commands as well.
    const char* own_commands[] = {"_best", "_iloop",  "_which", "alias", "echo",
                                  "help",  "history", "quit",   "set",   "source",
                                  "time",  "unalias", "undo",   "unset", "usage"};
    const char* test_only_commands[] = {"_phase_corrupt"};
    for (int graphics : {1, 2}) {
        SCOPED_TRACE(graphics);
        ChildRun run = run_in_child([graphics] {
            quor_test::start_environment(graphics);
            quor_test::stop_environment();
            return 0;
        });
        EXPECT_EQ(run.status, 0);
        // Graphics mode 1 writes to standard output and mode 2 to standard error; the other stream
        // has to stay empty.
        const std::string& text = graphics == 1 ? run.out : run.err;
        EXPECT_EQ(graphics == 1 ? run.err : run.out, "");
        ASSERT_GE(text.size(), strlen(graphics_start) + strlen(graphics_end));
        EXPECT_EQ(text.substr(0, strlen(graphics_start)), graphics_start);
        // The text must end with the closing line, so shutting down may add nothing after the
        // command list.
        EXPECT_EQ(text.substr(text.size() - strlen(graphics_end)), graphics_end);

        /* every registered command once, in byte order */
        std::vector<std::string> names = listed_commands(text);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        // Looking at neighbours finds every duplicate only because the names are sorted.
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
        for (const char* name : own_commands)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        /* the test driver's own commands stay out of the program */
        for (const char* name : test_only_commands)
            EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

TEST(Startup, InterruptSignalIgnoredFromStartUpOn) {
    ChildRun run = run_in_child([] {
        quor_test::start_environment(0);
        struct sigaction action;
        // With a null new action, sigaction only reports the current one. It is read before the
        // environment stops, and the answer travels back as the exit status.
        sigaction(SIGINT, nullptr, &action);
        int ignored = action.sa_handler == SIG_IGN;
        quor_test::stop_environment();
        return ignored ? 0 : 1;
    });
    EXPECT_EQ(run.status, 0);
}

TEST(Startup, EndClosesRedirectedStreamsAndKeepsStandardOnes) {
    // quorout and quorerr into files, the history on standard output; after
    // the end the streams are the standard ones again and still open.
    ChildRun run = run_in_child([] {
        std::string out = quor_test::new_output_file(), err = quor_test::new_output_file();
        quor_test::start_environment(0);
        std::string line = "set quorout " + out + "; set quorerr " + err + "; set history -";
        com_execute(nullptr, line.c_str());
        fprintf(quorout, "result\n");
        fprintf(quorerr, "error\n");
        // The files are read only after the stop, because closing the streams is what guarantees
        // that the buffered text has reached them.
        quor_test::stop_environment();
        bool reset = quorout == stdout && quorerr == stderr && quorhist == nullptr;
        // Printing through stdout here also shows that it survived the shutdown, although the
        // history had been sent to it. Each file text keeps its own newline and the format adds
        // one more, hence the two at the end of the expected output.
        printf("%s|%s|%s\n", reset ? "reset" : "not reset", quor_test::file_text(out).c_str(),
               quor_test::file_text(err).c_str());
        remove(out.c_str());
        remove(err.c_str());
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "reset|result\n|error\n\n");
    EXPECT_EQ(run.err, "");
}

TEST(Startup, VersionAndLibrary) {
    EXPECT_STREQ(quor_version(), "QUOR 1.2 (compiled <compile date not supplied>)");
    char* library = quor_library();
    EXPECT_STREQ(library, ".");
    // quor_library hands over an allocated string that the caller frees, while the version string
    // is only read.
    free(library);
}

} // namespace

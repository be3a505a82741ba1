// Outside programs: util_run_program (no shell, redirections, statuses,
// inherited streams), util_find_program (the PATH lookup) and the list of
// temporary files with its exit hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../command/child_process.h"
#include "util/util.h"

namespace fs = std::filesystem;

namespace {

// Runs small shell scripts through util_run_program and checks the status, the failure text and
// what reached the output file. The fixture makes a directory whose name holds a space, a
// semicolon and a dollar sign, so a path that passed through a shell unquoted would come out
// wrong. The run helper builds the argument vector and releases the failure text. Later tests
// change PATH and the current directory around util_find_program, and fork a child to see which
// registered temporary files its exit removes.
std::string text_of(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OutsidePrograms : public testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        /* a directory whose name a shell would split and expand */
        dir = fs::temp_directory_path() /
              ("run program " + std::to_string(getpid()) + " ;$(x)" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers are reused, so a directory left by an earlier run may carry the same
        // name; it goes first, so that the test starts empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // An executable shell script of that body (or a plain file without the
    // execute permission).
    fs::path script(const fs::path& path, const std::string& body, bool executable = true) {
        fs::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement. The script is then
        // complete and no longer open for writing, which matters because Linux refuses to execute
        // a file that a process still has open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        // Replacing sets exactly these bits, whatever the umask left. Mode 0644 gives a file that
        // is found by name but cannot be executed.
        fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644),
                        fs::perm_options::replace);
        return path;
    }
    fs::path empty_file(const std::string& name) {
        std::ofstream(dir / name);
        return dir / name;
    }
};

// The status and the failure text of one run.
struct Outcome {
    int status;
    std::string failure;
};

Outcome run(const fs::path& program, std::vector<std::string> words, const char* in,
            const char* out) {
    // The words are taken by value, so argv can point to writable characters. The pointers hold
    // until the return because the vector is not changed after this loop.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    // The null pointer ends the list, as for execv; no count is passed.
    argv.push_back(nullptr);
    char* failure = nullptr;
    Outcome outcome;
    outcome.status = util_run_program(program.c_str(), argv.data(), in, out, &failure);
    // The text is copied before its block is released. A null failure becomes an empty string,
    // which is what the successful case expects.
    outcome.failure = failure ? failure : "";
    FREE(failure);
    return outcome;
}

TEST_F(OutsidePrograms, RunsWithoutAShellAndReportsHowItEnded) {
    // The output file is made beforehand, since a missing one is not created, as the end of this
    // test checks.
    fs::path in = dir / "in file", out = empty_file("out $(file)");
    std::ofstream(in) << "line one\n";
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* failure;
        const char* output; // the output file afterwards
    } cases[] = {
        {"input and output redirected, names as they are", "cat; printf '%s|' \"$@\"", 0, "",
         "line one\na b|$(x)|"},
        {"an exit status", "echo partial; exit 3", -1, "exit status 3", "partial\n"},
        {"killed by a signal", "kill -TERM $$", -1, "killed by signal 15", ""},
    };
    // The cases share one output file, so the empty output expected of the killed script also
    // shows that "partial" from the case before was cut away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path program = script(dir / "program $(y)", c.body);
        // The first word takes the place of the program name, so "$@" in the script holds just the
        // other two and prints "a b|$(x)|".
        Outcome outcome = run(program, {"run program", "a b", "$(x)"}, in.c_str(), out.c_str());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(text_of(out), c.output);
    }

    /* nothing to start, and an output file that does not exist is not made */
    Outcome missing = run(dir / "no such program", {"x"}, in.c_str(), out.c_str());
    EXPECT_EQ(missing.status, -1);
    EXPECT_EQ(missing.failure, "cannot be started");
    Outcome no_output =
        run(script(dir / "true", "true"), {"true"}, in.c_str(), (dir / "never made").c_str());
    EXPECT_EQ(no_output.status, -1);
    EXPECT_FALSE(fs::exists(dir / "never made"));
}

TEST_F(OutsidePrograms, NullStreamsStayInheritedAfterWhatWasPrinted) {
    // With /dev/null as input, read meets the end of the file and leaves line empty; the unquoted
    // $line then vanishes and echo prints "got" without a trailing space.
    fs::path program = script(dir / "hello", "echo from the program; read line; echo got $line");
    quor_test::ChildRun child = quor_test::run_in_child([&] {
        if (!freopen("/dev/null", "r", stdin))
            return 2;
        printf("printed before\n"); /* still buffered: the file is no terminal */
        // The first run names an absent input file and must fail; the second passes null for both
        // streams and must succeed. Any other result makes the child's status 1.
        return run(program, {"hello"}, (dir / "absent").c_str(), nullptr).status == -1 &&
                       run(program, {"hello"}, nullptr, nullptr).status == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(child.status, 0);
    // The buffered line comes first only if it is flushed before the program starts. The program's
    // text appears once, so the failed run printed nothing.
    EXPECT_EQ(child.out, "printed before\nfrom the program\ngot\n");
}

TEST_F(OutsidePrograms, FindsProgramsAlongThePath) {
    // Both directories hold a "tool", but only the second may be executed, so the lookup has to
    // pass over a file that merely exists.
    script(dir / "first" / "tool", "true", false);
    script(dir / "second" / "tool", "true");
    script(dir / "second" / "only", "true");
    std::string first = (dir / "first").string(), second = (dir / "second").string();
    const char* saved = getenv("PATH");
    // A copy is kept because setenv below may invalidate the pointer from getenv.
    std::string saved_path = saved ? saved : "";
    fs::path previous = fs::current_path();
    // This is where the empty PATH entry has to find "only".
    fs::current_path(dir / "second");
    const struct {
        const char* what;
        std::string path;
        std::string name;
        const char* found; // null: none
    } cases[] = {
        {"the second entry; the first is not executable", first + ":" + second, "tool",
         "second/tool"},
        {"an empty entry is the current directory", first + "::/nonexistent", "only", "./only"},
        {"a name with a slash is taken as it is", "/nonexistent", (dir / "second/only").string(),
         "second/only"},
        {"a name with a slash that is no executable file", "/nonexistent",
         (dir / "first/tool").string(), nullptr},
        {"none", first + ":" + second, "absent", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("PATH", c.path.c_str(), 1);
        char* found = util_find_program(c.name.c_str());
        if (!c.found) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            // The empty entry yields a relative name, compared as it stands; the other expected
            // names are completed with the test directory.
            std::string expected =
                std::string(c.found) == "./only" ? "./only" : (dir / c.found).string();
            EXPECT_EQ(found, expected);
        }
        FREE(found);
    }
    // The old directory comes back before TearDown removes the one the process stands in.
    fs::current_path(previous);
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(OutsidePrograms, TemporaryFilesGoWhenReleasedOrAtExit) {
    /* released with and without removal */
    fs::path removed = empty_file("removed"), kept = empty_file("kept");
    util_temp_register(removed.c_str());
    util_temp_register(kept.c_str());
    // The flag decides about the file: 1 deletes it, 0 leaves it on disk.
    util_temp_release(removed.c_str(), 1);
    util_temp_release(kept.c_str(), 0);
    EXPECT_FALSE(fs::exists(removed));
    EXPECT_TRUE(fs::exists(kept));

    /* a child's own file goes when it exits; its parent's files stay */
    fs::path parents = empty_file("parent's"), childs = empty_file("child's");
    util_temp_register(parents.c_str());
    // Buffered output is written before the fork; otherwise the child's exit would flush its own
    // copy and the text would appear twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        util_temp_register(childs.c_str());
        // exit is used rather than _exit because only exit runs the registered hooks. The status 1
        // shows below that the child came this far.
        exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(childs));
    EXPECT_TRUE(fs::exists(parents));
    util_temp_release(parents.c_str(), 1);
}

} // namespace

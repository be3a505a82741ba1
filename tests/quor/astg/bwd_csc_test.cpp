// astg_csc's run of petrify, in child processes whose PATH holds only the
// petrify a case places and whose temporary files go to a scratch directory
// that must be empty again afterwards, whatever path the command took; the
// temporary names in the messages are masked as "‹T›".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../scratch_dir.h"
#include "command/command.h"
#include "network/network.h"

namespace fs = std::filesystem;

namespace {

const bool started = quor_test::start_environment_once();

const std::string banner = "Running petrify\n"
                           "    (an outside program for asynchronous controllers,\n"
                           "    here inserting state signals for complete state coding)\n";
const std::string hs_text = ".model hs\n.inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n"
                            ".marking {<a-,r+>}\n.end\n";
const std::string reader_report = "\nError: unrecognized keyword\n\n   2: .latch x\n      ^^^^^^\n";

// What stands in for petrify in a case.
enum class Petrify {
    absent,
    standin,        // echoes its input
    count_words,    // a script: writes its argument count to "words", then echoes
    drop_its_output // a script: removes the file its standard output goes to
};

// A scratch directory with petrify in bin/, when placed.
struct Scratch : quor_test::ScratchDir {
    explicit Scratch(Petrify petrify) : ScratchDir("astg_csc") {
        const fs::path program = bin / "petrify";
        if (petrify == Petrify::standin)
            place("petrify", STANDIN_PETRIFY);
        if (petrify == Petrify::count_words)
            script(program, "echo $# > \"" + (dir / "words").string() + "\"\ncat\n");
        if (petrify == Petrify::drop_its_output)
            script(program, "rm -f \"$(readlink /proc/$$/fd/1)\"\n");
    }
    static void script(const fs::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body;
        chmod(path.c_str(), 0755);
    }
    static std::string masked(const std::string& text) {
        return std::regex_replace(text, std::regex("[^ \n]*/QUOR[A-Z]{3}[0-9]+_[A-Za-z0-9]{8}"),
                                  "‹T›");
    }
};

// Runs the lines in a child (TMPDIR the scratch directory unless the case
// names another), then writes the current graph; the status of the last
// line.
quor_test::ChildRun run_lines(const Scratch& scratch, const std::vector<std::string>& env,
                              const std::vector<std::string>& lines) {
    const std::string data = std::string(getenv("TESTS_DIR")) + "/data";
    return quor_test::run_in_scratch(scratch, env, data, [&] {
        network_t* network = network_alloc();
        int status = 0;
        for (const std::string& line : lines)
            status = com_execute(&network, line.c_str());
        com_execute(&network, "write_astg");
        fflush(stdout);
        network_free(network);
        return status;
    });
}

TEST(AstgCsc, TemporaryFilesGoOnEveryPath) {
    const std::string failed_run = "command\npetrify -stg -csc  < ‹T› > ‹T›\n"
                                   "returned non-zero exit status\n";
    const struct {
        const char* what;
        Petrify petrify;
        std::vector<std::string> env;
        std::vector<std::string> lines;
        int status;
        std::string out, err;
    } cases[] = {
        {"an answer read back",
         Petrify::standin,
         {},
         {"read_astg hs.g", "astg_csc"},
         0,
         banner + hs_text,
         ""},
        {"petrify absent",
         Petrify::absent,
         {},
         {"read_astg hs.g", "astg_csc"},
         1,
         banner + hs_text,
         failed_run},
        {"petrify failing",
         Petrify::standin,
         {"STANDIN_FAIL=exit"},
         {"read_astg hs.g", "astg_csc"},
         1,
         banner + hs_text,
         failed_run},
        {"an answer the reader rejects",
         Petrify::standin,
         {"STANDIN_FAIL=garbage"},
         {"read_astg hs.g", "astg_csc"},
         1,
         banner + reader_report + hs_text,
         "Error in petrify output\n"},
        {"no answer file",
         Petrify::drop_its_output,
         {},
         {"read_astg hs.g", "astg_csc"},
         1,
         banner + hs_text,
         "Error: cannot open output file\n‹T›: No such file or directory\n"},
        {"no marking",
         Petrify::standin,
         {},
         {"read_astg no_marking.g", "astg_csc"},
         1,
         banner + "No initial marking; STG is not even live/safe.\n" +
             ".model no_marking\n.inputs a\n.outputs b\n.graph\np0 a+\na+ b+\nb+ a-\na- b-\n"
             "b- a+\n.end\n",
         "Error: no initial marking (use .marking in the STG to define it)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch(c.petrify);
        quor_test::ChildRun run = run_lines(scratch, c.env, c.lines);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(Scratch::masked(run.out), c.out);
        EXPECT_EQ(Scratch::masked(run.err), c.err);
        EXPECT_FALSE(scratch.temporary_files_left());
    }
}

TEST(AstgCsc, ATemporaryFileThatCannotBeMadeIsReported) {
    Scratch scratch(Petrify::standin);
    const std::string missing = "TMPDIR=" + (scratch.dir / "missing").string();
    quor_test::ChildRun run = run_lines(scratch, {missing}, {"read_astg hs.g", "astg_csc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, banner + hs_text);
    EXPECT_EQ(Scratch::masked(run.err),
              "Error: cannot open temporary file\n‹T›: No such file or directory\n");
}

TEST(AstgCsc, AnArgumentWithBlanksStaysOneWord) {
    Scratch scratch(Petrify::count_words);
    quor_test::ChildRun run = run_lines(scratch, {}, {"read_astg hs.g", "astg_csc \"-x 3\" -y"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, banner + hs_text);
    std::ifstream words(scratch.dir / "words");
    std::string count;
    std::getline(words, count);
    EXPECT_EQ(count, "4"); // -stg -csc "-x 3" -y
    EXPECT_FALSE(scratch.temporary_files_left());
}

} // namespace

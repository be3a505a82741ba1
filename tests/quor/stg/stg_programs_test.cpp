// The state-machine commands that run outside programs, as scripts in child
// processes whose PATH holds only the stand-ins a case places and whose
// temporary files go to a scratch directory (empty again afterwards); the
// temporary names and the extraction times in the output are masked. Also
// the clock that cannot be connected, and the registration of the seven
// commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../quor_streams.h"
#include "../scratch_dir.h"
#include "command/command.h"
#include "network/network.h"
#include "stg/stg.h"
#include "stg_test_support.h"

namespace {

const bool started = quor_test::start_environment_once();

// The stand-in program of every name a case may place.
std::string standin_of(const std::string& name) {
    if (name == "espresso")
        return STANDIN_ESPRESSO;
    if (name == "stamina" || name == "vindel" || name == "plomb")
        return STANDIN_STAMINA;
    return STANDIN_TARVO;
}

// A scratch directory with the stand-ins of the case in bin/.
struct Scratch : quor_test::ScratchDir {
    // The base class makes the scratch directory before this body runs, so place() has somewhere
    // to put the programs.
    explicit Scratch(const std::vector<std::string>& tools) : ScratchDir("stg_programs") {
        for (const std::string& tool : tools)
            place(tool, standin_of(tool));
    }
    std::string masked(const std::string& text) const {
        // A temporary name is the scratch path, then QUOR, three capitals, digits, an underscore
        // and eight letters or digits: QUORABC12_a1B2c3D4 in that directory becomes T. The time
        // becomes a small t, so the two masks stay apart in the expected text.
        std::string names = std::regex_replace(
            text, std::regex(tmp.string() + "/QUOR[A-Z]{3}[0-9]+_[A-Za-z0-9]{8}"), "T");
        return std::regex_replace(names, std::regex("Total time = [0-9.e+-]+\n"),
                                  "Total time = t\n");
    }
};

// Runs the lines in a child with the environment of the case; the status
// of the last line.
quor_test::ChildRun run_script(const Scratch& scratch, const std::vector<std::string>& env,
                               const std::vector<std::string>& lines) {
    // The scripts name their fixtures without a path, so the data directory goes along with them.
    const std::string data = std::string(getenv("TESTS_DIR")) + "/data";
    return quor_test::run_in_scratch(scratch, env, data,
                                     [&] { return stg_test::run_lines(lines); });
}

const std::string checking = "Checking to see that the STG covers the network...\n";
const std::string covered = checking + "STG covers the network\n";
// The machine of m3.kiss2 as write_kiss prints it: 3 states with 2 input values each give the 6
// products. Seeing it again after a failed minimization shows that the graph is unchanged.
const std::string m3_table =
    ".i 1\n.o 1\n.p 6\n.s 3\n.r a\n0 a a 0\n1 a b 0\n0 b b 0\n1 b c 1\n0 c c 0\n1 c b 1\n";
const std::string cnt_totals =
    "Total number of states = 4\nTotal number of edges = 8\nTotal time = t\n" + checking;

struct ProgramCase {
    const char* what;
    std::vector<std::string> tools;
    std::vector<std::string> env;
    std::vector<std::string> lines;
    int status;
    std::string out;
    std::string err;
};

TEST(StgPrograms, MissingAndFailingProgramsKeepTheNetwork) {
    // The text ends with the command line that was run, its two file names masked, so the
    // redirections are checked as well.
    const std::string minimize_failed =
        "state minimization program returned non-zero exit status\nstamina < T > T\n";
    const std::string espresso_failed =
        "stg to network program returned non-zero exit status\nespresso -o fd < T > T\n";
    const std::string assign_failed =
        "state assignment program returned non-zero exit status\ntarvo < T > T\n";
    const std::string minimize_banner = "Running stamina (state minimization)\n";
    const std::string assign_banner = "Running tarvo (state assignment)\n";
    // The latch ends count as primary here: q0 and q1 among the inputs, [3] and [4] among the
    // outputs. A network that had been replaced or half rebuilt would print other lists.
    const std::string cnt_io = "primary inputs:   en q0 q1\nprimary outputs:  [3] [4] o\n";
    std::vector<ProgramCase> cases;
    // Each command meets a program that is absent and one that exits with failure, and the same
    // text is expected for both. Every script tries the command, prints what is left and tries
    // again: the second attempt shows that the first left the machine usable, and as the last line
    // it sets the status of 1.
    for (bool absent : {true, false}) {
        std::vector<std::string> env;
        if (!absent)
            env.push_back("STANDIN_FAIL=exit");
        auto tools = [&](const char* tool) {
            return absent ? std::vector<std::string>{} : std::vector<std::string>{tool};
        };
        cases.push_back({"state_minimize",
                         tools("stamina"),
                         env,
                         {"read_kiss m3.kiss2", "state_minimize", "write_kiss", "state_minimize"},
                         1,
                         minimize_banner + m3_table + minimize_banner,
                         minimize_failed + minimize_failed});
        // Unlike the other two commands, stg_to_network announces no program, so the printed lists
        // are all of its output.
        cases.push_back(
            {"stg_to_network",
             tools("espresso"),
             env,
             {"read_blif cnt_table.blif", "stg_to_network", "print_io", "stg_to_network"},
             1,
             cnt_io,
             espresso_failed + espresso_failed});
        cases.push_back({"state_assign",
                         tools("tarvo"),
                         env,
                         {"read_blif cnt_table.blif", "state_assign", "print_io", "state_assign"},
                         1,
                         assign_banner + cnt_io + assign_banner,
                         assign_failed + assign_failed});
    }
    // tarvo answers here with an encoded table, which still needs espresso to become logic.
    // espresso is not placed, so state_assign fails in its second stage, with espresso's message
    // after tarvo's banner.
    cases.push_back({"an encoded table that espresso cannot rebuild",
                     {"tarvo"},
                     {"STANDIN_TARVO_OUTPUT=table"},
                     {"read_blif cnt_table.blif", "state_assign", "print_io", "state_assign"},
                     1,
                     assign_banner + cnt_io + assign_banner,
                     espresso_failed + espresso_failed});
    // The program itself is not reported as failing; its answer is refused by the BLIF reader,
    // whose message is passed on under a heading. The file it names is temporary, hence the masked
    // "T".
    cases.push_back({"an unreadable assigner answer",
                     {"tarvo"},
                     {"STANDIN_FAIL=garbage"},
                     {"read_blif cnt_table.blif", "state_assign", "print_io", "state_assign"},
                     1,
                     assign_banner + cnt_io + assign_banner,
                     "Error in state assignment program output:\nread_blif: \"T\", line 3: latch "
                     "input and output must be specified\n\n"
                     "Error in state assignment program output:\nread_blif: \"T\", line 3: latch "
                     "input and output must be specified\n\n"});
    for (const ProgramCase& c : cases) {
        // The absent and the present round share their names in what, so the empty tool list tells
        // them apart in a failure message.
        SCOPED_TRACE(c.what + std::string(c.tools.empty() ? ", absent" : ", present"));
        Scratch scratch(c.tools);
        quor_test::ChildRun run = run_script(scratch, c.env, c.lines);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(scratch.masked(run.out), c.out);
        EXPECT_EQ(scratch.masked(run.err), c.err);
        // Failure paths have to remove their temporary files too, including those of both
        // attempts.
        EXPECT_FALSE(scratch.temporary_files_left());
    }
}

TEST(StgPrograms, ExtractedMachinesRebuilt) {
    // The closing stg_cover is the real test: it compares the rebuilt logic with the graph it was
    // built from. The first two cases expect the same output, whichever form tarvo answers in. In
    // the third, type re and control clk must come back through the graph's clock record, although
    // the latch output gets a made-up name.
    const ProgramCase cases[] = {
        {"state_assign with tarvo's logic",
         {"tarvo"},
         {},
         {"read_blif cnt.blif", "stg_extract", "state_assign", "stg_cover"},
         0,
         cnt_totals + "Running tarvo (state assignment)\n" + covered,
         ""},
        {"state_assign with tarvo's encoded table, rebuilt by espresso",
         {"tarvo", "espresso"},
         {"STANDIN_TARVO_OUTPUT=table"},
         {"read_blif cnt.blif", "stg_extract", "state_assign", "stg_cover"},
         0,
         cnt_totals + "Running tarvo (state assignment)\n" + covered,
         ""},
        {"a clocked machine extracted and rebuilt",
         {"espresso"},
         {},
         {"read_blif clocked_table.blif", "stg_extract", "stg_to_network", "print_latch",
          "stg_cover"},
         0,
         "Total number of states = 2\nTotal number of edges = 4\nTotal time = t\n" + checking +
             "input: {[n]} output: LatchOut_v1 init val: 0 cur val: 0 type: re control: {clk}\n" +
             covered,
         ""},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch(c.tools);
        quor_test::ChildRun run = run_script(scratch, c.env, c.lines);
        EXPECT_EQ(run.status, c.status);
        /* the rebuilt logic has made-up names */
        EXPECT_EQ(std::regex_replace(scratch.masked(run.out), std::regex("\\[[0-9]+\\]"), "[n]"),
                  c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(scratch.temporary_files_left());
    }
}

int count_of(const std::string& text, const std::string& piece) {
    int count = 0;
    // The search resumes one character after each match, so overlapping ones count: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        count++;
    return count;
}

TEST(StgPrograms, OneHotCodesInGraphOrder) {
    // One latch per state, with the 1 moving one place to the right for each state in graph order:
    // a, b, c become 100, 010, 001. The .exdc network must list the real input and then the same
    // renamed latch outputs. The KISS table carries no input names, so its input appears as IN_0.
    const struct {
        const char* what;
        const char* read;
        int latches;
        const char* codes;
        const char* dc_inputs; // the don't-care network's inputs, renamed alike
    } cases[] = {
        {"the counter's four states", "read_blif cnt_table.blif", 4,
         ".code 00 1000\n.code 10 0100\n.code 01 0010\n.code 11 0001\n",
         "\n.exdc \n.inputs en LatchOut_v1 LatchOut_v2 LatchOut_v3 LatchOut_v4\n"},
        {"three states of a table", "read_kiss m3.kiss2", 3,
         ".code a 100\n.code b 010\n.code c 001\n",
         "\n.exdc \n.inputs IN_0 LatchOut_v1 LatchOut_v2 LatchOut_v3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch({"espresso"});
        quor_test::ChildRun run =
            run_script(scratch, {}, {c.read, "one_hot", "write_blif", "stg_cover"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The newline in front limits the count to lines that begin with .latch.
        EXPECT_EQ(count_of(run.out, "\n.latch "), c.latches);
        EXPECT_NE(run.out.find(c.codes), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.dc_inputs), std::string::npos) << run.out;
        // stg_cover runs last, so its lines must end the output; the BLIF text before them is
        // checked in pieces, since the logic itself is not fixed.
        EXPECT_EQ(run.out.substr(run.out.size() - covered.size()), covered);
        EXPECT_FALSE(scratch.temporary_files_left());
    }
}

TEST(StgPrograms, AClockNamedLikeAnotherNodeKeepsTheNetwork) {
    /* the graph's output is named like its clock */
    Scratch scratch({"espresso"});
    // espresso is placed so that the refusal comes from the clock and not from a missing program.
    quor_test::ChildRun run = quor_test::run_in_scratch(scratch, {}, ".", [&] {
        // State a goes to b on 1 and stays on 0; b returns to a on either value, with output 1.
        stg_t* stg = stg_test::machine(1, 1, {{"a", "0"}, {"b", "1"}},
                                       {{0, 1, "1", "0"}, {0, 0, "0", "0"}, {1, 0, "-", "1"}});
        stg_set_names(stg, stg_test::name_array({"x"}), 1);
        stg_set_names(stg, stg_test::name_array({"clk"}), 0);
        // calloc leaves the fields other than the name at zero; the name is what the clash with
        // the output needs.
        auto* clock = (stg_clock_data_t*)calloc(1, sizeof(stg_clock_data_t));
        clock->name = util_strsav("clk");
        g_set_g_slot_static(stg, STG_CLOCK_DATA, clock);
        network_t* network = network_alloc();
        network_set_name(network, "kept");
        network_set_stg(network, stg);
        int status = com_execute(&network, "stg_to_network");
        // The command could replace the network through the pointer it is given, so three signs
        // are checked: the same graph by address, the old name, and still no primary inputs, which
        // a partly built network would have. They are read before network_free releases the graph.
        int kept = network_stg(network) == stg && std::string(network_name(network)) == "kept" &&
                   network_num_pi(network) == 0;
        network_free(network);
        // The child hands back a status, so the failed command and the kept network are folded
        // into one value, 0 when both hold.
        return status == 1 && kept ? 0 : 1;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "clock input clk names a node that is not a primary input\n");
    EXPECT_FALSE(scratch.temporary_files_left());
}

TEST(StgPrograms, SevenCommandsInTheirOrderWithTheirUndoFlags) {
    /* registering again warns about each name, in registration order */
    auto texts = quor_test::quor_streams_of([] { init_stg(); });
    // The warnings depend on the commands having been registered once already when the environment
    // started.
    EXPECT_EQ(texts.second, "warning: redefining 'stg_extract'\n"
                            "warning: redefining 'stg_to_network'\n"
                            "warning: redefining 'state_assign'\n"
                            "warning: redefining 'state_minimize'\n"
                            "warning: redefining 'stg_cover'\n"
                            "warning: redefining 'one_hot'\n"
                            "warning: redefining '_stg_dump_graph'\n");

    /* a command that changes the network saves the copy that undo brings back */
    const std::string data = std::string(getenv("TESTS_DIR")) + "/data";
    // The flag is seen through undo. read_blif has saved the empty network it replaced. A command
    // marked as changing then saves the swap network, so undo brings back q0 and q1; an unmarked
    // one leaves the empty copy in place, and undo prints empty lists. Whether the command itself
    // succeeds is not looked at.
    const struct {
        const char* command;
        bool changes;
    } commands[] = {{"stg_extract -x", true},  {"stg_to_network -x", true},
                    {"state_assign -x", true}, {"state_minimize -x", true},
                    {"stg_cover", false},      {"one_hot", true},
                    {"_stg_dump_graph", false}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            if (chdir(data.c_str()) != 0)
                return 99;
            network_t* network = network_alloc();
            com_execute(&network, "read_blif swap.blif");
            com_execute(&network, c.command);
            // Flushing before the marker and after the last command keeps the marker in its place
            // among text that may reach the output by another stream.
            fflush(stdout);
            printf("after undo:\n");
            com_execute(&network, "undo; print_io");
            fflush(stdout);
            network_free(network);
            return 0;
        });
        // What the command printed before the marker is dropped. If the child ended before
        // printing it, find gives npos and substr throws std::out_of_range, so the test fails
        // there.
        std::string after = run.out.substr(run.out.find("after undo:\n"));
        EXPECT_EQ(after, c.changes ? "after undo:\nprimary inputs:   q0 q1\nprimary outputs:  "
                                     "[3] [4] z\n"
                                   : "after undo:\nprimary inputs:  \nprimary outputs: \n");
    }
}

} // namespace

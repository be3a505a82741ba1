// The speed package's commands seen from the interpreter: their
// registration and what they print.
#include <string>
#include <vector>

#include "command/command.h"
#include "map/map.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

const bool started = quor_test::start_environment_once();

// What a command line prints on quorout and quorerr, with its status.
struct command_run {
    int status;
    std::string out, err;
};

// The network goes in by address because a command such as undo may put another network in its
// place; callers must use and free the pointer as it stands after the call.
command_run run_line(network_t** network, const char* line) {
    command_run run{};
    auto texts = quor_streams_of([&] { run.status = com_execute(network, line); });
    run.out = texts.first;
    run.err = texts.second;
    return run;
}

TEST(SpeedCommands, HelpListsTheSpeedCommands) {
    network_t* network = network_alloc();
    // Both listings land in one string, so a name passes if either of them shows it.
    command_run run = run_line(&network, "help; help -a");
    for (const char* name :
         {"speed_up", "speedup_alg", "print_level", "_part_collapse", "_print_cutset",
          "_print_weight", "_print_fanout", "_report_delay_data", "_speed_delay", "_is_2ip_and"})
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    network_free(network);
}

const char* AND_CHAIN = ".model chain\n.inputs a b c d\n.outputs o\n"
                        ".names a b n1\n11 1\n.names n1 c n2\n11 1\n.names n2 d o\n11 1\n.end\n";

TEST(SpeedCommands, PrintCutsetShowsTheCutOnlyWhileTheTraceIsOn) {
    // Ownership is released from the smart pointer since run_line may swap the raw one;
    // network_free at the end takes over.
    network_t* network = network_of_blif(AND_CHAIN).release();
    command_run cut = run_line(&network, "_print_cutset");
    EXPECT_EQ(cut.status, 0);
    // rfind from position 0 can match only at position 0, so this is a test for a prefix.
    EXPECT_EQ(cut.out.rfind("Cutset edges:", 0), 0u) << cut.out;
    command_run pass = run_line(&network, "speed_up -f -c");
    EXPECT_EQ(pass.status, 0);
    EXPECT_EQ(pass.out.find("Cutset"), std::string::npos) << pass.out;
    EXPECT_EQ(pass.out.rfind("\tDelay", 0), 0u) << pass.out;
    network_free(network);
}

int passes_run = 0;

// A pass that changes nothing; the second one also switches to the mapped
// model, which cannot be traced without a library.
int counting_pass(network_t*, speed_options_t*) { return ++passes_run, 0; }
int pass_breaking_the_trace(network_t*, speed_options_t* options) {
    passes_run++;
    options->model = DELAY_MODEL_MAPPED;
    return 0;
}

TEST(SpeedUpOnePass, AFailedTraceIsReportedBeforeOrAfterThePass) {
    library_t* saved = lib_current_library;
    // Without a library the mapped trace must fail, which gives both cases their error.
    lib_current_library = nullptr;
    network_ptr network = network_of_blif(AND_CHAIN);
    struct failure_case {
        const char* name;
        delay_model_t model;
        speed_pass_fp_t pass;
        int passes;
    };
    for (const failure_case& c :
         {failure_case{"before", DELAY_MODEL_MAPPED, counting_pass, 0},
          failure_case{"after", DELAY_MODEL_UNIT, pass_breaking_the_trace, 1}}) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, as pass_breaking_the_trace changes the model in the record it
        // is handed.
        speed_options_t options = options_for(c.model);
        passes_run = 0;
        int status = 0;
        auto texts =
            quor_streams_of([&] { status = speed_up_one_pass(network.get(), &options, c.pass); });
        EXPECT_EQ(status, 1);
        // The counter tells the two failures apart: 0 means the first trace stopped the pass from
        // running, 1 means the pass ran and the trace after it failed.
        EXPECT_EQ(passes_run, c.passes);
        EXPECT_NE(texts.first.find("Mapped Delay model: no current library"), std::string::npos)
            << texts.first;
        EXPECT_EQ(texts.first.substr(texts.first.size() - 2), "\n\n");
        EXPECT_EQ(texts.first.find("\tDelay"), std::string::npos) << texts.first;
    }

    /* a pass between two good traces is reported on one line */
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    std::string out =
        quor_streams_of([&] { speed_up_one_pass(network.get(), &options, counting_pass); }).first;
    EXPECT_EQ(out, "\tDelay   3.00 ->  3.00 Area 6.0 -> 6.0  {o} -> {o}\n");
    lib_current_library = saved;
}

double latest_unit_arrival(network_t* network) {
    double latest = 0.0;
    // The trace has to come first: it sets the arrivals that delay_latest_output picks from.
    delay_trace(network, DELAY_MODEL_UNIT);
    delay_latest_output(network, &latest);
    return latest;
}

// The selection's debug output collapses, simplifies and prints scratch
// networks; none of that may become the interpreter's undo copy.
TEST(SpeedUpOnePass, UndoAfterADebugPassBringsBackTheNetworkRead) {
    network_t* network = network_of_blif(read_fixture("and8chain.blif")).release();
    // A separate copy, because the commands below rework or replace the network behind the
    // pointer.
    network_t* original = network_dup(network);
    command_run stats = run_line(&network, "print_stats");
    command_run pass = run_line(&network, "speed_up -c -D 4");
    EXPECT_EQ(pass.status, 0);
    EXPECT_NE(pass.out.find("SELECTION FUNCTION for"), std::string::npos) << pass.out;
    EXPECT_EQ(pass.err.find("unknown command"), std::string::npos) << pass.err;
    // The pass must really gain on the 7.0 units of the fixture; otherwise the checks after undo
    // would hold even if undo did nothing.
    EXPECT_LT(latest_unit_arrival(network), 7.0);

    command_run back = run_line(&network, "undo; print_stats");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, stats.out);
    EXPECT_EQ(latest_unit_arrival(network), 7.0);
    EXPECT_EQ(network_verify(original, network, 1), 1);
    network_free(original);
    network_free(network);
}

} // namespace

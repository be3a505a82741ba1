// The speed package's commands seen from the interpreter: their
// registration and what they print.
#include <string>
#include <vector>

#include "command/command.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

const bool started = quor_test::start_environment_once();

// What a command line prints on quorout and quorerr, with its status.
struct command_run {
    int status;
    std::string out, err;
};

command_run run_line(network_t** network, const char* line) {
    command_run run{};
    auto texts = quor_streams_of([&] { run.status = com_execute(network, line); });
    run.out = texts.first;
    run.err = texts.second;
    return run;
}

TEST(SpeedCommands, HelpListsTheSpeedCommands) {
    network_t* network = network_alloc();
    command_run run = run_line(&network, "help; help -a");
    for (const char* name : {"speedup_alg", "print_level", "_print_fanout", "_report_delay_data",
                             "_speed_delay", "_is_2ip_and"})
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    network_free(network);
}

} // namespace

// The interrupt signal around commands: a warning on quorout's descriptor at
// the first SIGINT of a command, the command running on, later ones ignored,
// and the signal ignored again between commands.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "child_process.h"
#include "command/command_internal.h"
#include "quor.h"

namespace {

using quor_test::ChildRun;
using quor_test::run_in_child;

const char warning[] = "** command warning : data may be corrupted due to CTRL-c.\n"
                       "            It may cause abnormal termination.\n";

const char* disposition() {
    struct sigaction action;
    sigaction(SIGINT, nullptr, &action);
    if (action.sa_handler == SIG_IGN)
        return "ignored";
    if (action.sa_handler == sigterm)
        return "handler";
    return "other";
}

// Interrupts itself twice, writing around the interrupts.
int interrupted_command(network_t**, int, char**) {
    fprintf(quorout, "during: %s\n", disposition());
    fflush(quorout);
    raise(SIGINT);
    fprintf(quorout, "after first: %s, noted %d\n", disposition(), (int)com_interrupted);
    fflush(quorout);
    raise(SIGINT);
    fprintf(quorout, "after second\n");
    return 0;
}

// The command package with the self-interrupting command.
void start_with_interrupted_command() {
    quor_test::start_command_package();
    com_add_command("interrupted", interrupted_command, 0);
}

TEST(Interrupt, FirstSignalWarnsAndTheCommandRunsOn) {
    ChildRun run = run_in_child([] {
        start_with_interrupted_command();
        printf("before: %s\n", disposition());
        int status = com_execute(nullptr, "interrupted; echo next");
        printf("status %d, afterwards: %s\n", status, disposition());
        end_command();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("before: ignored\n"
                                   "during: handler\n") +
                           warning +
                           "after first: ignored, noted 1\n"
                           "after second\n"
                           "next \n"
                           "status 0, afterwards: ignored\n");
    EXPECT_EQ(run.err, "");
}

TEST(Interrupt, WarningGoesToRedirectedQuorout) {
    ChildRun run = run_in_child([] {
        std::string file = quor_test::new_output_file();
        start_with_interrupted_command();
        std::string line = "set quorout " + file + "; interrupted; set quorout";
        com_execute(nullptr, line.c_str());
        printf("file: %s", quor_test::file_text(file).c_str());
        remove(file.c_str());
        end_command();
        return 0;
    });
    EXPECT_EQ(run.out, std::string("file: during: handler\n") + warning +
                           "after first: ignored, noted 1\n"
                           "after second\n");
    EXPECT_EQ(run.err, "");
}

// `_iloop` under interrupts sent by another process: the first one gives the
// warning, the later ones are ignored, and none of them stops the loop.
TEST(Interrupt, EndlessLoopSurvivesInterruptsFromOutside) {
    std::string out = quor_test::new_output_file();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout))
            _exit(126);
        quor_test::start_environment();
        network_t* network = nullptr;
        com_execute(&network, "echo ready; _iloop");
        _exit(0);
    }

    /* the loop sleeps in its command once "ready" is out and the child sleeps */
    std::string ready = "ready \n";
    bool looping = quor_test::wait_for(
        [&] { return quor_test::file_text(out) == ready && quor_test::process_state(pid) == 'S'; });
    EXPECT_TRUE(looping);
    if (looping) {
        kill(pid, SIGINT);
        EXPECT_TRUE(quor_test::wait_for([&] { return quor_test::file_text(out) != ready; }));
        for (int i = 0; i < 3; ++i)
            kill(pid, SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGTERM);

    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGTERM);
    EXPECT_EQ(quor_test::file_text(out), ready + warning);
    remove(out.c_str());
}

} // namespace

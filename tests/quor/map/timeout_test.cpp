// The timeout command in a child process: the alarm it arms kills the
// process with -k, and without it interrupts the process, which goes on.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "map_test_support.h"

using namespace map_test;

namespace {

struct child_result {
    int status;
    pid_t pid;
    std::string stderr_text;
};

// Runs `line` through the interpreter in a child whose standard error goes
// into a pipe, then lets the child wait three seconds and exit with 0.
child_result run_child(const char* line) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        start_map();
        network_t* network = nullptr;
        com_execute(&network, line);
        fflush(stderr);
        for (int i = 0; i < 3; i++)
            sleep(1);
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {status, pid, text};
}

} // namespace

TEST(MapTimeout, KillOptionEndsTheProcess) {
    child_result result = run_child("timeout -t 1 -k");
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGKILL);
    EXPECT_EQ(result.stderr_text,
              "time out has occurred: process " + std::to_string(result.pid) + " killed\n");
}

TEST(MapTimeout, InterruptLeavesTheProcessGoingOn) {
    child_result result = run_child("timeout -t 1");
    ASSERT_TRUE(WIFEXITED(result.status));
    EXPECT_EQ(WEXITSTATUS(result.status), 0);
    EXPECT_EQ(result.stderr_text,
              "time out has occurred: process " + std::to_string(result.pid) + " interrupted\n");
}

// Runs a piece of the environment in a child process of its own, with its
// standard output and standard error caught in files: every test starts from
// a fresh process-wide state (command tables, streams, signal dispositions).
// Also starts the command package alone, on the standard streams, or the
// whole environment as the converter does, and watches other processes.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "../exact_text.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "node/node.h"
#include "quor.h"
#include "sparse/sparse.h"

namespace quor_test {

struct ChildRun {
    int status = -1; // exit status, or 128 + signal number
    std::string out, err;
};

// The body's result becomes the child's exit status.
inline ChildRun run_in_child(const std::function<int()>& body) {
    std::string out = new_output_file(), err = new_output_file();
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
            _exit(126);
        int status = body();
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    }
    ChildRun run;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    run.out = file_text(out);
    run.err = file_text(err);
    remove(out.c_str());
    remove(err.c_str());
    return run;
}

// The command package alone, without the other packages' commands, writing
// on the standard streams.
inline void start_command_package(int graphics = 0) {
    quorout = stdout;
    quorerr = stderr;
    init_command(graphics);
}

// The whole environment, started and ended as the converter does it.
inline void start_environment(int graphics = 0) {
    define_cube_size(64);
    init_quor(graphics);
}

inline void stop_environment() {
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
}

// The scheduler state of a process: 'S' while it sleeps, as in pause().
inline char process_state(pid_t pid) {
    std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Polls for at most ten seconds; whether the condition came true.
template <typename Condition> bool wait_for(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace quor_test

// Runs a piece of the environment in a child process of its own, with its
// standard output and standard error caught in files: every test starts from
// a fresh process-wide state (command tables, streams, signal dispositions).
// Also starts the command package alone, on the standard streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "../exact_text.h"
#include "command/command.h"
#include "quor.h"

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

} // namespace quor_test

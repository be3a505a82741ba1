// Runs one measurement of a benchmark in a child process of its own, so
// that its peak memory and its allocator state are its own, with or without
// a time limit.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// Runs `run` with the write end of a pipe in a child process and reads the
// `count` figures it writes there; false when they do not all arrive.
template <typename Run> bool in_child(Run run, double* figures, int count) {
    int result[2];
    if (pipe(result) != 0)
        return false;
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        run(result[1]);
        _exit(0);
    }
    close(result[1]);
    ssize_t bytes = (ssize_t)(count * sizeof(double));
    bool reported = read(result[0], figures, bytes) == bytes;
    close(result[0]);
    waitpid(pid, nullptr, 0);
    return reported;
}

// Runs `measure` in a child process that writes `count` figures back; false
// when the child did not report them within the limit (it is then killed).
template <typename Measure>
bool within_limit(Measure measure, double* figures, int count, double limit_seconds) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return false;
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return false;
    }
    if (pid == 0) {
        close(pipe_ends[0]);
        measure(figures);
        ssize_t bytes = (ssize_t)(count * sizeof(double));
        _exit(write(pipe_ends[1], figures, bytes) == bytes ? 0 : 1);
    }
    close(pipe_ends[1]);
    pollfd ready = {pipe_ends[0], POLLIN, 0};
    bool reported =
        poll(&ready, 1, (int)(limit_seconds * 1000)) == 1 &&
        read(pipe_ends[0], figures, count * sizeof(double)) == (ssize_t)(count * sizeof(double));
    if (!reported)
        kill(pid, SIGKILL);
    close(pipe_ends[0]);
    waitpid(pid, nullptr, 0);
    return reported;
}

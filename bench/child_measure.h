// Runs one measurement of a benchmark in a child process of its own, so
// that its peak memory and its allocator state are its own.
#pragma once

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

// util_run_program: an outside program started without a shell, its standard
// input and output redirected to given files, waited for to the end.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "util/util.h"

extern char** environ;

namespace {

// A spawn set-up released on every return.
struct spawn_setup_t {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    spawn_setup_t() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~spawn_setup_t() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    spawn_setup_t(const spawn_setup_t&) = delete;
    spawn_setup_t& operator=(const spawn_setup_t&) = delete;
};

int failed(char** failure, const std::string& reason) {
    if (failure)
        *failure = util_strsav(reason.c_str());
    return -1;
}

} // namespace

int util_run_program(const char* path, char* const argv[], const char* in_path,
                     const char* out_path, char** failure) {
    if (failure)
        *failure = nullptr;
    spawn_setup_t setup;

    /* standard input and output; an output file is never created */
    if (in_path)
        posix_spawn_file_actions_addopen(&setup.actions, 0, in_path, O_RDONLY, 0);
    if (out_path)
        posix_spawn_file_actions_addopen(&setup.actions, 1, out_path, O_WRONLY | O_TRUNC, 0);

    /* every signal at its default, none blocked */
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    /* text already printed comes before the program's */
    fflush(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path, &setup.actions, &setup.attributes, argv, environ) != 0)
        return failed(failure, "cannot be started");

    /* the end of the program, whatever signals arrive meanwhile */
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return failed(failure, "cannot be started");
    }
    if (WIFSIGNALED(status))
        return failed(failure, "killed by signal " + std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed(failure, "exit status " + std::to_string(WEXITSTATUS(status)));
    return 0;
}

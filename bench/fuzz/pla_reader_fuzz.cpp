/* Fuzz target of the PLA reader: each input is read by read_pla (no cover
   derived, so that only the reader runs) and released with free_PLA. The
   reader ends the process on fatal format errors (status 1) and on a full
   symbolic-name table (status 255), so every input is read in a child
   process; a child killed by a signal, stopped by a sanitizer (status 77)
   or ending with any other status is a finding. Build and run as described
   in mp_reader_fuzz.cpp, with the target fuzz_pla_reader and the seeds in
   bench/fuzz/seeds/pla (coverage does not reach libFuzzer from the child,
   so its runs are random mutation, as with the plain driver). */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "espresso/espresso.h"
#include "node/node.h"

extern "C" const char* __asan_default_options() { return "exitcode=77"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=77"; }

namespace {

[[noreturn]] void finding(const char* what, int value) {
    dprintf(2, "fuzz_pla_reader: %s %d\n", what, value);
    std::abort();
}

// Reads the input in this (child) process and ends it with status 0.
[[noreturn]] void read_input(const std::uint8_t* data, std::size_t size) {
    FILE* fp = std::tmpfile();
    if (!fp || std::fwrite(data, 1, size, fp) != size || std::fseek(fp, 0, SEEK_SET) != 0)
        _exit(3);
    undefine_cube_size(); // the reader builds its own cube space
    PLA_t* pla = nullptr;
    read_pla(fp, 0, 0, FD_TYPE, &pla);
    if (pla)
        free_PLA(pla);
    std::fclose(fp);
    undefine_cube_size();
    std::fflush(nullptr);
    _exit(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        finding("cannot fork, error", errno);
    if (child == 0)
        read_input(data, size);
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        finding("cannot wait, error", errno);
    if (WIFSIGNALED(status))
        finding("reader killed by signal", WTERMSIG(status));
    int code = WEXITSTATUS(status);
    if (code != 0 && code != 1 && code != 255)
        finding("reader ended with status", code);
    return 0;
}

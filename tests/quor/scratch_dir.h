// A scratch directory for tests of commands that run outside programs: bin/
// holding the stand-ins a case places, a temporary directory, and runs in
// child processes whose PATH and TMPDIR point there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "command/child_process.h"

namespace quor_test {

struct ScratchDir {
    std::filesystem::path dir, bin, tmp;

    // `prefix` names the directory (with the process id); `tmp_name` is the
    // temporary directory's name inside it.
    explicit ScratchDir(const std::string& prefix, const std::string& tmp_name = "tmp")
        : dir(std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(getpid()))),
          bin(dir / "bin"), tmp(dir / tmp_name) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(tmp);
    }
    ~ScratchDir() { std::filesystem::remove_all(dir); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The program (a built stand-in) placed in bin/ under the name.
    void place(const std::string& name, const std::string& program) const {
        std::filesystem::create_symlink(program, bin / name);
    }
    bool temporary_files_left() const { return !std::filesystem::is_empty(tmp); }
};

// Runs the body in a child whose PATH is the scratch's bin/ and TMPDIR its
// temporary directory, then with the extra assignments of `env` (which may
// replace them), in the directory `work`; 99 when it cannot go there.
inline ChildRun run_in_scratch(const ScratchDir& scratch, const std::vector<std::string>& env,
                               const std::string& work, const std::function<int()>& body) {
    return run_in_child([&] {
        setenv("PATH", scratch.bin.c_str(), 1);
        setenv("TMPDIR", scratch.tmp.c_str(), 1);
        for (const std::string& assignment : env)
            putenv(const_cast<char*>(assignment.c_str()));
        if (chdir(work.c_str()) != 0)
            return 99;
        return body();
    });
}

} // namespace quor_test

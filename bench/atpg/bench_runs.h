// Shared parts of the benchmark's network modes: the circuits to run (the
// files named, else the built-in ones), processor time, and the records of
// a run built and released in the commands' order.
#pragma once

#include <string>
#include <vector>

#include "atpg/atpg_internal.h"

namespace bench_runs {

// A circuit to run: a file, or a built-in generator and its size.
struct job_t {
    std::string file;
    network_t* (*build)(int) = nullptr;
    int size = 0;
    network_t* network() const;
};

// The files among the arguments, else the built-in circuits; the other
// arguments (options) go into `options`.
std::vector<job_t> jobs_of(int argc, char** argv, std::vector<std::string>& options);

double cpu_seconds();

} // namespace bench_runs

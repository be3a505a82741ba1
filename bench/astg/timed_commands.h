// Timing of interpreter commands on a graph or table read from a temporary
// file, each run in a child process of its own, shared by the signal
// transition graph benchmarks.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "command/command.h"
#include "network/network.h"

namespace timed_commands {

// A fresh temporary file holding `text`; the caller removes it.
inline std::string temp_file_of(const std::string& text, const char* program) {
    std::string pattern = std::string("/tmp/") + program + "_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
        perror(program);
        exit(2);
    }
    close(fd);
    return name.data();
}

// In a child with standard output sent away (and standard error too when
// `quiet`): runs `read` on a fresh network, the set-up lines untimed, then
// `before(network, figures)`, which may add figures of its own, then each
// timed line timed. The figures: those `before` added, the processor
// seconds of each timed line (the machine is shared, so elapsed time says
// little), the peak MiB and the status of the last line; -1 where the child
// did not report.
template <typename Before>
std::vector<double> run(const std::string& read, const std::vector<std::string>& setup,
                        const std::vector<std::string>& timed, bool quiet, int before_count,
                        Before before) {
    int count = before_count + (int)timed.size() + 2;
    std::vector<double> figures(count, -1);
    in_child(
        [&](int out) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            if (quiet)
                dup2(null, STDERR_FILENO);
            network_t* network = network_alloc();
            com_execute(&network, read.c_str());
            for (const std::string& line : setup)
                com_execute(&network, line.c_str());
            std::vector<double> results;
            before(network, results);
            int status = 0;
            for (const std::string& line : timed) {
                double start = cpu_seconds();
                status = com_execute(&network, line.c_str());
                results.push_back(cpu_seconds() - start);
            }
            results.push_back(peak_rss_mib());
            results.push_back(status);
            write(out, results.data(), results.size() * sizeof(double));
        },
        figures.data(), count);
    return figures;
}

} // namespace timed_commands

// Shared parts of the benchmark's network modes.
#include "bench_runs.h"

#include <cstdlib>
#include <ctime>

#include "atpg_circuits.h"
#include "io/io.h"

namespace bench_runs {

// A file name takes precedence over the generator, so build is called only when file is empty and
// must then be set. The modes treat a null result as a circuit to skip and free any other one
// after use.
network_t* job_t::network() const {
    if (!file.empty())
        return io_read_blif_file(file.c_str());
    return build(size);
}

std::vector<job_t> jobs_of(int argc, char** argv, std::vector<std::string>& options) {
    std::vector<job_t> jobs;
    for (int i = 0; i < argc; i++) {
        std::string word = argv[i];
        // The value of an option is taken along with it, so in "-n 5" the 5 is not mistaken for a
        // circuit file.
        if (word[0] == '-') {
            options.push_back(word);
            /* options with a value */
            if ((word == "-n" || word == "-d" || word == "-y" || word == "-T") && i + 1 < argc)
                options.push_back(argv[++i]);
            continue;
        }
        job_t job;
        std::size_t colon = word.find(':');
        if (colon != std::string::npos) {
            /* a built-in circuit: family:size */
            for (const atpg_circuits::circuit_t& c : atpg_circuits::default_circuits())
                if (c.family == word.substr(0, colon))
                    job.build = c.build;
            // For a word "x:16" the family is "x" and the size 16. A family that matches no
            // built-in circuit leaves build null, and the word is dropped.
            job.size = atoi(word.c_str() + colon + 1);
            if (!job.build)
                continue;
        } else {
            job.file = word;
        }
        jobs.push_back(job);
    }
    if (jobs.empty()) {
        for (const atpg_circuits::circuit_t& c : atpg_circuits::default_circuits()) {
            job_t job;
            job.build = c.build;
            job.size = c.size;
            jobs.push_back(job);
        }
    }
    return jobs;
}

double cpu_seconds() {
    // This is processor time of the whole process, so time spent waiting is not counted; callers
    // subtract two readings.
    timespec time;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec + time.tv_nsec * 1e-9;
}

} // namespace bench_runs

// A plain fuzzing driver for targets written for libFuzzer, for compilers
// without it: mutates the seed files at random for a bounded time and feeds
// each mutant to LLVMFuzzerTestOneInput.
//   fuzz_mp_reader [-seconds=N | -runs=N] [-seed=S] seed files or directories...
// The seeds run first, then mutants until N seconds (default 10) are over,
// or N mutants have run. A run of more than ten seconds is a finding.
// While mutants run, the target's messages (through the stdio stream
// stderr) are discarded, while sanitizer reports still reach standard
// error; each mutant is written to fuzz-crash.mp (or the name the target's
// build gives in FUZZ_CRASH_FILE) before it runs, and the file is removed
// when the run ends without a finding. With -seconds=0
// only the seeds run, with all messages shown: the way to replay a saved
// input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

#ifndef FUZZ_CRASH_FILE
#define FUZZ_CRASH_FILE "fuzz-crash.mp"
#endif
const char crash_file[] = FUZZ_CRASH_FILE;

// Texts that steer mutants towards the formats' edges: the text formats'
// blanks, line ends and numbers, the binary formats' 32-bit words and the
// name prefixes and signs of transitions.
const std::vector<std::string> dictionary = {
    " ",
    "\t",
    "\n",
    "\r",
    "\r\n",
    "0",
    "1",
    "2",
    "4294967295",
    "4294967296",
    "99999999999",
    "-",
    "x",
    std::string(1, '\0'),
    std::string(4, '\0'),
    std::string("\1\0\0\0", 4),
    std::string("\2\0\0\0", 4),
    "\xff\xff\xff\xff",
    "\xff\xff\xff\x7f",
    "i.",
    "O.",
    "I.",
    "d.",
    "+",
    "/",
};

std::string mutate(const std::vector<std::string>& seeds, std::mt19937_64& random) {
    auto pick = [&](std::size_t n) { return n ? std::size_t(random() % n) : 0; };
    std::string text = seeds[pick(seeds.size())];
    for (int steps = 1 + int(random() % 8); steps > 0; --steps) {
        std::size_t at = pick(text.size() + 1);
        switch (random() % 7) {
        case 0: /* flip a byte */
            if (!text.empty())
                text[pick(text.size())] ^= char(1 << (random() % 8));
            break;
        case 1: /* new random byte */
            text.insert(at, 1, char(random()));
            break;
        case 2: /* erase a range */
            text.erase(at, 1 + pick(8));
            break;
        case 3: /* dictionary word */
            text.insert(at, dictionary[pick(dictionary.size())]);
            break;
        case 4: /* copy a range elsewhere */
            if (!text.empty()) {
                std::size_t from = pick(text.size());
                text.insert(at, text.substr(from, 1 + pick(16)));
            }
            break;
        case 5: /* splice with another seed */
        {
            const std::string& other = seeds[pick(seeds.size())];
            text = text.substr(0, at) + other.substr(std::min(at, other.size()));
            break;
        }
        default: /* replace a digit run by another number */
            if (!text.empty()) {
                std::size_t start = pick(text.size());
                std::size_t end = start;
                while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                    ++end;
                text.replace(start, end - start, std::to_string(random() % 12));
            }
        }
    }
    return text;
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs one input; a run of more than ten seconds is a finding.
void run_one(const std::string& input) {
    const auto start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
        dprintf(2, "fuzz driver: a run took more than 10 s (input in %s)\n", crash_file);
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    long seconds = 10;
    unsigned long long max_runs = 0; // 0: no bound but the time
    unsigned long long seed = std::random_device()();
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-seconds=", 9) == 0) {
            seconds = std::atol(argv[i] + 9);
        } else if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            max_runs = std::strtoull(argv[i] + 6, nullptr, 10);
            seconds = 3600;
        } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
            seed = std::strtoull(argv[i] + 6, nullptr, 10);
        } else if (std::filesystem::is_directory(argv[i])) {
            /* every file of a corpus directory, in name order */
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            for (const std::string& file : files)
                seeds.push_back(read_whole(file));
        } else {
            seeds.push_back(read_whole(argv[i]));
        }
    }
    if (seeds.empty())
        seeds.push_back("");

    /* the seeds, with every message shown */
    for (const std::string& text : seeds)
        run_one(text);
    if (seconds <= 0)
        return 0;

    /* the target's messages go nowhere; the mutant about to run is on disk */
    stderr = std::fopen("/dev/null", "w");
    int input_file = open(crash_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stderr || input_file < 0) {
        dprintf(2, "fuzz driver: cannot set up the run\n");
        return 2;
    }

    /* mutants until the time is up */
    std::mt19937_64 random(seed);
    unsigned long long runs = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (; std::chrono::steady_clock::now() < end && (max_runs == 0 || runs < max_runs); ++runs) {
        const std::string input = mutate(seeds, random);
        if (ftruncate(input_file, 0) != 0 ||
            pwrite(input_file, input.data(), input.size(), 0) != ssize_t(input.size())) {
            dprintf(2, "fuzz driver: cannot write %s\n", crash_file);
            return 2;
        }
        run_one(input);
    }
    close(input_file);
    unlink(crash_file);
    dprintf(2, "fuzz driver: %llu runs, seed %llu, no finding\n", runs, seed);
    return 0;
}

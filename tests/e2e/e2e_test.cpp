// Runs the real converter, or the environment's test driver, on every case of
// every *.cases file below the tests folder, in a fresh directory, and
// compares what it prints and leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_cases.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF and zero bytes as they were written. A file that cannot be opened gives
// an empty string, not an error, so run_case tests separately that an expected file exists.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the parts of an input file, each as many times as it says.
void write_parts(const fs::path& path, const std::vector<std::pair<std::string, long>>& parts) {
    // An input name may hold "/", so the folder that is to hold the file is made first.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const auto& [text, times] : parts) {
        /* many copies of a short text go out in chunks of about 64 KB */
        long per_chunk = std::max<long>(1, std::min<long>(times, 65536 / (text.size() + 1)));
        // A chunk holds at least one copy, even of a text above 64 KB, and the + 1 in the divisor
        // keeps an empty text from dividing by zero. For 7 bytes written 20000 times, 65536 / 8
        // gives 8192 copies a chunk: two chunks go out, then the last 3616 copies one by one.
        std::string chunk;
        for (long copy = 0; copy < per_chunk; ++copy)
            chunk += text;
        long written = 0;
        for (; written + per_chunk <= times; written += per_chunk)
            out << chunk;
        for (; written < times; ++written)
            out << text;
    }
}

// Sanitizer runtimes report refused allocations in lines of their own,
// starting with "==<pid>=="; they are not the program's output.
std::string without_runtime_lines(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 2, "==") != 0)
            kept += line + "\n";
    // getline drops the line feed and the loop puts one after every kept line, so the one added to
    // an unfinished last line is taken off again.
    if (!text.empty() && text.back() != '\n' && !kept.empty())
        kept.pop_back();
    return kept;
}

// The test programs that cases place as tools: "NAME=PATH" entries
// separated by "|", from the build.
std::map<std::string, std::string> registered_tools() {
    std::map<std::string, std::string> tools;
    std::istringstream table(E2E_TOOLS);
    for (std::string entry; std::getline(table, entry, '|');) {
        // The split is at the first "=", so a path may itself hold one; an entry without any is
        // passed over.
        std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            tools[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return tools;
}

// Copies the registered program into the run directory as NAME (0755).
void place_tool(const std::string& name, const fs::path& run_dir) {
    // Built on the first call and shared by the later cases of this process.
    static const std::map<std::string, std::string> tools = registered_tools();
    auto tool = tools.find(name);
    if (tool == tools.end()) {
        // Records a failure without ending the case: run_case goes on and runs the program without
        // the tool.
        ADD_FAILURE() << "no test program is registered as the tool " << name;
        return;
    }
    fs::copy_file(tool->second, run_dir / name, fs::copy_options::overwrite_existing);
    fs::permissions(run_dir / name, fs::perms(0755), fs::perm_options::replace);
}

// The name of a file or of the run directory's subdirectory that holds it.
std::string top_name(const std::string& name) { return name.substr(0, name.find('/')); }

// The status is the program's exit status, or 128 plus the signal number if a signal ended it.
struct RunResult {
    int status = -1;
    std::string out, err;
};

// The child changes directory, streams, environment and limits only for itself before it becomes
// the program; the parent waits and reads the captured files. These lie outside run_dir, so the
// search for unexpected files does not meet them.
RunResult run_program(const E2ECase& c, const fs::path& run_dir, const fs::path& capture_dir) {
    fs::path out_path = capture_dir / "stdout", err_path = capture_dir / "stderr";
    fs::path in_path = "/dev/null";
    if (c.has_stdin) {
        in_path = capture_dir / "stdin";
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before the child opens it.
        std::ofstream(in_path, std::ios::binary) << c.stdin_text;
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(run_dir.c_str()) != 0)
            _exit(126);
        /* the case's standard input, or nothing to read */
        if (!freopen(in_path.c_str(), "r", stdin) || !freopen(out_path.c_str(), "w", stdout) ||
            !freopen(err_path.c_str(), "w", stderr))
            _exit(126);
        // putenv keeps the pointer instead of copying; the strings belong to the case, which stays
        // alive in the child until execv.
        for (const std::string& assignment : c.env)
            putenv(const_cast<char*>(assignment.c_str()));
        if (c.memory_limit_mb > 0) {
            if (ZORVEL_SANITIZED) {
                // A sanitized program reserves far more address space than it uses, so RLIMIT_AS
                // would stop it at once. These options instead refuse any single allocation above
                // the limit and let the program see the refusal.
                std::string options = "allocator_may_return_null=1:detect_leaks=0:"
                                      "max_allocation_size_mb=" +
                                      std::to_string(c.memory_limit_mb);
                setenv("ASAN_OPTIONS", options.c_str(), 1);
            } else {
                rlimit limit{};
                // Megabytes become bytes, 64 giving 67108864. The cast comes before the shift, as
                // 4096 << 20 would overflow an int.
                limit.rlim_cur = limit.rlim_max = (rlim_t)c.memory_limit_mb << 20;
                setrlimit(RLIMIT_AS, &limit);
            }
        }
        // Zero is a real limit here; only a negative value means none.
        if (c.file_size_limit >= 0) {
            /* the programs themselves make a write past the limit fail
               instead of ending them */
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = (rlim_t)c.file_size_limit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const char* binary = c.program == "quor_driver" ? QUOR_DRIVER_BINARY : ZORVEL_BINARY;
        std::vector<char*> argv{const_cast<char*>(binary)};
        for (const std::string& arg : c.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // execv takes the path as it stands, so a case that sets PATH does not change which binary
        // is started.
        execv(binary, argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
        // inherited from the test process.
        _exit(127);
    }
    RunResult result;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.out = read_whole(out_path);
    result.err = read_whole(err_path);
    if (c.memory_limit_mb > 0)
        result.err = without_runtime_lines(result.err);
    return result;
}

// The process id in the folder name keeps test processes running side by side apart. The EXPECT
// macros do not return on failure, so the folder is removed after a mismatch too.
void run_case(const E2ECase& c) {
    SCOPED_TRACE(c.source);
    fs::path base = fs::temp_directory_path() / ("zorvel_e2e_" + std::to_string(getpid()));
    fs::path run_dir = base / "run", capture_dir = base / "capture";
    fs::remove_all(base);
    fs::create_directories(run_dir);
    fs::create_directories(capture_dir);
    for (const auto& [name, parts] : c.inputs)
        write_parts(run_dir / name, parts);
    for (const std::string& name : c.tools)
        place_tool(name, run_dir);

    RunResult result = run_program(c, run_dir, capture_dir);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.expected_stdout);
    EXPECT_EQ(result.err, c.expected_stderr);
    for (const auto& [name, content] : c.expected_files) {
        EXPECT_TRUE(fs::exists(run_dir / name)) << name << " was not written";
        EXPECT_EQ(read_whole(run_dir / name), content) << "in file " << name;
    }
    /* nothing else may be left behind */
    std::set<std::string> expected_names;
    // The loop below looks only at the top level of run_dir, so for "sub/a.txt" the name to allow
    // is "sub".
    for (const auto& entry : c.inputs)
        expected_names.insert(top_name(entry.first));
    for (const auto& entry : c.expected_files)
        expected_names.insert(top_name(entry.first));
    for (const std::string& name : c.tools)
        expected_names.insert(name);
    for (const auto& entry : fs::directory_iterator(run_dir))
        EXPECT_TRUE(expected_names.count(entry.path().filename().string()))
            << "unexpected file " << entry.path().filename();
    fs::remove_all(base);
}

// Different titles can give one name, "a b" and "a-b" both becoming "a_b"; register_all_cases then
// numbers the second "a_b_2".
std::string test_name(const std::string& title) {
    std::string name;
    for (char ch : title)
        name += std::isalnum((unsigned char)ch) ? ch : '_';
    return name;
}

void register_all_cases() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(CASES_ROOT))
        if (entry.path().extension() == ".cases")
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting gives the same order of tests on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::set<std::string> used;
        for (const E2ECase& c : parse_cases_file(file.string())) {
            std::string name = test_name(c.title);
            for (int n = 2; used.count(name); ++n)
                name = test_name(c.title) + "_" + std::to_string(n);
            used.insert(name);
            // The file's stem is the suite name, so test names need to differ only within one
            // file. The factory holds its own copy of the case, because the parsed vector is gone
            // by the time the tests run.
            testing::RegisterTest(file.stem().c_str(), name.c_str(), nullptr, nullptr,
                                  c.source.c_str(), 0, [c]() -> testing::Test* {
                                      struct CaseTest : testing::Test {
                                          E2ECase c;
                                          explicit CaseTest(E2ECase value) : c(std::move(value)) {}
                                          void TestBody() override { run_case(c); }
                                      };
                                      return new CaseTest(c);
                                  });
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // GoogleTest takes its own flags out of argv here, and the cases must be registered before
    // RUN_ALL_TESTS. A malformed table throws out of the registration, and nothing here catches
    // it.
    testing::InitGoogleTest(&argc, argv);
    register_all_cases();
    return RUN_ALL_TESTS();
}

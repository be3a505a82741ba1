// The solver files of act_map's collapse step: temporary directories with
// long names or shell characters, files already present under the names the
// step would choose, and the files kept for reading under -v.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "../command/child_process.h"
#include "command/command.h"
#include "pld_test_support.h"
#include "util/util.h"

namespace fs = std::filesystem;

namespace {

// Letters that the next random parts of temporary names are made of, one per
// name attempt (all eight characters alike); empty: real random bytes.
std::deque<unsigned char> chosen_random_parts;

} // namespace

// The library's random source, replaced in this program so that a test can
// choose the random part of the next temporary names.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
    if (chosen_random_parts.empty())
        return syscall(SYS_getrandom, buffer, length, flags);
    memset(buffer, chosen_random_parts.front(), length);
    chosen_random_parts.pop_front();
    return (ssize_t)length;
}

namespace {

const bool environment = quor_test::start_environment_once();

// A run directory holding the fake solver as ./lindo, removed afterwards.
class SolverFiles : public testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("act_solver_files_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(STANDIN_LINDO, dir / "lindo");
        fs::permissions(dir / "lindo", fs::perms(0755));
    }
    void TearDown() override { fs::remove_all(dir); }

    // act_map on col2.blif in the run directory with the solver files in
    // `tmpdir`; `before` runs first in the same process.
    quor_test::ChildRun act_map(const fs::path& tmpdir, const char* options,
                                const std::function<void()>& before = [] {}) {
        fs::create_directories(tmpdir);
        return quor_test::run_in_child([&] {
            if (chdir(dir.c_str()) != 0)
                return 126;
            setenv("TMPDIR", tmpdir.c_str(), 1);
            before();
            network_t* network = pld_test::network_of_fixture("col2.blif").release();
            int status = com_execute(&network, (std::string("act_map ") + options).c_str());
            network_free(network);
            return status;
        });
    }

    // The three-letter code of temporary names that follows a given one.
    static std::string next_code(std::string code) {
        for (char& letter : code) {
            if (letter != 'Z') {
                letter++;
                return code;
            }
            letter = 'A';
        }
        return code;
    }

    // The names in a directory, sorted.
    static std::vector<std::string> names_in(const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

const char col2_program[] = "MAX 1 x0 \nEND\nINTEGER x0\nGO\nQUIT\n";

TEST_F(SolverFiles, AnyTemporaryDirectoryNameWorksAndIsLeftEmpty) {
    const std::string hundred(100, 'd');
    const fs::path cases[] = {
        dir / hundred / hundred / hundred, // over 300 characters
        dir / " ;$(x)",                    // blanks and shell characters
        dir / "a b;`touch x`|&<>'\"*",
    };
    for (const fs::path& tmpdir : cases) {
        SCOPED_TRACE(tmpdir.string());
        quor_test::ChildRun run = act_map(tmpdir, "-n 1 -s");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, " block count: 1\n");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_empty(tmpdir));
    }
    /* no shell ever saw the names: nothing else appeared */
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir / "lindo.out"));
}

TEST_F(SolverFiles, TracedRunsKeepBothFiles) {
    const fs::path tmpdir = dir / "long name ;$(x)" / std::string(200, 't');
    quor_test::ChildRun run = act_map(tmpdir, "-v -n 1 -s");
    EXPECT_EQ(run.status, 0);
    std::size_t at = run.out.find("solver files kept: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    std::string line = run.out.substr(at + 19, run.out.find('\n', at) - at - 19);

    /* the program and the answer, named after the iteration, in $TMPDIR */
    const std::string in_stem = tmpdir.string() + "/actel.lindo.in1.";
    const std::string out_stem = tmpdir.string() + "/actel.lindo.out1.";
    ASSERT_EQ(line.compare(0, in_stem.size(), in_stem), 0) << line;
    std::size_t space = line.find(' ' + out_stem);
    ASSERT_NE(space, std::string::npos) << line;
    std::string program = line.substr(0, space), answer = line.substr(space + 1);
    EXPECT_EQ(quor_test::file_text(program), col2_program);
    EXPECT_NE(quor_test::file_text(answer).find(" NEW INTEGER SOLUTION OF 1.0"), std::string::npos);
    EXPECT_EQ(names_in(tmpdir).size(), 2u);
    EXPECT_NE(run.out.find(" block count: 1\n"), std::string::npos);
}

TEST_F(SolverFiles, FilesAlreadyPresentAreNeverOpened) {
    const fs::path tmpdir = dir / "tmp";
    /* each solver file's first name is taken by a file of the user: the
       random part "AAAAAAAA" is offered first, then "BBBBBBBB" for the
       program and "CCCCCCCC" for the answer */
    quor_test::ChildRun run = act_map(tmpdir, "-v -n 1 -s", [&] {
        char* probe = util_tempnam(nullptr, "probe.");
        std::string code = std::string(probe).substr(tmpdir.string().size() + 7, 3);
        unlink(probe);
        FREE(probe);
        for (const char* kind : {"in1.", "out1."}) {
            code = next_code(code);
            std::string name = tmpdir.string() + "/actel.lindo." + kind + code +
                               std::to_string(getpid()) + "_AAAAAAAA";
            std::ofstream(name) << "keep\n";
            chmod(name.c_str(), 0644);
        }
        chosen_random_parts = {0, 1, 0, 2};
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" block count: 1\n"), std::string::npos);

    /* the user's files unchanged; the solver's under the second names */
    std::map<std::string, std::string> by_ending;
    for (const std::string& name : names_in(tmpdir)) {
        std::string path = (tmpdir / name).string();
        std::string ending = name.substr(name.rfind('_') + 1);
        std::string kind = name.substr(12, name.find('.', 12) - 12);
        by_ending[kind + " " + ending] = quor_test::file_text(path);
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, ending == "AAAAAAAA" ? 0644u : 0600u) << name;
        if (ending != "AAAAAAAA") {
            EXPECT_NE(run.out.find(path), std::string::npos) << name;
        }
    }
    ASSERT_EQ(by_ending.size(), 4u) << run.out;
    EXPECT_EQ(by_ending["in1 AAAAAAAA"], "keep\n");
    EXPECT_EQ(by_ending["out1 AAAAAAAA"], "keep\n");
    EXPECT_EQ(by_ending["in1 BBBBBBBB"], col2_program);
    EXPECT_NE(by_ending["out1 CCCCCCCC"].find(" NEW INTEGER SOLUTION OF 1.0"), std::string::npos);
}

} // namespace

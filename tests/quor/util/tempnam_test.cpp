// util_tempnam and util_tmpfile: directory choice, distinct names, the
// changing three-letter code, exclusive creation and anonymous scratch files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "util/util.h"

namespace fs = std::filesystem;

namespace {

class TempNames : public testing::Test {
  protected:
    fs::path dir, previous;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tempnam_test_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = fs::current_path();
        unsetenv("TMPDIR");
    }
    void TearDown() override {
        fs::current_path(previous);
        unsetenv("TMPDIR");
        fs::remove_all(dir);
    }
    // A new name as a string; the caller's copy of the block is released.
    static std::string tempnam(const char* directory, const char* prefix) {
        char* name = util_tempnam(directory, prefix);
        std::string result = name;
        free(name); // the block may be released with the platform's free
        return result;
    }
    // The parts of a name: directory with separator, prefix, code, process number.
    static std::smatch parts(const std::string& name, const std::string& prefix) {
        static std::string pid = std::to_string(getpid());
        std::regex form("(.*/)" + prefix + "([A-Z]{3})" + pid + "_[A-Za-z0-9]{8}");
        std::smatch match;
        EXPECT_TRUE(std::regex_match(name, match, form)) << name;
        return match;
    }
    // The code that follows a given one: first letter fastest.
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
};

TEST_F(TempNames, DirectoryChoice) {
    fs::path given = dir / "given";
    fs::path from_env = dir / "env";
    fs::create_directories(given);
    fs::create_directories(from_env);
    struct Case {
        const char* what;
        const char* tmpdir; // null: unset
        const char* directory;
        std::string expected_directory;
    };
    const std::string from_env_slash = from_env.string() + "/";
    const Case cases[] = {
        {"TMPDIR first", from_env.c_str(), given.c_str(), from_env.string() + "/"},
        {"TMPDIR without a directory", from_env.c_str(), nullptr, from_env.string() + "/"},
        {"no second slash", from_env_slash.c_str(), nullptr, from_env_slash},
        {"the caller's directory", nullptr, given.c_str(), given.string() + "/"},
        {"else /tmp", nullptr, nullptr, "/tmp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            unsetenv("TMPDIR");
        std::string name = tempnam(c.directory, "QUOR");
        std::smatch match = parts(name, "QUOR");
        EXPECT_EQ(match[1].str(), c.expected_directory);
        EXPECT_TRUE(fs::is_regular_file(name));
        fs::remove(name);
    }
}

TEST_F(TempNames, CreatedExclusivelyForTheCaller) {
    setenv("TMPDIR", dir.c_str(), 1);
    std::string name = tempnam(nullptr, "QUOR");
    struct stat status;
    ASSERT_EQ(lstat(name.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(status.st_size, 0);
    /* the caller writes it as usual */
    std::ofstream(name) << "data";
    EXPECT_EQ(fs::file_size(name), 4u);
}

TEST_F(TempNames, SuccessiveNamesDifferAndTheCodeAdvances) {
    setenv("TMPDIR", dir.c_str(), 1);
    /* 30 names cover at least one carry into the second letter */
    std::vector<std::string> names;
    for (int i = 0; i < 30; i++)
        names.push_back(tempnam(nullptr, nullptr));
    for (size_t i = 1; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_NE(names[i], names[i - 1]);
        EXPECT_EQ(parts(names[i], "")[2].str(), next_code(parts(names[i - 1], "")[2].str()));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 30);
}

TEST_F(TempNames, UnusableDirectoryGivesANameWithoutAFile) {
    fs::path missing = dir / "missing";
    setenv("TMPDIR", missing.c_str(), 1);
    std::string name = tempnam(nullptr, "QUOR");
    EXPECT_EQ(parts(name, "QUOR")[1].str(), missing.string() + "/");
    EXPECT_FALSE(fs::exists(missing));
    /* the caller's own open then fails and is reported there */
    EXPECT_EQ(fopen(name.c_str(), "w"), nullptr);
}

TEST_F(TempNames, TmpfileIsAnonymousAndLeavesOtherFilesAlone) {
    fs::current_path(dir);
    std::ofstream("utiltmp") << "keep";
    FILE* scratch = util_tmpfile();
    ASSERT_NE(scratch, nullptr);
    /* the only name in the directory is the one that was there before */
    std::vector<fs::path> entries(fs::directory_iterator(dir), fs::directory_iterator{});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename(), "utiltmp");
    std::stringstream kept;
    kept << std::ifstream("utiltmp").rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    /* written and read back */
    fputs("scratch text", scratch);
    rewind(scratch);
    char text[32] = {};
    EXPECT_EQ(fread(text, 1, sizeof text - 1, scratch), 12u);
    EXPECT_STREQ(text, "scratch text");
    fclose(scratch);
}

TEST_F(TempNames, TmpfileFailsWhereNoFileCanBeMade) {
    fs::path gone = dir / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    fs::remove(gone);
    EXPECT_EQ(util_tmpfile(), nullptr);
}

} // namespace

// util_tempnam and util_tmpfile: directory choice, distinct names, the
// changing three-letter code, exclusive creation and anonymous scratch files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    // The parts of a name: directory with its separator, and the code.
    struct NameParts {
        std::string directory, code;
    };
    // Splits a name of the form <directory>/<prefix><code><process number>_
    // <8 random letters or digits>; a name of another form fails the test.
    static NameParts parts(const std::string& name, const std::string& prefix) {
        NameParts result;
        size_t slash = name.rfind('/');
        std::string file = name.substr(slash + 1);
        result.directory = name.substr(0, slash + 1);
        std::string pid = std::to_string(getpid());
        bool ok = slash != std::string::npos && file.size() == prefix.size() + 3 + pid.size() + 9 &&
                  file.compare(0, prefix.size(), prefix) == 0;
        if (ok) {
            result.code = file.substr(prefix.size(), 3);
            for (char letter : result.code)
                ok = ok && letter >= 'A' && letter <= 'Z';
            std::string rest = file.substr(prefix.size() + 3);
            ok = ok && rest.compare(0, pid.size() + 1, pid + "_") == 0;
            for (char c : rest.substr(pid.size() + 1))
                ok = ok && isalnum((unsigned char)c);
        }
        EXPECT_TRUE(ok) << name;
        return result;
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
        EXPECT_EQ(parts(name, "QUOR").directory, c.expected_directory);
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
        EXPECT_EQ(parts(names[i], "").code, next_code(parts(names[i - 1], "").code));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 30);
}

TEST_F(TempNames, UnusableDirectoryGivesANameWithoutAFile) {
    fs::path missing = dir / "missing";
    setenv("TMPDIR", missing.c_str(), 1);
    std::string name = tempnam(nullptr, "QUOR");
    EXPECT_EQ(parts(name, "QUOR").directory, missing.string() + "/");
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

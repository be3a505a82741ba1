// util_file_search and util_path_search: directory order, the pieces of the
// path, access modes, and that the search never opens, creates or
// truncates anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "util/util.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh directory holding a few files.
class FileSearch : public testing::Test {
  protected:
    fs::path dir, previous;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("file_search_test_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
        fs::create_directories(dir / "c" / "f"); // a directory named like the file
        previous = fs::current_path();
        fs::current_path(dir);
        write("f", "top");
        write("b/f", "in b");
        write("c/g", "in c");
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    static void write(const char* name, const char* text) { std::ofstream(name) << text; }
    static std::string read(const char* name) {
        std::stringstream text;
        text << std::ifstream(name).rdbuf();
        return text.str();
    }
    static std::string search(const char* file, const char* path, const char* mode) {
        char* found = util_file_search(file, path, mode);
        std::string result = found ? found : "(none)";
        FREE(found);
        return result;
    }
};

struct SearchCase {
    const char* file;
    const char* path;
    const char* mode;
    const char* expected;
};

TEST_F(FileSearch, Table) {
    const SearchCase cases[] = {
        /* the current directory: ".", empty or no path */
        {"f", ".", "r", "f"},
        {"f", nullptr, "r", "f"},
        {"f", "", "r", "f"},
        {"missing", ".", "r", "(none)"},
        /* directories in order, the first that has the file wins */
        {"f", "a:b", "r", "b/f"},
        {"f", "b:.", "r", "b/f"},
        {"f", "a:.:b", "r", "f"},
        {"g", "a:b:c", "r", "c/g"},
        {"g", "a:b", "r", "(none)"},
        /* a directory other than "." is joined with a slash */
        {"f", "./", "r", ".//f"},
        {"f", "b/", "r", "b//f"},
        /* "x" is searched as "r"; "+" modes need both accesses */
        {"f", "a:b", "x", "b/f"},
        {"f", "a:b", "r+", "b/f"},
        {"f", "a:b", "a", "b/f"},
        /* a directory can be read, not written, as with fopen */
        {"f", "c:b", "r", "c/f"},
        {"f", "c:b", "w", "b/f"},
        {"f", "c:b", "w+", "b/f"},
        /* an unknown mode opens nothing */
        {"f", ".", "q", "(none)"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " along " + (c.path ? c.path : "(null)") + " mode " +
                     c.mode);
        EXPECT_EQ(search(c.file, c.path, c.mode), c.expected);
    }
}

TEST_F(FileSearch, EmptyPieceIsTheRootDirectory) {
    /* the file named relative to the root is found only through the empty piece */
    std::string from_root = (dir / "c" / "g").string().substr(1);
    EXPECT_EQ(search(from_root.c_str(), "a::b", "r"), "/" + from_root);
    EXPECT_EQ(search(from_root.c_str(), "a:b", "r"), "(none)");
}

TEST_F(FileSearch, WriteModesNeitherCreateNorTruncate) {
    for (const char* mode : {"w", "w+", "a", "a+", "r+"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(search("new", "a:.:b", mode), "(none)");
        EXPECT_FALSE(fs::exists("new"));
        EXPECT_FALSE(fs::exists("a/new"));
        EXPECT_FALSE(fs::exists("b/new"));
        EXPECT_EQ(search("f", ".", mode), "f");
        EXPECT_EQ(read("f"), "top");
    }
}

TEST_F(FileSearch, AccessRightsDecide) {
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    write("a/f", "read only");
    chmod("a/f", 0444);
    write("c/g2", "write only");
    chmod("c/g2", 0222);
    EXPECT_EQ(search("f", "a:b", "r"), "a/f");
    EXPECT_EQ(search("f", "a:b", "w"), "b/f");
    EXPECT_EQ(search("g2", "c", "w"), "c/g2");
    EXPECT_EQ(search("g2", "c", "r"), "(none)");
}

TEST_F(FileSearch, FifoIsNotOpened) {
    /* opening a fifo for reading would wait for a writer */
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    EXPECT_EQ(search("pipe", ".", "r"), "pipe");
}

TEST_F(FileSearch, PathSearchLooksOnlyInTheCurrentDirectory) {
    write("prog", "#!/bin/sh\n");
    char* found = util_path_search("prog");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "prog");
    FREE(found);
    /* the shell exists on the system's search path, but not here */
    EXPECT_EQ(util_path_search("sh"), nullptr);
}

} // namespace

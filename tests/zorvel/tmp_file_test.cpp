// The temporary-file list: exclusive creation, removal and its warnings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "util/util.h"
#include "zorvel/pn_morvax.h"
#include "zorvel/tmp_file.h"

namespace fs = std::filesystem;

namespace {

// The list of names outlives a single test, so each test gets its own directory and ends by
// emptying the list.
class TmpFiles : public testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // Taken before TMPDIR is changed, because temp_directory_path reads that variable itself.
        // The process id keeps test programs running side by side apart.
        dir = fs::temp_directory_path() / ("tmp_file_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        // The files go first, while the list still holds their names.
        remove_tmp_files_quietly();
        tmp_file_names().clear();
        unsetenv("TMPDIR");
        fs::remove_all(dir);
    }
};

TEST_F(TmpFiles, CreatedDistinctInTmpdirAndRemoved) {
    FILE* first = create_tmp_file();
    FILE* second = create_tmp_file();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(tmp_file_names().size(), 2u);
    EXPECT_NE(tmp_file_names()[0], tmp_file_names()[1]);
    for (const std::string& name : tmp_file_names()) {
        EXPECT_EQ(fs::path(name).parent_path(), dir);
        EXPECT_TRUE(fs::exists(name));
    }
    /* read and write through the stream */
    fputs("abc", first);
    // A stream must be repositioned between writing and reading; this also returns to the first
    // byte.
    rewind(first);
    char text[4] = {};
    EXPECT_EQ(fread(text, 1, 3, first), 3u);
    EXPECT_STREQ(text, "abc");
    fclose(first);
    fclose(second);

    // A copy, because the clean-up empties the list itself.
    std::vector<std::string> names = tmp_file_names();
    testing::internal::CaptureStderr();
    cleanup_tmp_files();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const std::string& name : names)
        EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(tmp_file_names().empty());
}

TEST_F(TmpFiles, MissingFileWarnsAndOthersAreStillRemoved) {
    fclose(create_tmp_file());
    fclose(create_tmp_file());
    std::string gone = tmp_file_names()[0], kept = tmp_file_names()[1];
    fs::remove(gone);

    testing::internal::CaptureStderr();
    cleanup_tmp_files();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nWarning: failed to delete a temporary file " + gone +
                  ": the file name or path was not found, or the path specifies a directory\n");
    EXPECT_FALSE(fs::exists(kept));

    /* a second clean-up has nothing left to do */
    testing::internal::CaptureStderr();
    cleanup_tmp_files();
    // The name that could not be deleted has left the list too, otherwise its warning would come
    // again.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TmpFiles, UncreatableDirectoryIsAnError) {
    setenv("TMPDIR", (dir / "missing").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(create_tmp_file(), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // rfind from position 0 can only match at the start, so this tests the prefix and leaves the
    // text in the brackets open.
    EXPECT_EQ(err.rfind("\nError: failed to create a temporary file (", 0), 0u) << err;
    EXPECT_TRUE(tmp_file_names().empty());
}

// Memory exhaustion in the environment's allocator ends the converter as
// a refused operator new does: "memory overflow", status 5, with the
// temporary files and a partial output removed on the way out.
TEST_F(TmpFiles, EnvironmentMemoryExhaustionEndsAsTheConverterDoes) {
    const fs::path partial = dir / "out.lola.partial";
    // The initialiser comes first because it installs the hook that leads to NewHandler. There
    // Error raises the level to 2, error_level(5) lifts it to 5, and that becomes the status.
    // std::exit does not destroy the local initialiser, so the handler has to remove the files
    // itself. Status 98 would mean that MMalloc returned.
    EXPECT_EXIT(
        {
            MORVAX_RAII_initialiser initialiser;
            create_tmp_file();
            std::fclose(std::fopen(partial.c_str(), "w"));
            note_partial_output(partial.string());
            MMalloc(-1);
            std::_Exit(98);
        },
        testing::ExitedWithCode(5), "^\nError: memory overflow\n$");
    EXPECT_TRUE(fs::is_empty(dir));
}

} // namespace

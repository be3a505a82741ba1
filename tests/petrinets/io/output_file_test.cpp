// Output files: a regular file is replaced only on commit, with its mode;
// without a commit nothing written stays; devices, pipes and links are
// written directly and never removed; without room for a temporary file
// the file itself is written and removed again if this write created it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "petrinets/io/output_file.h"
#include "xml_test_support.h"

namespace {

using PetriNets::OutputFile;
namespace fs = xml_test::fs;
using xml_test::read_file;
using xml_test::write_file;

class OutputFileTest : public xml_test::ScratchDir {
  protected:
    mode_t saved_mask = 0;
    void SetUp() override {
        ScratchDir::SetUp();
        saved_mask = umask(022);
    }
    void TearDown() override {
        umask(saved_mask);
        ScratchDir::TearDown();
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

mode_t mode_of(const std::string& name) {
    struct stat status;
    return stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

uid_t owner_of(const std::string& name) {
    struct stat status;
    return stat(name.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
}

// An owner other than the tests' when they may give files away (as root).
constexpr uid_t other_owner = 4321;
bool can_give_away() { return geteuid() == 0; }

TEST_F(OutputFileTest, RegularFilesAreReplacedOnlyOnCommit) {
    struct ReplaceCase {
        const char* what;
        bool exists; // the file holds "earlier\n" with mode 0640 (and
                     // another owner, where possible) before
        bool commit;
        const char* after; // the file's content afterwards, null: absent
        mode_t mode;
    };
    const ReplaceCase cases[] = {
        {"a new file, committed", false, true, "new\n", 0644},
        {"a new file, not committed", false, false, nullptr, 0},
        {"an earlier file, committed", true, true, "new\n", 0640},
        {"an earlier file, not committed", true, false, "earlier\n", 0640},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("net.g");
        fs::remove(file);
        if (c.exists) {
            write_file(file, "earlier\n");
            ASSERT_EQ(chmod(file.c_str(), 0640), 0);
            if (can_give_away()) {
                ASSERT_EQ(chown(file.c_str(), other_owner, other_owner), 0);
            }
        }
        {
            OutputFile output(file);
            EXPECT_NE(output.path(), file);
            EXPECT_EQ(output.path().rfind(file + ".", 0), 0u) << "beside the file";
            write_file(output.path(), "new\n");
            /* nothing under the name until the commit */
            EXPECT_EQ(fs::exists(file) ? read_file(file) : "<absent>",
                      c.exists ? "earlier\n" : "<absent>");
            if (c.commit) {
                EXPECT_TRUE(output.commit());
            }
        }
        if (c.after) {
            EXPECT_EQ(read_file(file), c.after);
            EXPECT_EQ(mode_of(file), c.mode);
            if (c.exists && can_give_away()) {
                EXPECT_EQ(owner_of(file), other_owner);
            }
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        EXPECT_EQ(entries(), c.after ? 1u : 0u) << "no temporary file left";
    }
}

TEST_F(OutputFileTest, OtherNamesAreWrittenDirectlyAndKept) {
    const std::string pipe = path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string target = path("target");
    write_file(target, "earlier\n");
    const std::string link = path("link");
    fs::create_symlink(target, link);

    for (const std::string& name : {pipe, link}) {
        SCOPED_TRACE(name);
        OutputFile output(name);
        EXPECT_EQ(output.path(), name);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(target), "earlier\n");
    EXPECT_EQ(entries(), 3u);
}

TEST_F(OutputFileTest, WithoutRoomForATemporaryFileTheFileItselfIsWritten) {
    /* a name so long that no longer name fits beside it */
    const std::string file = path(std::string(250, 'n'));
    {
        OutputFile output(file);
        ASSERT_EQ(output.path(), file);
        write_file(output.path(), "partial");
    }
    EXPECT_FALSE(fs::exists(file)) << "created by the write, removed after it failed";
    {
        OutputFile output(file);
        write_file(output.path(), "new\n");
        EXPECT_TRUE(output.commit());
    }
    EXPECT_EQ(read_file(file), "new\n");
    {
        OutputFile output(file);
        write_file(output.path(), "partial");
    }
    EXPECT_TRUE(fs::exists(file)) << "a file this write did not create is never removed";
}

} // namespace

/*
 * Runs the folder helpers against a real tree in the temporary directory and judges them by what
 * is left on disk as well as by what they return. The fixture builds a root holding a run folder,
 * and beside the root an outside folder whose file must survive. The tests empty the run folder
 * with and without recursion, ask for paths and links that must be refused, and create private
 * folders and check their mode bits. Each test gets a fresh tree, so none depends on what another
 * left behind.
 */
#include "shell/helpers/clear_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ClearFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test processes running side by side out of each
        // other's trees. A tree left under the same name by an earlier run is removed before the
        // new one is built.
        base_ = fs::temp_directory_path() / ("clear_folder_" + std::to_string(::getpid()) + "_"
                                             + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        root_ = base_ / "root";
        outside_ = base_ / "outside";
        run_ = root_ / "Run1";
        fs::create_directories(run_ / "nested" / "deeper");
        fs::create_directories(outside_);
        touch(run_ / "GUI.bin");
        touch(run_ / "nested" / "Alarm.bin");
        touch(run_ / "nested" / "deeper" / "1.bmp");
        touch(outside_ / "keep.txt");
    }
    void TearDown() override
    {
        // The error_code form reports a failure instead of throwing, so a tree that cannot be
        // removed does not fail a test that has already passed.
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // The temporary stream is closed at the end of the statement, so the file is on disk when
    // touch returns. The parent folder must exist already: a stream creates no folders, and its
    // failure would go unnoticed here.
    static void touch(const fs::path &p) { std::ofstream(p) << "x"; }

    fs::path base_, root_, outside_, run_;
};

TEST_F(ClearFolderTest, RecursiveClearRemovesNestedFolders)
{
    // The 1 asks for recursion and the last argument is the root the folder must lie beneath. The
    // folder itself has to stay; just its contents go.
    EXPECT_TRUE(shell::ClearFolder(run_, 1, root_));
    EXPECT_TRUE(fs::exists(run_));
    EXPECT_TRUE(fs::is_empty(run_));
}

TEST_F(ClearFolderTest, LinkToAnOutsideFolderIsRemovedNotFollowed)
{
    // One link to a folder and one to a file. Following the first while clearing would delete
    // keep.txt, so that file's survival shows that the link itself was removed.
    fs::create_directory_symlink(outside_, run_ / "escape");
    fs::create_symlink(outside_ / "keep.txt", run_ / "file-link");
    EXPECT_TRUE(shell::ClearFolder(run_, 1, root_));
    EXPECT_TRUE(fs::is_empty(run_));
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

TEST_F(ClearFolderTest, WithoutRecursionSubFoldersStayAndFailureIsReported)
{
    // False does not mean that nothing was done: GUI.bin is deleted, and the result is false
    // because nested is still there.
    EXPECT_FALSE(shell::ClearFolder(run_, 0, root_));
    EXPECT_FALSE(fs::exists(run_ / "GUI.bin"));
    EXPECT_TRUE(fs::exists(run_ / "nested" / "Alarm.bin"));
}

TEST_F(ClearFolderTest, RefusesPathsThatAreNotInsideTheRoot)
{
    EXPECT_FALSE(shell::ClearFolder(fs::path(), 1, root_));
    EXPECT_FALSE(shell::ClearFolder(outside_, 1, root_));
    // As text this path begins with the root, but it resolves to outside_: the first .. leads from
    // Run1 to the root, the second to base_. Comparing prefixes alone would let it through.
    EXPECT_FALSE(shell::ClearFolder(run_ / ".." / ".." / "outside", 1, root_));
    EXPECT_FALSE(shell::ClearFolder(root_, 1, root_)) << "the whole machine root is never emptied";
    // A refusal must also come before any deletion, so the files on both sides of the root are
    // checked after the calls.
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
    EXPECT_TRUE(fs::exists(run_ / "GUI.bin"));
}

TEST_F(ClearFolderTest, RunFolderThatIsALinkOutsideIsRefused)
{
    fs::create_directory_symlink(outside_, root_ / "Run2");
    EXPECT_FALSE(shell::ClearFolder(root_ / "Run2", 1, root_));
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

// A run folder made a link to another folder of the root once had that folder emptied, the
// project unpacked into it and its mode changed: a link at any level beneath the root is refused
// by every one of the three, and the folder it points to keeps its files and its mode.
TEST_F(ClearFolderTest, ALinkAnywhereBeneathTheRootIsRefusedByEveryFolderStep)
{
    const fs::path other = root_ / "program";
    fs::create_directories(other / "RunDat");
    touch(other / "RunDat" / "UseData.mdb");
    ::chmod(other.c_str(), 0755);
    // The link made and the folder asked for are kept apart because in the last row they differ:
    // Zemlor is the link, while RunDat behind it is a real folder. A check of the last path
    // component alone would accept it.
    struct Case {
        const char *name;
        fs::path planted;   // the link made
        fs::path target;    // where it points
        fs::path asked;     // the folder the programs ask for
    };
    const Case cases[] = {
        {"the run folder itself a link inside the root", root_ / "Run3", other, root_ / "Run3"},
        {"the run folder itself a link outside the root", root_ / "Run4", outside_, root_ / "Run4"},
        {"a folder above the run folder a link", root_ / "Zemlor", other, root_ / "Zemlor" / "RunDat"},
    };
    for (const Case &c : cases) {
        fs::create_directory_symlink(c.target, c.planted);
        EXPECT_FALSE(shell::IsPlainFolderUnder(c.asked, root_)) << c.name;
        EXPECT_FALSE(shell::ClearFolder(c.asked, 1, root_)) << c.name;
        EXPECT_FALSE(shell::MakePrivateFolder(c.asked, root_)) << c.name;
        // Removes the link and not its target, as fs::remove does not follow links. The checks
        // after the loop rely on the targets still being there.
        fs::remove(c.planted);
    }
    EXPECT_TRUE(fs::exists(other / "RunDat" / "UseData.mdb"));
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
    struct stat status {};
    ASSERT_EQ(::stat(other.c_str(), &status), 0);
    // MakePrivateFolder sets 0700, so a target reached through a link would show it in place of
    // the 0755 set above. The mask 07777 drops the file type bits from st_mode.
    EXPECT_EQ(status.st_mode & 07777, 0755u) << "the link's target keeps its mode";
}

TEST_F(ClearFolderTest, APrivateFolderIsMadeWithItsParentsAndClosedToOthers)
{
    const fs::path made = root_ / "drive_c" / "Zemlor" / "Run5";
    // With a mask of 0 nothing is taken off the requested mode, so the 0700 found below must come
    // from the helper itself. The mask belongs to the whole process and is put back before the
    // first ASSERT, which could leave the test early.
    const mode_t before = ::umask(0);
    const bool ok = shell::MakePrivateFolder(made, root_);
    ::umask(before);
    ASSERT_TRUE(ok);
    // The parents made on the way are checked too, since an open parent would let others rename or
    // replace what lies in it.
    for (const fs::path &folder : {root_ / "drive_c", root_ / "drive_c" / "Zemlor", made}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder << " made under umask 000";
    }
    ::chmod(made.c_str(), 0777);
    EXPECT_TRUE(shell::MakePrivateFolder(made, root_)) << "one that exists is taken";
    struct stat status {};
    ASSERT_EQ(::stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u) << "and closed again";
    EXPECT_TRUE(shell::IsPlainFolderUnder(made, root_));
    EXPECT_FALSE(shell::MakePrivateFolder(outside_ / "x", root_)) << "outside the root";
    EXPECT_FALSE(shell::MakePrivateFolder(root_, root_)) << "the root itself is no folder beneath it";
    touch(root_ / "plain-file");
    EXPECT_FALSE(shell::MakePrivateFolder(root_ / "plain-file", root_)) << "a file in the folder's place";
}

TEST_F(ClearFolderTest, ATreeDeeperThanThePathLimitIsEmptied)
{
    // Made step by step through each parent's descriptor, as an unpacker can: 30 steps of 200
    // characters, past what any call by path takes.
    int fd = ::open(run_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 30; ++i) {
        // A single name of 200 stays below the usual limit of 255 for one component, while 30 of
        // them with their separators come to 6030 characters, beyond Linux's 4096 for a path.
        const std::string step(200, static_cast<char>('a' + i % 26));
        ASSERT_EQ(::mkdirat(fd, step.c_str(), 0700), 0);
        // The child is opened relative to its parent before the parent is closed, so one
        // descriptor is carried from step to step and no long path is ever passed.
        const int next = ::openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "leaf.bin", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);

    EXPECT_TRUE(shell::ClearFolder(run_, 1, root_));
    EXPECT_TRUE(fs::is_empty(run_));
    // The same folder emptied again, now that nothing is left, still succeeds.
    EXPECT_TRUE(shell::ClearFolder(run_, 1, root_));
}

TEST_F(ClearFolderTest, NamedEntriesOfTheFolderItselfAreSpared)
{
    touch(run_ / "Taverlin.vn6");
    touch(run_ / "nested" / "Taverlin.vn6");
    // Link1.Dat is not in the folder: a name with nothing to spare is no error. The call returns
    // true although Taverlin.vn6 remains, as a spared entry does not count as a failure.
    const std::string keep[] = {"Taverlin.vn6", "Link1.Dat"};
    EXPECT_TRUE(shell::ClearFolderExcept(run_, 1, root_, keep));
    EXPECT_TRUE(fs::exists(run_ / "Taverlin.vn6"));
    EXPECT_FALSE(fs::exists(run_ / "GUI.bin"));
    EXPECT_FALSE(fs::exists(run_ / "nested")) << "only the folder's own entries are spared";
}

} // namespace

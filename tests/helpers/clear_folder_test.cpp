#include "shell/helpers/clear_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ClearFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    void TearDown() override { fs::remove_all(base_); }

    static void touch(const fs::path &p) { std::ofstream(p) << "x"; }

    fs::path base_, root_, outside_, run_;
};

TEST_F(ClearFolderTest, RecursiveClearRemovesNestedFolders)
{
    EXPECT_TRUE(shell::ClearFolder(run_, 1, root_));
    EXPECT_TRUE(fs::exists(run_));
    EXPECT_TRUE(fs::is_empty(run_));
}

TEST_F(ClearFolderTest, LinkToAnOutsideFolderIsRemovedNotFollowed)
{
    fs::create_directory_symlink(outside_, run_ / "escape");
    fs::create_symlink(outside_ / "keep.txt", run_ / "file-link");
    EXPECT_TRUE(shell::ClearFolder(run_, 1, root_));
    EXPECT_TRUE(fs::is_empty(run_));
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

TEST_F(ClearFolderTest, WithoutRecursionSubFoldersStayAndFailureIsReported)
{
    EXPECT_FALSE(shell::ClearFolder(run_, 0, root_));
    EXPECT_FALSE(fs::exists(run_ / "GUI.bin"));
    EXPECT_TRUE(fs::exists(run_ / "nested" / "Alarm.bin"));
}

TEST_F(ClearFolderTest, RefusesPathsThatAreNotInsideTheRoot)
{
    EXPECT_FALSE(shell::ClearFolder(fs::path(), 1, root_));
    EXPECT_FALSE(shell::ClearFolder(outside_, 1, root_));
    EXPECT_FALSE(shell::ClearFolder(run_ / ".." / ".." / "outside", 1, root_));
    EXPECT_FALSE(shell::ClearFolder(root_, 1, root_)) << "the whole machine root is never emptied";
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
    EXPECT_TRUE(fs::exists(run_ / "GUI.bin"));
}

TEST_F(ClearFolderTest, RunFolderThatIsALinkOutsideIsRefused)
{
    fs::create_directory_symlink(outside_, root_ / "Run2");
    EXPECT_FALSE(shell::ClearFolder(root_ / "Run2", 1, root_));
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

} // namespace

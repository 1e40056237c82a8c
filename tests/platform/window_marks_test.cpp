#include "machine_root_fixture.h"
#include "platform/window_marks.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::WindowMark;

class WindowMarksTest : public MachineRootTest {};

TEST_F(WindowMarksTest, FirstFreeNumberSkipsHeldMarks)
{
    auto one = WindowMark::acquire("TZemDebugAboutFrm", "1");
    auto two = WindowMark::acquire("TZemDebugAboutFrm", "2");
    auto four = WindowMark::acquire("TZemDebugAboutFrm", "4");
    ASSERT_TRUE(one && two && four);
    EXPECT_FALSE(WindowMark::acquire("TZemDebugAboutFrm", "2")) << "a held mark cannot be taken twice";
    auto next = platform::acquireFirstFreeNumber("TZemDebugAboutFrm", 8);
    EXPECT_EQ(next.number, 3);
    EXPECT_TRUE(WindowMark::exists("TZemDebugAboutFrm", "3"));
    two.reset();
    EXPECT_FALSE(WindowMark::exists("TZemDebugAboutFrm", "2")) << "a released mark no longer counts";
}

TEST_F(WindowMarksTest, AllNumbersTakenGivesNone)
{
    std::vector<std::unique_ptr<WindowMark>> held;
    for (int n = 1; n <= 8; ++n)
        held.push_back(WindowMark::acquire("TZemDebugAboutFrm", QString::number(n)));
    EXPECT_EQ(platform::acquireFirstFreeNumber("TZemDebugAboutFrm", 8).number, 0);
}

TEST_F(WindowMarksTest, MarkOfADeadProcessDoesNotCount)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto mark = WindowMark::acquire("TZem_OPC_Server", "Merlo_Server");
        ::_exit(mark ? 0 : 1); // ends without releasing anything, as a crash would
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(WindowMark::exists("TZem_OPC_Server", "Merlo_Server"));
    EXPECT_TRUE(WindowMark::acquire("TZem_OPC_Server", "Merlo_Server"));
}

} // namespace

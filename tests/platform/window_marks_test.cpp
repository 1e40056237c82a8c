/*
 * Checks the marks by which processes show that a window name is taken. A mark is a file in the
 * run-time folder, named after two texts, and it counts while the object that acquired it lives in
 * a running process. The tests take marks directly or through the search for the first free
 * number. They also put obstacles in a mark's place, to see that a mark held elsewhere and one
 * that cannot be written are reported differently.
 */
#include "machine_root_fixture.h"
#include "platform/machine_root.h"
#include "platform/window_marks.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <functional>
#include <optional>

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
    // With 1, 2 and 4 held, the search up to 8 must stop at the gap, 3.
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
    // The vector keeps all eight marks alive during the search, since a mark is released with its
    // object. The number 0 stands for none free.
    EXPECT_EQ(platform::acquireFirstFreeNumber("TZemDebugAboutFrm", 8).number, 0);
}

TEST_F(WindowMarksTest, MarkOfADeadProcessDoesNotCount)
{
    // The mark has to be taken by another process that then ends. The child leaves through _exit,
    // so neither the mark's destructor nor the fixture's cleanup runs in it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto mark = WindowMark::acquire("TZem_OPC_Server", "Merlo_Server");
        ::_exit(mark ? 0 : 1); // ends without releasing anything, as a crash would
    }
    int status = 0;
    // Until the wait returns the child may still be running and holding its mark. Its exit status
    // 0 shows that it really got the mark; without that, the checks below would pass with nothing
    // tested.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(WindowMark::exists("TZem_OPC_Server", "Merlo_Server"));
    EXPECT_TRUE(WindowMark::acquire("TZem_OPC_Server", "Merlo_Server"));
}

// In a read-only machine root Orvex said eight copies were running and Merlo_Server ended without
// a word: a mark that cannot be written is told apart from one a live process holds, with its
// path and the system's reason, and a link planted for a mark is not followed.
TEST_F(WindowMarksTest, AMarkThatCannotBeWrittenIsToldApartFromOneHeldElsewhere)
{
    const QString run = platform::runtimeFolder();
    const QString target = root() + "/planted-target";
    const QString existing = root() + "/planted-existing";
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("keep"), 4);
    }
    // One obstacle in the place of mark number 1: plant makes it and tells whether that worked,
    // error is the errno value expected, and reason is its text in the message.
    struct Case {
        const char *name;
        std::function<bool()> plant;
        int error;
        const char *reason;
    };
    const Case cases[] = {
        {"a link planted in the mark's place, to a file that exists",
         [&] { return QFile::link(existing, run + "TZemDebugAboutFrm@1.mark"); }, ELOOP, "Too many levels of symbolic links"},
        {"a link planted in the mark's place, to nothing yet",
         [&] { return QFile::link(target, run + "TZemDebugAboutFrm@1.mark"); }, ELOOP, "Too many levels of symbolic links"},
        {"a folder in the mark's place",
         [&] { return QDir().mkpath(run + "TZemDebugAboutFrm@1.mark"); }, EISDIR, "Is a directory"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.plant()) << c.name;
        const auto found = platform::acquireFirstFreeNumber("TZemDebugAboutFrm", 8);
        // Numbers 2 to 8 are free here, yet the search must stop at 1 and report the failure
        // instead of taking the next number.
        EXPECT_EQ(found.number, 0) << c.name << ": no number past a mark that cannot be written";
        EXPECT_FALSE(found.mark) << c.name;
        ASSERT_TRUE(found.failure) << c.name;
        EXPECT_EQ(found.failure->error, c.error) << c.name;
        EXPECT_EQ(platform::markFailureText(*found.failure, false),
                  "cannot write " + run + "TZemDebugAboutFrm@1.mark: " + c.reason) << c.name;
        EXPECT_TRUE(platform::markFailureText(*found.failure, true).startsWith(QStringLiteral("无法写入 "))) << c.name;
        // The optional tells two empty results apart: filled, the mark could not be written; left
        // empty, a live process holds it. The checks on a held mark below rely on the second.
        std::optional<platform::MarkFailure> single;
        EXPECT_FALSE(WindowMark::acquire("TZemDebugAboutFrm", "1", &single)) << c.name;
        EXPECT_TRUE(single) << c.name;
        // unlink, not QFile::remove: that one looks through a link to nothing and removes nothing.
        ::unlink(QFile::encodeName(run + "TZemDebugAboutFrm@1.mark").constData());
        // Clears the folder case, which unlink cannot remove. For the link cases this call finds
        // nothing and does no harm, so the pair leaves the place free for the next case.
        QDir().rmdir(run + "TZemDebugAboutFrm@1.mark");
    }
    EXPECT_FALSE(QFile::exists(target)) << "the link's target was never made";
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The first link pointed at this file, so unchanged contents show that nothing was written
    // through it.
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));

    auto held = WindowMark::acquire("TZemDebugAboutFrm", "1");
    ASSERT_TRUE(held);
    const auto next = platform::acquireFirstFreeNumber("TZemDebugAboutFrm", 8);
    EXPECT_EQ(next.number, 2);
    EXPECT_FALSE(next.failure) << "a mark held by a live process is no fault";
    std::optional<platform::MarkFailure> failure;
    EXPECT_FALSE(WindowMark::acquire("TZemDebugAboutFrm", "1", &failure));
    EXPECT_FALSE(failure) << "held elsewhere, not unwritable";
}

TEST_F(WindowMarksTest, AReadOnlyRunFolderIsAMarkThatCannotBeWritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder";
    const QString run = platform::runtimeFolder();
    ASSERT_TRUE(QFile::setPermissions(run, QFile::ReadOwner | QFile::ExeOwner));
    std::optional<platform::MarkFailure> failure;
    const auto mark = WindowMark::acquire("TZem_OPC_Server", "Merlo_Server", &failure);
    // Restores write permission before any assertion can leave the test.
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(mark);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, EACCES);
    EXPECT_EQ(platform::markFailureText(*failure, false), "cannot write " + run + "TZem_OPC_Server@Merlo_Server.mark: Permission denied");
}

} // namespace

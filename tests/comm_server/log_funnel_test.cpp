// The link log's way from the server's thread to the window: repeats counted, the queue bounded.
#include "comm_server/server_core/log_funnel.h"

#include <gtest/gtest.h>

using namespace merlo;

namespace {

using Clock = LogFunnel::Clock;

// Each case gets a new funnel and pushes all its lines at one fixed time, so a count can only come
// out because another line followed, not because a second has passed.
TEST(LogFunnel, RepeatsOfALineAreCountedAndShownBeforeTheNextOtherLine)
{
    struct Case {
        const char *name;
        QStringList pushed;
        QStringList taken;
    };
    // With "a" three times and then "b", the first "a" is queued, two are counted, and "b" brings
    // out "... 2 more" ahead of itself. An empty line and its text repeat as a pair: three pairs
    // give the first pair and "... 2 more", which counts pairs and not the four lines.
    const Case cases[] = {
        {"different lines pass as they are", {"a", "", "b", "c"}, {"a", "", "b", "c"}},
        {"a line three times", {"a", "a", "a", "b"}, {"a", "... 2 more", "b"}},
        {"an empty line and its text repeated", {"", "Page:5", "", "Page:5", "", "Page:5", "", "Page:6"},
         {"", "Page:5", "... 2 more", "", "Page:6"}},
        {"a line that comes back after another is shown again", {"a", "b", "a"}, {"a", "b", "a"}},
        {"two empty lines in a row are kept", {"a", "", "", "b"}, {"a", "", "", "b"}},
    };
    for (const Case &c : cases) {
        LogFunnel funnel;
        const Clock::time_point at{};
        for (const QString &line : c.pushed)
            funnel.push(line, at);
        EXPECT_EQ(funnel.take(at), c.taken) << c.name;
    }
}

TEST(LogFunnel, TheReaderIsToldOnceUntilItTakes)
{
    LogFunnel funnel;
    const Clock::time_point at{};
    EXPECT_TRUE(funnel.push("a", at));
    EXPECT_FALSE(funnel.push("b", at));
    EXPECT_EQ(funnel.take(at), (QStringList{"a", "b"}));
    EXPECT_FALSE(funnel.wake(at)) << "nothing left";
    EXPECT_TRUE(funnel.push("c", at));
    EXPECT_FALSE(funnel.push("d", at));
    // The push of "d" returned false because the reader had already been told. wake still answers
    // true while lines wait, so a notice that led to no take is not lost.
    EXPECT_TRUE(funnel.wake(at)) << "told and not taken: told again";
    EXPECT_EQ(funnel.take(at), (QStringList{"c", "d"}));
}

TEST(LogFunnel, RepeatsThatGoOnAreSummedUpOnceASecond)
{
    LogFunnel funnel;
    Clock::time_point at{};
    EXPECT_TRUE(funnel.push("x", at));
    EXPECT_EQ(funnel.take(at), QStringList{"x"});
    // The first "x" has been taken, so these repeats are only counted until kSummaryEvery has
    // passed.
    for (int i = 0; i < 12345; ++i)
        funnel.push("x", at);
    at += LogFunnel::kSummaryEvery;
    EXPECT_TRUE(funnel.wake(at)) << "repeats a second old are due";
    EXPECT_EQ(funnel.take(at), QStringList{"... 12,345 more"});
    // The summary just taken starts a new second. This repeat is held back until "y" arrives and
    // puts "... 1 more" before itself.
    funnel.push("x", at);
    EXPECT_FALSE(funnel.wake(at)) << "not again within the second";
    EXPECT_EQ(funnel.take(at), QStringList{});
    EXPECT_TRUE(funnel.push("y", at));
    EXPECT_EQ(funnel.take(at), (QStringList{"... 1 more", "y"}));
}

TEST(LogFunnel, TheQueueIsBoundedAndSaysWhatItLeftOut)
{
    LogFunnel funnel;
    const Clock::time_point at{};
    // The excess of 500 is counted, not queued, so "0" is still the first line. The notice is
    // added by take on top of the limit, hence one line more than queued reports.
    const int pushed = static_cast<int>(LogFunnel::kLineLimit) + 500;
    for (int i = 0; i < pushed; ++i)
        funnel.push(QString::number(i), at);
    EXPECT_EQ(funnel.queued(), LogFunnel::kLineLimit);
    const QStringList taken = funnel.take(at);
    ASSERT_EQ(taken.size(), static_cast<qsizetype>(LogFunnel::kLineLimit) + 1);
    EXPECT_EQ(taken.first(), "0");
    EXPECT_EQ(taken.last(), "... 500 more lines not shown: the log could not keep up");
    // Taking also resets the count of lines left out, so the notice is not repeated here.
    funnel.push("after", at);
    EXPECT_EQ(funnel.take(at), QStringList{"after"});
}

TEST(LogFunnel, CountsAreGroupedByThousands)
{
    const std::pair<qint64, const char *> cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"}};
    for (const auto &[count, text] : cases)
        EXPECT_EQ(groupedCount(count), QString(text)) << count;
}

} // namespace

// The link log of a client writing one register without pause: its write lines, which differ
// only in the queue position, are written once and counted.
#include "comm_server/link_pollers/repeated_lines.h"
#include "comm_server/server_core/link_writes.h"
#include "poller_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace {

using namespace merlo;

TEST(RepeatedLines, ARunIsWrittenOnceThenCounted)
{
    using Line = std::pair<const char *, const char *>;   // line, key ("" for the line itself)
    struct Case {
        const char *name;
        std::vector<Line> lines;
        bool flushAtEnd;
        QStringList written;
    };
    const Case cases[] = {
        {"different lines all go out", {{"a", ""}, {"b", ""}, {"a", ""}}, false, {"a", "b", "a"}},
        {"a run ended by another line", {{"a", ""}, {"a", ""}, {"a", ""}, {"b", ""}}, false, {"a", "... 2 more", "b"}},
        {"the same key with another position is a repeat",
         {{"Send Addr:5 @Pos:1", "Send Addr:5"}, {"Send Addr:5 @Pos:2", "Send Addr:5"}, {"Send Addr:6 @Pos:3", "Send Addr:6"}},
         false, {"Send Addr:5 @Pos:1", "... 1 more", "Send Addr:6 @Pos:3"}},
        {"a run that stopped is told by the flush", {{"a", ""}, {"a", ""}}, true, {"a", "... 1 more"}},
        {"a run told by a flush goes on counting afresh", {{"a", ""}, {"a", ""}, {"flush", ""}, {"a", ""}, {"b", ""}},
         false, {"a", "... 1 more", "... 1 more", "b"}},
        {"empty lines always go out and end a run", {{"a", ""}, {"a", ""}, {"", ""}, {"", ""}, {"a", ""}}, false,
         {"a", "... 1 more", "", "", "a"}},
        {"nothing to flush", {{"a", ""}}, true, {"a"}},
    };
    for (const Case &c : cases) {
        RepeatedLines repeats;
        QStringList written;
        for (const auto &[line, key] : c.lines) {
            if (QString(line) == "flush") {
                if (auto count = repeats.flush())
                    written << *count;
                continue;
            }
            written << repeats.add(line, key);
        }
        if (c.flushAtEnd) {
            if (auto count = repeats.flush())
                written << *count;
        }
        EXPECT_EQ(written, c.written) << c.name;
    }
}

// 500 writes from one register, one each poll step, leave two lines in the link log while they
// go on, and their count once the link closes; every value still reaches the PLC.
TEST(RepeatedLines, APollerCountsTheWriteLinesOfOneRegisterWrittenWithoutPause)
{
    PollerFixture<TComLink1> f;
    f.openAndPoll({{0, 0, 100, 1}});
    // Two a step, one and two registers from the same address: the second waits behind the
    // first, so that their lines differ in the queue position.
    for (uint16_t i = 1; i <= 250; ++i) {
        senderWRegister(f.context, 0, 500, std::vector<uint16_t>{i});
        senderWRegister(f.context, 0, 500, std::vector<uint16_t>{i, 0});
        f.ticks(2);
    }
    EXPECT_EQ(f.plc.words(PollerFixture<TComLink1>::kStation, 0, 500, 1), std::vector<uint16_t>{250});
    const QStringList sends = f.out.logLines.filter("ComLink1.Send Word.Addr:500");
    EXPECT_EQ(sends.size(), 1) << f.out.logLines.join('\n').toStdString();
    const QStringList counts = f.out.logLines.filter(QRegularExpression("^\\.\\.\\. \\d+ more$"));
    qint64 counted = 0;
    for (const QString &line : counts)
        counted += line.split(' ')[1].toLongLong();
    f.link.ComLinkClose();
    for (const QString &line : f.out.logLines.filter(QRegularExpression("^\\.\\.\\. \\d+ more$")).mid(counts.size()))
        counted += line.split(' ')[1].toLongLong();
    EXPECT_EQ(sends.size() + counted, 500) << f.out.logLines.join('\n').toStdString();
    EXPECT_LE(f.out.logLines.size(), 20) << f.out.logLines.join('\n').toStdString();
}

} // namespace

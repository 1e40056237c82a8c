// The panel dialogue over an in-memory channel: what Morvane answers to each panel message and
// what it hands to the window.
#include "panel_download/tcp_download/panel_dialogue.h"
#include "tests/panel_download/fake_panel.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tcp_download;
using panel_testing::Bytes;
using panel_testing::words;

namespace {

// The panel's bytes are queued up front; a read past them is the panel closing the connection.
class ScriptChannel : public PanelChannel {
public:
    // Without a watchdog pointer the channel still plays the script and just takes no samples of
    // the countdown.
    explicit ScriptChannel(Bytes input, std::atomic<int> *watchdog = nullptr) : input_(std::move(input)), watchdog_(watchdog) {}
    bool readExact(std::span<uint8_t> into) override
    {
        // The sample is taken before the length check, so the read that fails at the end of the
        // script is recorded as well.
        if (watchdog_)
            watchdogAtReads.push_back(watchdog_->load());
        // at_ grows only after this check has passed, so it cannot exceed input_.size() and the
        // subtraction cannot wrap. A remainder that is too short is not handed over in part: with
        // 2 bytes left, a read of 4 fails and at_ stays where it was.
        if (input_.size() - at_ < into.size())
            return false;
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(at_), into.size(), into.begin());
        at_ += into.size();
        return true;
    }
    bool write(std::span<const uint8_t> bytes) override
    {
        // One element per call, so a test can tell the header line from the data after it and
        // count the answers.
        writes.emplace_back(bytes.begin(), bytes.end());
        return true;
    }
    std::vector<Bytes> writes;
    std::vector<int> watchdogAtReads;

private:
    Bytes input_;
    size_t at_ = 0;
    // Not owned. The counter has to outlive the channel, which is why run() declares it first.
    std::atomic<int> *watchdog_;
};

Bytes join(std::initializer_list<Bytes> pieces)
{
    Bytes out;
    for (const Bytes &piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// The third word is the xor of the two before it: for 575 (0x023F) under the tag 0x9797 it is
// 0x95A8. The xor yields an int, hence the cast back to a 16-bit word.
Bytes version(uint16_t v) { return words({tag::Version, v, static_cast<uint16_t>(v ^ tag::Version)}); }
Bytes progress(uint16_t p) { return words({tag::Progress, p, static_cast<uint16_t>(p ^ tag::Progress)}); }
// With no value to protect, the message repeats its tag as the second word.
Bytes fileRequest() { return words({tag::FileRequest, tag::FileRequest}); }
// The second word is the number of bytes the panel wants next. Unlike the tagged messages above,
// this one ends without a check word.
Bytes chunk(uint16_t n) { return words({0x1234, n}); }

Bytes patterned(size_t size)
{
    Bytes bytes(size);
    // i * 7 alone repeats after 256 bytes. Adding i / 256 shifts each block by one, so byte 0 is 0
    // but byte 256 is 1, and data sent from an offset wrong by 256 does not compare equal.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

template <size_t N>
Bytes asArray(const std::array<uint8_t, N> &bytes) { return Bytes(bytes.begin(), bytes.end()); }

Bytes asBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Holds copies of what the channel, the callbacks and the dialogue produced, since those are gone
// once run() returns.
struct DialogueRun {
    std::vector<Bytes> writes;
    std::vector<WindowChange> changes;
    std::vector<int> watchdogAtReads;
    std::vector<std::chrono::milliseconds> pauses;
    bool upgrade = false;
};

// Plays one whole dialogue on the calling thread: Execute() works through the scripted input and
// the results are collected after it returns. The defaults are an empty project and a 10-byte
// runtime image that passes as available.
DialogueRun run(Bytes input, DownloadChoices choices = {}, Bytes stream = {}, RuntimeImage runtime = Bytes(10, 0xAB))
{
    DialogueRun result;
    // Nothing counts down here. The odd start value of 3 would turn up in watchdogAtReads if the
    // dialogue read without setting the countdown first.
    std::atomic<int> watchdog{3};
    ScriptChannel channel(std::move(input), &watchdog);
    DialogueServices services;
    services.toWindow = [&](WindowChange change) { result.changes.push_back(std::move(change)); };
    services.runtimeImage = [runtime] { return runtime; };
    // A fixed time makes the timed start message predictable. The last field, 4, has no word in
    // that message.
    services.clock = [] { return LocalTime{2026, 3, 5, 14, 7, 9, 4}; };
    // Records the requested length and returns at once, so tests can check pauses of seconds
    // without waiting for them.
    services.pause = [&](std::chrono::milliseconds d) { result.pauses.push_back(d); return true; };
    services.watchdogSeconds = &watchdog;
    PanelDialogue dialogue(channel, services, std::move(choices), std::move(stream));
    dialogue.Execute();
    result.writes = channel.writes;
    result.watchdogAtReads = channel.watchdogAtReads;
    result.upgrade = dialogue.runtimeUpgrade();
    return result;
}

// Picks the changes of one type in the order they were sent. get_if gives null for the other
// alternatives, so they are skipped; how changes of different types interleave is lost.
template <class T>
std::vector<T> only(const std::vector<WindowChange> &changes)
{
    std::vector<T> out;
    for (const WindowChange &change : changes)
        if (const auto *item = std::get_if<T>(&change))
            out.push_back(*item);
    return out;
}

std::vector<std::string> statuses(const DialogueRun &r)
{
    std::vector<std::string> out;
    for (const StatusText &s : only<StatusText>(r.changes))
        out.push_back(s.text);
    return out;
}

// Tests that leave the language at its default expect the Chinese texts instead.
DownloadChoices english() { DownloadChoices c; c.language = Language::English; return c; }

} // namespace

TEST(PanelMessages, DownloadStartForms)
{
    // The check word equals the tag because the xor with 0 changes nothing.
    EXPECT_EQ(asArray(msgDownloadStartShort()), words({0x9898, 0, 0x9898}));
    // The xor covers the eight words before it and comes to 0x9F75. Xor does not depend on order,
    // so a swap of time and date would go unnoticed in the check; the full comparison below pins
    // the order, time first and then date.
    const uint16_t check = 0x9898 ^ 1 ^ 14 ^ 7 ^ 9 ^ 2026 ^ 3 ^ 5;
    EXPECT_EQ(asArray(msgDownloadStartTimed({2026, 3, 5, 14, 7, 9, 4})),
              words({0x9898, 1, 14, 7, 9, 2026, 3, 5, check}));
    EXPECT_EQ(asArray(msgHello()), (Bytes{0x96, 0x96, 0x96, 0x96}));
}

TEST(PanelDialogue, VersionGates)
{
    const Bytes shortStart = words({0x9898, 0, 0x9898});
    struct Case {
        const char *name;
        uint16_t version;
        bool upgrade;
        std::vector<std::string> shown;
        // How many times the window is told to enable downloading again; only the refused version
        // 501 does so.
        size_t enables;
    } cases[] = {
        {"575 downloads the project at once", 575, false, {}, 0},
        {"a newer runtime too", 900, false, {}, 0},
        {"574 upgrades first", 574, true, {" Quenor Low version: V574 Now upgrade!"}, 0},
        {"502 is the oldest that upgrades", 502, true, {" Quenor Low version: V502 Now upgrade!"}, 0},
        {"501 only tells of the USB disk", 501, false, {"HMI earlier than V5.02 U disk to download upgrade!"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The script ends after the version, so the next read fails. The 575 case shows that this
        // alone adds neither a status nor an EnableDownload.
        const DialogueRun r = run(version(c.version), english());
        EXPECT_EQ(r.upgrade, c.upgrade);
        EXPECT_EQ(statuses(r), c.shown);
        EXPECT_EQ(only<EnableDownload>(r.changes).size(), c.enables);
        // An upgrade is started with the same short message as a project download, so the answer
        // alone does not tell the two apart; runtimeUpgrade() and the status do.
        EXPECT_EQ(r.writes, c.version >= 502 ? std::vector<Bytes>{shortStart} : std::vector<Bytes>{});
    }
}

TEST(PanelDialogue, TimeSyncSendsThePcClock)
{
    DownloadChoices choices;
    choices.timeSync = TimeSync::Yes;
    // 575 needs no upgrade, so the start message is the sole answer and its time comes from the
    // clock service in run().
    const DialogueRun r = run(version(575), choices);
    ASSERT_EQ(r.writes.size(), 1u);
    EXPECT_EQ(r.writes[0], asArray(msgDownloadStartTimed({2026, 3, 5, 14, 7, 9, 4})));
}

TEST(PanelDialogue, DroppedMessagesLeaveTheNextOneIntact)
{
    struct Case {
        const char *name;
        Bytes before;
    } cases[] = {
        {"version with a wrong check", words({0x9797, 575, 0})},
        {"progress with a wrong check", words({0x9999, 40, 40})},
        {"unknown tag", words({0x1111})},
        {"file request whose second word is wrong", words({0x9B9B, 0x9B9A})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // How much is discarded matters: the unknown tag is a single word, and dropping more than
        // its two bytes would swallow the tag of the version behind it and leave that unanswered.
        const DialogueRun r = run(join({c.before, version(575)}), english());
        // Only the version after it was answered; nothing was shown for the dropped one.
        EXPECT_EQ(r.writes, std::vector<Bytes>{words({0x9898, 0, 0x9898})});
        // Version 575 shows no status of its own, so any text here would come from the dropped
        // message.
        EXPECT_TRUE(statuses(r).empty());
        EXPECT_TRUE(only<ProgressPosition>(r.changes).empty());
    }
}

TEST(PanelDialogue, ProgressReports)
{
    {
        SCOPED_TRACE("40 percent");
        const DialogueRun r = run(progress(40), english());
        EXPECT_EQ(only<ProgressPosition>(r.changes), (std::vector<ProgressPosition>{{40}}));
        EXPECT_EQ(statuses(r), std::vector<std::string>{" Update: 40%"});
        // 40 percent is an intermediate report, so the download stays disabled until 100 or 0
        // arrives.
        EXPECT_TRUE(only<EnableDownload>(r.changes).empty());
    }
    {
        SCOPED_TRACE("100 percent ends as a success, and closes with auto download");
        DownloadChoices choices = english();
        choices.autoDownload = true;
        const DialogueRun r = run(progress(100), choices);
        EXPECT_EQ(statuses(r), (std::vector<std::string>{" Update: 100%", " Update success!"}));
        EXPECT_EQ(only<EnableDownload>(r.changes).size(), 1u);
        EXPECT_EQ(only<ProgressRange>(r.changes), (std::vector<ProgressRange>{{100, 0}}));
        EXPECT_EQ(r.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
        EXPECT_EQ(only<StartCloseTimer>(r.changes).size(), 1u);
    }
    {
        SCOPED_TRACE("above 100 the bar holds at its maximum: a success too, without auto download no close");
        // The limit applies before the text is made: 250 is shown as 100%, and success follows
        // from the limited value.
        const DialogueRun r = run(progress(250), english());
        EXPECT_EQ(statuses(r), (std::vector<std::string>{" Update: 100%", " Update success!"}));
        EXPECT_TRUE(only<StartCloseTimer>(r.changes).empty());
    }
    {
        SCOPED_TRACE("0 is the panel's failure report");
        // No percentage is shown for 0; the failure text takes its place. The download is enabled
        // again, as it is after a success.
        const DialogueRun r = run(progress(0));
        EXPECT_EQ(statuses(r), std::vector<std::string>{" 更新失败，请稍后重试 ！"});
        EXPECT_EQ(only<EnableDownload>(r.changes).size(), 1u);
    }
}

TEST(PanelDialogue, ProjectTransfer)
{
    const Bytes archive = patterned(1000);
    DownloadChoices choices = english();
    choices.fileName = "Taverlin.vn6";
    choices.progressMaximum = 1000;
    struct Case {
        const char *name;
        std::vector<uint16_t> requests;
        // A request larger than what remains is refused whole, not cut down: after 950 of 1000
        // bytes a request for 100 sends nothing, so the count stays at 950.
        size_t bytesSent;     // of the archive, in order
        bool complete;
    } cases[] = {
        {"512 and 488 complete it", {512, 488}, 1000, true},
        {"one byte at a time, then the rest", {1, 1, 998}, 1000, true},
        {"950 then 100 fails: only 50 remain", {950, 100}, 950, false},
        {"more than the whole file at once", {1001}, 0, false},
        {"a request of 0 sends nothing and is asked again", {0, 1000}, 1000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes input = fileRequest();
        for (uint16_t n : c.requests)
            input = join({input, chunk(n)});
        const DialogueRun r = run(input, choices, archive);
        ASSERT_FALSE(r.writes.empty());
        // The announcement gives the size in decimal, a bar, the name and a line end, and goes out
        // before any chunk request is answered.
        EXPECT_EQ(r.writes[0], asBytes("1000|Taverlin.vn6\r\n"));
        Bytes sent;
        // Starts at 1 to skip the announcement. Joining the rest checks content and order, not how
        // the data was split into writes.
        for (size_t i = 1; i < r.writes.size(); ++i)
            sent = join({sent, r.writes[i]});
        EXPECT_EQ(sent, Bytes(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(c.bytesSent)));
        // The same single status in all cases: neither completion nor failure of a project
        // transfer adds a text of its own.
        EXPECT_EQ(statuses(r), std::vector<std::string>{" Send: 1000"});
        // Whether it completed or failed, the bar is reset at the end of the transfer.
        ASSERT_FALSE(r.changes.empty());
        EXPECT_EQ(r.changes.back(), WindowChange(ProgressRange{100, 0}));
        const auto positions = only<ProgressPosition>(r.changes);
        // A transfer that fails on its first request may have reported no position, and back() on
        // an empty vector is undefined.
        if (c.complete) {
            EXPECT_EQ(positions.back().position, 1000);
        }
        EXPECT_TRUE(only<WarningBox>(r.changes).empty());
    }
}

TEST(PanelDialogue, EmptyFileStillAwaitsItsOneRequest)
{
    DownloadChoices choices;
    choices.fileName = "Empty.vn6";
    // If the transfer waited for a second request, it would take the first four of the six bytes
    // of progress(100), and the success status would be missing.
    const DialogueRun r = run(join({fileRequest(), chunk(0), progress(100)}), choices);
    EXPECT_EQ(r.writes, std::vector<Bytes>{asBytes("0|Empty.vn6\r\n")});
    // The progress message after the request is read as a message, not as a chunk request.
    EXPECT_EQ(statuses(r).back(), " 更新成功 ！");
}

TEST(PanelDialogue, SecondFileRequestSendsTheFileFromItsStart)
{
    DownloadChoices choices;
    choices.fileName = "a.vn6";
    const Bytes file = patterned(6);
    const DialogueRun r = run(join({fileRequest(), chunk(6), fileRequest(), chunk(4), chunk(2)}), choices, file);
    // Two announcements and three chunks: the header, 6 bytes, the header again, then 4 and 2
    // bytes.
    ASSERT_EQ(r.writes.size(), 5u);
    EXPECT_EQ(r.writes[1], file);
    EXPECT_EQ(r.writes[2], asBytes("6|a.vn6\r\n"));
    // The first transfer used up all 6 bytes, so this holds only if the second request moves the
    // read position back to 0.
    EXPECT_EQ(join({r.writes[3], r.writes[4]}), file);
}

TEST(PanelDialogue, UnannounceableNameSendsNothing)
{
    DownloadChoices choices;
    // The announcement is a text line, so a line break inside the name would end it early.
    choices.fileName = "bad\nname.vn6";
    // The request for 10 bytes would fit the 10-byte file, so the silence comes from the name and
    // not from asking too much.
    const DialogueRun r = run(join({fileRequest(), chunk(10)}), choices, patterned(10));
    EXPECT_TRUE(r.writes.empty());
}

TEST(PanelDialogue, RuntimeUpgrade)
{
    const Bytes runtime = patterned(300);
    // 574 selects the upgrade, and 200 + 100 asks for exactly the 300 bytes of the image.
    const Bytes input = join({version(574), fileRequest(), chunk(200), chunk(100)});
    {
        SCOPED_TRACE("the runtime image goes out in place of the archive");
        DownloadChoices choices;
        choices.fileName = "Taverlin.vn6";
        const DialogueRun r = run(input, choices, patterned(1000), runtime);
        // The start message, the announcement and two chunks.
        ASSERT_EQ(r.writes.size(), 4u);
        EXPECT_EQ(r.writes[1], asBytes("300|Quenor.BIN\r\n"));
        EXPECT_EQ(join({r.writes[2], r.writes[3]}), runtime);
        EXPECT_EQ(r.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
        // front() is the range set for the image size; the reset to 100 that ends a transfer comes
        // later.
        EXPECT_EQ(only<ProgressRange>(r.changes).front(), (ProgressRange{300, 0}));
        EXPECT_EQ(statuses(r).back(), " Quenor更新成功 ！");
        EXPECT_EQ(only<WarningBox>(r.changes),
                  (std::vector<WarningBox>{{"升级", "Quenor更新成功 ！\r请等候HMI重启后再次下载工程！"}}));
    }
    {
        SCOPED_TRACE("a failed upgrade is not reported as a success");
        // After 200 of 300 bytes only 100 remain, so the second request for 200 fails the
        // transfer. The empty project plays no part in an upgrade.
        const DialogueRun r = run(join({version(574), fileRequest(), chunk(200), chunk(200)}), english(), {}, runtime);
        EXPECT_TRUE(only<WarningBox>(r.changes).empty());
        EXPECT_NE(statuses(r).back(), " Quenor update success!");
    }
}

TEST(PanelDialogue, UpgradeWithoutAFitImageIsRefused)
{
    struct Case {
        const char *name;
        RuntimeImageProblem problem;
        std::string shown;
    } cases[] = {
        {"no image file", RuntimeImageProblem::Missing, " No Quenor image at F:\\MyDocuments\\Quenor.BIN, cannot upgrade!"},
        {"an image that cannot be read", RuntimeImageProblem::Unreadable, " Quenor image cannot be read, cannot upgrade!"},
        {"an image of a wrong size", RuntimeImageProblem::Implausible,
         " Quenor image has a wrong size, not a Quenor runtime, cannot upgrade!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A panel that asks for a file anyway gets neither the project nor anything else.
        const DialogueRun r = run(join({version(574), fileRequest(), chunk(10)}), english(), patterned(10),
                                  std::unexpected(c.problem));
        // Even the start message is withheld, unlike for a 574 panel when an image is available.
        EXPECT_TRUE(r.writes.empty());
        // The refusal is the one status shown; the "Low version" text does not precede it.
        EXPECT_EQ(statuses(r), std::vector<std::string>{c.shown});
        EXPECT_EQ(only<EnableDownload>(r.changes).size(), 1u);
        EXPECT_TRUE(only<WarningBox>(r.changes).empty());
    }
}

TEST(PanelDialogue, EveryWaitGetsTwentySecondsFromTheWatchdog)
{
    DownloadChoices choices;
    choices.fileName = "a.vn6";
    // The script passes through the different waits: for a message, for chunk requests until 3 + 2
    // bytes complete the file, and for the next message, where the input runs out.
    const DialogueRun r = run(join({version(575), fileRequest(), chunk(3), chunk(2)}), choices, patterned(5));
    // With no samples the loop below would pass without checking anything.
    ASSERT_FALSE(r.watchdogAtReads.empty());
    for (int seconds : r.watchdogAtReads)
        EXPECT_EQ(seconds, kReadWatchdogSeconds);
}

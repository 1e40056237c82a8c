// The reader thread against a main thread of plain C++, as Morvane's window runs it: the window
// changes cross through a guarded queue (no Qt event queue between the threads), the main thread
// counts the watchdog down that the reader arms, and ends a stalled reader by shutting its
// connection down. Built for ThreadSanitizer by .ci/run.
#include "panel_download/tcp_download/tcp_reader.h"
#include "tests/panel_download/fake_panel.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace tcp_download;
using namespace panel_testing;

namespace {

// The main window's side: what the reader hands over, carried out on the main thread only.
class MainThread {
public:
    void post(WindowChange change)
    {
        {
            const std::scoped_lock lock(mutex_);
            queue_.push_back(std::move(change));
        }
        signal_.notify_all();
    }

    // One turn of the main thread: carry out what was posted, then one watchdog tick while the
    // Download button is disabled. True when the watchdog ran out in this turn.
    bool turn(std::chrono::milliseconds tick)
    {
        std::deque<WindowChange> posted;
        {
            std::unique_lock lock(mutex_);
            signal_.wait_for(lock, tick, [&] { return !queue_.empty(); });
            posted.swap(queue_);
        }
        for (const WindowChange &change : posted)
            apply(change);
        if (downloadEnabled)
            return false;
        if (watchdog.load() > 0) {
            watchdog.fetch_sub(1);
            return false;
        }
        downloadEnabled = true;
        status = "Upload failed, Try later!";
        return true;
    }

    std::atomic<int> watchdog{10};
    // Owned by the main thread.
    bool downloadEnabled = false;
    std::string status;
    int64_t position = 0;
    std::vector<std::string> statuses;

private:
    void apply(const WindowChange &change)
    {
        if (const auto *text = std::get_if<StatusText>(&change)) {
            status = text->text;
            statuses.push_back(text->text);
        } else if (const auto *at = std::get_if<ProgressPosition>(&change)) {
            position = at->position;
        } else if (std::holds_alternative<EnableDownload>(change)) {
            downloadEnabled = true;
        }
    }

    std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<WindowChange> queue_;
};

struct Download {
    std::shared_ptr<link_client::LinkSocket> client;
    std::unique_ptr<TTCPthread> reader;
};

Download startDownload(FakePanel &panel, MainThread &main, Bytes archive)
{
    ReaderSetup setup;
    setup.services.toWindow = [&main](WindowChange change) { main.post(std::move(change)); };
    setup.services.runtimeImage = [] { return Bytes(20000, 0x5A); };
    setup.services.clock = [] { return LocalTime{2026, 1, 2, 3, 4, 5, 5}; };
    setup.services.watchdogSeconds = &main.watchdog;
    setup.choices.fileName = "Taverlin.vn6";
    setup.choices.language = Language::English;
    setup.choices.progressMaximum = static_cast<int64_t>(archive.size());
    setup.sendStream = std::move(archive);
    auto socket = link_client::LinkSocket::connectTo("127.0.0.1", panel.port(), 5s);
    EXPECT_TRUE(socket.has_value());
    EXPECT_TRUE(panel.accept());
    Download d;
    d.client = *socket;
    d.reader = std::make_unique<TTCPthread>(std::move(setup));
    d.reader->AttachClient(d.client);
    d.reader->Resume();
    return d;
}

// Runs the main thread's turns until done() holds, at most the given number of turns.
template <typename Done>
bool runMainUntil(MainThread &main, Done done, int turns = 500, std::chrono::milliseconds tick = 10ms)
{
    for (int i = 0; i < turns; ++i) {
        if (done())
            return true;
        main.turn(tick);
    }
    return done();
}

} // namespace

TEST(TcpReaderThreads, DownloadWhileTheMainThreadTicks)
{
    FakePanel panel;
    MainThread main;
    const Bytes archive(3000, 0x42);
    Download d = startDownload(panel, main, archive);
    // The panel plays its side on a thread of its own while the main thread keeps turning.
    std::atomic<bool> panelDone{false};
    std::thread panelSide([&] {
        EXPECT_TRUE(panel.sendWords({0x9797, 575, 575 ^ 0x9797}));
        EXPECT_EQ(panel.read(6), words({0x9898, 0, 0x9898}));
        EXPECT_TRUE(panel.sendWords({0x9B9B, 0x9B9B}));
        EXPECT_EQ(panel.readLine(), "3000|Taverlin.vn6\r\n");
        for (uint16_t n : {1000, 1000, 1000}) {
            EXPECT_TRUE(panel.sendWords({0, n}));
            EXPECT_TRUE(panel.read(n).has_value());
        }
        EXPECT_TRUE(panel.sendWords({0x9999, 100, 100 ^ 0x9999}));
        panelDone = true;
    });
    EXPECT_TRUE(runMainUntil(main, [&] { return main.status == " Update success!" && main.downloadEnabled; }));
    panelSide.join();
    EXPECT_TRUE(panelDone);
    EXPECT_TRUE(main.downloadEnabled);
    EXPECT_EQ(main.statuses.front(), " Send: 3000");
    d.reader.reset();
}

TEST(TcpReaderThreads, TheWatchdogEndsAStalledReader)
{
    FakePanel panel;
    MainThread main;
    Download d = startDownload(panel, main, Bytes(100, 1));
    // The panel announces itself and then says nothing: the reader blocks in its read while the
    // main thread counts its 20 seconds (here 20 short ticks) down.
    ASSERT_TRUE(panel.sendWords({0x9797, 575, 575 ^ 0x9797}));
    ASSERT_TRUE(panel.read(6).has_value());
    bool expired = false;
    for (int i = 0; i < 200 && !expired; ++i)
        expired = main.turn(2ms);
    ASSERT_TRUE(expired);
    // What the watchdog does on the main thread: disconnect, which ends the reader.
    d.client->shutdown();
    EXPECT_TRUE(runMainUntil(main, [&] { return d.reader->finished(); }));
    EXPECT_TRUE(panel.clientClosed());
    EXPECT_EQ(main.status, "Upload failed, Try later!");
}

TEST(TcpReaderThreads, ANewDownloadDoesNotWaitForTheOldReader)
{
    FakePanel panel;
    MainThread main;
    Download first = startDownload(panel, main, Bytes(10, 1));
    ASSERT_TRUE(panel.sendWords({0x9B9B, 0x9B9B}));
    ASSERT_TRUE(panel.readLine().has_value());
    // The next Download disconnects the old client and starts at once; the old reader ends by
    // itself while the new one runs.
    first.client->shutdown();
    FakePanel second;
    Download next = startDownload(second, main, Bytes(10, 2));
    ASSERT_TRUE(second.sendWords({0x9B9B, 0x9B9B}));
    EXPECT_EQ(second.readLine(), "10|Taverlin.vn6\r\n");
    ASSERT_TRUE(second.sendWords({0, 10}));
    EXPECT_EQ(second.read(10), Bytes(10, 2));
    EXPECT_TRUE(runMainUntil(main, [&] { return first.reader->finished(); }));
    EXPECT_FALSE(next.reader->finished());
    first.reader.reset();
    next.reader.reset();
    EXPECT_TRUE(second.clientClosed());
}

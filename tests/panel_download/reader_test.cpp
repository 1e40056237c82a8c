// The reader thread over a real connection: a fake panel on loopback plays the panel's side.
#include "panel_download/tcp_download/tcp_reader.h"
#include "tests/panel_download/fake_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace tcp_download;
using namespace panel_testing;

namespace {

// The window's side: changes arrive from the reader thread.
class WindowLog {
public:
    void add(WindowChange change)
    {
        {
            const std::scoped_lock lock(mutex_);
            changes_.push_back(std::move(change));
        }
        signal_.notify_all();
    }
    bool waitFor(const WindowChange &change, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        return signal_.wait_for(lock, timeout, [&] { return std::find(changes_.begin(), changes_.end(), change) != changes_.end(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<WindowChange> changes_;
};

struct Download {
    FakePanel panel;
    WindowLog window;
    std::atomic<int> watchdog{10};
    std::unique_ptr<TTCPthread> reader;

    explicit Download(Bytes archive, bool autoDownload = false)
    {
        ReaderSetup setup;
        setup.services.toWindow = [this](WindowChange change) { window.add(std::move(change)); };
        setup.services.runtimeImage = [] { return Bytes(5000, 0x5A); };
        setup.services.clock = [] { return LocalTime{2026, 1, 2, 3, 4, 5, 5}; };
        setup.services.watchdogSeconds = &watchdog;
        setup.choices.fileName = "Taverlin.vn6";
        setup.choices.language = Language::English;
        setup.choices.autoDownload = autoDownload;
        setup.choices.progressMaximum = static_cast<int64_t>(archive.size());
        setup.sendStream = std::move(archive);
        auto socket = link_client::LinkSocket::connectTo("127.0.0.1", panel.port(), 5s);
        EXPECT_TRUE(socket.has_value());
        EXPECT_TRUE(panel.accept());
        reader = std::make_unique<TTCPthread>(std::move(setup));
        reader->AttachClient(*socket);
        reader->Resume();
    }
};

Bytes patterned(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

} // namespace

TEST(TcpReader, WholeProjectDownload)
{
    const Bytes archive = patterned(70000);
    Download d(archive);
    ASSERT_TRUE(d.panel.sendWords({0x9797, 575, 575 ^ 0x9797}));
    EXPECT_EQ(d.panel.read(6), words({0x9898, 0, 0x9898}));
    ASSERT_TRUE(d.panel.sendWords({0x9B9B, 0x9B9B}));
    EXPECT_EQ(d.panel.readLine(), "70000|Taverlin.vn6\r\n");
    // The largest request the 16-bit count allows, then the rest.
    ASSERT_TRUE(d.panel.sendWords({0, 65535}));
    const auto first = d.panel.read(65535);
    ASSERT_TRUE(d.panel.sendWords({0, 70000 - 65535}));
    const auto second = d.panel.read(70000 - 65535);
    ASSERT_TRUE(first && second);
    Bytes received = *first;
    received.insert(received.end(), second->begin(), second->end());
    EXPECT_EQ(received, archive);
    ASSERT_TRUE(d.panel.sendWords({0x9999, 100, 100 ^ 0x9999}));
    EXPECT_TRUE(d.window.waitFor(StatusText{" Update success!"}));
    // The reader does not end after a success; it waits for the next tag.
    EXPECT_FALSE(d.reader->finished());
}

TEST(TcpReader, EndsWhenTheConnectionCloses)
{
    struct Case {
        const char *name;
        bool panelCloses;   // else Morvane's side is torn down, as the watchdog does
    } cases[] = {{"the panel closes", true}, {"the reader is stopped", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Download d(patterned(100));
        ASSERT_TRUE(d.panel.sendWords({0x9B9B, 0x9B9B}));
        ASSERT_TRUE(d.panel.readLine());
        if (c.panelCloses) {
            d.panel.closeClient();
            EXPECT_TRUE(d.window.waitFor(ProgressRange{100, 0}));
            // A bounded wait for the thread to end by itself.
            for (int i = 0; i < 500 && !d.reader->finished(); ++i)
                std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(d.reader->finished());
        } else {
            d.reader.reset();
            EXPECT_TRUE(d.panel.clientClosed());
        }
    }
}

TEST(TcpReader, StoppingInterruptsTheWaitBeforeClosing)
{
    // The bar still has the archive's size as its maximum: 100 bytes, so that 100 percent reaches it.
    Download d(patterned(100), /*autoDownload=*/true);
    ASSERT_TRUE(d.panel.sendWords({0x9999, 100, 100 ^ 0x9999}));
    ASSERT_TRUE(d.window.waitFor(StatusText{" Update success!"}));
    // The reader now waits 2000 ms before it asks for the close; stopping it must not.
    d.reader.reset();
    EXPECT_TRUE(d.panel.clientClosed(1s));
}

// The receiver thread against the main thread with plain threads only, no event queue between
// them, so that ThreadSanitizer sees every access the two make to the images, the link state and
// the socket.
#include "shell/link_client/link_socket.h"
#include "shell/link_client/tcp_receiver.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/link_frames/frame_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A link server of the test's own: one client on loopback, plain blocking sockets.
class PlainServer {
public:
    PlainServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(listener_, 1) == 0
            && ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~PlainServer()
    {
        if (client_ >= 0)
            ::close(client_);
        ::close(listener_);
    }
    PlainServer(const PlainServer &) = delete;
    PlainServer &operator=(const PlainServer &) = delete;

    uint16_t port() const { return port_; }

    bool accept()
    {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1)
            return false;
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_ >= 0;
    }

    bool send(std::span<const uint8_t> bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes = bytes.subspan(static_cast<size_t>(sent));
        }
        return true;
    }

    // The next chunk request, skipping the other frames the client writes meanwhile.
    std::optional<uint16_t> nextChunkRequest()
    {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (auto &item : pending_) {
                if (const auto *request = std::get_if<link_frames::MsgChunkRequest>(&item)) {
                    const uint16_t length = request->length;
                    pending_.erase(pending_.begin(), pending_.begin() + (&item - pending_.data()) + 1);
                    return length;
                }
            }
            pending_.clear();
            pollfd waiting{client_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) != 1)
                continue;
            uint8_t buffer[4096];
            const ssize_t got = ::recv(client_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return std::nullopt;
            auto items = parser_.feed(std::span<const uint8_t>(buffer, static_cast<size_t>(got)));
            pending_.insert(pending_.end(), items.begin(), items.end());
        }
        return std::nullopt;
    }

    void closeClient()
    {
        ::shutdown(client_, SHUT_RDWR);
    }

private:
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    link_frames::FromClientParser parser_;
    std::vector<link_frames::FromClient> pending_;
};

// What a receiver thread works on, owned by the test's main thread.
struct ReceiverParts {
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    link_client::LinkState state;
    std::atomic<bool> idle{true};

    link_client::ReceiverSetup setup(const QString &runFolder, std::function<void(const QString &)> recentEvent)
    {
        link_client::ReceiverSetup setup;
        setup.state = &state;
        setup.words = words.get();
        setup.bits = bits.get();
        setup.receiverIdle = &idle;
        setup.runFolder = runFolder;
        setup.recentEvent = std::move(recentEvent);
        return setup;
    }
};

TEST(ReceiverAcrossThreads, BlocksAndAFileArriveWhileTheMainThreadWorksTheImagesAndTheSocket)
{
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    PlainServer server;
    ASSERT_NE(server.port(), 0);
    auto socket = link_client::LinkSocket::connectTo("127.0.0.1", server.port(), 2s);
    ASSERT_TRUE(socket);
    ASSERT_TRUE(server.accept());

    ReceiverParts parts;
    auto &words = parts.words;
    auto &bits = parts.bits;
    auto &state = parts.state;
    std::mutex eventsMutex;
    QStringList events;
    link_client::TTCPthread receiver(parts.setup(run.path(), [&](const QString &text) {
        const std::scoped_lock lock(eventsMutex);
        events << text;
    }));
    receiver.AttachClient(*socket);
    receiver.Resume();

    // The server: a stream of blocks, then a file served chunk by chunk, then the end.
    constexpr int kBlocks = 300;
    std::vector<uint8_t> file(9000);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 7);
    std::atomic<bool> served{false};
    std::thread serverThread([&] {
        for (int i = 1; i <= kBlocks; ++i) {
            const auto block = link_frames::encode(link_frames::MsgRegisterBlock{0, 100, {static_cast<uint16_t>(i), 1, 2, 3}});
            ASSERT_TRUE(block && server.send(*block));
            const auto bitBlock = link_frames::encode(link_frames::MsgBitBlock{0, 10, {static_cast<uint16_t>(i & 1)}});
            ASSERT_TRUE(bitBlock && server.send(*bitBlock));
        }
        const auto announcement = link_frames::encode(link_frames::MsgFileTransfer{file.size(), "Taverlin.vn6"});
        ASSERT_TRUE(announcement && server.send(*announcement));
        size_t sent = 0;
        while (sent < file.size()) {
            const auto length = server.nextChunkRequest();
            ASSERT_TRUE(length);
            ASSERT_TRUE(server.send(std::span(file).subspan(sent, *length)));
            sent += *length;
        }
        ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgTransferDone{})));
        served = true;
    });

    // The main thread meanwhile: single registers read and written, the tick counters counted
    // down, and frames written on the same socket as the receiver's chunk requests.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    uint16_t last = 0;
    while (!served && std::chrono::steady_clock::now() < deadline) {
        const uint16_t now = words->read(0, 100);
        EXPECT_GE(now, last) << "blocks arrive in order";
        last = now;
        words->write(1, 5, now);
        if (state.linkActivityTicks > 0)
            --state.linkActivityTicks;
        (void)state.fileTransferActive.load();
        (void)bits->read(0, 10);
        const auto frame = link_frames::encode(link_frames::MsgRegisterBlock{0, 200, {now}});
        ASSERT_TRUE(frame);
        (*socket)->write(*frame);
        // A few thousand frames a second, as a busy screen sends: enough to meet the receiver's
        // chunk requests on the socket, not so many that they bury them.
        std::this_thread::sleep_for(200us);
    }
    serverThread.join();
    ASSERT_TRUE(served);
    const QString path = run.filePath(QStringLiteral("Taverlin.vn6"));
    const auto done = std::chrono::steady_clock::now() + 5s;
    while ((state.fileTransferActive || QFileInfo(path).size() != static_cast<qint64>(file.size()))
           && std::chrono::steady_clock::now() < done)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(words->read(0, 100), kBlocks);
    EXPECT_EQ(state.receivedFiles.take(), QStringList{QStringLiteral("Taverlin.vn6")});
    server.closeClient();
    receiver.Terminate();

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char *>(file.data()), static_cast<qsizetype>(file.size())));
    const std::scoped_lock lock(eventsMutex);
    EXPECT_TRUE(events.isEmpty()) << events.join('\n').toStdString();
}

// Threads of this process; the receiver's file writer must be gone with its connection.
int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

std::vector<uint8_t> fileOf(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + i / 509 + seed);
    return bytes;
}

// Files of many writer blocks, so the receiver waits for its writer thread with a full queue; the
// second goes over a longer file of the same name and the link drops halfway through it. What
// arrived of it is removed: cut short, it would pass for a whole Link1.Dat.
TEST(ReceiverAcrossThreads, AFileWholeThenALinkDroppedMidFileLeavesOnlyTheWholeFileAndNoWriterThread)
{
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    const auto whole = fileOf(700 * 1024, 1);
    const auto broken = fileOf(600 * 1024, 2);
    constexpr size_t kArrived = 300 * 1024;
    QFile older(run.filePath(QStringLiteral("Link1.Dat")));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    ASSERT_EQ(older.write(QByteArray(900 * 1024, 'o')), 900 * 1024);
    older.close();

    PlainServer server;
    ASSERT_NE(server.port(), 0);
    const int threadsBefore = threadCount();
    {
        auto socket = link_client::LinkSocket::connectTo("127.0.0.1", server.port(), 2s);
        ASSERT_TRUE(socket);
        ASSERT_TRUE(server.accept());
        ReceiverParts parts;
        auto &state = parts.state;
        link_client::TTCPthread receiver(parts.setup(run.path(), [](const QString &) {}));
        receiver.AttachClient(*socket);
        receiver.Resume();

        const auto serve = [&](const std::vector<uint8_t> &file, const char *name, size_t upTo) {
            const auto announcement = link_frames::encode(link_frames::MsgFileTransfer{file.size(), name});
            if (!announcement || !server.send(*announcement))
                return false;
            for (size_t sent = 0; sent < upTo;) {
                const auto length = server.nextChunkRequest();
                if (!length || !server.send(std::span(file).subspan(sent, *length)))
                    return false;
                sent += *length;
            }
            return true;
        };
        ASSERT_TRUE(serve(whole, "Taverlin.vn6", whole.size()));
        ASSERT_TRUE(serve(broken, "Link1.Dat", kArrived));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (state.progressReceived != kArrived && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(state.progressReceived, kArrived);
        server.closeClient();
        receiver.Terminate();
        EXPECT_FALSE(state.fileTransferActive);
    }
    EXPECT_EQ(threadCount(), threadsBefore) << "the receiver and its writer have ended";
    const auto read = [&](const char *name) {
        QFile file(run.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto asBytes = [](std::span<const uint8_t> bytes) {
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    };
    EXPECT_EQ(read("Taverlin.vn6"), asBytes(whole));
    EXPECT_FALSE(QFile::exists(run.filePath(QStringLiteral("Link1.Dat"))))
        << "neither what arrived nor the older file's tail is left";
}

// A reply read while the socket is asked again: it may come at once, after the asking time is
// over, or never, when the peer closes or another thread ends the link in the middle of the
// wait; each time the read ends with what the link holds, and an ended link stays ended.
TEST(ReceiverAcrossThreads, AnExpectedReplyIsReadWhetherItComesSoonLateOrNever)
{
    enum class Then { Reply, Close, Shutdown };
    const struct {
        const char *name;
        std::chrono::milliseconds after;
        Then then;
    } cases[] = {
        {"at once", 0ms, Then::Reply},
        {"after the asking time, through the sleeping read", 30ms, Then::Reply},
        {"peer closes while it is asked", 0ms, Then::Close},
        {"peer closes once the read sleeps", 30ms, Then::Close},
        {"another thread ends the link while the read sleeps", 30ms, Then::Shutdown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlainServer server;
        ASSERT_NE(server.port(), 0);
        auto connected = link_client::LinkSocket::connectTo("127.0.0.1", server.port(), 2s);
        ASSERT_TRUE(connected);
        auto socket = *connected;
        ASSERT_TRUE(server.accept());
        const uint8_t reply[] = {0xCA, 0xCA, 0xCA, 0xCA};
        std::thread peer([&] {
            std::this_thread::sleep_for(c.after);
            if (c.then == Then::Reply)
                server.send(reply);
            else if (c.then == Then::Close)
                server.closeClient();
            else
                socket->shutdown();
        });
        std::array<uint8_t, 64> buffer{};
        const auto got = socket->readExpected(buffer, 2ms);
        peer.join();
        if (c.then == Then::Reply) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, sizeof reply);
            EXPECT_TRUE(socket->isOpen());
        } else {
            EXPECT_FALSE(got);
            EXPECT_FALSE(socket->isOpen());
            EXPECT_FALSE(socket->readExpected(buffer, 2ms)) << "an ended link reads nothing more";
        }
    }
}

} // namespace

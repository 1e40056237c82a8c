// A link server on a loopback port of the system's choosing, in a machine root of the test's own,
// with the main window's messages and the link log recorded.
#pragma once

#include "../platform/machine_root_fixture.h"
#include "comm_server/server_core/broadcaster.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_thread.h"
#include "download_client.h"

#include <QFile>

#include <future>

#include <memory>

namespace server_test {

// Notes the register writes that go to the instrument settings.
struct NotedMeterSettings : merlo::MeterSettingSink {
    struct Write {
        int area;
        int address;
        std::vector<uint16_t> values;
        bool copy;
    };
    void writeMeterSetting(int area, int address, std::span<const uint16_t> values, bool copy) override
    {
        const std::lock_guard lock(mutex);
        writes.push_back(Write{area, address, {values.begin(), values.end()}, copy});
    }
    std::size_t count() const
    {
        const std::lock_guard lock(mutex);
        return writes.size();
    }
    mutable std::mutex mutex;
    std::vector<Write> writes;
};

// Keeps the server's thread busy until released, as a long round of turns would, so that what
// peers send or connect meanwhile waits in the system.
class HeldServer {
public:
    explicit HeldServer(merlo::LinkServer &server)
    {
        // Shared with the hold: one that begins after the wait ran out, or after this object went,
        // still finds its promise.
        auto holding = std::make_shared<std::promise<void>>();
        auto isHeld = holding->get_future();
        QMetaObject::invokeMethod(
            &server, [holding, released = released_] {
                holding->set_value();
                released.wait();
            },
            Qt::QueuedConnection);
        held_ = isHeld.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    ~HeldServer() { release(); }
    HeldServer(const HeldServer &) = delete;
    HeldServer &operator=(const HeldServer &) = delete;
    bool held() const { return held_; }
    void release()
    {
        if (!releasedYet_)
            release_.set_value();
        releasedYet_ = true;
    }

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    bool held_ = false;
    bool releasedYet_ = false;
};

class SessionTest : public MachineRootTest {
protected:
    void SetUp() override
    {
        MachineRootTest::SetUp();
        context_.mainWindow = &recorder_;
        context_.meterSettings = &meters_;
        QObject::connect(&thread_.server(), &merlo::LinkServer::logLinesReady, &recorder_,
                         [this] { log_ << thread_.server().takeLogLines(); });
        ASSERT_TRUE(thread_.start());
        port_ = thread_.server().serverPort();
    }
    void TearDown() override
    {
        thread_.stop();
        MachineRootTest::TearDown();
    }

    std::unique_ptr<TestClient> connectClient()
    {
        auto client = std::make_unique<TestClient>(port_);
        EXPECT_TRUE(client->connected());
        return client;
    }
    // A client that has downloaded the project and so receives the broadcasts.
    std::unique_ptr<TestClient> registeredClient()
    {
        auto client = connectClient();
        const DownloadResult download = downloadProject(*client);
        EXPECT_TRUE(download.done) << download.fault.toStdString();
        return client;
    }
    bool waitForLog(const QString &line, int ms = 5000)
    {
        return waitFor([&] { return log_.contains(line); }, ms);
    }
    bool waitForLogStarting(const QString &start, int ms = 5000)
    {
        return waitFor([&] { return std::ranges::any_of(log_, [&](const QString &l) { return l.startsWith(start); }); }, ms);
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    MessageRecorder recorder_;
    NotedMeterSettings meters_;
    merlo::ServerContext context_;
    merlo::ServerThread thread_{context_, 0};
    merlo::Broadcaster broadcaster_{context_, thread_.server()};
    quint16 port_ = 0;
    QStringList log_;
};

} // namespace server_test

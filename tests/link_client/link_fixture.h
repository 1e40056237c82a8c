// A link client as the main window drives it, against a test server on loopback: a window that
// records what it is told, the receiver's posted messages handed back to the client, and images
// and a run folder of the test's own.
#pragma once

#include "platform/window_messages.h"
#include "shell/link_client/link_client.h"
#include "shell/link_frames/frame_builder.h"
#include "tests/link_frames/frame_test_support.h"
#include "tests/support/link_test_server/test_link_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace link_testing {

struct Shown {
    QString caption;
    QString text;
    link_client::Notice icon;
};

class RecordingWindow : public link_client::LinkWindow {
public:
    bool chinese = false;
    QString folder;
    QString status;
    bool connectButton = true;
    int iconToggles = 0;
    bool linkDown = false;
    std::optional<bool> valuesLive;   // as last shown
    bool plcSilent = false;           // shown as the PLC link not answering, not the server gone
    QStringList keptAtClear;
    int forwardingPortFocused = 0;
    std::vector<Shown> messages;
    QStringList questions;
    bool answer = false;
    QStringList programsStarted;
    std::vector<QStringList> programArguments;
    std::function<bool(const QString &)> onStartProgram = [](const QString &) { return false; };
    std::vector<int> delays;
    int foldersCleared = 0;
    bool clearRefused = false;   // a run folder that is a link or cannot be emptied
    std::optional<QString> listenFailure;   // what the started server left
    std::map<QString, QString> hosts;
    int projectLoads = 0;
    int shownScreen = 1;
    std::vector<int> screenChanges;
    int imageNotices = 0;

    bool chineseUI() const override { return chinese; }
    QString runFolder() const override { return folder; }
    QString statusText() const override { return status; }
    void setStatusText(const QString &text) override { status = text; }
    bool connectEnabled() const override { return connectButton; }
    void setConnectEnabled(bool enabled) override { connectButton = enabled; }
    void toggleLinkIcon() override
    {
        ++iconToggles;
        linkDown = false;
    }
    void showLinkDown() override { linkDown = true; }
    void showValuesLive(bool live) override
    {
        valuesLive = live;
        plcSilent = false;
    }
    void showPlcSilent() override
    {
        valuesLive = false;
        plcSilent = true;
    }
    void focusForwardingPort() override { ++forwardingPortFocused; }
    void showMessage(const QString &caption, const QString &text, link_client::Notice icon) override
    {
        messages.push_back({caption, text, icon});
    }
    bool askYesNo(const QString &, const QString &text) override
    {
        questions << text;
        return std::exchange(answer, false);
    }
    bool startProgram(const QString &name, const QStringList &arguments) override
    {
        programsStarted << name;
        programArguments.push_back(arguments);
        return onStartProgram(name);
    }
    // Long waits are recorded, not waited out; the events still flow for a moment.
    void delayWithMessages(int milliseconds) override
    {
        delays.push_back(milliseconds);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(milliseconds, 100));
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool clearRunFolder(const QStringList &keep) override
    {
        ++foldersCleared;
        keptAtClear = keep;
        if (clearRefused)
            return false;
        QDir run(folder);
        bool ok = true;
        for (const QFileInfo &entry : run.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (keep.contains(entry.fileName()))
                continue;
            ok = (entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath())) && ok;
        }
        return ok;
    }
    std::optional<QString> serverListenFailure() override { return listenFailure; }
    std::optional<QString> lookUpHost(const QString &name) override
    {
        const auto found = hosts.find(name);
        return found == hosts.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    void NewConnectInitialize() override { ++projectLoads; }
    int currentScreen() const override { return shownScreen; }
    void showScreen(int screen) override
    {
        screenChanges.push_back(screen);
        shownScreen = screen;
    }
    void imagesChanged() override { ++imageNotices; }
};

// Recent events arrive from both threads.
class EventLog {
public:
    void add(const QString &text)
    {
        const std::scoped_lock lock(mutex_);
        events_ << text;
    }
    QStringList all() const
    {
        const std::scoped_lock lock(mutex_);
        return events_;
    }
    bool contains(const QString &text) const { return all().contains(text); }

private:
    mutable std::mutex mutex_;
    QStringList events_;
};

// Hands the receiver's posted messages to the client, as the main window's WndProc does.
class MessagePump : public QObject {
public:
    link_client::LinkClient *client = nullptr;
    std::vector<int> seen;

    bool event(QEvent *event) override
    {
        if (event->type() != platform::WindowMessageEvent::eventType())
            return QObject::event(event);
        const auto &message = *static_cast<platform::WindowMessageEvent *>(event);
        seen.push_back(message.message());
        if (client)
            client->WndProc(message);
        return true;
    }
};

// Handles events until the condition holds, at most the time given. The bound is generous: a
// sanitizer build with every processor busy once ran past 5 s, and a condition that holds
// returns at once all the same.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        QCoreApplication::processEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline Bytes registerBlock(uint16_t area, uint16_t address, std::vector<uint16_t> values)
{
    return link_frames::encode(link_frames::MsgRegisterBlock{area, address, std::move(values)}).value();
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        window_.folder = dir_.path() + QStringLiteral("/Run1");
        ASSERT_TRUE(QDir().mkpath(window_.folder));
        link_client::LinkContext context;
        context.words = words_.get();
        context.bits = bits_.get();
        context.receiverIdle = &receiverIdle_;
        context.recentEvent = [this](const QString &text) { events_.add(text); };
        link_client::LinkOptions options;
        options.connectTimeout = std::chrono::milliseconds(2000);
        options.serverStartRetry = std::chrono::milliseconds(3000);
        client_ = std::make_unique<link_client::LinkClient>(window_, &pump_, std::move(context), options);
        pump_.client = client_.get();
    }
    void TearDown() override
    {
        client_.reset();
        // Messages posted by a receiver that has ended go nowhere now.
        pump_.client = nullptr;
        QCoreApplication::processEvents();
    }

    link_client::ConnectRequest clientRequest(uint16_t port, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        link_client::ConnectRequest request;
        request.mode = link_client::LinkMode::Client;
        request.hostText = host;
        request.clientPort = port;
        return request;
    }

    // Connects to the server and reads the start of the transfer.
    void connect(TestLinkServer &server, link_client::ConnectRequest request)
    {
        client_->GoToNewClick(request);
        ASSERT_TRUE(client_->connected());
        ASSERT_TRUE(server.accept());
        const auto start = server.nextFrame();
        ASSERT_TRUE(start);
        ASSERT_TRUE(std::holds_alternative<link_frames::MsgStartTransfer>(*start));
    }
    void connect(TestLinkServer &server) { connect(server, clientRequest(server.port())); }

    // A download of one small file, so that the Connect button is back and broadcasts follow.
    void download(TestLinkServer &server)
    {
        ASSERT_TRUE(server.serveFile("Project.7z", patternedBytes(10)));
        ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgTransferDone{})));
        ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 1; }));
    }

    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            client_->Timer500msTimer();
    }

    QByteArray runFile(const QString &name) const
    {
        QFile file(window_.folder + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    std::unique_ptr<registers::WordImage> words_ = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits_ = std::make_unique<registers::BitImage>();
    std::atomic<bool> receiverIdle_{true};
    RecordingWindow window_;
    EventLog events_;
    MessagePump pump_;
    std::unique_ptr<link_client::LinkClient> client_;
};

inline QByteArray asQBytes(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace link_testing

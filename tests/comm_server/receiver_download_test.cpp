// Merlo_Server's link server and Orvex's receiver thread together, as an operator's download runs
// them: one download after another on one connection, and a new client after one that dropped.
#include "platform/machine_root.h"
#include "session_fixture.h"
#include "shell/link_client/link_socket.h"
#include "shell/link_client/tcp_receiver.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

QByteArray patterned(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 2048 + seed) & 0xFF);
    return bytes;
}

// Orvex's receiver on one connection to the server, with the main window's messages recorded.
class Receiver {
public:
    Receiver(quint16 port, const QString &runFolder)
    {
        auto connected = link_client::LinkSocket::connectTo("127.0.0.1", port, std::chrono::seconds(5));
        if (!connected)
            return;
        socket_ = *connected;
        link_client::ReceiverSetup setup;
        setup.state = &state_;
        setup.words = words_.get();
        setup.bits = bits_.get();
        setup.receiverIdle = &idle_;
        setup.window = &window_;
        setup.runFolder = runFolder;
        setup.recentEvent = [this](const QString &event) {
            const std::scoped_lock lock(eventsMutex_);
            events_ << event;
        };
        thread_ = std::make_unique<link_client::TTCPthread>(std::move(setup));
        thread_->AttachClient(socket_);
        thread_->Resume();
    }
    ~Receiver()
    {
        if (thread_)
            thread_->Terminate();
    }

    bool connected() const { return socket_ != nullptr; }
    // Sends the start code, as Orvex does after connecting, and waits for the transfer's end.
    bool download()
    {
        const int before = window_.count(link_client::WM_TRANSFERDONE);
        return socket_->write(lf::encode(lf::MsgStartTransfer{}))
            && waitFor([&] { return window_.count(link_client::WM_TRANSFERDONE) > before; }, 10000);
    }
    QStringList events()
    {
        const std::scoped_lock lock(eventsMutex_);
        return events_;
    }

private:
    std::unique_ptr<registers::WordImage> words_ = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits_ = std::make_unique<registers::BitImage>();
    link_client::LinkState state_;
    std::atomic<bool> idle_{true};
    MessageRecorder window_;
    std::mutex eventsMutex_;
    QStringList events_;
    std::shared_ptr<link_client::LinkSocket> socket_;
    std::unique_ptr<link_client::TTCPthread> thread_;
};

class ReceiverDownloadTest : public SessionTest {
protected:
    QString archivePath() const { return platform::programFolder() + "Taverlin.vn6"; }
    QByteArray received() const
    {
        QFile file(run_.filePath("Taverlin.vn6"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir run_;
};

// The second download reads the archive as it is then (a new project replaced it) and starts at
// its first byte, whatever the first one left behind.
TEST_F(ReceiverDownloadTest, TwoDownloadsOneAfterTheOtherOnOneConnectionLandWhole)
{
    const QByteArray first = patterned(3 * 1024 * 1024 + 5, 1);
    writeFile(archivePath(), first);
    context_.offeredFiles.setArchive(archivePath());
    Receiver orvex(port_, run_.path());
    ASSERT_TRUE(orvex.connected());
    ASSERT_TRUE(orvex.download());
    EXPECT_EQ(received(), first);

    const QByteArray second = patterned(2048 * 700, 2);
    QFile::remove(archivePath());
    writeFile(archivePath(), second);
    ASSERT_TRUE(orvex.download());
    EXPECT_EQ(received(), second);
    EXPECT_TRUE(orvex.events().isEmpty()) << orvex.events().join('\n').toStdString();
    EXPECT_FALSE(context_.clients.paused());
    EXPECT_EQ(context_.clients.size(), 1);
}

// A client gone after its first chunk leaves nothing behind that the next one would get.
TEST_F(ReceiverDownloadTest, AfterAClientDroppedInItsDownloadTheNextGetsTheWholeProject)
{
    const QByteArray project = patterned(1024 * 1024 + 77, 3);
    writeFile(archivePath(), project);
    context_.offeredFiles.setArchive(archivePath());
    auto dropping = connectClient();
    const DownloadResult part = downloadProject(*dropping, true, 1);
    ASSERT_TRUE(part.fault.isEmpty()) << part.fault.toStdString();
    dropping->close();
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 0; }));

    Receiver orvex(port_, run_.path());
    ASSERT_TRUE(orvex.connected());
    ASSERT_TRUE(orvex.download());
    EXPECT_EQ(received(), project);
    EXPECT_FALSE(context_.clients.paused());
}

} // namespace

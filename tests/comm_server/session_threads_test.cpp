// ClientSession::received on one thread while another thread polls into the images and saves
// them, as the network thread and the main thread do in the program. Plain threads only, so that
// it runs under ThreadSanitizer.
#include "comm_server/server_core/client_session.h"
#include "comm_server/server_core/retained_registers.h"
#include "comm_server/server_core/retained_saver.h"
#include "comm_server/server_core/server_context.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/registers/whole_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace merlo;
namespace lf = link_frames;

std::vector<uint8_t> bytes(const lf::Bytes &frame)
{
    return std::vector<uint8_t>(frame.begin(), frame.end());
}

TEST(SessionAcrossThreads, FramesAreHandledWhileThePollerFillsAndSavesTheImages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dat = folder.path() + "/";
    ServerContext context;
    context.applicationPath.replace(dat);
    QFile archive(dat + "Taverlin.vn6");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(QByteArray(5000, 'z'));
    archive.close();
    context.offeredFiles.setArchive(dat + "Taverlin.vn6");
    // Another client is registered, so each start code saves the retained registers.
    context.clients.add(99, "127.0.0.1", 1, QDateTime());

    std::mutex sentMutex;
    qint64 sentBytes = 0;
    QStringList logged;
    // After what its jobs log into: the saver still saves what is left when it goes.
    RetainedSaver saver;
    ClientSession session(
        context, ClientSession::Peer{1, "127.0.0.1", 2},
        [&](const QByteArray &out) {
            std::lock_guard lock(sentMutex);
            sentBytes += out.size();
        },
        [&](const QString &line) {
            std::lock_guard lock(sentMutex);
            logged << line;
        });
    session.setRetainedSaver(&saver);

    std::atomic<bool> running{true};
    std::thread mainThread([&] {
        std::vector<uint16_t> block(30);
        for (uint16_t round = 0; running; ++round) {
            std::fill(block.begin(), block.end(), round);
            context.words.writeBlock(0, 200, block);
            context.writeQueues.link(1).with([](WriteQueue &q) { q.takeNext(); });
            if (round % 50 == 0)
                saveBothRegisterDat(context);
        }
    });

    const uint16_t values[] = {1, 2, 3};
    const auto write = bytes(*lf::encode(lf::MsgRegisterBlock{0, 10, {values, values + 3}}));
    const auto start = bytes(lf::encode(lf::MsgStartTransfer{}));
    const auto chunk = bytes(lf::encode(lf::MsgChunkRequest{2048}));
    const auto scheme = bytes(*lf::encode(lf::MsgReadScheme{{{0, 0, 200, 30}}, {}}));
    for (int i = 0; i < 200; ++i) {
        session.received(write);
        session.received(scheme);
        session.received(start);
        for (int c = 0; c < 3 + 3; ++c)   // the archive, then the two register files' first chunks
            session.received(chunk);
        // A frame split anywhere is handled like a whole one.
        session.received(std::span(write).first(3));
        session.received(std::span(write).subspan(3));
    }
    running = false;
    mainThread.join();

    EXPECT_EQ(context.words.read(0, 12), 3);
    std::lock_guard lock(sentMutex);
    EXPECT_GT(sentBytes, 200 * 5000) << "every download got the archive";
    EXPECT_TRUE(logged.contains("Save: < " + dat + "Link1.Dat > Succeed"));
}

// A save of unchanged images is skipped, but not once another writer (Orvex at its exit) has
// replaced the file: the server's registers must land again.
TEST(RetainedSaving, UnchangedImagesAreWrittenAgainAfterAnotherWriter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("Link1.Dat");
    const std::vector<uint8_t> ours{1, 2, 3, 4};
    const std::vector<uint8_t> theirs{9, 9};
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    RetainedSaver saver;
    saver.save({{path, ours}}, {}).wait();
    saver.save({{path, ours}}, {}).wait();
    EXPECT_EQ(saver.written(), 1) << "the same bytes into the file this saver made";
    ASSERT_FALSE(registers::replaceFile(path.toStdString(), theirs));
    saver.save({{path, ours}}, {}).wait();
    EXPECT_EQ(saver.written(), 2);
    EXPECT_EQ(contents(), QByteArray("\x01\x02\x03\x04", 4));
}

} // namespace

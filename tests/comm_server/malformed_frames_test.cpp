/*
 * Feeds the link server byte sequences that break the frame rules and checks that the other
 * clients notice nothing. Each case sends its bytes from a new connection, then probes the
 * sender's own next frame unless it disconnected, a broadcast to a client registered beforehand,
 * and a full download by a newcomer. The cases share one running server, so each must leave a
 * single client registered and no value written or queued. A second test breaks off a download by
 * disconnecting and compares the next client's copy with the archive.
 */
#include "platform/machine_root.h"
#include "session_fixture.h"

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

// The low byte goes first whatever the machine's own byte order: 0x1234 becomes 34 12.
std::vector<uint8_t> wordsOf(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// A register block whose head claims count values and carries them all, with the right check.
std::vector<uint8_t> blockOf(uint16_t code, uint16_t area, uint16_t count, uint16_t address)
{
    std::vector<uint8_t> bytes = wordsOf({code, area, count, address});
    // The check is the XOR of the four head words and all values, and each value is its own index.
    // For code 3, area 0, count 2 and address 10 the head gives 11, and the values 0 and 1 turn
    // that into 10.
    uint16_t check = static_cast<uint16_t>(code ^ area ^ count ^ address);
    for (uint16_t i = 0; i < count; ++i) {
        const auto w = wordsOf({i});
        bytes.insert(bytes.end(), w.begin(), w.end());
        check ^= i;
    }
    const auto c = wordsOf({check});
    bytes.insert(bytes.end(), c.begin(), c.end());
    return bytes;
}

class MalformedFramesTest : public SessionTest {};

TEST_F(MalformedFramesTest, BadFramesLeaveTheOtherClientsServed)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool thenGone;        // the sender disconnects after them
        const char *logged;   // a drop line that starts so, or none
    };
    // One flipped bit in the last byte spoils an otherwise valid block. Its value 7 must not reach
    // word 300, which is read back as 0 after each case.
    std::vector<uint8_t> badCheck = bytesOf(*lf::encode(lf::MsgRegisterBlock{0, 300, {7}}));
    badCheck.back() ^= 0x01;
    // The head claims 60000 values, 120000 bytes, and only 100 bytes follow. The frame can never
    // be completed, so the sender closes instead of sending another one.
    std::vector<uint8_t> truncatedHuge = wordsOf({3, 0, 60000, 0});
    truncatedHuge.resize(truncatedHuge.size() + 100, 0xAB);
    const Case cases[] = {
        {"bad check on a register block", badCheck, false, nullptr},
        {"register block of 200 values", blockOf(3, 0, 200, 0), false, "Drop from 127.0.0.1: "},
        {"register block past its area", blockOf(3, 0, 5, 65100), false, "Drop from 127.0.0.1: "},
        {"bit block of area 16", blockOf(4, 16, 1, 0), false, "Drop from 127.0.0.1: "},
        {"bit block past the server's bits", blockOf(4, 0, 2, 10000), false, "Drop from 127.0.0.1: "},
        {"huge count, truncated, then gone", truncatedHuge, true, nullptr},
        {"read scheme of 65535 words, then gone", wordsOf({20, 0, 65535, 65535, 1, 2}), true, nullptr},
        {"unknown codes", wordsOf({0x7777, 0x9999, 0xFFFF, 0x1234}), false, nullptr},
        {"start transfer with a wrong second word", wordsOf({0xC8C8, 0x0001}), false, nullptr},
        {"a lone byte, then gone", {0x03}, true, nullptr},
    };
    writeFile(platform::programFolder() + "Taverlin.vn6", QByteArray(5000, 'z'));
    context_.offeredFiles.setArchive(platform::programFolder() + "Taverlin.vn6");
    auto listener = registeredClient();
    for (const Case &c : cases) {
        // Several cases expect the same drop prefix and all that stay connected expect "Page:77",
        // so a line left from the case before would satisfy the wait too early.
        log_.clear();
        auto sender = connectClient();
        sender->send(c.bytes);
        if (c.logged) {
            EXPECT_TRUE(waitForLogStarting(c.logged)) << c.name;
        }
        if (c.thenGone) {
            sender->close();
        } else {
            // The sender's own next frame is still understood.
            sender->send(bytesOf(lf::encode(lf::MsgScreenReport{77})));
            EXPECT_TRUE(waitForLog("Page:77")) << c.name;
        }
        EXPECT_EQ(context_.words.read(0, 300), 0) << c.name;
        EXPECT_EQ(context_.writeQueues.link(1).copy().length, 0) << c.name;
        ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256, 1)) << c.name;
        const BlockFrame got = readBlock(*listener);
        EXPECT_EQ(got.code, 3) << c.name << ": the registered client is still served";
        auto newcomer = connectClient();
        const DownloadResult download = downloadProject(*newcomer);
        EXPECT_TRUE(download.done) << c.name << ": " << download.fault.toStdString();
        newcomer->close();
        // The next case must start with the listener as the only entry, so the newcomer's removal
        // is awaited here.
        ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 1; })) << c.name;
    }
}

TEST_F(MalformedFramesTest, ClientGoneMidTransferLeavesTheNextDownloadWhole)
{
    // 8197 bytes make four full chunks and a last one of 5 bytes, five in all. The quitter stops
    // after two, well inside the file.
    const QByteArray archive(2048 * 4 + 5, 'q');
    writeFile(platform::programFolder() + "Taverlin.vn6", archive);
    context_.offeredFiles.setArchive(platform::programFolder() + "Taverlin.vn6");
    auto quitter = connectClient();
    const DownloadResult partial = downloadProject(*quitter, true, 2);
    EXPECT_FALSE(partial.done);
    quitter->close();
    // The next client connects only after the server has removed the quitter, so its download
    // starts after that cleanup.
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 0; }));
    EXPECT_TRUE(waitForLog("< Disconnection a Client >"));

    auto next = connectClient();
    const DownloadResult whole = downloadProject(*next);
    ASSERT_TRUE(whole.done) << whole.fault.toStdString();
    EXPECT_EQ(whole.files[0].bytes, archive);
    EXPECT_EQ(whole.files[0].chunks, 5);
    EXPECT_FALSE(context_.clients.paused());
}

} // namespace

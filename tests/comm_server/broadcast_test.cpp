/*
 * Checks which blocks of words and bits reach which clients, and when. The tests put values into
 * the shared context_, call broadcaster_ directly in place of a poller and read the frames at the
 * client end of each connection. A client hears broadcasts once its download is done; before that
 * a broadcast still reports success but skips this client. Area and count travel in one number,
 * area + 256 * count. Frames must be read in the order they were sent, since whatever is left
 * unread comes first in the next read.
 */
#include "platform/machine_root.h"
#include "session_fixture.h"

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

class BroadcastTest : public SessionTest {};

TEST_F(BroadcastTest, ReadSchemeRangesReachEveryRegisteredClient)
{
    auto first = registeredClient();
    auto second = registeredClient();
    auto stranger = connectClient();
    // An entry is kind, area, start and length, with kind 0 for words and anything else for bits.
    // The first list belongs to link 1, the second to link 2.
    first->send(bytesOf(*lf::encode(lf::MsgReadScheme{{{0, 0, 100, 3}, {1, 4, 10, 2}}, {{0, 3, 20, 2}}})));
    // Sending does not wait for the server to take the message in, so the test waits until the
    // scheme shows up in the context before it uses it.
    ASSERT_TRUE(waitFor([&] { return context_.readSchemes.copy().link2.size() == 1; }));
    const uint16_t words[] = {11, 12, 13};
    // Area 11 below is link 2's area 3, as 8 + 3 = 11. Of the two bits at 10 and 11 only the
    // second is set, hence the expected values 0 and 1.
    context_.words.writeBlock(0, 100, words);
    context_.words.write(11, 20, 21);
    context_.words.write(11, 21, 22);
    context_.bits.write(4, 11, 1);

    // As a poller does once each range is read: link 2's area n is area 8 + n.
    const ReadSchemes schemes = context_.readSchemes.copy();
    for (const auto &[entries, base] : {std::pair{schemes.link1, 0}, std::pair{schemes.link2, 8}}) {
        for (const ReadSchemeEntry &e : entries) {
            // For link 2's entry this gives (8 + 3) + 256 * 2 = 523.
            const int areaAndCount = (base + e.area) + 256 * e.length;
            EXPECT_TRUE(e.kind == 0 ? broadcaster_.Single_W_Register(areaAndCount, e.start)
                                    : broadcaster_.Single_B_Register(areaAndCount, e.start));
        }
    }
    // Both clients must get the same three blocks in the order of the loop above: link 1's words,
    // link 1's bits, then link 2's words. Code 3 marks words and code 4 bits.
    for (TestClient *client : {first.get(), second.get()}) {
        const BlockFrame w = readBlock(*client);
        EXPECT_EQ(w.code, 3);
        EXPECT_EQ(w.area, 0);
        EXPECT_EQ(w.address, 100);
        EXPECT_EQ(w.values, (std::vector<uint16_t>{11, 12, 13}));
        EXPECT_TRUE(w.checkMatches);
        const BlockFrame b = readBlock(*client);
        EXPECT_EQ(b.code, 4);
        EXPECT_EQ(b.area, 4);
        EXPECT_EQ(b.values, (std::vector<uint16_t>{0, 1}));
        EXPECT_TRUE(b.checkMatches);
        const BlockFrame w2 = readBlock(*client);
        EXPECT_EQ(w2.area, 11);
        EXPECT_EQ(w2.values, (std::vector<uint16_t>{21, 22}));
    }
    EXPECT_TRUE(stranger->silent()) << "a client that never downloaded gets no broadcasts";
}

// One client's download pauses its own broadcasts only: the client that listens meanwhile hears
// every block, and the downloading one hears them again once its download is done.
TEST_F(BroadcastTest, ADownloadPausesOnlyTheDownloadingClientsBroadcasts)
{
    // The archive is exactly the size of the one chunk requested below, so that single request
    // completes the download.
    QByteArray archive(2048, 'a');
    writeFile(platform::programFolder() + "Taverlin.vn6", archive);
    context_.offeredFiles.setArchive(platform::programFolder() + "Taverlin.vn6");
    auto listener = registeredClient();
    auto downloading = connectClient();
    downloading->send(bytesOf(lf::encode(lf::MsgStartTransfer{})));
    EXPECT_EQ(downloading->readWord(), 1);
    // The reply to the start has to be read off completely, or the later check for silence would
    // find its remains.
    downloading->readLine();
    ASSERT_TRUE(context_.clients.paused());
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, i)) << "broadcast " << i;
        ASSERT_EQ(readBlock(*listener).address, i) << "the listener hears broadcast " << i;
    }
    EXPECT_TRUE(downloading->silent()) << "nothing lands inside the download";
    downloading->send(bytesOf(lf::encode(lf::MsgChunkRequest{2048})));
    EXPECT_EQ(downloading->read(2048), archive);
    // Two words 0xCACA follow the last chunk; they must be read before the next broadcast can be
    // read from this connection.
    EXPECT_EQ(downloading->readWord(), 0xCACA);
    EXPECT_EQ(downloading->readWord(), 0xCACA);
    EXPECT_FALSE(context_.clients.paused());
    // The address is none of the 1 to 20 used during the download, so a block held back and
    // delivered late would be noticed here.
    EXPECT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 1, 5000));
    EXPECT_EQ(readBlock(*downloading).address, 5000) << "its first broadcast after its download";
    EXPECT_EQ(readBlock(*listener).address, 5000);
}

TEST_F(BroadcastTest, BlocksOutsideTheImagesAreNotSent)
{
    auto client = registeredClient();
    struct Case {
        const char *name;
        bool bits;
        int areaAndCount;
        int address;
    };
    // A block is refused when any part of it is outside: two words from 65100 would need 65101,
    // and two bits from 10000 would need 10001.
    const Case cases[] = {
        {"word area 16", false, 16 + 256, 0},
        {"words past address 65100", false, 0 + 256 * 2, 65100},
        {"bits past the server's 10001", true, 0 + 256 * 2, 10000},
        {"negative address", false, 0 + 256, -1},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(c.bits ? broadcaster_.Single_B_Register(c.areaAndCount, c.address)
                            : broadcaster_.Single_W_Register(c.areaAndCount, c.address))
            << c.name;
    // 64846 + 255 - 1 = 65100, so this block ends exactly on the last register.
    EXPECT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 255, 64846)) << "255 registers up to the last one";
    // This is the first frame the client reads, so its 255 values also show that none of the
    // refused blocks was sent.
    EXPECT_EQ(readBlock(*client).values.size(), 255u);
}

TEST_F(BroadcastTest, PortFailureReachesTheRegisteredClients)
{
    auto client = registeredClient();
    broadcaster_.sendPortOpenFailed(3);
    EXPECT_EQ(client->readWord(), 0xDBDB);
    EXPECT_EQ(client->readWord(), 3);
    // The last word is the XOR of the words before it.
    EXPECT_EQ(client->readWord(), 3 ^ 0xDBDB);
}

TEST_F(BroadcastTest, AWriteGivenUpReachesTheRegisteredClientsWithItsBlockAndOutcome)
{
    auto client = registeredClient();
    broadcaster_.sendWriteGivenUp(true, 9, 65535, 1, true);
    // The marker comes first, then the five arguments in their order, with true sent as 1. The
    // check word is the XOR of all six: 0xDCDC with 1, 9, 65535, 1 and 1 gives 0x232B.
    const uint16_t expected[] = {0xDCDC, 1, 9, 65535, 1, 1};
    uint16_t check = 0;
    for (uint16_t word : expected) {
        EXPECT_EQ(client->readWord(), word);
        check ^= word;
    }
    EXPECT_EQ(client->readWord(), check);
}

} // namespace

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

TEST_F(BroadcastTest, NoBroadcastLandsInsideAClientsOwnDownload)
{
    // Two chunks, so that the download can stand still between them while broadcasts go out.
    QByteArray archive(2048 * 2, 'a');
    writeFile(platform::programFolder() + "Taverlin.vn6", archive);
    context_.offeredFiles.setArchive(platform::programFolder() + "Taverlin.vn6");
    auto slow = connectClient();
    const DownloadResult firstChunk = downloadProject(*slow, true, 1);   // stops after one chunk
    ASSERT_TRUE(firstChunk.fault.isEmpty());
    auto quick = registeredClient();   // its own pause ended with its download; the slow one's goes on
    ASSERT_TRUE(context_.clients.paused());

    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 2, 10));
    EXPECT_EQ(readBlock(*quick).address, 10);
    EXPECT_TRUE(slow->silent()) << "the client still downloading gets nothing between its chunks";
    // Nor past the pause's drop limit: a block between two chunks would land inside the file.
    for (int i = 0; i <= ClientTable::kDropLimit + 1; ++i) {
        ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 2, 10));
        ASSERT_EQ(readBlock(*quick).address, 10);   // one at a time, each a send of its own
    }
    EXPECT_TRUE(slow->silent()) << "past the drop limit too";

    // The rest of its file arrives whole.
    slow->send(bytesOf(lf::encode(lf::MsgChunkRequest{2048})));
    // A frame sent in between would shift these bytes and break the comparison.
    EXPECT_EQ(slow->read(2048), archive.right(2048));
    EXPECT_EQ(slow->readWord(), 0xCACA);
    EXPECT_EQ(slow->readWord(), 0xCACA);
    // Address 20 instead of 10 tells this block from the ones withheld during the download.
    ASSERT_TRUE(broadcaster_.Single_W_Register(0 + 256 * 2, 20));
    EXPECT_EQ(readBlock(*slow).address, 20) << "after its download it hears the broadcasts";
}

} // namespace

/*
 * Checks the server's bookkeeping without starting a server: the table of registered clients, the
 * list of files offered for download and the rule for which peers are accepted. The table keeps
 * entries by connection id, an announcement that outlives its entry, and for a client a broadcast
 * pause with a drop count. passBroadcast() both answers whether a broadcast goes out and moves
 * that count on, so in the pause tests the order and number of the calls are part of the check.
 */
#include "comm_server/server_core/client_table.h"
#include "comm_server/server_core/offered_files.h"
#include "comm_server/server_core/peer_policy.h"

#include <gtest/gtest.h>

namespace {

using namespace merlo;

const QDateTime kTime(QDate(2024, 5, 1), QTime(12, 0));

TEST(ClientTable, NamesByIndexAndRemovalMovesTheLastEntry)
{
    ClientTable table;
    ASSERT_TRUE(table.add(10, "127.0.0.1", 5000, kTime));
    ASSERT_TRUE(table.add(11, "127.0.0.1", 5001, kTime));
    ASSERT_TRUE(table.add(12, "127.0.0.1", 5002, kTime));
    EXPECT_FALSE(table.add(11, "127.0.0.1", 5001, kTime)) << "a second download keeps the entry";
    EXPECT_EQ(table.size(), 3);

    const auto removed = table.remove(10);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->name, "Client-0");
    const auto entries = table.entries();
    ASSERT_EQ(entries.size(), 2u);
    // Entry 0 was removed and entry 2 moved into the gap, so positions change while a name, once
    // given, stays.
    EXPECT_EQ(entries[0].connection, 12u) << "the last entry took the removed one's place";
    EXPECT_EQ(entries[0].name, "Client-2");
    EXPECT_FALSE(table.remove(10)) << "an unregistered connection removes nothing";

    // Two entries are left, so this one gets index 2 and the name Client-2, which connection 12
    // still bears. Names can repeat; the connection id tells entries apart.
    const auto next = table.add(13, "127.0.0.1", 5003, kTime);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "Client-2") << "named by the index it gets";
}

TEST(ClientTable, SoleClientIsTheOneEntryItself)
{
    ClientTable table;
    EXPECT_FALSE(table.isSoleClient(1)) << "an empty table has no sole client";
    table.add(1, "127.0.0.1", 1, kTime);
    EXPECT_TRUE(table.isSoleClient(1));
    EXPECT_FALSE(table.isSoleClient(2)) << "an unregistered sender beside one client is not it";
    table.add(2, "127.0.0.1", 2, kTime);
    EXPECT_FALSE(table.isSoleClient(1));
}

TEST(ClientTable, AnnouncementIsTheRegistrationAndIsTakenOnce)
{
    ClientTable table;
    table.add(7, "10.0.0.5", 4242, kTime);
    table.remove(7);
    // Fetched after remove() on purpose: the announcement must not go with the entry.
    const auto entry = table.takeAnnouncement(7);
    ASSERT_TRUE(entry) << "the lines can still be written after the client left";
    EXPECT_EQ(entry->peerIp, "10.0.0.5");
    EXPECT_EQ(entry->peerPort, 4242);
    EXPECT_FALSE(table.takeAnnouncement(7));
}

TEST(ClientTable, ThousandAndFirstDroppedBroadcastEndsThePause)
{
    ClientTable table;
    constexpr ConnectionId kOther = 2;
    table.add(1, "127.0.0.1", 1000, QDateTime());
    table.add(kOther, "127.0.0.1", 1001, QDateTime());
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Send);
    // From here client 1's drops are counted: 1000 of them leave the pause on, and the 1001st is
    // dropped as well and ends it.
    table.beginPause(1);
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(table.passBroadcast(1), BroadcastGate::Drop) << i;
        ASSERT_EQ(table.passBroadcast(kOther), BroadcastGate::Send) << i << ": another client's download pauses it not";
    }
    EXPECT_TRUE(table.paused(1));
    EXPECT_FALSE(table.paused(kOther));
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Drop) << "the 1001st is dropped too";
    EXPECT_FALSE(table.paused(1));
    EXPECT_FALSE(table.paused());
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Send);
    // beginPause() leaves the drop count as it is. The count is already past the limit, so the
    // first drop ends this pause too. endPause() sets it back to 0.
    table.beginPause(1);
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Drop) << "a download begun again after the limit";
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Send) << "drops one broadcast, not another thousand";
    table.endPause(1);
    EXPECT_EQ(table.droppedCount(1), 0) << "a finished download lets the next one count afresh";
    table.beginPause(1);
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Drop);
    table.endPause(1);
    EXPECT_EQ(table.passBroadcast(1), BroadcastGate::Send);
    table.beginPause(3);
    EXPECT_FALSE(table.paused()) << "a connection that has not registered has no pause";
    table.beginPause(1);
    table.remove(1);
    EXPECT_FALSE(table.paused()) << "a client removed takes its pause along";
}

// A client that restarts its download every little while, or drops and reconnects, must not keep
// the others' broadcasts paused at all, nor its own beyond the drop limit and one per restart
// between two finished downloads.
TEST(ClientTable, RestartedDownloadsDoNotStarveTheOthers)
{
    const struct {
        const char *name;
        bool reconnects;   // the restarting client's download is cut off each time
    } cases[] = {{"start code again and again", false}, {"dropped and reconnected", true}};
    for (const auto &c : cases) {
        ClientTable table;
        table.add(1, "127.0.0.1", 1000, QDateTime());
        table.add(2, "127.0.0.1", 1001, QDateTime());
        int sentToOther = 0;
        int sentToItself = 0;
        constexpr int kRestarts = 200;
        for (int restart = 0; restart < kRestarts; ++restart) {
            table.beginPause(1);
            for (int i = 0; i < 50; ++i) {
                sentToOther += table.passBroadcast(2) == BroadcastGate::Send ? 1 : 0;
                sentToItself += table.passBroadcast(1) == BroadcastGate::Send ? 1 : 0;
            }
            // abandonPause() has to end the pause but keep the drop count. If it cleared the
            // count, each restart could drop all 50 broadcasts again and the client would get
            // none.
            if (c.reconnects)
                table.abandonPause(1);
        }
        EXPECT_EQ(sentToOther, kRestarts * 50) << c.name;
        // With a limit of 1000, the first 20 restarts drop 50 each, the 21st drops one and so do
        // the 179 after it: 1180 dropped, 8820 of 10,000 sent. The bound asks for at least 8600.
        EXPECT_GE(sentToItself, kRestarts * 50 - ClientTable::kDropLimit - 2 * kRestarts) << c.name;
    }
}

TEST(OfferedFiles, EachFileOnce)
{
    OfferedFiles files;
    files.setArchive("/r/program/Taverlin.vn6");
    EXPECT_TRUE(files.append("/r/data/Link1.Dat"));
    EXPECT_TRUE(files.append("/r/data/Link2.Dat"));
    EXPECT_FALSE(files.append("/r/data/Link1.Dat")) << "a reload does not offer it twice";
    // The doubled slash has to be evened out before paths are compared, or one file would be
    // offered twice.
    EXPECT_FALSE(files.append("/r/data//Link2.Dat")) << "the same file written another way";
    EXPECT_EQ(files.files(), (QStringList{"/r/program/Taverlin.vn6", "/r/data/Link1.Dat", "/r/data/Link2.Dat"}));
}

TEST(PeerPolicy, LoopbackAndListedPeersOnly)
{
    struct Case {
        const char *name;
        const char *setting;
        const char *peer;
        bool accepted;
    };
    const Case cases[] = {
        {"IPv4 loopback", "", "127.0.0.1", true},
        {"anywhere in 127/8", "", "127.4.5.6", true},
        {"IPv6 loopback", "", "::1", true},
        {"loopback through a dual-stack socket", "", "::ffff:127.0.0.1", true},
        {"other host without a setting", "", "192.168.1.20", false},
        {"listed address", "192.168.1.20", "192.168.1.20", true},
        {"listed address, mapped peer", "192.168.1.20", "::ffff:192.168.1.20", true},
        {"neighbour of a listed address", "192.168.1.20", "192.168.1.21", false},
        {"inside a listed subnet", "10.0.0.0/8; 192.168.1.20", "10.200.3.4", true},
        {"list with blanks and commas", " 172.16.0.9 ,192.168.1.20 ", "172.16.0.9", true},
        {"unreadable entries allow nothing", "all, *", "192.168.1.20", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PeerPolicy::fromSetting(c.setting).accepts(QHostAddress(QString(c.peer))), c.accepted) << c.name;
    EXPECT_EQ(PeerPolicy::fromSetting("all, 10.0.0.1, *").unreadableEntries(), (QStringList{"all", "*"}));
    EXPECT_EQ(peerAddressText(QHostAddress("::ffff:10.1.2.3")), "10.1.2.3");
}

} // namespace

/*
 * Checks how register writes wait for a link's poller, from the call that queues them to the order
 * in which they are taken. The area picks the link and the write code; a repeat may take over a
 * waiting entry, and at 30 entries something has to give way. The tests queue through
 * LinkWriteQueues, then look at a copy of one link's queue or drain it with takeNext, while a few
 * drive a bare WriteQueue with push. The later tests also give each write a client number, which
 * decides whose entry is lost when the queue is full.
 */
#include "comm_server/server_core/write_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using namespace merlo;

// Returns a copy, so a test can drain it with takeNext while the queue inside LinkWriteQueues
// stays as it was.
WriteQueue queueOf(LinkWriteQueues &queues, int link)
{
    return queues.link(link).copy();
}

TEST(WriteQueue, WordWritesGoToTheirLinkWithTheAreaCode)
{
    struct Case {
        const char *name;
        int area;
        int link;           // 0: queued nowhere
        uint8_t code;
    };
    // Link 2 repeats link 1's areas eight higher: area 11 gets code 103 as area 3 does, and area 9
    // is the server's own as area 1 is. Area 16 lies just past the last one.
    const Case cases[] = {
        {"area 0", 0, 1, 16},          {"area 2", 2, 1, 102},         {"area 3", 3, 1, 103},
        {"link 2 area 8", 8, 2, 16},   {"link 2 area 11", 11, 2, 103},
        {"server's own area 1", 1, 0, 0}, {"server's own area 9", 9, 0, 0},
        {"area 5 has no write code", 5, 0, 0}, {"area 16 is no area", 16, 0, 0},
    };
    for (const Case &c : cases) {
        LinkWriteQueues queues;
        const uint16_t values[] = {1, 2, 3};
        EXPECT_EQ(queues.queueWordWrite(c.area, 500, values), c.link ? 1 : 0) << c.name;
        // Both links are looked at in every case, so a write that lands on the wrong link, or on
        // both, fails too.
        for (int link : {1, 2}) {
            const WriteQueue q = queueOf(queues, link);
            ASSERT_EQ(q.length, link == c.link ? 1 : 0) << c.name << " link " << link;
            if (link == c.link) {
                EXPECT_EQ(q.entries[0].code, c.code) << c.name;
                EXPECT_EQ(q.entries[0].address, 500) << c.name;
                EXPECT_EQ(q.entries[0].count, 3) << c.name;
                EXPECT_EQ(q.entries[0].data[2], 3) << c.name;
            }
        }
    }
}

TEST(WriteQueue, BitWritesCarryOneValue)
{
    LinkWriteQueues queues;
    // The arguments are area, address, count and value. Area 4 belongs to link 1 and area 9 to
    // link 2, so the two writes end up in different queues.
    EXPECT_TRUE(queues.queueBitWrite(4, 77, 5, 1));
    EXPECT_TRUE(queues.queueBitWrite(9, 3, 1, 0));
    EXPECT_FALSE(queues.queueBitWrite(6, 3, 1, 1)) << "bit area 6 has no write code";
    const WriteQueue q1 = queueOf(queues, 1);
    ASSERT_EQ(q1.length, 1);
    EXPECT_EQ(q1.entries[0].kind, WriteKind::Bit);
    EXPECT_EQ(q1.entries[0].code, 111);
    EXPECT_EQ(q1.entries[0].count, 5) << "the count travels, one bit is written";
    EXPECT_EQ(q1.entries[0].data[0], 1);
    EXPECT_EQ(queueOf(queues, 2).entries[0].code, 108);
}

TEST(WriteQueue, ThirtyFirstWriteReplacesTheThirtieth)
{
    LinkWriteQueues queues;
    // Thirty-one different addresses, so none can merge with a waiting write. Write 31 lands in
    // entries[29] over write 30, and entries[28] still holds address 29.
    for (uint16_t i = 1; i <= 31; ++i)
        queues.queueWordWrite(0, i, std::vector<uint16_t>{i});
    const WriteQueue q = queueOf(queues, 1);
    EXPECT_EQ(q.length, 30);
    EXPECT_EQ(q.entries[28].address, 29);
    EXPECT_EQ(q.entries[29].address, 31);
}

// A full queue drops no newer value silently: a write of the registers the newest waiting write
// to them writes takes over its values, and any other drop names the write it cost.
TEST(WriteQueue, FullQueueKeepsTheNewestValueOrTellsWhichWriteItDropped)
{
    struct Case {
        const char *name;
        uint16_t lastAddress;   // of the 30th waiting write; 1..29 go to 1..29
        uint16_t newAddress;
        uint16_t dropped;       // address of the write dropped, 0 for none
        uint16_t valueAtLast;   // what the last entry holds afterwards
        uint8_t length = 30;
    };
    // The 30th write carries the value 30 and the new one 99. In the second case 99 goes into the
    // fifth entry, so the last entry still holds 30. In the fourth case the 30th write already
    // merged into the fifth entry, so only 29 entries wait and the last is address 29 with its own
    // value.
    const Case cases[] = {
        {"same registers as the 30th", 30, 30, 0, 99},
        {"same registers as an earlier one, none after it", 31, 5, 0, 30},
        {"another register", 30, 77, 30, 99},
        {"a repeat took the first one's place before the queue was full, and takes the value", 5, 5, 0, 29, 29},
    };
    for (const Case &c : cases) {
        LinkWriteQueues queues;
        std::vector<WriteEntry> dropped;
        for (uint16_t i = 1; i <= 29; ++i)
            queues.queueWordWrite(0, i, std::vector<uint16_t>{i}, nullptr, &dropped);
        queues.queueWordWrite(0, c.lastAddress, std::vector<uint16_t>{30}, nullptr, &dropped);
        queues.queueWordWrite(0, c.newAddress, std::vector<uint16_t>{99}, nullptr, &dropped);
        const WriteQueue q = queueOf(queues, 1);
        EXPECT_EQ(q.length, c.length) << c.name;
        EXPECT_EQ(q.entries[c.length - 1u].data[0], c.valueAtLast) << c.name;
        if (c.dropped == 0) {
            EXPECT_TRUE(dropped.empty()) << c.name;
            const auto kept = std::ranges::count_if(q.entries, [&](const WriteEntry &e) {
                return e.address == c.newAddress && e.data[0] == 99;
            });
            EXPECT_EQ(kept, 1) << c.name << ": the newest value waits once";
        } else {
            // Exactly one drop is reported, and it names the write that was lost, address 30, not
            // the new write to 77 that took its entry.
            ASSERT_EQ(dropped.size(), 1u) << c.name;
            EXPECT_EQ(dropped[0].address, c.dropped) << c.name;
        }
    }
}

TEST(WriteQueue, WriteIntoAFullQueueOfSentEntriesIsStillSent)
{
    struct Case {
        const char *name;
        int sentBefore;
        std::vector<uint16_t> sentAfter;   // addresses the poller sends after the new write
    };
    // Entries already sent still fill the array but need not be kept. With 28 of 30 sent, the new
    // write must use their room: 29 and 30 are still waiting and have to go out before 99.
    const Case cases[] = {
        {"all 30 sent", 30, {99}},
        {"28 sent", 28, {29, 30, 99}},
    };
    for (const Case &c : cases) {
        WriteQueue q;
        for (uint16_t i = 1; i <= 30; ++i)
            q.push(WriteEntry{WriteKind::Word, i, 1, 16, {}});
        for (int i = 0; i < c.sentBefore; ++i)
            q.takeNext();
        q.push(WriteEntry{WriteKind::Word, 99, 1, 16, {}});
        std::vector<uint16_t> sent;
        while (auto e = q.takeNext())
            sent.push_back(e->address);
        EXPECT_EQ(sent, c.sentAfter) << c.name;
    }
}

TEST(WriteQueue, LongWriteIsQueuedAsConsecutiveEntries)
{
    LinkWriteQueues queues;
    std::vector<uint16_t> values(127);
    std::iota(values.begin(), values.end(), uint16_t{0});
    // An entry holds at most 100 words, so 127 words from address 1000 become 100 at 1000 and 27
    // at 1100. The return value is the number of entries queued. The last word, 126, sits at index
    // 26 of the second entry.
    EXPECT_EQ(queues.queueWordWrite(2, 1000, values), 2);
    const WriteQueue q = queueOf(queues, 1);
    ASSERT_EQ(q.length, 2);
    EXPECT_EQ(q.entries[0].count, 100);
    EXPECT_EQ(q.entries[1].address, 1100);
    EXPECT_EQ(q.entries[1].count, 27);
    EXPECT_EQ(q.entries[1].data[26], 126);
}

TEST(WriteQueue, PollerTakesEntriesInOrderThenEmptiesTheQueue)
{
    WriteQueue q;
    q.push(WriteEntry{WriteKind::Word, 1, 1, 16, {}});
    q.push(WriteEntry{WriteKind::Bit, 2, 1, 5, {}});
    EXPECT_EQ(q.takeNext()->address, 1);
    EXPECT_EQ(q.takeNext()->address, 2);
    // The call that finds nothing left to take returns empty and leaves length and position at 0,
    // so the next push starts at the front again.
    EXPECT_FALSE(q.takeNext());
    EXPECT_EQ(q.length, 0);
    EXPECT_EQ(q.position, 0);
}

} // namespace

namespace {

using namespace merlo;

// Serves both as a write to queue and as an entry expected back from the poller, so the input and
// the expected order can be written the same way.
struct Write {
    std::uint64_t client;
    uint16_t address;
    uint16_t value;
};

// With distinct set, write i goes to register 1000 + i; otherwise all go to 1000. The value is i
// in both cases, so 50 writes to one register must leave 49 as the newest value.
std::vector<Write> floodOf(std::uint64_t client, int writes, bool distinct)
{
    std::vector<Write> flood;
    for (int i = 0; i < writes; ++i)
        flood.push_back({client, static_cast<uint16_t>(distinct ? 1000 + i : 1000), static_cast<uint16_t>(i)});
    return flood;
}

std::vector<Write> joined(std::initializer_list<std::vector<Write>> parts)
{
    std::vector<Write> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A client that writes without pause cannot push another client's write out of the 30 entries:
// repeating a register costs it no room, and a full queue takes the room from whoever holds most.
TEST(WriteQueue, FloodingClientCostsAnotherClientNoWrite)
{
    struct Case {
        const char *name;
        std::vector<Write> writes;
        std::vector<Write> sent;   // what the poller sends afterwards, in order
        std::vector<uint16_t> dropped;   // addresses of the writes told as dropped
    };
    const std::vector<Write> good{{2, 1, 11}, {2, 2, 12}, {2, 3, 13}};
    // Forty registers fill the queue with 1000 to 1029, then each further one replaces the flood's
    // newest, leaving 1000 to 1028 and 1039. The good client's two writes then take the room of
    // 1039 and 1028, so 28 flood entries remain ahead of them.
    std::vector<Write> floodThenGoodSent = floodOf(1, 28, true);
    floodThenGoodSent.insert(floodThenGoodSent.end(), {{2, 1, 11}, {2, 2, 12}});
    // Thirty clients with one entry each fill the queue with nobody holding more than another, so
    // a newcomer has no larger holder to take room from.
    std::vector<Write> thirtyClients;
    for (uint16_t c = 0; c < 30; ++c)
        thirtyClients.push_back({100u + c, c, c});
    const Case cases[] = {
        {"one register again and again beside a good client's three",
         joined({floodOf(1, 50, false), {good[0]}, floodOf(1, 50, false), {good[1], good[2]}, floodOf(1, 50, false)}),
         {{1, 1000, 49}, {2, 1, 11}, {2, 2, 12}, {2, 3, 13}},
         {}},
        {"forty registers, then a good client's two",
         joined({floodOf(1, 40, true), {good[0], good[1]}}),
         floodThenGoodSent,
         {1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1028}},
        {"a good client's write first, then forty registers",
         joined({{good[0]}, floodOf(1, 40, true)}),
         [] {
             // The good write holds one entry, so the flood gets 29, 1000 to 1028. From 1029 on it
             // replaces its own newest entry, which ends as 1039 with value 39.
             std::vector<Write> s{{2, 1, 11}};
             auto flood = floodOf(1, 28, true);
             s.insert(s.end(), flood.begin(), flood.end());
             s.push_back({1, 1039, 39});
             return s;
         }(),
         {1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038}},
        {"a 31st client finds thirty clients' writes: its own is refused",
         joined({thirtyClients, {{200, 77, 7}}}),
         thirtyClients,
         {77}},
    };
    for (const Case &c : cases) {
        LinkWriteQueues queues;
        std::vector<WriteEntry> dropped;
        for (const Write &w : c.writes)
            queues.queueWordWrite(0, w.address, std::vector<uint16_t>{w.value}, nullptr, &dropped, w.client);
        // The order of the drops is compared as well as the set: 1039 before 1028 shows that the
        // flood loses its newest waiting write first.
        std::vector<uint16_t> droppedAt;
        for (const WriteEntry &e : dropped)
            droppedAt.push_back(e.address);
        EXPECT_EQ(droppedAt, c.dropped) << c.name;
        WriteQueue q = queueOf(queues, 1);
        std::vector<Write> sent;
        while (auto e = q.takeNext())
            sent.push_back({e->client, e->address, e->data[0]});
        ASSERT_EQ(sent.size(), c.sent.size()) << c.name;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].client, c.sent[i].client) << c.name << " #" << i;
            EXPECT_EQ(sent[i].address, c.sent[i].address) << c.name << " #" << i;
            EXPECT_EQ(sent[i].value, c.sent[i].value) << c.name << " #" << i;
        }
    }
}

// A repeated write takes the place of the waiting one, so the registers are written in the order
// they were first asked for, and a write of registers that a later waiting write touches is not
// moved ahead of it.
TEST(WriteQueue, RepeatedWriteKeepsItsPlaceUnlessAnOverlappingWriteCameBetween)
{
    LinkWriteQueues queues;
    queues.queueWordWrite(0, 5, std::vector<uint16_t>{1}, nullptr, nullptr, 1);
    queues.queueWordWrite(0, 6, std::vector<uint16_t>{2}, nullptr, nullptr, 2);
    // Nothing between touches register 5, so 3 goes into the first entry, ahead of the write to 6.
    queues.queueWordWrite(0, 5, std::vector<uint16_t>{3}, nullptr, nullptr, 1);
    queues.queueWordWrite(0, 9, std::vector<uint16_t>{4}, nullptr, nullptr, 1);
    // Two words from address 8 also cover register 9. The later 6 for register 9 must therefore
    // queue behind them; put in the place of the 4, it would be overwritten by 5.
    queues.queueWordWrite(0, 8, std::vector<uint16_t>{5, 5}, nullptr, nullptr, 2);
    queues.queueWordWrite(0, 9, std::vector<uint16_t>{6}, nullptr, nullptr, 1);
    queues.queueBitWrite(0, 9, 1, 1, nullptr, nullptr, 1);
    // A bit write at address 9 does not merge with the word writes at 9, but it does replace the
    // waiting bit write of another client, so a single {9, 0} ends the list.
    queues.queueBitWrite(0, 9, 1, 0, nullptr, nullptr, 2);
    WriteQueue q = queueOf(queues, 1);
    std::vector<std::pair<uint16_t, uint16_t>> sent;
    while (auto e = q.takeNext())
        sent.emplace_back(e->address, e->data[0]);
    const std::vector<std::pair<uint16_t, uint16_t>> expected{{5, 3}, {6, 2}, {9, 4}, {8, 5}, {9, 6}, {9, 0}};
    EXPECT_EQ(sent, expected);
}

} // namespace

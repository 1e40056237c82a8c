/*
 * Sends frames over loopback connections to a running server and checks what comes of them: queued
 * PLC writes, stored settings, window messages and log lines. A test gets a client that has
 * finished a download from registeredClient(), or a bare connection from connectClient(), and
 * sends encoded frames through it. The server handles them while the test goes on, so a test first
 * waits for a log line, a message or a count and then reads context_, recorder_, meters_ and log_.
 * Where nothing should happen, settle() or a later frame on the same connection marks the point at
 * which to look.
 */
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"
#include "session_fixture.h"

namespace {

using namespace merlo;
using namespace server_test;
namespace lf = link_frames;

// Offsets count from the start of the frame, whose first two bytes are not part of header, so
// offset 12 lands in header[10]. An offset below 2 would turn into a huge index. The link 1 port
// travels in a field of its own.
std::vector<uint8_t> headerFrame(std::initializer_list<std::pair<int, uint8_t>> bytes, uint16_t link1Port = 0)
{
    lf::MsgProjectHeader frame;
    for (const auto &[offset, value] : bytes)
        frame.header[static_cast<std::size_t>(offset - 2)] = value;
    frame.link1Port = link1Port;
    return bytesOf(lf::encode(frame));
}

class ClientFramesTest : public SessionTest {};

TEST_F(ClientFramesTest, WriteToAnAreaWithoutWriteCodeIsDroppedWithALogLine)
{
    auto client = registeredClient();
    client->send(bytesOf(*lf::encode(lf::MsgRegisterBlock{5, 10, {1}})));
    client->send(bytesOf(*lf::encode(lf::MsgRegisterBlock{13, 10, {1}})));
    // Each log line shows that its frame was handled, so the empty queues below mean refused
    // writes and not writes still on their way.
    EXPECT_TRUE(waitForLog("Drop from 127.0.0.1: word area 5 has no PLC write code"));
    EXPECT_TRUE(waitForLog("Drop from 127.0.0.1: word area 13 has no PLC write code"));
    EXPECT_EQ(context_.writeQueues.link(1).copy().length, 0);
    EXPECT_EQ(context_.writeQueues.link(2).copy().length, 0);
}

TEST_F(ClientFramesTest, WritesReachTheirLinkQueueAndAreaOneReachesNoPlc)
{
    auto client = registeredClient();
    client->send(bytesOf(*lf::encode(lf::MsgRegisterBlock{0, 100, {1234, 5}})));
    client->send(bytesOf(*lf::encode(lf::MsgRegisterBlock{8, 7, {9}})));
    client->send(bytesOf(*lf::encode(lf::MsgRegisterBlock{1, 6680, {1}})));
    // All three writes are counted here, whichever queue they go to. The area 1 write was sent
    // last, so by now the two before it have been handled too.
    ASSERT_TRUE(waitFor([&] { return meters_.count() == 3; }));
    {
        const std::lock_guard lock(meters_.mutex);
        EXPECT_EQ(meters_.writes[2].area, 1) << "every write goes to the instrument settings, copy flag set";
        EXPECT_TRUE(meters_.writes[2].copy);
    }
    // Not const, because takeNext() below takes the entry out. It does so from this copy, not from
    // the queue in context_.
    WriteQueue link1 = context_.writeQueues.link(1).copy();
    const WriteQueue link2 = context_.writeQueues.link(2).copy();
    ASSERT_EQ(link1.length, 1) << "area 1 queued nothing";
    EXPECT_EQ(link2.length, 1);
    EXPECT_EQ(link2.entries[0].address, 7);
    EXPECT_EQ(context_.words.read(0, 100), 1234) << "link 1 writes show in the server's image";
    EXPECT_EQ(context_.words.read(8, 7), 0) << "link 2's image shows only what its PLC replies";
    EXPECT_EQ(context_.words.read(1, 6680), 0);

    // What a poller step does with the entry: the simulated PLC gets the write.
    outside::SimulatedPlc plc;
    // The driver opens its link through this function, which holds plc by reference, so plc has to
    // be declared first and outlive the driver.
    outside::PlcDriver driver([&](int, const outside::LinkSettings &s) { return plc.open(s); });
    driver.init(nullptr, nullptr);
    ASSERT_EQ(driver.link(1).linkInitialize(1, 6, 0, 0, 3, 0), 1);
    const auto entry = link1.takeNext();
    ASSERT_TRUE(entry);
    driver.link(1).writeWords(entry->data.data(), entry->address, entry->count, entry->code);
    EXPECT_EQ(plc.words(0, 0, 100, 2), (std::vector<uint16_t>{1234, 5}));
}

TEST_F(ClientFramesTest, BitWriteTravelsToTheWindowWithItsValue)
{
    auto client = registeredClient();
    client->send(bytesOf(*lf::encode(lf::MsgBitBlock{2, 4711, {1}})));
    client->send(bytesOf(*lf::encode(lf::MsgBitBlock{3, 5, {}})));
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_BITWRITE) == 1; }));
    const auto it = std::ranges::find_if(recorder_.posted, [](const Posted &p) { return p.message == WM_BITWRITE; });
    // The low word is 2 + 256 = 258, with the area in its lower byte. The mask cuts off the
    // connection, which the test does not fix.
    EXPECT_EQ(it->wParam & 0xFFFF, 2 + 256 * 1) << "above them the writing connection";
    EXPECT_EQ(it->lParam, 4711 + 65536 * 1);
    EXPECT_TRUE(waitForLog("Drop from 127.0.0.1: bit block without a bit"));
}

TEST_F(ClientFramesTest, HeaderIsAppliedOnlyWhileTheSenderIsTheOneClient)
{
    // Later checks lean on these values: the 19 at offset 12 is link 1's protocol, the 1 at offset
    // 60 puts link 2 in use, and port 5 becomes links[0].com.
    const auto typical = headerFrame({{6, 7}, {8, 25}, {12, 19}, {56, 3}, {59, 22}, {60, 1}, {71, 1}, {72, 20}, {73, 10}}, 5);
    auto stranger = connectClient();
    stranger->send(typical);
    settle();
    EXPECT_EQ(recorder_.count(WM_LINK1OPEN), 0) << "nobody is registered";

    auto first = registeredClient();
    // One client is registered by now, so a check of the table's size alone would let this header
    // through. The sender has to be that client.
    stranger->send(headerFrame({{12, 3}}));
    settle();
    EXPECT_EQ(recorder_.count(WM_LINK1OPEN), 0) << "an unregistered peer beside the one client";

    first->send(typical);
    // Link 2's message is waited for and link 1's is then expected at once, so link 1's has to be
    // posted first.
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_LINK2OPEN) == 1; }));
    EXPECT_EQ(recorder_.count(WM_LINK1OPEN), 1);
    const ServerHeader stored = context_.header.copy();
    EXPECT_EQ(stored.links[0].protocol, 19);
    EXPECT_EQ(stored.links[0].com, 5);
    EXPECT_EQ(stored.timeoutTicks[0], 50);
    EXPECT_TRUE(waitForLog("      >ExR_Unit = 2000"));
    EXPECT_TRUE(log_.contains("Link1_Overtime:250"));
    EXPECT_TRUE(log_.contains("Link2_Overtime:30"));

    auto second = registeredClient();
    second->send(headerFrame({{12, 3}}));
    first->send(headerFrame({{12, 4}}));
    settle();
    EXPECT_EQ(recorder_.count(WM_LINK1OPEN), 1) << "with two clients no header is applied";
    EXPECT_EQ(context_.header.copy().links[0].protocol, 19);

    second->close();
    // The first client must be alone again before it sends, or its header would be dropped because
    // of the second client and not because of protocol 40.
    ASSERT_TRUE(waitFor([&] { return context_.clients.size() == 1; }));
    first->send(headerFrame({{12, 40}}));
    EXPECT_TRUE(waitForLog("Drop from 127.0.0.1: project header, L1_Protocol 40"));
    EXPECT_EQ(context_.header.copy().links[0].protocol, 19) << "a header that does not fit changes nothing";
}

TEST_F(ClientFramesTest, ReadSchemeReplacesBothListsAndTellsTheLinksInUse)
{
    auto client = registeredClient();
    // An entry reads kind, area, address, length. Of the first two only the low byte counts: for
    // link 2, 0x100 becomes kind 0 and 0x302 becomes area 2.
    const lf::MsgReadScheme scheme{{{0, 0, 100, 5}, {1, 0, 10, 3}}, {{0x100, 0x302, 20, 2}}};
    client->send(bytesOf(*lf::encode(scheme)));
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_SCHEME1) == 1; }));
    const ReadSchemes stored = context_.readSchemes.copy();
    EXPECT_EQ(stored.link1, (std::vector<ReadSchemeEntry>{{0, 0, 100, 5}, {1, 0, 10, 3}}));
    EXPECT_EQ(stored.link2, (std::vector<ReadSchemeEntry>{{0, 2, 20, 2}})) << "the low bytes of kind and area";
    EXPECT_EQ(recorder_.count(WM_SCHEME2), 0) << "link 2 is not in use";

    // Offset 60 puts link 2 in use, which makes the next scheme post WM_SCHEME2. The header is
    // taken because its sender is the only client.
    client->send(headerFrame({{60, 1}}));
    client->send(bytesOf(*lf::encode(lf::MsgReadScheme{{{0, 2, 0, 1}}, {}})));
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_SCHEME2) == 1; }));
    EXPECT_EQ(context_.readSchemes.copy().link2.size(), 0u);

    // Blocks past the images are cut to them, and the rest of the scheme is kept.
    client->send(bytesOf(*lf::encode(lf::MsgReadScheme{{{0, 0, 65100, 2}, {1, 0, 10001, 1}, {0, 0, 7, 1}}, {}})));
    // Address 65100 is the last one in this image, so one of the two words asked for is left. The
    // log numbers entries from 1.
    EXPECT_TRUE(waitForLogStarting("Drop from 127.0.0.1: read scheme, link 1 entry 1: 0 0 65100 2 cut to length 1"));
    EXPECT_TRUE(waitForLogStarting("Drop from 127.0.0.1: read scheme, link 1 entry 2: 1 0 10001 1 left out"));
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_SCHEME1) == 3; }));
    EXPECT_EQ(context_.readSchemes.copy().link1, (std::vector<ReadSchemeEntry>{{0, 0, 65100, 1}, {0, 0, 7, 1}}));
}

TEST_F(ClientFramesTest, ReportsAndMessageIdsAreLoggedAndActedOn)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> frame;
        QStringList lines;
        int message;   // 0: none
    };
    // Two characters of three UTF-8 bytes each, a line break and six more characters: the logged
    // length counts bytes, 6 + 1 + 6 = 13, and the break is logged as a space.
    const std::string memo = "注意\nline 2";
    // Ids 0xFFFA to 0xFFFD are logged like id 42 but also post a message. The time pulse packs two
    // numbers into one word: 3 * 256 + 4 = 772 is logged as page 3, number 4.
    const Case cases[] = {
        {"screen report", bytesOf(lf::encode(lf::MsgScreenReport{5})), {"", "Page:5"}, 0},
        {"message id 42", bytesOf(lf::encode(lf::MsgSendMessageID{3, 42})), {"", "Page:3 Information ID:42"}, 0},
        {"instruments open", bytesOf(lf::encode(lf::MsgSendMessageID{3, 0xFFFA})), {"", "Page:3 Information ID:65530"}, WM_METERSOPEN},
        {"instruments close", bytesOf(lf::encode(lf::MsgSendMessageID{1, 0xFFFB})), {"", "Page:1 Information ID:65531"}, WM_METERSCLOSE},
        {"statistics clear", bytesOf(lf::encode(lf::MsgSendMessageID{1, 0xFFFC})), {"", "Page:1 Information ID:65532"}, WM_METERSCLEAR},
        {"reload retained files", bytesOf(lf::encode(lf::MsgSendMessageID{1, 0xFFFD})), {"", "Page:1 Information ID:65533"}, WM_RELOADDAT},
        {"time pulse", bytesOf(lf::encode(lf::MsgTimePulse{3 * 256 + 4, 10, 20})), {"", "时间脉冲:3页 第4个=10:20"}, 0},
        {"memo text as one line", bytesOf(*lf::encode(lf::MsgMemoText{2, memo})),
         {"", QString("MemoID:2Length:%1 ={").arg(memo.size()), "注意 line 2", "}"}, 0},
    };
    auto client = registeredClient();
    // Registration posts a message of its own. If it were not awaited here, it could land after
    // the first clear() and be counted against the first case.
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_NEWCLIENT) == 1; }));
    for (const Case &c : cases) {
        log_.clear();
        recorder_.posted.clear();
        client->send(c.frame);
        EXPECT_TRUE(waitFor([&] { return log_.size() >= c.lines.size(); })) << c.name;
        EXPECT_EQ(log_, c.lines) << c.name;
        settle(30);
        EXPECT_EQ(recorder_.posted.size(), c.message ? 1u : 0u) << c.name;
        if (c.message && !recorder_.posted.empty()) {
            EXPECT_EQ(recorder_.posted[0].message, c.message) << c.name;
        }
    }
}

TEST_F(ClientFramesTest, ExtensionSettingsReplaceTheStationList)
{
    auto client = registeredClient();
    lf::MsgExtendSettings settings;
    settings.bytes[14] = 1;                 // one station in use
    settings.bytes[16] = 9;                 // station 9
    settings.bytes[17] = 4;                 // 4 words
    settings.bytes[20] = 0x10;              // to word 16 of area 0
    client->send(bytesOf(lf::encode(settings)));
    ASSERT_TRUE(waitFor([&] { return context_.stations.copy().count == 1; }));
    EXPECT_EQ(context_.stations.copy().entries[0], (StationEntry{9, 4, 0, 16}));

    // Only the count changes, the station behind it is as before. The frame is refused as a whole
    // and the earlier list stays.
    settings.bytes[14] = 51;
    client->send(bytesOf(lf::encode(settings)));
    EXPECT_TRUE(waitForLog("Drop from 127.0.0.1: extension settings, station count 51"));
    EXPECT_EQ(context_.stations.copy().count, 1);
}

} // namespace

namespace {

// A connection that has sent no start code changes nothing that the clients rely on, and says
// so once; after its start code the same frames are taken.
TEST_F(ClientFramesTest, BeforeItsStartCodeAConnectionChangesNothing)
{
    lf::MsgExtendSettings settings;
    settings.bytes[14] = 1;   // one station in use
    settings.bytes[16] = 9;   // station 9
    settings.bytes[17] = 4;   // 4 words
    struct Case {
        const char *name;
        std::vector<uint8_t> frame;
    };
    const Case cases[] = {
        {"read scheme", bytesOf(*lf::encode(lf::MsgReadScheme{{{0, 0, 100, 5}}, {}}))},
        {"station list", bytesOf(lf::encode(settings))},
        {"register write", bytesOf(*lf::encode(lf::MsgRegisterBlock{0, 100, {1234}}))},
        {"bit write", bytesOf(*lf::encode(lf::MsgBitBlock{0, 7, {1}}))},
        {"instruments open", bytesOf(lf::encode(lf::MsgSendMessageID{3, 0xFFFA}))},
        {"memo text", bytesOf(*lf::encode(lf::MsgMemoText{2, "memo"}))},
        {"project header", headerFrame({{12, 14}})},
    };
    auto stranger = connectClient();
    for (const Case &c : cases)
        stranger->send(c.frame);
    // The screen report goes last and is still logged: once it is there, the frames before it
    // were handled.
    stranger->send(bytesOf(lf::encode(lf::MsgScreenReport{5})));
    ASSERT_TRUE(waitForLog("Page:5")) << log_.join('\n').toStdString();
    // Seven frames were dropped, yet the reason is logged once for the connection.
    EXPECT_EQ(log_.filter("not registered").size(), 1) << log_.join('\n').toStdString();
    EXPECT_TRUE(log_.contains("Drop from 127.0.0.1: not registered by a start code, its frames are not taken"));
    EXPECT_TRUE(context_.readSchemes.copy().link1.empty());
    EXPECT_EQ(context_.stations.copy().count, 0);
    EXPECT_EQ(context_.writeQueues.link(1).copy().length, 0);
    EXPECT_EQ(meters_.count(), 0);
    EXPECT_TRUE(log_.filter("MemoID").isEmpty());
    EXPECT_EQ(recorder_.count(WM_BITWRITE) + recorder_.count(WM_METERSOPEN) + recorder_.count(WM_SCHEME1)
                  + recorder_.count(WM_LINK1OPEN),
              0);

    const DownloadResult download = downloadProject(*stranger);
    ASSERT_TRUE(download.done) << download.fault.toStdString();
    for (const Case &c : cases)
        stranger->send(c.frame);
    ASSERT_TRUE(waitFor([&] { return recorder_.count(WM_SCHEME1) == 1 && context_.stations.copy().count == 1; }));
    EXPECT_TRUE(waitFor([&] { return recorder_.count(WM_BITWRITE) == 1 && recorder_.count(WM_METERSOPEN) == 1; }));
    // Exactly one, from the register write just sent: the write dropped before the start code is
    // not made up for after registration.
    EXPECT_TRUE(waitFor([&] { return meters_.count() == 1; }));
    EXPECT_EQ(log_.filter("not registered").size(), 1);
}

// A peer that sends one frame without end fills neither the log nor the server: the repeats are
// counted, and the count is shown with the line that ends them.
TEST_F(ClientFramesTest, AFloodOfOneFrameIsCountedNotLogged)
{
    constexpr int kFrames = 20000;
    // A registered client: a connection sending this much before its start code is closed.
    auto stranger = registeredClient();
    std::vector<uint8_t> flood;
    const std::vector<uint8_t> report = bytesOf(lf::encode(lf::MsgScreenReport{5}));
    for (int i = 0; i < kFrames; ++i)
        flood.insert(flood.end(), report.begin(), report.end());
    stranger->send(flood);
    stranger->send(bytesOf(lf::encode(lf::MsgScreenReport{6})));
    ASSERT_TRUE(waitForLog("Page:6", 20000));
    qint64 counted = 0;
    // The count may be spread over several lines, so they are summed. From "... 1,234 more" the
    // words and the comma are removed and 1234 is added.
    for (const QString &line : log_) {
        if (line.startsWith("... ") && line.endsWith(" more"))
            counted += QString(line).remove("... ").remove(" more").remove(',').toLongLong();
    }
    // Each report has to turn up either as a line or in a count. If one "Page:5" line is shown,
    // the counts must add up to 19,999.
    EXPECT_EQ(log_.count("Page:5") + counted, kFrames) << log_.join('\n').toStdString();
    EXPECT_LT(log_.size(), 100) << "lines for " << kFrames << " frames";
}

} // namespace

/*
 * Checks how stored server settings are decoded and when they are refused. A header is built from
 * known bytes and passed to applyHeader with the settings in force before it; the result holds
 * either the new settings or an error. The station list and the read schemes are checked the same
 * way, with values on both sides of their limits. The tests share no state: each builds its own
 * bytes.
 */
#include "comm_server/server_core/read_scheme.h"
#include "comm_server/server_core/server_header.h"
#include "comm_server/server_core/station_list.h"

#include <gtest/gtest.h>

namespace {

using namespace merlo;

// Header bytes 2..131 with a few set, by header offset.
struct HeaderBytes {
    // Bytes that a test does not set stay zero.
    std::array<uint8_t, kStoredHeaderBytes> bytes{};
    HeaderBytes &set(int offset, uint8_t value)
    {
        // Header byte 2 is stored at index 0, so an offset must lie in 2..131; a smaller one would
        // wrap to a huge index.
        bytes[static_cast<std::size_t>(offset - 2)] = value;
        return *this;
    }
};

HeaderBytes typicalHeader()
{
    HeaderBytes h;
    h.set(4, 12)                         // instruments in use
        .set(6, 7).set(7, 4).set(8, 25)  // link 1: station 7, "19200", 250 ms
        .set(9, 2).set(10, 2).set(11, 1).set(12, 19)
        .set(54, 9).set(55, 11).set(56, 3)
        .set(57, 0x21).set(58, 1).set(59, 22).set(60, 0x11)   // link 2 used
        .set(64, 0x10).set(65, 0x27).set(66, 50)              // L1_F_ID 10000, length 50
        .set(68, 0x20).set(69, 0x03).set(70, 8)               // L2_F_ID 800
        .set(71, 1).set(72, 20).set(73, 10)                   // extended mode, unit 2000
        .set(128, 5).set(130, 6);                             // COM6, COM7
    return h;
}

TEST(ServerHeader, LinkControlsComeFromTheirHeaderBytes)
{
    const auto h = applyHeader(typicalHeader().bytes, ServerHeader{});
    ASSERT_TRUE(h) << h.error().toStdString();
    EXPECT_EQ(h->links[0], (LinkControls{19, 5, 7, 4, 2, 2, 1, 10000, 50}));
    EXPECT_EQ(h->links[1], (LinkControls{22, 6, 9, 11, 1, 2, 1, 800, 8})) << "byte 57 holds parity low, data bits high";
    // The stored byte counts double ticks of 5 ms: 25 gives 50 ticks, logged as 250 ms, and 3
    // gives 6 ticks, logged as 30.
    EXPECT_EQ(h->timeoutTicks, (std::array<int, 2>{50, 6}));
    EXPECT_EQ(h->extended, (ExtendedIdMode{true, 20, 2000}));
    EXPECT_TRUE(h->link2Used());
    EXPECT_TRUE(h->instrumentsInUse());
    EXPECT_EQ(h->byte(131), 0);
    EXPECT_EQ(headerLogLines(*h), (QStringList{"Link1_Overtime:250", "Link2_Overtime:30", "", "IDMode:Extend",
                                               "      >ExSta_ID = 20", "      >ExR_Unit = 2000"}));
}

TEST(ServerHeader, HeadersThatDoNotFitChangeNothing)
{
    struct Case {
        const char *name;
        int offset;
        uint8_t value;
    };
    // Port codes start at zero, so 5 is COM6 and 8 is COM9. For byte 57 only the low digit
    // changes, to 3; the data bits in the high digit stay valid.
    const Case cases[] = {
        {"link 1 protocol past the list", 12, 26}, {"link 1 port COM9", 128, 8},
        {"link 1 baud past 921600", 7, 12},       {"link 1 parity 3", 9, 3},
        {"link 1 data bits 3", 10, 3},            {"link 1 stop bits 2", 11, 2},
        {"link 2 protocol past the list", 59, 30}, {"link 2 parity nibble 3", 57, 0x23},
        {"ExR_Unit past its table", 73, 16},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh typical header, so a refusal can only come from the one
        // byte changed.
        const auto h = applyHeader(typicalHeader().set(c.offset, c.value).bytes, ServerHeader{});
        EXPECT_FALSE(h) << c.name;
    }
}

TEST(ServerHeader, UnusedLink2AndNumberBoxes)
{
    HeaderBytes bytes = typicalHeader();
    // Protocol 200 and unit code 99 would be refused in use; here they must not make the whole
    // header fail.
    bytes.set(60, 0x10).set(59, 200).set(71, 0).set(73, 99)   // link 2 unused and garbage, no extended mode
        .set(64, 0xFF).set(65, 0xFF).set(66, 255);            // past both number boxes
    ServerHeader previous;
    previous.extended.unit = 300;
    const auto h = applyHeader(bytes.bytes, previous);
    ASSERT_TRUE(h) << h.error().toStdString();
    EXPECT_EQ(h->links[1], previous.links[1]) << "an unused link's garbage leaves its controls";
    // 0xFFFF is 65535, which is brought down to the box's maximum instead of being refused; the
    // length goes from 255 to 100 likewise.
    EXPECT_EQ(h->links[0].fixedAddress, 64900);
    EXPECT_EQ(h->links[0].fixedLength, 100);
    // With the mode off the station is still taken from byte 72, while the unit keeps the previous
    // 300.
    EXPECT_EQ(h->extended, (ExtendedIdMode{false, 20, 300}));
    EXPECT_EQ(headerLogLines(*h).size(), 2);
}

TEST(StationList, EntriesAndTheirChecks)
{
    std::array<uint8_t, kExtendSettingsBytes> bytes{};
    // Index 14 is file byte 206, so the array begins at file byte 192. Entries of six bytes start
    // at index 16: station, word count, then source and destination, low byte first.
    bytes[14] = 2;                                             // Extend.bin byte 206: two in use
    const uint8_t first[] = {3, 10, 0x34, 0x12, 0xE8, 0x03};   // station 3, 10 words, 0x1234 -> 1000
    const uint8_t second[] = {4, 0, 0, 0, 0, 0};
    std::copy(std::begin(first), std::end(first), bytes.begin() + 16);
    std::copy(std::begin(second), std::end(second), bytes.begin() + 22);
    bytes[16 + 6 * 49] = 77;                                  // entry 50, not in use
    const auto list = stationListFrom(bytes);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->entries[0], (StationEntry{3, 10, 0x1234, 1000}));
    EXPECT_EQ(list->entries[49].station, 77) << "all 50 entries are taken";

    auto tooMany = bytes;
    tooMany[14] = 51;
    EXPECT_FALSE(stationListFrom(tooMany));
    auto pastArea = bytes;
    // Indexes 20 and 21 are the first entry's destination: 0xFE2D is 65069, and ten words end at
    // 65078.
    pastArea[20] = 0x2D;   // destination 65069 + 10 words... still inside
    pastArea[21] = 0xFE;
    EXPECT_TRUE(stationListFrom(pastArea));
    pastArea[20] = 0x4D;   // destination 65101: runs past the area
    EXPECT_FALSE(stationListFrom(pastArea));
}

TEST(ReadScheme, EntriesThatDoNotFit)
{
    struct Case {
        const char *name;
        ReadSchemeEntry entry;
        bool fits;
    };
    // Start plus count decides: 65091 + 10 ends at register 65100, the last one, and 65092 + 10
    // goes one past it. Bits end at 10000, so two from there do not fit.
    const Case cases[] = {
        {"word block to the last register", {0, 0, 65091, 10}, true},
        {"word block past the area", {0, 3, 65092, 10}, false},
        {"bit block to the last bit", {1, 7, 10000, 1}, true},
        {"bit block past the server's bit area", {1, 0, 10000, 2}, false},
        {"area 8 within a link", {0, 8, 0, 1}, false},
        {"kind 2", {2, 0, 0, 1}, false},
    };
    for (const Case &c : cases) {
        // schemeMisfit gives a false value when all entries fit, hence the negation.
        EXPECT_EQ(!schemeMisfit(ReadSchemes{{c.entry}, {}}), c.fits) << c.name << " on link 1";
        EXPECT_EQ(!schemeMisfit(ReadSchemes{{}, {c.entry}}), c.fits) << c.name << " on link 2";
    }
}

} // namespace

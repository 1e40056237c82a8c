/*
 * Checks the parser of the 128-byte project header against blocks filled by hand. header() returns
 * a block that parses; each test takes a fresh copy, changes the bytes it is about and parses the
 * result, so no case affects another. A parse gives either the decoded fields or an error with a
 * text and the offset of the refused byte, and the tests compare that offset with the byte they
 * changed. They also fix which fields are checked only under a condition set by another byte.
 */
#include "shell/project/project_header.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The block must be accepted as it stands, because the refusal tests change it and blame the
// changed byte. Bytes not set here are zero.
std::array<uint8_t, 128> header()
{
    std::array<uint8_t, 128> h{};
    h[4] = 15;                  // screen size 15
    h[5] = 1;                   // start language
    h[12] = 12;                 // link 1: S7-200
    h[13] = 'S';                // source password, 8 characters
    h[21] = 7;                  // start screen
    h[27] = 0x11; h[28] = 0x22; h[29] = 0x33; // hot colour
    // Two-byte fields have their low byte first: 0x34, 0x12 is register 0x1234.
    h[32] = 0x34; h[33] = 0x12; // screen switch register
    h[36] = 2;                  // font table start
    // Two fields share the byte: the high nibble 3 is the data-bits index, the low nibble 2 the
    // parity.
    h[57] = 0x32;               // link 2: data-bits index 3, parity 2
    h[59] = 13;                 // link 2: Modbus RTU master
    h[60] = 0x01;               // link 2 used
    h[64] = 0x10; h[65] = 0x27; // free-protocol receive address 10000
    h[102] = 2;                 // two extra languages
    // 0x0320 is 800 and 0x01E0 is 480. These bytes give the size under screen size 15; with index
    // 6 in the last test the result is 800 by 600 although they are unchanged.
    h[109] = 0x20; h[110] = 0x03; // width 800
    h[111] = 0xE0; h[112] = 0x01; // height 480
    h[127] = 9;                 // last font style
    return h;
}

TEST(ProjectHeader, FieldsAtTheirBytes)
{
    const auto h = project::parseProjectHeader(header());
    ASSERT_TRUE(h) << h.error().text;
    EXPECT_EQ(h->screenSize().width, 800);
    EXPECT_EQ(h->screenSize().height, 480);
    EXPECT_EQ(h->startLanguage, 1);
    EXPECT_EQ(h->link1.protocol, 12);
    EXPECT_EQ(h->link2.protocol, 13);
    EXPECT_EQ(h->link2.parity, 2);
    EXPECT_EQ(h->link2.dataBits, 3);
    EXPECT_TRUE(h->link2Enabled);
    EXPECT_EQ(h->link1.freeReceiveAddress, 10000);
    EXPECT_EQ(h->superPassword[0], 'S');
    EXPECT_EQ(h->startScreen, 7);
    // The first of the three bytes ends up lowest: 0x11, 0x22, 0x33 become 0x332211.
    EXPECT_EQ(h->hotColor, 0x332211u);
    EXPECT_EQ(h->screenSwitchRegister, 0x1234);
    EXPECT_EQ(h->fontTableStart, 2);
    EXPECT_EQ(h->extraLanguageCount, 2);
    EXPECT_EQ(h->fontStyles[14], 9);
    EXPECT_FALSE(h->instrumentsInUse());
}

struct RefusedCase {
    const char *name;
    size_t byte;
    uint8_t value;
};

TEST(ProjectHeader, FieldsThatIndexPastTheirTablesAreRefused)
{
    // Some values are the first ones past the limit: header() itself passes with screen size 15
    // and two extra languages, and link 2 protocol 25 loads in a later test.
    const RefusedCase cases[] = {
        {"screen size 16", 4, 16},
        {"start language 4", 5, 4},
        {"link 1 protocol 26", 12, 26},
        {"link 2 protocol 200", 59, 200},
        {"font table start 7", 36, 7},
        {"extended ID unit 16", 73, 16},
        {"three extra languages", 102, 3},
    };
    for (const RefusedCase &c : cases) {
        auto h = header();
        h[71] = 1;   // extended ID mode: only there is the unit looked up
        h[c.byte] = c.value;
        const auto parsed = project::parseProjectHeader(h);
        ASSERT_FALSE(parsed) << c.name;
        // The offset shows that the changed field caused the refusal and not some other check.
        EXPECT_EQ(parsed.error().offset, c.byte) << c.name;
    }
    const auto whole = header();
    // One byte short of the 128 is refused even though all the bytes present are valid.
    EXPECT_FALSE(project::parseProjectHeader(std::span<const uint8_t>(whole).first(127)));
}

TEST(ProjectHeader, TheExtendedIdUnitIsCheckedOnlyInExtendedIdMode)
{
    // 2 and 255 are there besides 0 to show that only mode 1 turns the check on, not any nonzero
    // value.
    for (const uint8_t mode : {0, 2, 255}) {
        auto h = header();
        h[71] = mode;
        h[73] = 200;
        const auto parsed = project::parseProjectHeader(h);
        ASSERT_TRUE(parsed) << "ID mode " << int{mode} << ": " << parsed.error().text;
        // The unit comes back as stored, beyond the limit that holds in mode 1, so code that looks
        // it up must first make sure that the mode is 1.
        EXPECT_EQ(parsed->extendedUnitIndex, 200);
    }
}

struct UnusedLinkCase {
    const char *name;
    uint8_t link2Enabled;   // byte 60
    uint8_t protocol;       // byte 59
    bool loads;
};

// Only a used link 2 reads its protocol; a project may leave anything in the bytes of one it
// does not use, as it may in the extended-ID unit outside extended ID mode.
TEST(ProjectHeader, TheLinkTwoProtocolIsCheckedOnlyWhereLinkTwoIsUsed)
{
    // Only the low nibble of byte 60 decides: 0xF0 & 0x0F is 0, so link 2 is unused and protocol
    // 200 loads; 0x08 & 0x0F is 8, so it is used and 255 is refused.
    const UnusedLinkCase cases[] = {
        {"unused, protocol 26", 0x00, 26, true},
        {"unused, protocol 255", 0x00, 255, true},
        {"unused by the low nibble, high nibble set", 0xF0, 200, true},
        {"used, protocol 26", 0x01, 26, false},
        {"used by any low nibble, protocol 255", 0x08, 255, false},
        {"used, last protocol of the list", 0x01, 25, true},
    };
    for (const UnusedLinkCase &c : cases) {
        auto h = header();
        h[60] = c.link2Enabled;
        h[59] = c.protocol;
        const auto parsed = project::parseProjectHeader(h);
        ASSERT_EQ(parsed.has_value(), c.loads) << c.name;
        if (!parsed) {
            EXPECT_EQ(parsed.error().offset, 59u) << c.name;
            continue;
        }
        EXPECT_EQ(parsed->link2Enabled, (c.link2Enabled & 0x0F) != 0) << c.name;
        EXPECT_EQ(parsed->link2.protocol, c.protocol) << c.name;
        EXPECT_EQ(parsed->link1.protocol, 12) << c.name << ": link 1 is read as ever";
    }
}

TEST(ProjectHeader, WholeByteTwelveMeansInstrumentsAndIndexUsesSixBits)
{
    auto h = header();
    h[4] = 12;
    EXPECT_TRUE(project::parseProjectHeader(h)->instrumentsInUse());
    // 0x46 keeps 6 in its low six bits, which is the index of 800 by 600. The instruments test, in
    // contrast, compares the whole byte with 12.
    h[4] = 0x40 | 6;
    const auto parsed = project::parseProjectHeader(h);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->instrumentsInUse());
    EXPECT_EQ(parsed->screenSize().width, 800);
    EXPECT_EQ(parsed->screenSize().height, 600);
    EXPECT_EQ(project::protocolName(23), "Modbus Master (TCP/IP)");
    // 25 is the last protocol with an entry; a number past the list gives an empty name instead of
    // reading beyond it.
    EXPECT_EQ(project::protocolName(26), "");
}

} // namespace

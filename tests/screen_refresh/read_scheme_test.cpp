// The read scheme: the entries each kind contributes on a pending pass, the ranges left out, and
// the frames that carry the scheme and the screen report to the link server.
#include "tests/screen_refresh/pass_fixture.h"

#include "shell/link_frames/frame_parser.h"

namespace refresh_test {
namespace {

using namespace screen_model;
using screen_refresh::ReadSchemeEntry;
using Entries = std::vector<ReadSchemeEntry>;

// Puts one element into a model, runs a pending pass over it and compares both read lists with the
// entries its table row names. The later tests check slot order and the rebuilding of the scheme
// over several passes, then turn hand-made schemes into frames and read them back with the parser
// for client frames. An entry is written as type, area, start and count, with type 0 for words and
// 1 for bits. The pass has to run before its lists are read, because the lists are filled during
// the pass. Entries are compared as vectors, so their order counts as much as their content.
struct SchemeCase {
    const char *name;
    ElementFields element;
    Entries link1;
    // Left out by rows that read from link 1 alone; the list for link 2 is then expected to be
    // empty, not ignored.
    Entries link2{};
    shell::LinkProtocols protocols{};
    // Contents for Text1 and Text2. They are kept beside the element because the test assigns them
    // into its own copy of it.
    std::pair<std::string, std::string> texts{};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name on a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const SchemeCase &c, std::ostream *os) { *os << c.name; }

class SchemeCases : public PassTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeCases, EntriesOfThePendingPass)
{
    const SchemeCase &c = GetParam();
    protocols = c.protocols;
    // The row is const and shared, so the texts go into a copy.
    ElementFields element = c.element;
    element.Text1.assign(c.texts.first);
    element.Text2.assign(c.texts.second);
    add(4, element);
    // The flag is expected for every row, also for those whose lists stay empty such as
    // clockAsksForNothing: a scheme that asks for nothing still has to be sent.
    EXPECT_TRUE(runPending().sendScheme);
    EXPECT_EQ(pass.scheme.ReadSchemeList1(), c.link1);
    EXPECT_EQ(pass.scheme.ReadSchemeList2(), c.link2);
}

// Splits a range of words in area 0 into consecutive entries of at most 30 words, the last one
// taking the rest: pieces(1000, 45) gives 1000 with 30 words and 1030 with 15. A total of 0 gives
// no entries.
Entries pieces(int16_t first, int total)
{
    Entries out;
    for (int offset = 0; offset < total; offset += 30)
        out.push_back({0, 0, static_cast<int16_t>(first + offset), static_cast<int16_t>(std::min(30, total - offset))});
    return out;
}

// A function key's register is the high word of Param1, so 3 * 65536 means word 3, which protocol
// 9 asks for as bit 3 * 16 = 48. A string of 5 characters needs (5 + 1) / 2 = 3 words. The
// parameter texts are hexadecimal: 64 stands for 100 points, and 3 pens * 100 points * 2 words
// make 600 words, or twenty pieces of 30. The last word of an area is 65100, so a 32-bit value
// there keeps one word of its two, and one starting at 65101 has none left.
const SchemeCase kSchemeCases[] = {
    {"numericWithEveryOptionAndItsCondition",
     {.Kind = ekRegister, .Address = 10, .AreaFormat = 0x01, .Opt3 = 1, .Param1 = 30, .Param2 = 0x00050014,
      .Flags = 0x04, .Param4 = 7, .Param5 = 0x10},
     {{0, 0, 10, 2}, {0, 0, 12, 2}, {0, 0, 20, 2}, {0, 0, 30, 2}, {1, 0, 7, 1}}, {}, {12, 0}},
    {"lampOfImageBitsAsksForAllFromTheBitAddress", {.Kind = ekLamp, .Address = 3, .AreaFormat = 0x22, .Param5 = 0x30},
     {{1, 0, 50, 4}}, {}, {9, 0}},
    {"lampOfWordBitsAsksForTheWordOnce", {.Kind = ekLamp, .Address = 3, .AreaFormat = 0x02, .Style = 9, .Param5 = 0x38},
     {{0, 0, 3, 1}, {1, 0, 9, 1}}},
    {"functionKeyWithAWordRegister", {.Kind = ekFunKey, .AreaFormat = 0x10, .Param1 = 100 * 65536, .Flags = 0x10},
     {{0, 1, 100, 2}}},
    {"functionKeyWithABitRegister", {.Kind = ekFunKey, .AreaFormat = 0x20, .Param1 = 3 * 65536, .Flags = 0x10},
     {{1, 0, 48, 2}}, {}, {9, 0}},
    {"functionKeyWithARegisterAbove32767", {.Kind = ekFunKey, .AreaFormat = 0x10,
                                            .Param1 = static_cast<int32_t>(0x90000000u), .Flags = 0x10},
     {{0, 1, static_cast<int16_t>(0x9000), 2}}},
    {"functionKeyWithoutRegisterAsksForNothing", {.Kind = ekFunKey, .AreaFormat = 0x10, .Param1 = 100 * 65536}, {}},
    {"stringAsksForHalfItsLengthRoundedUp", {.Kind = ekChText, .Address = 8, .AreaFormat = 5, .Flags = 2 << 2},
     {{0, 2, 8, 3}}},
    {"link2AreasGoToTheSecondListAsAreaAnd7", {.Kind = ekHand, .Address = 5, .AreaFormat = 0x90}, {}, {{0, 1, 5, 1}}},
    {"link2ImageBitOfALamp", {.Kind = ekLamp, .Address = 5, .AreaFormat = 0xB3}, {}, {{1, 1, 5, 1}}},
    {"barWithLimitsAndItsControlBit",
     {.Kind = ekVirgate, .Address = 1, .AreaFormat = 0x01, .Opt1 = 1, .Opt2 = 1, .Opt3 = 1, .Param1 = 9, .Param3 = 3,
      .Flags = 2},
     {{0, 0, 1, 2}, {0, 0, 2, 2}, {0, 0, 3, 2}, {1, 0, 9, 1}}},
    {"pictureByValue", {.Kind = ekBmp, .Address = 1, .Opt1 = 1, .Opt2 = 1, .Param1 = 2, .Param2 = 3, .Param3 = 4,
                        .Style = 1 << 4, .Flags = 1 << 4},
     {{0, 1, 1, 1}, {0, 1, 2, 1}, {0, 1, 3, 1}, {1, 0, 4, 1}}},
    {"sliderWithControlBitAndLimits",
     {.Kind = ekTrackBar, .Address = 1, .AreaFormat = 0x00, .Opt1 = 1, .Opt2 = 1, .Opt3 = 1, .Param1 = 0x70005,
      .Param2 = 0x70006, .Param4 = 12},
     {{0, 0, 1, 1}, {1, 0, 12, 1}, {0, 0, 6, 1}, {0, 0, 5, 1}}},
    // Protocol 9 numbers bit 0 of word 3 as bit 48: the entry must name the bit the element tests.
    {"sliderControlBitIsConvertedForTheProtocol",
     {.Kind = ekTrackBar, .Address = 1, .AreaFormat = 0x00, .Opt1 = 1, .Param4 = 3, .Param5 = 1},
     {{0, 0, 1, 1}, {1, 0, 48, 1}}, {}, {9, 0}},
    {"dropDownControlBitIsConvertedForTheProtocol",
     {.Kind = ekDropDownBox, .Address = 4, .Opt2 = 1, .Flags = 2, .Param4 = 3, .Param5 = 1},
     {{0, 2, 4, 1}, {1, 0, 48, 1}}, {}, {9, 0}},
    {"blockTrendOf3Pens100Points32BitIsTwentyPieces", {.Kind = ekSSTrend, .Address = 1000, .AreaFormat = 0x01},
     pieces(1000, 600), {}, {}, ParameterTexts({{1, "1"}, {22, "64"}, {29, "1"}, {57, "2"}})},
    {"blockTrendOf45WordsAndItsShowRegister", {.Kind = ekSSTrend, .Address = 1000},
     [] {
         // The count text 2D is hexadecimal for 45, which gives one full piece and one of 15
         // words.
         Entries e = pieces(1000, 45);
         // The show register comes after the data pieces, and its text 0123 is read as hexadecimal
         // too, so the expected start is 0x123 and not 123.
         e.push_back({0, 0, 0x123, 1});
         return e;
     }(),
     {}, {}, ParameterTexts({{1, "1"}, {22, "2D"}, {78, "1"}, {79, "0123"}})},
    {"xyTrendWithItsShowRegister", {.Kind = ekXYTrend, .Address = 50, .Opt2 = 1, .Param1 = 10, .Style = 7},
     [] {
         // The 10 points of Param1 take 40 words here, expected as 30 words from 50 and 10 words
         // from 80.
         Entries e = pieces(50, 40);
         // Word 7 is the element's Style, used here as the address of the show register.
         e.push_back({0, 0, 7, 1});
         return e;
     }(),
     {}, {}, ParameterTexts({{1, "1"}, {51, "1"}})},
    {"qrCodeAsksForItsLength", {.Kind = ekQRCode, .Address = 40, .AreaFormat = 2, .Param3 = 9}, {{0, 2, 40, 5}}},
    {"soundAsksForItsBit", {.Kind = ekSound, .Address = 6, .AreaFormat = 0x20}, {{1, 0, 6, 1}}},
    {"alarmLineOnItsOwnBit", {.Kind = ekAlarmMessage, .Address = 6, .AreaFormat = 0x20, .Opt3 = 1}, {{1, 0, 6, 1}}},
    {"clockAsksForNothing", {.Kind = ekTime}, {}},
    // Addresses from the project are not trusted: what lies outside the images is left out, and a
    // range that runs past the area's end is cut there.
    {"wordRangePastTheImageIsCutAtItsEnd", {.Kind = ekRegister, .Address = 65100, .AreaFormat = 0x01, .Opt3 = 1, .Param1 = 5},
     {{0, 0, static_cast<int16_t>(65100), 1}, {0, 0, 5, 2}}},
    {"wordRangeStartingPastTheImageIsLeftOut", {.Kind = ekRegister, .Address = 65101, .AreaFormat = 0x01, .Opt3 = 1, .Param1 = 5},
     {{0, 0, 5, 2}}},
    {"stringPastTheImageKeepsItsFirstWords", {.Kind = ekChText, .Address = 65098, .AreaFormat = 20, .Flags = 2 << 2},
     {{0, 2, static_cast<int16_t>(65098), 3}}},
    {"bitIndexPastTheImageIsLeftOut", {.Kind = ekLamp, .Address = 1000, .AreaFormat = 0x20}, {}, {}, {9, 0}},
    {"xyTrendClaimingBillionsOfPointsEndsAtTheAreaEnd",
     {.Kind = ekXYTrend, .Address = 65000, .AreaFormat = 0x10, .Param1 = 0x7FFFFFFF},
     [] {
         // Four entries are all that may come of the 0x7FFFFFFF points claimed: three full pieces
         // cover 65000 to 65089, and the last runs from 65090 to 65100, which is 11 words.
         Entries e;
         // Entries hold the start as a signed 16-bit number, so 65000 is kept as 65000 - 65536 =
         // -536. The casts make the expected value with the same 16 bits.
         for (int first : {65000, 65030, 65060})
             e.push_back({0, 1, static_cast<int16_t>(static_cast<uint16_t>(first)), 30});
         e.push_back({0, 1, static_cast<int16_t>(static_cast<uint16_t>(65090)), 11});   // cut at the area's end
         return e;
     }(),
     {}, {}, ParameterTexts({{1, "1"}})},
    {"areaPastTheImagesIsLeftOut", {.Kind = ekQRCode, .Address = 40, .AreaFormat = 0x30, .Param3 = 9}, {}},
};

// The row's name becomes part of the test name. GoogleTest wants such names unique and made of
// letters, digits and underscores, so a new row must not use spaces in its name.
INSTANTIATE_TEST_SUITE_P(Kinds, SchemeCases, ::testing::ValuesIn(kSchemeCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(PassTest, SchemeIsBuiltOnlyInAPendingPassAndInSlotOrder)
{
    // The slots are filled out of order, and slots 2 and 5 share address 2, so that both the
    // sorting by slot and the handling of duplicates show in the list.
    add(9, {.Kind = ekHand, .Address = 9});
    add(2, {.Kind = ekHand, .Address = 2});
    add(5, {.Kind = ekHand, .Address = 2});
    // An ordinary pass over the same elements must leave the list alone.
    EXPECT_FALSE(run().sendScheme);
    EXPECT_TRUE(pass.scheme.ReadSchemeList1().empty());

    EXPECT_TRUE(runPending().sendScheme);
    // The pass takes the request back once it has built the scheme, so the passes after it do not
    // build and send it again.
    EXPECT_FALSE(pass.ReadSchemePending);
    EXPECT_EQ(pass.scheme.ReadSchemeList1(), (Entries{{0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 9, 1}}))
        << "duplicates stay for the server to merge";

    // Without clearing first, the second pending pass would append to the list and leave 6 entries
    // instead of 3.
    EXPECT_TRUE(runPending().sendScheme);
    EXPECT_EQ(pass.scheme.ReadSchemeList1().size(), 3u) << "a new scheme replaces the old one";
}

// One parser takes all frames in order, so whatever it keeps from one frame is there for the next,
// as on a single connection.
std::vector<link_frames::FromClient> parse(const std::vector<std::vector<uint8_t>> &frames)
{
    link_frames::FromClientParser parser;
    std::vector<link_frames::FromClient> out;
    for (const auto &frame : frames) {
        // A feed may complete no message or several, so its items are appended rather than counted
        // per frame.
        auto items = parser.feed(frame);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

TEST(SchemeFrames, SchemeThenScreenReportAsTheServerReadsThem)
{
    screen_refresh::ReadScheme scheme;
    scheme.ReadTabScheme(0, 1, 100, 2);
    // Area 10 lies on link 2, whose areas start at 8; the entry moves to the second list as area
    // 10 & 7 = 2.
    scheme.ReadTabScheme(1, 10, 4000, 3);
    // 40000 does not fit a signed 16-bit start and is held as a negative number. The check on
    // link1 below proves that the server still reads 40000.
    scheme.ReadTabScheme(0, 0, 40000, 1);
    const auto frames = screen_refresh::SchemeFrames(scheme, {true, 500}, 12);
    ASSERT_EQ(frames.size(), 2u);
    // The frame has 10 bytes of its own and 8 for each entry, with the entries of both links
    // counted together: 10 + 8 * 3 = 34.
    EXPECT_EQ(frames[0].size(), 10u + 8u * 3u);
    EXPECT_EQ(frames[1].size(), 12u);

    const auto items = parse(frames);
    ASSERT_EQ(items.size(), 2u);
    const auto *read = std::get_if<link_frames::MsgReadScheme>(&items[0]);
    // get_if gives null when the item is another kind of message, so this must stop the test
    // before the pointer is used.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->link1, (std::vector<link_frames::SchemeEntry>{{0, 1, 100, 2}, {0, 0, 40000, 1}}));
    EXPECT_EQ(read->link2, (std::vector<link_frames::SchemeEntry>{{1, 2, 4000, 3}}));
    const auto *report = std::get_if<link_frames::MsgRegisterBlock>(&items[1]);
    ASSERT_NE(report, nullptr);
    // The report is a block of one word, the screen number 12, for register 500.
    EXPECT_EQ(*report, (link_frames::MsgRegisterBlock{0, 500, {12}}));
}

TEST(SchemeFrames, NoReportWhenDisabledOrItsRegisterLiesOutside)
{
    screen_refresh::ReadScheme scheme;
    // The one frame left is that of the scheme, which is made even when the scheme is empty.
    EXPECT_EQ(screen_refresh::SchemeFrames(scheme, {false, 500}, 12).size(), 1u);
    // 65101 is the first register past the end of the area.
    EXPECT_EQ(screen_refresh::SchemeFrames(scheme, {true, 65101}, 12).size(), 1u);
}

TEST(SchemeFrames, EntriesBeyondTheSendBufferAreCountedNotSent)
{
    screen_refresh::ReadScheme scheme;
    // Each entry gets its own address, so none of the five surplus entries can be put down to a
    // duplicate.
    for (size_t i = 0; i < screen_refresh::kMaxSchemeEntries + 5; ++i)
        scheme.ReadTabScheme(0, 0, static_cast<int64_t>(i), 1);
    EXPECT_EQ(scheme.ReadSchemeList1().size(), screen_refresh::kMaxSchemeEntries);
    EXPECT_EQ(scheme.dropped(), 5u);
    const auto frames = screen_refresh::SchemeFrames(scheme, {}, 1);
    ASSERT_EQ(frames.size(), 1u);
    // With 10 bytes plus 8 for each entry, this limit leaves room for at most 1249 entries: 10 + 8
    // * 1249 = 10002.
    EXPECT_LE(frames[0].size(), 10004u);
    // Clearing must reset the count of dropped entries along with the lists, or the next scheme
    // would report losses of the one before.
    scheme.clear();
    EXPECT_EQ(scheme.dropped(), 0u);
}

} // namespace
} // namespace refresh_test

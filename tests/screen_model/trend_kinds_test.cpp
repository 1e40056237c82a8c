// Records of the trends: kinds 4, 29 and 30, whose parameters are packed into Text1 and Text2.
#include "tests/screen_model/kind_case.h"

#include <gtest/gtest.h>

namespace screen_model_test {
namespace {

namespace pb = project_builder;

// Width and height are above 255, so a decoder that kept only one byte of them would fail.
const pb::Head kHead{.left = 1, .top = 2, .width = 300, .height = 200, .background = 0x0A0B0C,
                     .foreground = 0x0D0E0F};

// The part of the record that the record trend and the block trend have in common. The XY plot has
// a layout of its own and does not use it.
pb::TrendCommon trend()
{
    // The scale's labels and font are merged into Flags: 0x25 in the high byte and font 3 in the
    // bits from 4 on give 0x2530. The member named unused24 is still expected as ABCD in the
    // packed text. Options 0x0F set Opt1 to Opt3 and the last packed character.
    return {.head = kHead, .areaFormat = 0x02, .horizontalGrid = 0x05, .verticalGrid = 0x0A,
            .pointsOrOffset1 = 0x12, .offset2 = 0x34, .offset3 = 0x0005, .registerMaxima = 0x07,
            .unused24 = 0xABCD, .showWhenEqual = 1, .showRegister = 0x0123, .showValue = 0x45, .options = 0x0F,
            .timeStyle = 0x0302, .recordCount = 1000, .timeLineColour = 0x00FF00, .byte40 = 0x99,
            .scaleMaximum = 0x000186A0, .scaleMinimum = 0xFF9C, .scaleLabels = 0x25, .scaleTextColour = 0x123456,
            .scaleFont = 0x03,
            .pens = {{{.type = 1, .colour = 0xFF0000, .penStyle = 0, .width = 2, .maximum = 0x3E8, .minimum = 0},
                      {.type = 2, .colour = 0x00FF00, .penStyle = 1, .width = 1, .maximum = 0x7FFFFFFF,
                       .minimum = 0x0010},
                      {.type = 3, .colour = 0x0000FF, .penStyle = 2, .width = 3, .maximum = 0x10,
                       .minimum = 0xFFFF}}}};
}

// The fields both time trends take from the same offsets.
const Fields kTrendFields{{F::Left, 1}, {F::Top, 2}, {F::Width, 300}, {F::Height, 200}, {F::BackColor, 0x0A0B0C},
                          {F::ForeColor, 0x0D0E0F}, {F::AreaFormat, 2}, {F::Opt1, 1}, {F::Opt2, 1}, {F::Opt3, 1},
                          {F::Style, 0x0302}, {F::Param1, 1000}, {F::Param2, 0x00FF00}, {F::Param4, 0xFF9C},
                          {F::Flags, 0x2530}};

// A pen takes 21 characters: type 1, colour 6, style 1, width 1, maximum 8 and minimum 4. The
// maximum 0x3E8 is therefore padded to 000003E8.
const std::string kPen1 = "1" "FF0000" "0" "2" "000003E8" "0000";
// The largest positive 32-bit value, to show that the maximum keeps all eight digits.
const std::string kPen2 = "2" "00FF00" "1" "1" "7FFFFFFF" "0010";
const std::string kPen3 = "3" "0000FF" "2" "3" "00000010" "FFFF";

// P1-21 pen 1, P22-28, P29-49 pen 2, P50-56, P57-77 pen 3, P78-84, P85-92, P93-98, P99.
std::string packed(const std::string &p22to28)
{
    // Three pens of 21, three gaps of 7, and 8 + 6 + 1 at the end make 99 characters. The caller
    // passes P22 to P28 because the two trends differ there; a string of another length would
    // shift everything behind it.
    return kPen1 + p22to28 + kPen2 + "07" "ABCD" "0" + kPen3 + "1" "0123" "45" + "000186A0" + "123456" + "1";
}

// Cuts the packed string where the decoder does, after 50 characters, which falls inside the 07
// behind pen 2. The second substr returns the 49 characters that are left. Texts passed in by the
// caller, such as those of pens 4 and 5, are kept in front.
std::vector<std::pair<T, std::string>> split(const std::string &p, std::vector<std::pair<T, std::string>> more = {})
{
    more.push_back({T::Text1, p.substr(0, 50)});
    more.push_back({T::Text2, p.substr(50, 50)});
    return more;
}

TEST(LSTrendKind, RecordsDecode)
{
    // Two bytes of buffer number, of which Param5 keeps the lower: 0x0107 becomes 0x07.
    const pb::RecordTrendElement three{.trend = trend(), .buffer = 0x0107};
    pb::RecordTrendElement five = three;
    // Pens 4 and 5 set bit 15 of the grid word. The grid values 0x05 and 0x0A make 0x050A, and
    // with the bit 0x850A.
    five.extraPens = true;
    // The extra pens go to the short texts, except for the value offsets: 3 and 4 become the
    // digits 34 at P27 and P28, which are 00 when only three pens exist.
    five.pen4 = {.packed = 0x5B, .valueOffset = 3, .colour = 0x111111, .maximum = 0x22, .minimum = 0x33};
    five.pen5 = {.packed = 0x40, .valueOffset = 4, .colour = 0x222222, .maximum = 0x44, .minimum = 0x55};
    pb::RecordTrendElement gridOff = three;
    // Clears all option bits, so kTrendFields with its Opt1 to Opt3 cannot be used and the fields
    // are written out in that case.
    gridOff.trend.options = 0x00;

    const KindCase cases[] = {
        {"three pens: 88 bytes, P27-28 are 00, the buffer's low byte kept", three, 2,
         {Joined(kTrendFields, {{F::Param5, 0x07}, {F::Param3, 0x050A}}), split(packed("12" "34" "5" "00"))}},
        {"pens 4 and 5: 110 bytes, their offsets at P27-28", five, 0,
         {Joined(kTrendFields, {{F::Param5, 0x07}, {F::Param3, 0x850A}}),
          split(packed("12" "34" "5" "34"),
                {{T::ShortText1, "5B" "111111" "00000022" "0033"}, {T::ShortText2, "40" "222222" "00000044" "0055"}})}},
        {"option bits clear: P99 is 0 and Opt1-3 are 0", gridOff, 0,
         {{{F::Left, 1}, {F::Top, 2}, {F::Width, 300}, {F::Height, 200}, {F::BackColor, 0x0A0B0C},
           {F::ForeColor, 0x0D0E0F}, {F::AreaFormat, 2}, {F::Style, 0x0302}, {F::Param1, 1000},
           {F::Param2, 0x00FF00}, {F::Param4, 0xFF9C}, {F::Flags, 0x2530}, {F::Param5, 0x07},
           {F::Param3, 0x050A}},
          [] {
              std::string p = packed("12" "34" "5" "00");
              // packed() ends in 1 for options 0x0F. Only this last character, P99, depends on the
              // options, so the rest of the string is reused.
              p.back() = '0';
              return split(p);
          }()}},
    };
    CheckKindCases(cases);
}

TEST(SSTrendKind, RecordsDecode)
{
    // The block trend has no pen offsets to store, so P26 to P28 hold the third offset as three
    // digits, 005. Param5 takes byte 40 instead of a buffer number, and Address the first word.
    const pb::BlockTrendElement block{.trend = trend(), .firstWord = 0x0200};
    pb::BlockTrendElement highBit = block;
    // Sets the same bit that announces pens 4 and 5 in the record trend. Here it is only carried
    // into Param3 as 0x850A; no short texts are expected, and the packed string must not change.
    highBit.gridHighBit = true;
    const KindCase cases[] = {
        {"word block: first word, P26-28 as hex3, byte 40 in Param5", block, 1,
         {Joined(kTrendFields, {{F::Address, 0x0200}, {F::Param3, 0x050A}, {F::Param5, 0x99}}),
          split(packed("12" "34" "005"))}},
        {"bit 15 of the grid word brings no pens 4 and 5", highBit, 0,
         {Joined(kTrendFields, {{F::Address, 0x0200}, {F::Param3, 0x850A}, {F::Param5, 0x99}}),
          split(packed("12" "34" "005"))}},
    };
    CheckKindCases(cases);
}

TEST(XYTrendKind, RecordsDecode)
{
    // The grid values 4 and 6 share Param3 as 0x0406. The visibility test is 2 and not 1, to show
    // that any nonzero byte is reduced to Opt2 = 1.
    const pb::XYTrendElement plot{
        .head = kHead, .address = 0x0300, .areaFormat = 0x10, .horizontalGrid = 4, .verticalGrid = 6, .points = 50,
        .kept = 0xBEEF, .visibilityTest = 2, .testRegister = 0x0044, .testValue = 9,
        .pens = {{{.type = 1, .colour = 0xFF0000, .penStyle = 0, .width = 1, .xMaximum = 0x64, .xMinimum = 0,
                   .yMaximum = 0x3E8, .yMinimum = 1},
                  {.type = 2, .colour = 0x00FF00, .penStyle = 1, .width = 2, .xMaximum = 1, .xMinimum = 2,
                   .yMaximum = 3, .yMinimum = 4},
                  {.type = 1, .colour = 0x0000FF, .penStyle = 2, .width = 3, .xMaximum = 5, .xMinimum = 6,
                   .yMaximum = 7, .yMinimum = 8}}}};
    pb::XYTrendElement alwaysShown = plot;
    // Only Opt2 disappears. The test register in Style and the test value in Flags are still
    // filled, so they say nothing about whether the test is in use.
    alwaysShown.visibilityTest = 0;
    const Fields common{{F::Left, 1}, {F::Top, 2}, {F::Width, 300}, {F::Height, 200}, {F::BackColor, 0x0A0B0C},
                        {F::ForeColor, 0x0D0E0F}, {F::Address, 0x0300}, {F::AreaFormat, 0x10},
                        {F::Param3, 0x0406}, {F::Param1, 50}, {F::Param2, 0xBEEF}, {F::Style, 0x0044},
                        {F::Flags, 9}};
    // A pen takes 1 + 6 + 1 + 1 characters and four limits of four digits, 25 in all. Two pens
    // fill the 50 characters of Text1 exactly, and the third stands alone in Text2. The limits
    // come in the order x maximum, x minimum, y maximum, y minimum.
    const std::vector<std::pair<T, std::string>> pens{
        {T::Text1, "1" "FF0000" "0" "1" "0064" "0000" "03E8" "0001" "2" "00FF00" "1" "2" "0001" "0002" "0003" "0004"},
        {T::Text2, "1" "0000FF" "2" "3" "0005" "0006" "0007" "0008"}};
    const KindCase cases[] = {
        {"three pens of 25 characters; a nonzero test byte sets Opt2", plot, 2, {Joined(common, {{F::Opt2, 1}}), pens}},
        {"test byte 0: always shown", alwaysShown, 0, {common, pens}},
    };
    CheckKindCases(cases);
}

} // namespace
} // namespace screen_model_test

// The hover hints: a numeric element's range and a state text's list of states.
#include "screen_model/element_kinds.h"
#include "screen_runtime/operator_input/input_hints.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace screen_model;
using operator_input::StateText;

TEST(RangeHint, LimitsWithDecimalsFromTheElementOrItsRegisters)
{
    auto table = std::make_unique<ElementTable>();
    registers::WordImage words;
    table->Kind[0] = ekRegister;
    table->AreaFormat[0] = 0x20;
    // Param1 is the maximum and Param2 the minimum. With two decimals 1234 shows as 12.34 and -5
    // as -0.05.
    table->Param1[0] = 1234;
    table->Param2[0] = -5;
    table->Param3[0] = 0x0302;   // 2 decimals in the low byte
    EXPECT_EQ(operator_input::RangeHint(*table, 0, words, 1), " Set Range:\r\r -0.05~12.34");
    // The last argument is the interface language: 0 gives the Chinese heading, 1 and 2 the
    // English one.
    EXPECT_EQ(operator_input::RangeHint(*table, 0, words, 0), " 设定范围:\r\r -0.05~12.34");

    // With this flag and Opt3 set, the two parameters name registers 30 and 31 in area 2 instead
    // of holding the limits.
    table->Flags[0] = 0x04;
    table->Opt3[0] = 1;
    table->Param2[0] = 30;
    table->Param1[0] = 31;
    words.write(2, 30, 100);
    // Read as a signed word, 65535 would show as -0.01 and not 655.35.
    words.write(2, 31, 65535);
    EXPECT_EQ(operator_input::RangeHint(*table, 0, words, 2), " Set Range:\r\r 1.00~655.35") << "16-bit reads, unsigned";
}

TEST(StateTexts, ItemsOfEachProjectLanguage)
{
    auto table = std::make_unique<ElementTable>();
    auto texts = std::make_unique<TextTable>();
    const int slot = 150;   // 20 items per language from entry 3011
    table->Kind[slot] = ekDText;
    table->AreaFormat[slot] = 3;
    TextRegion region(*texts, slot);
    // The arguments are language, item and text, both numbers from 1. Four digits at the end of a
    // text are a line number.
    region.setItem(1, 1, "Off0002");
    region.setItem(1, 2, "On");
    region.setItem(1, 3, "Fault0000");
    region.setItem(2, 1, "Aus");
    region.setItem(2, 2, "Ein0005");
    region.setItem(2, 3, "Xyz");

    const auto one = operator_input::StateTexts(*table, *texts, slot, 0);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0].text, "Off") << "a nonzero line number is cut off";
    EXPECT_EQ(one[1].text, "On");
    EXPECT_EQ(one[2].text, "Fault0000") << "a zero suffix stays";
    // Items are numbered from 0 in the result although setItem counts from 1.
    EXPECT_EQ(one[2].number, 2);

    const auto two = operator_input::StateTexts(*table, *texts, slot, 1);
    EXPECT_EQ(two[1].text, "Ein");

    const auto three = operator_input::StateTexts(*table, *texts, slot, 2);
    EXPECT_EQ(three[0].list, 3);
    EXPECT_EQ(three[0].line, 2);
    EXPECT_EQ(three[1].line, 1) << "no number reads as line 1";
    EXPECT_EQ(three[2].line, 1) << "line 0 reads as line 1";

    const auto four = operator_input::StateTexts(*table, *texts, slot, 3);
    EXPECT_EQ(four[1].list, 4);
    EXPECT_EQ(four[1].line, 5);

    // The count of 250 is cut to the 20 items one language has.
    table->AreaFormat[slot] = 250;
    EXPECT_EQ(operator_input::StateTexts(*table, *texts, slot, 0).size(), 20u) << "no more than the region holds";
    EXPECT_TRUE(operator_input::StateTexts(*table, *texts, 10, 0).empty()) << "a slot without a region";
}

} // namespace

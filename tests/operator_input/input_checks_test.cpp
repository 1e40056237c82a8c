// The access check and the touch-enable check of operator input.
#include "screen_model/element_kinds.h"
#include "screen_runtime/operator_input/input_checks.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace screen_model;
using operator_input::Verdict;

// One element's settings, the start mode and the user's level, with the verdict they must lead to.
// The kind decides whether flags or opt1 asks for the check.
struct AccessCase {
    const char *name;
    uint8_t kind;
    uint16_t flags;     // bit 1: the check is asked for (kinds 2, 7, 9, 31)
    uint8_t opt1;       // 1: the check is asked for (kind 34)
    uint16_t style;     // bits 0-3: the level required
    int startMode;
    uint8_t level;
    Verdict verdict;
};

TEST(CheckAccess, Levels)
{
    // Start mode 0 is simulation and grants everything; 1 and 2 are checked alike. A level at or
    // above the low nibble of Style passes, so 0xFFF2 requires 2. Levels compare as signed bytes:
    // 128 counts as -128 and 255, nobody logged in, as -1, so both fall below a required 0.
    const AccessCase cases[] = {
        {"nobody logged in is refused even level 0", ekRegister, 0x02, 0, 0, 1, 255, Verdict::AccessLevelTooLow},
        {"simulation never refuses", ekRegister, 0x02, 0, 9, 0, 255, Verdict::Granted},
        {"client mode checks like panel mode", ekDText, 0x02, 0, 4, 2, 3, Verdict::AccessLevelTooLow},
        {"the level required is enough", ekChText, 0x02, 0, 3, 1, 3, Verdict::Granted},
        {"one level below refuses", ekMonogram, 0x02, 0, 3, 1, 2, Verdict::AccessLevelTooLow},
        {"a higher level passes", ekRegister, 0x02, 0, 3, 1, 9, Verdict::Granted},
        {"levels from 128 on rank below 0", ekRegister, 0x02, 0, 0, 1, 128, Verdict::AccessLevelTooLow},
        {"only the low nibble of Style is the level", ekRegister, 0x02, 0, 0xFFF2, 1, 2, Verdict::Granted},
        {"no check flag, no check", ekRegister, 0x00, 0, 9, 1, 255, Verdict::Granted},
        {"other flag bits ask nothing", ekRegister, 0xFFFD, 0, 9, 1, 255, Verdict::Granted},
        {"bit button asks by Opt1", ekBitManipulation, 0x00, 1, 1, 1, 0, Verdict::AccessLevelTooLow},
        {"bit button without Opt1 passes", ekBitManipulation, 0x02, 0, 1, 1, 0, Verdict::Granted},
        {"bit button Opt1 other than 1 passes", ekBitManipulation, 0x00, 2, 1, 1, 0, Verdict::Granted},
        {"function keys have no check here", ekFunKey, 0x02, 1, 9, 1, 255, Verdict::Granted},
        {"sliders have no access check", ekTrackBar, 0x02, 1, 9, 1, 255, Verdict::Granted},
    };
    auto table = std::make_unique<ElementTable>();
    for (const AccessCase &c : cases) {
        // The table is shared by all cases, so each one sets all four fields the check depends on;
        // a field left out would carry over from the case before.
        table->Kind[5] = c.kind;
        table->Flags[5] = c.flags;
        table->Opt1[5] = c.opt1;
        table->Style[5] = c.style;
        EXPECT_EQ(operator_input::CheckAccess(*table, 5, c.startMode, c.level), c.verdict) << c.name;
    }
}

// Which of opt1 and opt2 asks for the touch check depends on the kind, so the cases set the wrong
// one as well as the right one.
struct TouchCase {
    const char *name;
    uint8_t kind;
    uint8_t opt1, opt2, param5;
    bool bitSet;
    Verdict verdict;
};

TEST(CheckTouch, EnableBit)
{
    // The slider looks at Opt1, the drop-down and the multi-state switch at Opt2. Param5 other
    // than 0 turns the check off, even with the enable bit clear.
    const TouchCase cases[] = {
        {"slider with its bit off is refused", ekTrackBar, 1, 0, 0, false, Verdict::TouchDisabled},
        {"slider with its bit on acts", ekTrackBar, 1, 0, 0, true, Verdict::Granted},
        {"slider without Opt1 acts", ekTrackBar, 0, 1, 0, false, Verdict::Granted},
        {"Param5 set means no touch check", ekTrackBar, 1, 0, 1, false, Verdict::Granted},
        {"drop-down checks by Opt2", ekDropDownBox, 0, 1, 0, false, Verdict::TouchDisabled},
        {"drop-down Opt1 is not its flag", ekDropDownBox, 1, 0, 0, false, Verdict::Granted},
        {"multi-state with its bit on", ekMultiStateSwitch, 0, 1, 0, true, Verdict::Granted},
        {"multi-state with its bit off", ekMultiStateSwitch, 0, 1, 0, false, Verdict::TouchDisabled},
        {"numeric elements have no touch check", ekRegister, 1, 1, 0, false, Verdict::Granted},
    };
    auto table = std::make_unique<ElementTable>();
    registers::BitImage bits;
    for (const TouchCase &c : cases) {
        table->Kind[2] = c.kind;
        table->Opt1[2] = c.opt1;
        table->Opt2[2] = c.opt2;
        table->Param5[2] = c.param5;
        // Param4 holds the number of the enable bit, here bit 77 of bit area 0.
        table->Param4[2] = 77;
        // The image outlives each case, so the bit is written both ways; otherwise a 1 from an
        // earlier case would enable a later one.
        bits.write(0, 77, c.bitSet ? 1 : 0);
        EXPECT_EQ(operator_input::CheckTouch(*table, 2, bits, {}), c.verdict) << c.name;
    }
}

TEST(CheckTouch, EnableBitPastTheAreaRefuses)
{
    auto table = std::make_unique<ElementTable>();
    table->Kind[0] = ekTrackBar;
    table->Opt1[0] = 1;
    table->Param4[0] = 65535;
    registers::BitImage bits;
    // An enable bit that is not found set must refuse the touch, the same answer as for a clear
    // bit. Granting it would let a wrong bit number unlock the slider.
    EXPECT_EQ(operator_input::CheckTouch(*table, 0, bits, {}), Verdict::TouchDisabled);
}

} // namespace

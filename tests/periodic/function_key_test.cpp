// What a released function key checks and writes before the shell changes the screen.
#include "tests/periodic/periodic_fixture.h"

#include "shell/periodic/function_key.h"

namespace periodic_test {
namespace {

using periodic::Access;
using periodic::FunctionKey;

constexpr uint16_t kCheck = 0x02;
constexpr uint16_t kWriteAndSwitch = 0x04;
constexpr uint16_t kWriteOnPress = 0x10;

// In the rows below, level 255 means that nobody is logged in. It fails even against level 0, so
// it must not be compared as a high level.
struct AccessCase {
    const char *name;
    FunctionKey key;
    int startMode;
    uint8_t level;
    Access expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AccessCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const AccessCase &c, std::ostream *os) { *os << c.name; }

class AccessCases : public PeriodicTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessCases, Verdict)
{
    const AccessCase &c = GetParam();
    words->write(1, 41, 1);      // the controller state after word 40 of area 1
    words->write(1, 0x9001, 1);  // and after word $9000, above the signed range
    // Word address 2 starts at bit 32 under the {9, 0} protocols below, so this is the bit after
    // the key's own. Its 0 is what makes the bit case refuse.
    bits->write(0, 2 * 16 + 1, 0);
    const periodic::KeyRegisters regs{*words, *bits, {9, 0}};
    EXPECT_EQ(periodic::CheckAccess(c.key, c.startMode, c.level, regs), c.expected);
}

// Styles 0 to 5 in these rows are the level a key asks for; style 6 asks the controller instead,
// which is why level 255 can still be granted there. The register address is the high word of
// Param1: 40 * 65536 names word 40, and the state is read from word 41. AreaFormat 0x10 selects a
// word of area 1, 0x20 a bit. A state that lies past the image counts as a refusal.
const AccessCase kAccessCases[] = {
    {"nobodyLoggedInFailsLevel0", {.Style = 0, .Flags = kCheck}, 1, 255, Access::LevelTooLow},
    {"levelBelowTheKeysFails", {.Style = 3, .Flags = kCheck}, 1, 2, Access::LevelTooLow},
    {"levelOfTheKeyPasses", {.Style = 3, .Flags = kCheck}, 1, 3, Access::Granted},
    {"keyWithoutTheCheckPasses", {.Style = 5}, 1, 255, Access::Granted},
    {"simulationModeDoesNotCheck", {.Style = 5, .Flags = kCheck}, 0, 255, Access::Granted},
    {"controllerStateInTheWordAfterTheKeys", {.AreaFormat = 0x10, .Param1 = 40 * 65536, .Style = 6, .Flags = kCheck}, 1,
     255, Access::Granted},
    {"controllerStateInTheBitAfterTheKeys", {.AreaFormat = 0x20, .Param1 = 2 * 65536, .Style = 6, .Flags = kCheck}, 1,
     255, Access::ControllerStateRefuses},
    {"controllerStateOfARegisterAbove32767",
     {.AreaFormat = 0x10, .Param1 = static_cast<int32_t>(0x90000000u), .Style = 6, .Flags = kCheck}, 1, 5,
     Access::Granted},
    {"controllerStatePastTheImageRefuses",
     {.AreaFormat = 0x10, .Param1 = static_cast<int32_t>(0xFE6C0000u), .Style = 6, .Flags = kCheck}, 1, 5,
     Access::ControllerStateRefuses},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, AccessCases, ::testing::ValuesIn(kAccessCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(PeriodicTest, WordKeyWritesItsValueSendsItAndNamesItsScreen)
{
    // Param2 packs two fields: the high word 0x002A is the value 42 to write, the low word 5 is
    // the screen to show.
    const FunctionKey key{.AreaFormat = 0x00, .Param1 = 100 * 65536, .Param2 = 0x002A0005,
                          .Flags = kWriteAndSwitch | kWriteOnPress};
    periodic::WriteOnPress(key, {*words, *bits, {}}, link);
    EXPECT_EQ(words->read(0, 100), 42);
    ASSERT_EQ(link.frames.size(), 1u);
    // RecordingLink has parsed the sent bytes back into messages, so this checks the frame as a
    // client would read it. std::get throws if the message is of another kind.
    EXPECT_EQ(std::get<link_frames::MsgRegisterBlock>(link.frames[0]), (link_frames::MsgRegisterBlock{0, 100, {42}}));
    EXPECT_EQ(key.targetScreen(), 5);
}

TEST_F(PeriodicTest, KeyWritesOnlyWhileConnected)
{
    link.up = false;
    const FunctionKey key{.Param1 = 100 * 65536, .Param2 = 0x002A0000, .Flags = kWriteAndSwitch | kWriteOnPress};
    periodic::WriteOnPress(key, {*words, *bits, {}}, link);
    // A key pressed without a link must not change the image either, or the image would hold a
    // value that was not sent.
    EXPECT_EQ(words->read(0, 100), 0);
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(PeriodicTest, BitKeySetsClearsAndInverts)
{
    const periodic::KeyRegisters regs{*words, *bits, {9, 0}};
    // Register 3 is bit 3 * 16 = 48, and the operation sits in the high word of Param2. The
    // presses share one image, so each result depends on the press before.
    auto press = [&](int operation) {
        const FunctionKey key{.AreaFormat = 0x20, .Param1 = 3 * 65536, .Param2 = operation * 65536,
                              .Flags = kWriteAndSwitch | kWriteOnPress};
        periodic::WriteOnPress(key, regs, link);
        return bits->read(0, 48);
    };
    EXPECT_EQ(press(0), 1);
    EXPECT_EQ(press(2), 0);
    EXPECT_EQ(press(2), 1);
    EXPECT_EQ(press(7), 1) << "other operations leave the bit";
    EXPECT_EQ(press(1), 0);
    // Five presses give five frames: operation 7 changes nothing, yet the bit is still sent.
    ASSERT_EQ(link.frames.size(), 5u);
    EXPECT_EQ(std::get<link_frames::MsgBitBlock>(link.frames[4]), (link_frames::MsgBitBlock{0, 48, {0}}));
}

TEST_F(PeriodicTest, KeyRegisterPastTheImagesIsLeft)
{
    // The high word of -65536 is 0xFFFF, so this key names word 65535, not a negative address. The
    // bit key below names bit 2000 * 16 = 32000.
    const FunctionKey word{.Param1 = -1 * 65536, .Param2 = 0x00010000, .Flags = kWriteAndSwitch | kWriteOnPress};
    const FunctionKey bit{.AreaFormat = 0x20, .Param1 = 2000 * 65536, .Flags = kWriteAndSwitch | kWriteOnPress};
    periodic::WriteOnPress(word, {*words, *bits, {}}, link);
    periodic::WriteOnPress(bit, {*words, *bits, {9, 0}}, link);
    EXPECT_TRUE(link.frames.empty());
}

TEST(FunctionKeyFields, HighWordsAreUnsignedAndTheScreenIsSigned)
{
    // -65537 is 0xFFFEFFFF, whose high word is 0xFFFE. A signed division by 65536 would round
    // toward zero to -1 and give 0xFFFF, so the high word has to be taken from the unsigned bits.
    const FunctionKey key{.Param1 = -65537, .Param2 = static_cast<int32_t>(0xFFFEFFFF)};
    EXPECT_EQ(key.registerAddress(), 0xFFFE);
    EXPECT_EQ(key.writeValue(), 0xFFFE);
    EXPECT_EQ(key.targetScreen(), -1);
}

// A value of $8000 or more together with a target screen: the low word must not move the value.
TEST_F(PeriodicTest, WordKeyAtARegisterAbove32767WritesItsValueAsStored)
{
    // Divided as a signed number, 0x80000005 would give -32767, which is 0x8001 as a word: one
    // more than the stored 0x8000.
    const FunctionKey key{.AreaFormat = 0x00, .Param1 = static_cast<int32_t>(0x90000000u),
                          .Param2 = static_cast<int32_t>(0x80000005u), .Flags = kWriteAndSwitch | kWriteOnPress};
    periodic::WriteOnPress(key, {*words, *bits, {}}, link);
    EXPECT_EQ(words->read(0, 0x9000), 0x8000);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(std::get<link_frames::MsgRegisterBlock>(link.frames[0]),
              (link_frames::MsgRegisterBlock{0, 0x9000, {0x8000}}));
    EXPECT_EQ(key.targetScreen(), 5);
}

} // namespace
} // namespace periodic_test

// The built-in screens behind GUI.bin: whole records the decoder reads to their last byte, bound to
// their own registers, reachable from each other.
#include "tests/project_loading/package_folder.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "shell/loading/builtin_screens.h"
#include "shell/loading/project_image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

namespace pb = project_builder;
namespace builtin = project::builtin;
using screen_model::ScreenModel;

// Joins the project's own screens and the built-in records into one image. A failed assembly comes
// back as an empty vector, without its reason.
std::vector<uint8_t> imageWith(const pb::Project &project)
{
    auto image = project::AssembleProjectImage(pb::GuiBin(project), builtin::BuiltinScreenRecords(), platform::Language::English);
    return image ? std::move(*image) : std::vector<uint8_t>{};
}

struct ScreenCase {
    int number;
    const char *chineseTitle;
    const char *englishTitle;
};

// The order matters: the first test expects the records to follow each other in the image in just
// this order.
constexpr ScreenCase kScreens[] = {
    {builtin::kUserScreen, "用户设置", "User configuration"},
    {builtin::kNetworkScreen, "以太网与CAN设置", "Ethernet and CAN"},
    {builtin::kSystemMenuScreen, "系统菜单", "System menu"},
};

TEST(BuiltinScreens, EachRecordDecodesWholeToItsLastByte)
{
    // Two extra languages in the project: the built-in records carry no lines of their own, and
    // the decoder must read them without.
    pb::Project project = loading_test::oneScreenPackage().project;
    project.extraLanguageCount = 2;
    const auto image = imageWith(project);
    ASSERT_FALSE(image.empty());
    // The built-in records are the last part of the image, so their start is counted back from its
    // end.
    const size_t builtinStart = image.size() - builtin::BuiltinScreenRecords().size();
    auto model = std::make_unique<ScreenModel>();
    const screen_model::DecodeSettings settings{.ExtraLanguages = 2};

    std::vector<size_t> starts;
    std::vector<size_t> ends;
    for (const ScreenCase &c : kScreens) {
        const auto decoded = screen_model::DecodeScreen(*model, image, c.number, settings);
        // The result is dereferenced right below, so a failed decode has to stop the test here.
        ASSERT_TRUE(decoded.has_value()) << c.number;
        EXPECT_FALSE(decoded->cutShort.has_value()) << c.number;
        EXPECT_EQ(decoded->elementsRead, decoded->elementCount) << c.number;
        EXPECT_GT(decoded->elementCount, 3) << c.number;
        // One model takes all the screens in turn, so its strings are compared before the next
        // decode. The Chinese title is held in the code page and not in UTF-8, hence the
        // conversion of the expected text.
        EXPECT_EQ(model->ScreenStrings[0].view(), platform::toCodePage(QString::fromUtf8(c.chineseTitle))) << c.number;
        EXPECT_EQ(model->ScreenStrings[8].view(), c.englishTitle) << c.number;
        EXPECT_EQ(model->ScreenStrings[100].view(), "N") << c.number;
        starts.push_back(decoded->recordOffset);
        // The cursor stands just behind the last byte read. Had the decoder looked for lines of
        // the two extra languages, it would have moved past the record, and the comparisons with
        // the next start would fail.
        ends.push_back(decoded->DecodeCursor);
    }
    EXPECT_EQ(starts[0], builtinStart);
    EXPECT_EQ(ends[0], starts[1]) << "screen 251 ends where 253 begins";
    EXPECT_EQ(ends[1], starts[2]) << "screen 253 ends where 255 begins";
    EXPECT_EQ(ends[2], image.size()) << "screen 255 ends the image";
}

TEST(BuiltinScreens, SettingsAreBoundToTheirOwnRegistersAndKeysReachTheOtherScreens)
{
    const auto image = imageWith(loading_test::oneScreenPackage().project);
    auto model = std::make_unique<ScreenModel>();
    // The counts, targets and back keys are gathered over all three screens and judged after the
    // loop, so a register shown on two different screens is caught as well.
    std::map<int, int> bound;   // register -> elements showing it
    std::set<int> targets;
    int backKeys = 0;
    for (const ScreenCase &c : kScreens) {
        ASSERT_TRUE(screen_model::DecodeScreen(*model, image, c.number, {}).has_value());
        const auto &t = model->ElementTable;
        for (size_t slot = 0; slot < screen_model::kFirstListSlot; ++slot) {
            EXPECT_LE(t.Left[slot] + t.Width[slot], 800) << c.number << " slot " << slot;
            EXPECT_LE(t.Top[slot] + t.Height[slot], 480) << c.number << " slot " << slot;
            if (t.Kind[slot] == screen_model::ekRegister) {
                // The high nibble holds the area and the low nibble the number format: 0x11 is
                // word area 1 with the 32-bit format that the password test looks for.
                EXPECT_EQ(t.AreaFormat[slot] >> 4, 1) << "word area 1, screen " << c.number;
                ++bound[t.Address[slot]];
            } else if (t.Kind[slot] == screen_model::ekFunKey) {
                // What a flag bit means depends on the kind of element: 0x08 marks the back key
                // here, but masked display on a register element.
                if (t.Flags[slot] & 0x08) {
                    EXPECT_EQ(t.Param4[slot], 0);
                    EXPECT_EQ(t.Param1[slot], 65530) << "the back key shows the previous screen";
                    ++backKeys;
                } else {
                    // A key that does not go back must go to a fixed screen, whose number is in
                    // Param2.
                    EXPECT_TRUE(t.Flags[slot] & 0x04);
                    targets.insert(t.Param2[slot]);
                }
            }
        }
    }
    for (const auto &[address, count] : bound) {
        EXPECT_GE(address, builtin::kFirstRegister);
        EXPECT_LE(address, builtin::kLastRegister);
        EXPECT_EQ(count, 1) << "register " << address << " shown once";
    }
    // A password is 32 bits wide and takes two word registers, so the levels lie two apart. Only
    // the first register of each pair is an element's address.
    for (int level = 0; level < builtin::kLevelCount; ++level)
        EXPECT_EQ(bound.count(builtin::kLevelPasswords + 2 * level), 1u) << "level " << level;
    // Mostly the ends of the register groups, where a wrong offset shows first. The stations take
    // three registers each, so the last one is at 3 x kStationCount - 1.
    for (int a : {builtin::kEthernetFunction, builtin::kIpAddress + 3, builtin::kSubnetMask, builtin::kGateway + 3,
                  builtin::kStations + 3 * builtin::kStationCount - 1, builtin::kCanBaud, builtin::kCanId,
                  builtin::kHardware, builtin::kSlaveId})
        EXPECT_EQ(bound.count(a), 1u) << "register " << a;
    // The set must match exactly: each built-in screen is the target of at least one key, and no
    // key leads to any other fixed screen.
    EXPECT_EQ(targets, (std::set<int>{builtin::kUserScreen, builtin::kNetworkScreen, builtin::kSystemMenuScreen}));
    EXPECT_EQ(backKeys, 3);
}

TEST(BuiltinScreens, PasswordsAreMaskedDoubleWordsEnteredAtTheTopLevel)
{
    const auto image = imageWith(loading_test::oneScreenPackage().project);
    auto model = std::make_unique<ScreenModel>();
    ASSERT_TRUE(screen_model::DecodeScreen(*model, image, builtin::kUserScreen, {}).has_value());
    const auto &t = model->ElementTable;
    int passwords = 0;
    // Only register elements count as passwords, and each of them on this screen must be one:
    // adding a register element for anything else breaks both the checks and the final count.
    for (size_t slot = 0; slot < screen_model::kFirstListSlot; ++slot) {
        if (t.Kind[slot] != screen_model::ekRegister)
            continue;
        ++passwords;
        EXPECT_EQ(t.AreaFormat[slot] & 0x0F, 1) << "32-bit";
        EXPECT_EQ(t.Opt1[slot], 1) << "entry allowed";
        EXPECT_TRUE(t.Flags[slot] & 0x08) << "shown masked";
        EXPECT_TRUE(t.Flags[slot] & 0x02) << "access checked";
        // The low nibble of the style is the access level.
        EXPECT_EQ(t.Style[slot] & 0x0F, 5) << "level 5";
    }
    EXPECT_EQ(passwords, builtin::kLevelCount);
}

TEST(BuiltinScreens, AProjectScreenOfTheSameNumberHidesTheBuiltInOne)
{
    pb::Project project = loading_test::oneScreenPackage().project;
    // 255 is also the number of the built-in system menu. The title and the single element tell
    // the two apart, as every built-in screen has more than three elements.
    project.screens.push_back(pb::Screen{.number = 255, .title = "Mine", .elements = {pb::TextElement{.text1 = "X"}}});
    const auto image = imageWith(project);
    auto model = std::make_unique<ScreenModel>();
    const auto decoded = screen_model::DecodeScreen(*model, image, 255, {});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(model->ScreenStrings[8].view(), "Mine");
    EXPECT_EQ(decoded->elementCount, 1);
    EXPECT_TRUE(screen_model::DecodeScreen(*model, image, 253, {}).has_value()) << "the others stay";
}

} // namespace

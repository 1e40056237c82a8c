// The tables each screen leaves in the model, kept at the load: showing a screen from them must
// leave the model exactly as decoding its record again does, after any screen before it.
#include "screen_model/screen_tables.h"

#include "screen_model/element_kinds.h"
#include "tests/support/project_builder/project_builder.h"
#include "tests/support/project_builder/samples.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace pb = project_builder;
using namespace screen_model;

// Builds a screen of any wanted size by repeating the sample kinds in order: element i is kind
// sample i modulo the number of samples. Large screens thus fill both ordinary and list slots,
// with every kind among them.
pb::Screen mixedScreen(uint8_t number, size_t elements)
{
    const auto kinds = pb::OneOfEachKind();
    pb::Screen screen{.number = number, .title = "Mixed;Gemischt"};
    while (screen.elements.size() < elements)
        screen.elements.push_back(kinds[screen.elements.size() % kinds.size()]);
    return screen;
}

// Every field of every slot, the whole text table, the screen strings and keys, the counters.
void expectSameModel(const ScreenModel &decoded, const ScreenModel &shown, const std::string &where)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ASSERT_EQ(LoadSlot(decoded.ElementTable, slot), LoadSlot(shown.ElementTable, slot)) << where << ", slot " << slot;
        ASSERT_EQ(decoded.ElementTable.Hot[static_cast<size_t>(slot)], shown.ElementTable.Hot[static_cast<size_t>(slot)])
            << where << ", slot " << slot;
    }
    for (int entry = 0; entry < kTextEntryCount; ++entry)
        ASSERT_EQ(decoded.TextTable[entry].view(), shown.TextTable[entry].view()) << where << ", text entry " << entry;
    for (size_t i = 0; i < decoded.ScreenStrings.size(); ++i)
        ASSERT_EQ(decoded.ScreenStrings[i].view(), shown.ScreenStrings[i].view()) << where << ", screen string " << i;
    EXPECT_EQ(decoded.ScreenKeyTable, shown.ScreenKeyTable) << where;
    EXPECT_EQ(decoded.CurrentSlot, shown.CurrentSlot) << where;
    EXPECT_EQ(decoded.ListSlot, shown.ListSlot) << where;
    EXPECT_EQ(decoded.TextEntriesWritten, shown.TextEntriesWritten) << where;
}

void expectSameResult(const std::expected<DecodedScreen, DecodeError> &decoded,
                      const std::expected<DecodedScreen, DecodeError> &shown, const std::string &where)
{
    ASSERT_EQ(decoded.has_value(), shown.has_value()) << where;
    // When both sides failed there is no DecodedScreen to look at, so the errors are compared and
    // the function returns before the values are accessed. The check above has already made sure
    // that both sides agree on success or failure.
    if (!decoded) {
        EXPECT_EQ(decoded.error().fault, shown.error().fault) << where;
        EXPECT_EQ(decoded.error().offset, shown.error().offset) << where;
        EXPECT_EQ(decoded.error().text, shown.error().text) << where;
        EXPECT_EQ(decoded.error().chineseText, shown.error().chineseText) << where;
        return;
    }
    EXPECT_EQ(decoded->recordOffset, shown->recordOffset) << where;
    EXPECT_EQ(decoded->elementCount, shown->elementCount) << where;
    EXPECT_EQ(decoded->elementsRead, shown->elementsRead) << where;
    EXPECT_EQ(decoded->DecodeCursor, shown->DecodeCursor) << where;
    // Must be fatal: the next lines read the error on both sides, which is allowed only if both
    // have one.
    ASSERT_EQ(decoded->cutShort.has_value(), shown->cutShort.has_value()) << where;
    if (decoded->cutShort) {
        EXPECT_EQ(decoded->cutShort->text, shown->cutShort->text) << where;
    }
}

struct SequenceCase {
    const char *name;
    pb::Project project;
    size_t cut;                 // bytes taken off the end of the image
    std::vector<int> shown;     // screens shown one after the other
};

// Takes the screens by value and moves them into the project, so a case can list shared screens
// and still own its copy.
pb::Project projectOf(std::vector<pb::Screen> screens, uint8_t extraLanguages = 0)
{
    pb::Project project;
    project.extraLanguageCount = extraLanguages;
    project.screens = std::move(screens);
    return project;
}

// Walks each case's list of screens with two models in step: one decodes the record from the
// image, the other is filled from the tables. Decoding is the reference, and after every step the
// results and the whole models must agree.
TEST(ScreenTables, ShowingAKeptScreenLeavesTheModelAsDecodingItAgainDoes)
{
    const pb::Screen popUp{.number = 4, .title = "Pop", .popUpFlag = 1,
                           .popUp = {.positionMode = 1, .width = 100, .height = 50, .left = 30, .top = 40, .titleStyle = 1},
                           .keys = {1, 2, 3},
                           .elements = {pb::TextElement{.text1 = "p"}}};
    const pb::Screen few{.number = 2, .title = "Two", .elements = {pb::TextElement{.text1 = "a"},
                                                                   pb::StateTextElement{.items = {{.text1 = "on"}}}}};
    const pb::Screen lastShort{.number = 3, .elements = {pb::TextElement{.text1 = "x"},
                                                         pb::StateTextElement{.address = 5, .items = {{.text1 = "cut"}}}}};
    // The same slots with texts of other lengths, empty ones among them, and items in both
    // languages with gaps between them: what one screen leaves must not show through the other.
    const std::string longText(60, 'L');
    const pb::Screen wide{.number = 5, .title = std::string(40, 'T') + ";" + std::string(40, 't'),
                          .elements = {pb::TextElement{.text1 = longText, .text2 = longText},
                                       pb::StateTextElement{.items = {{.text1 = longText, .text2 = "two"},
                                                                      {.text1 = "", .text2 = longText},
                                                                      {.text1 = "third item of seventeen", .text2 = ""}}}}};
    const pb::Screen narrow{.number = 6, .elements = {pb::TextElement{.text1 = "", .text2 = "b"},
                                                      pb::StateTextElement{.items = {{.text1 = "", .text2 = ""},
                                                                                     {.text1 = "on", .text2 = ""}}}}};
    // Texts and empty ones in a pattern, 'x' a text and '.' an empty one: gaps of one to five
    // empty texts between texts, in element fields and in list items, against the same slots
    // all with texts.
    const auto patterned = [](uint8_t number, std::string_view pattern) {
        pb::Screen screen{.number = number};
        pb::StateTextElement list;
        for (size_t i = 0; i < pattern.size(); ++i) {
            const std::string text = pattern[i] == 'x' ? "t" + std::to_string(i) : "";
            screen.elements.push_back(pb::TextElement{.text1 = text, .text2 = text});
            list.items.push_back({.text1 = text, .text2 = text});
        }
        screen.elements.push_back(std::move(list));
        return screen;
    };
    const pb::Screen gaps = patterned(7, "x.x..x...x....x.....x..");
    const pb::Screen noGaps = patterned(8, "xxxxxxxxxxxxxxxxxxxxxxx");
    // Each list returns to a screen after another one has been shown, since leftovers appear only
    // on such a change. In the first case 255 elements are followed by two and then by 255 again.
    // Absent numbers such as 9, -1 and 256 are mixed in to show that a failed step changes nothing
    // for the step after it.
    const SequenceCase cases[] = {
        {"255 mixed elements, a small screen, back again", projectOf({mixedScreen(1, 255), few}), 0, {1, 2, 1, 1}},
        {"long, empty and short texts in the same slots", projectOf({wide, narrow, mixedScreen(1, 40)}), 0, {5, 6, 5, 1, 6, 5}},
        {"gaps of empty texts between texts", projectOf({gaps, noGaps}), 0, {8, 7, 8, 7}},
        {"two extra languages", projectOf({mixedScreen(1, 120), few}, 2), 0, {2, 1, 2}},
        {"a pop-up head and a normal one after it", projectOf({mixedScreen(1, 60), popUp, few}), 0, {4, 2, 4, 1}},
        {"a screen the project lacks leaves the model alone", projectOf({mixedScreen(1, 60), few}), 0, {1, 9, 2, 9}},
        {"numbers outside a byte", projectOf({few}), 0, {2, -1, 256, 2}},
        {"the last element cut by the end of the image", projectOf({mixedScreen(1, 80), lastShort}), 2, {1, 3, 1, 3}},
        {"a screen above 240 reads no lang-3/lang-4 fields", projectOf({mixedScreen(245, 50), few}, 2), 0, {245, 2, 245}},
    };
    for (const SequenceCase &c : cases) {
        auto image = pb::LoadedImage(c.project);
        // The image is cut before the index and the tables are made, so both ways of showing a
        // screen work from the same shortened bytes.
        image.resize(image.size() - c.cut);
        const ScreenIndex screens(image);
        const DecodeSettings settings = SettingsFromHeader(image);
        const ScreenTables tables(image, screens, settings);
        // Both models live through all steps of a case. Making them new at each step would hide
        // whatever one screen leaves behind for the next.
        const auto decoded = std::make_unique<ScreenModel>();
        const auto shown = std::make_unique<ScreenModel>();
        for (size_t step = 0; step < c.shown.size(); ++step) {
            const int screen = c.shown[step];
            const std::string where = std::string(c.name) + ", step " + std::to_string(step) + " (screen "
                                      + std::to_string(screen) + ")";
            const auto byDecode = DecodeScreen(*decoded, image, screens, screen, settings);
            const auto byTables = tables.Show(*shown, screen);
            expectSameResult(byDecode, byTables, where);
            expectSameModel(*decoded, *shown, where);
            // The fatal checks in the helpers end only the helper. Without this return, one
            // difference would be reported again at every later step and case.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The case above that cuts the image must really cut an element, or it shows nothing.
TEST(ScreenTables, TheCutImageCaseCutsAnElementAndItsSlotIsStoredEmpty)
{
    const pb::Screen lastShort{.number = 3, .elements = {pb::TextElement{.text1 = "x"},
                                                         pb::StateTextElement{.address = 5, .items = {{.text1 = "cut"}}}}};
    // Uses the same screens and the same cut of 2 bytes as the case above. Both have to be changed
    // together, or this test no longer vouches for that case.
    auto image = pb::LoadedImage(projectOf({mixedScreen(1, 80), lastShort}));
    image.resize(image.size() - 2);
    const ScreenIndex screens(image);
    const ScreenTables tables(image, screens, SettingsFromHeader(image));
    const auto model = std::make_unique<ScreenModel>();
    ASSERT_TRUE(tables.Show(*model, 1).has_value());
    // Slot 135 must be filled by screen 1 first; otherwise finding it empty after screen 3 would
    // prove nothing.
    ASSERT_NE(model->ElementTable.Kind[135], ekNone) << "screen 1 fills the first list slot";
    const auto result = tables.Show(*model, 3);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->cutShort.has_value());
    EXPECT_EQ(model->ElementTable.Kind[135], ekNone);
    // Compares every field that LoadSlot returns with a default one, because a slot with kind
    // ekNone could still hold an address or text from screen 1.
    EXPECT_EQ(LoadSlot(model->ElementTable, 135), ElementFields{}) << "not what screen 1 left there";
    EXPECT_TRUE(model->TextTable[1].empty());
}

TEST(ScreenTables, WithoutAProjectEveryScreenIsMissingAndNothingIsKept)
{
    const ScreenTables none;
    const auto model = std::make_unique<ScreenModel>();
    // Set by hand, as no screen can be shown without a project. A failed Show must leave even this
    // value alone.
    model->ElementTable.Kind[0] = ekText;
    const auto result = none.Show(*model, 1);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().fault, DecodeFault::ScreenNotFound);
    EXPECT_EQ(model->ElementTable.Kind[0], ekText);
    // The limit is above zero to leave room for a small fixed cost, but a full set of element
    // tables kept for every possible screen would exceed it.
    EXPECT_LT(none.bytes(), 8192u);
}

// What is kept grows with a screen's elements: a project of many small screens keeps little.
TEST(ScreenTables, KeptBytesGrowWithTheElementsOfEachScreen)
{
    // Builds 240 screens with the same number of elements and returns only the byte count, so the
    // tables themselves are gone before the next size is measured.
    const auto keptFor = [](size_t elements) {
        pb::Project project;
        for (int n = 1; n <= 240; ++n)
            project.screens.push_back(mixedScreen(static_cast<uint8_t>(n), elements));
        const auto image = pb::LoadedImage(project);
        const ScreenIndex screens(image);
        return ScreenTables(image, screens, SettingsFromHeader(image)).bytes();
    };
    const size_t one = keptFor(1);
    const size_t full = keptFor(255);
    // Shared among 240 screens the limits are about 8,300 bytes for a screen with one element and
    // 33,300 for one with 255, or some 130 bytes for each element of a full screen.
    EXPECT_LT(one, 2'000'000u) << "240 screens of one element";
    EXPECT_LT(full, 8'000'000u) << "240 screens of 255 elements";
    // If a whole table were kept for each screen, both totals would be nearly equal. The factor is
    // only 5, although there are 255 times as many elements, because each screen also has costs
    // that do not depend on its elements.
    EXPECT_GT(full, 5 * one) << "in proportion to the elements, not a whole table a screen";
}

} // namespace

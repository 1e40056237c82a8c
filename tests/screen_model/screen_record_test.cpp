// Screen records: finding them, their head (properties, pop-up fields, key table), the element
// count, and images that end too early.
#include "tests/screen_model/kind_case.h"

#include "screen_model/element_kinds.h"
#include "screen_model/project_constants.h"
#include "screen_model/screen_index.h"
#include "tests/support/project_builder/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace screen_model_test {
namespace {

using namespace screen_model;
namespace pb = project_builder;

// Reads one entry of the model's screen strings as a copy, so the value stays comparable after the
// same model is decoded into again. The tests here use entries 0 and 8 for the two title halves, 5
// for the background and 100 to 106 for the pop-up head. The index is cast without a range check,
// so callers must pass a valid, non-negative entry.
std::string property(const ScreenModel &model, int entry)
{
    return std::string(model.ScreenStrings[static_cast<size_t>(entry)].view());
}

pb::Screen screenOf(uint8_t number, std::vector<pb::Element> elements)
{
    return pb::Screen{.number = number, .elements = std::move(elements)};
}

// Decodes two screens into one model on purpose: the second shows which head values are rewritten
// for each screen and which survive from the screen before.
TEST(ScreenRecord, PopUpPropertiesAndKeyTable)
{
    pb::Project project;
    pb::Screen popUp = screenOf(1, {Sentinel(0x1111)});
    popUp.popUpFlag = 1;
    popUp.popUp = {.positionMode = 1, .width = 300, .height = 200, .left = 10, .top = 20, .titleStyle = 2};
    // The first entry and entry 39 are set, so a key table read from the wrong offset or stopped
    // early gives a wrong value at one of them.
    popUp.keys[0] = 7;
    popUp.keys[39] = 9;
    pb::Screen flagTwo = screenOf(2, {Sentinel(0x2222)});
    flagTwo.popUpFlag = 2;
    flagTwo.keys[1] = 4;
    project.screens = {popUp, flagTwo};
    const auto image = pb::LoadedImage(project);
    auto model = std::make_unique<ScreenModel>();

    ASSERT_TRUE(DecodeScreen(*model, image, 1, {}).has_value());
    EXPECT_EQ(property(*model, 100), "Y");
    EXPECT_EQ(property(*model, 101), "1");
    EXPECT_EQ(property(*model, 102), "300");
    EXPECT_EQ(property(*model, 103), "200");
    EXPECT_EQ(property(*model, 104), "10");
    EXPECT_EQ(property(*model, 105), "20");
    EXPECT_EQ(property(*model, 106), "2");
    EXPECT_EQ(model->ScreenKeyTable[0], 7);
    EXPECT_EQ(model->ScreenKeyTable[39], 9);
    EXPECT_TRUE(IsSentinel(*model, 0, 0x1111));

    // A pop-up flag of 2 is a normal screen: the key table follows it directly, and the pop-up
    // properties stay as the last pop-up left them.
    ASSERT_TRUE(DecodeScreen(*model, image, 2, {}).has_value());
    // Only the flag string goes back to "N"; the width from screen 1 is still 300. Code that reads
    // entries 101 to 106 must therefore look at entry 100 first.
    EXPECT_EQ(property(*model, 100), "N");
    EXPECT_EQ(property(*model, 102), "300");
    EXPECT_EQ(property(*model, 106), "2");
    // Screen 1 left 7 here and screen 2 has no key in this entry, so 0 shows that the key table is
    // replaced and not merged with the earlier one.
    EXPECT_EQ(model->ScreenKeyTable[0], 0);
    EXPECT_EQ(model->ScreenKeyTable[1], 4);
    EXPECT_TRUE(IsSentinel(*model, 0, 0x2222));
}

TEST(ScreenRecord, TitleAndBackground)
{
    struct Case {
        const char *name;
        std::string title;
        std::string language1, language2;
    };
    // The split comes before the cut. In the long case the title is 25 a's, a semicolon and 22
    // b's: cutting the whole title to 20 first would lose the semicolon, while splitting first
    // leaves two halves that are each cut to 20.
    const Case cases[] = {
        {"X;Y splits at the semicolon", "Main;Haupt", "Main", "Haupt"},
        {"without a semicolon the whole title is language 2's", "Start", "", "Start"},
        {"only the first semicolon splits", "A;B;C", "A", "B;C"},
        {"each half is cut to 20 characters", Repeat('a', 25) + ";" + Repeat('b', 22), Repeat('a', 20),
         Repeat('b', 20)},
        {"an empty title", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pb::Project project;
        pb::Screen screen = screenOf(1, {Sentinel()});
        screen.title = c.title;
        screen.background = 0x123456;
        project.screens = {screen};
        const Decoded d = DecodeProject(project, 1);
        ASSERT_TRUE(d.result.has_value());
        EXPECT_EQ(property(*d.model, 0), c.language1);
        EXPECT_EQ(property(*d.model, 8), c.language2);
        // The background is stored as decimal text: 0x123456 is 18 * 65536 + 52 * 256 + 86 =
        // 1193046. Three different bytes are used so that a swapped byte order gives another
        // number.
        EXPECT_EQ(property(*d.model, 5), "1193046");
        // The title has no fixed length, so finding the sentinel in slot 0 shows that the decoder
        // passed over the whole title, including the characters it cut off, and began the elements
        // at the right byte.
        EXPECT_TRUE(IsSentinel(*d.model, 0));
    }
}

// Each record holds a sentinel with its own mark, so the mark found in the model tells which of
// several records with the same number was decoded. Screen 3 stands twice among the project
// screens, 241 stands in both groups, and 255 only among the built-in ones.
TEST(ScreenRecord, WhichRecordIsDecoded)
{
    pb::Project project;
    project.extraLanguageCount = 2;
    project.screens = {screenOf(3, {Sentinel(0x1111)}), screenOf(3, {Sentinel(0x2222)}),
                       screenOf(241, {Sentinel(0x3333)})};
    // Built-in screens carry no lang-3/4 lines: the sentinel after the text is found only when the
    // decoder reads them with no extra languages.
    project.builtinScreens = {screenOf(241, {Sentinel(0x4444)}),
                              screenOf(255, {pb::TextElement{.text1 = "Menu", .lines = {5, 6}}, Sentinel(0x5555)})};
    const auto image = pb::LoadedImage(project);
    const DecodeSettings settings = SettingsFromHeader(image);
    ASSERT_EQ(settings.ExtraLanguages, 2);
    auto model = std::make_unique<ScreenModel>();

    ASSERT_TRUE(DecodeScreen(*model, image, 3, settings).has_value());
    EXPECT_TRUE(IsSentinel(*model, 0, 0x1111)) << "the record nearer the start wins";
    ASSERT_TRUE(DecodeScreen(*model, image, 241, settings).has_value());
    EXPECT_TRUE(IsSentinel(*model, 0, 0x3333)) << "a project screen hides the built-in one";
    const auto builtin = DecodeScreen(*model, image, 255, settings);
    ASSERT_TRUE(builtin.has_value());
    EXPECT_EQ(model->ElementTable.Param3[0], 0);
    EXPECT_TRUE(IsSentinel(*model, 1, 0x5555));
    // Screen 255 is the last record of the image, so a cursor at the end shows that the record was
    // read to its last byte, with no language lines expected after the text although the header
    // announces two extra languages.
    EXPECT_EQ(builtin->DecodeCursor, image.size());
    // Dropping the extra languages holds for the one built-in decode only. The caller's settings
    // keep the 2, so the same object can go on serving project screens.
    EXPECT_EQ(settings.ExtraLanguages, 2);
}

// Every case first decodes screen 1 into a new model and then asks for a screen that can't be
// found. The sentinel of screen 1 must still be there afterwards, which means the search has to
// finish before the tables are emptied.
TEST(ScreenRecord, ScreenNotFoundLeavesTheModel)
{
    pb::Project project;
    project.screens = {screenOf(1, {Sentinel(0x1111)})};
    const auto image = pb::LoadedImage(project);
    std::vector<uint8_t> markerAtTheEnd = image;
    // The appended marker has no number byte behind it. The case asks for 0xEE because that is the
    // marker's own last byte: a search that took the number from there, one byte early, would
    // report a match.
    markerAtTheEnd.insert(markerAtTheEnd.end(), {0xEE, 0xEE, 0x11, 0x11, 0xEE, 0xEE});
    const std::vector<uint8_t> shortImage(100, 0xEE);

    struct Case {
        const char *name;
        std::span<const uint8_t> image;
        int screen;
    };
    // The last case uses 257 because it becomes 1 when narrowed to a byte, and screen 1 does
    // exist. The number has to be rejected by its full value, before any comparison with the
    // record's number byte.
    const Case cases[] = {
        {"no record of that number", image, 9},
        {"a built-in number that is not there either", image, 250},
        {"a marker at the very end, without its number", markerAtTheEnd, 0xEE},
        {"an image shorter than its header", shortImage, 1},
        {"a number no record can have", image, 256 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = std::make_unique<ScreenModel>();
        ASSERT_TRUE(DecodeScreen(*model, image, 1, {}).has_value());
        const auto result = DecodeScreen(*model, c.image, c.screen, {});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().fault, DecodeFault::ScreenNotFound);
        // Both interface languages say it, each alone.
        EXPECT_EQ(result.error().text, "screen " + std::to_string(c.screen) + " is not in the project");
        EXPECT_EQ(result.error().chineseText, "工程中没有画面 " + std::to_string(c.screen));
        EXPECT_TRUE(IsSentinel(*model, 0, 0x1111));
    }
}

// The index made at load must find for every number the record a scan from byte 128 finds:
// the first one, also where markers overlap or stand inside another record's text.
TEST(ScreenRecord, TheIndexFindsTheFirstRecordOfEveryNumber)
{
    // The first part has one 0xEE too many, so the marker for 7 begins at its second byte. In the
    // second part a marker begins at byte 0 with 0xEE as its number, and another begins at byte 5,
    // sharing two 0xEE bytes, with 8 as its number. A scan that jumps past a whole match, or past
    // a failed partial one, misses such records.
    const std::string markers = "\xEE\xEE\xEE\x11\x11\xEE\xEE\x07 \xEE\xEE\x11\x11\xEE\xEE\xEE\x11\x11\xEE\xEE\x08";
    pb::Project project;
    project.screens = {screenOf(3, {pb::TextElement{.text1 = markers}}), screenOf(7, {Sentinel(0x1111)}),
                       screenOf(3, {Sentinel(0x2222)})};
    project.builtinScreens = {screenOf(241, {Sentinel(0x3333)}), screenOf(7, {Sentinel(0x4444)})};
    auto image = pb::LoadedImage(project);
    // A marker whose number byte would lie past the end.
    image.insert(image.end(), {0xEE, 0xEE, 0x11, 0x11, 0xEE, 0xEE});
    const ScreenIndex index(image);
    const uint8_t marker[] = {0xEE, 0xEE, 0x11, 0x11, 0xEE, 0xEE};
    // Runs through all 256 values of a number byte, not just the screens in the project. Comparing
    // the optionals also covers the absent numbers, where both sides must be empty.
    for (int screen = 0; screen < 256; ++screen) {
        std::optional<size_t> first;
        // A plain search that tries every byte position serves as the reference. The bound keeps
        // the number byte inside the image: with a 6-byte marker, a match 6 bytes before the end
        // is not tried. The loop stops at the first hit, which gives the rule that the earliest
        // record wins.
        for (size_t p = project::kHeaderSize; p + sizeof marker < image.size() && !first; ++p) {
            if (std::equal(marker, marker + sizeof marker, image.begin() + static_cast<std::ptrdiff_t>(p))
                && image[p + sizeof marker] == screen)
                first = p;
        }
        EXPECT_EQ(index.find(screen), first) << "screen " << screen;
    }
    EXPECT_TRUE(index.find(7).has_value()) << "the marker inside the text";
    EXPECT_TRUE(index.find(8).has_value()) << "the marker overlapping it";
    // 256 does not fit a number byte and must give an empty result instead of wrapping to 0 or
    // reading past the index. The line below asks the same of an index made without an image.
    EXPECT_FALSE(index.find(256).has_value());
    EXPECT_FALSE(ScreenIndex().find(3).has_value());
}

// An index that does not belong to the image may point anywhere in it: the decoder reads a
// record only where one begins.
TEST(ScreenRecord, AnIndexOfAnotherImageDecodesNothing)
{
    pb::Project first;
    first.screens = {screenOf(1, {Sentinel(0x1111)}), screenOf(2, {Sentinel(0x2222)})};
    pb::Project second;
    second.screens = {screenOf(2, {pb::TextElement{.text1 = "a longer text first"}, Sentinel(0x3333)})};
    const auto firstImage = pb::LoadedImage(first);
    const auto secondImage = pb::LoadedImage(second);
    const ScreenIndex stale(firstImage);
    // The test depends on the two images holding screen 2 at different offsets. In the first it
    // follows screen 1, in the second it is the first record. If they were equal, the stale index
    // would happen to be right and the check below would mean nothing.
    ASSERT_NE(stale.find(2), ScreenIndex(secondImage).find(2));

    auto model = std::make_unique<ScreenModel>();
    ASSERT_TRUE(DecodeScreen(*model, firstImage, stale, 1, {}).has_value());
    // The stale offset comes from the first image and no record of screen 2 begins there in the
    // second. The decoder has to compare marker and number at that place before reading on, and
    // reports the screen as not found without touching the model.
    const auto result = DecodeScreen(*model, secondImage, stale, 2, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().fault, DecodeFault::ScreenNotFound);
    EXPECT_TRUE(IsSentinel(*model, 0, 0x1111));
}

// Tries one project in its stored form and in its loaded form. In the stored form one byte of the
// first marker is lowered by kMarkerOffset, so the marker does not match and screen 1 can't be
// found. Any code that searches an image must be given the loaded form.
TEST(ScreenRecord, FirstScreenIsFoundOnlyWithTheMarkerOffsetRestored)
{
    pb::Project project;
    project.screens = {screenOf(1, {Sentinel()})};
    const auto stored = pb::GuiBin(project);
    ASSERT_EQ(stored[project::kMarkerOffsetByte], static_cast<uint8_t>(0xEE - project::kMarkerOffset));
    auto model = std::make_unique<ScreenModel>();
    EXPECT_FALSE(DecodeScreen(*model, stored, 1, {}).has_value());
    const auto loaded = pb::LoadedImage(project);
    EXPECT_TRUE(DecodeScreen(*model, loaded, 1, {}).has_value());
}

// The element count is the sum of 50 bytes kept in eight bits, so it wraps at 256: a sum of 300
// gives 300 - 256 = 44, and 255 + 3 = 258 gives 2.
TEST(ScreenRecord, CountBytesAreSummedInEightBits)
{
    struct Case {
        const char *name;
        std::array<uint8_t, 50> counts;
        int elements;
    };
    std::array<uint8_t, 50> ones{};
    ones.fill(1);
    const Case cases[] = {
        {"256 decodes no element", pb::CountBytesFor(256), 0},
        {"300 decodes 44", pb::CountBytesFor(300), 44},
        {"one in each of the 50 bytes", ones, 50},
        {"255 and 3 decode 2", pb::CountBytesFor(258), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pb::Screen screen = screenOf(1, {});
        // The record holds 60 elements, more than any of the expected counts, so the wrapped count
        // alone decides where decoding stops. The marks run from 1 to 60, which makes the mark of
        // the last decoded element equal to the count.
        for (uint16_t mark = 1; mark <= 60; ++mark)
            screen.elements.push_back(Sentinel(mark));
        screen.countBytes = c.counts;
        pb::Project project;
        project.screens = {screen};
        const Decoded d = DecodeProject(project, 1);
        ASSERT_TRUE(d.result.has_value());
        EXPECT_EQ(d.result->elementCount, c.elements);
        EXPECT_EQ(d.result->elementsRead, c.elements);
        // Elements left over behind the counted ones are not an error. Only an image that ends
        // before the counted elements are read sets cutShort.
        EXPECT_FALSE(d.result->cutShort.has_value());
        if (c.elements > 0) {
            EXPECT_TRUE(IsSentinel(*d.model, c.elements - 1, static_cast<uint16_t>(c.elements)));
        }
        // The slot after the last counted element must be empty, so decoding one element too many
        // fails here. With a count of 0 this is slot 0.
        EXPECT_EQ(d.model->ElementTable.Kind[static_cast<size_t>(c.elements)], ekNone);
    }
}

// Runs with 0, 1 and 2 extra languages because these change how long some records are. If one kind
// is read with the wrong length, the kinds after it, the sentinel and the final cursor no longer
// fit.
TEST(ScreenRecord, OneElementOfEveryKindInOneScreen)
{
    for (int languages = 0; languages <= 2; ++languages) {
        SCOPED_TRACE(languages);
        std::vector<pb::Element> elements = pb::OneOfEachKind();
        elements.push_back(Sentinel());
        const Decoded d = DecodeElements(elements, languages);
        ASSERT_TRUE(d.result.has_value());
        EXPECT_FALSE(d.result->cutShort.has_value());
        EXPECT_EQ(d.result->elementsRead, 47);
        EXPECT_EQ(d.result->DecodeCursor, d.image.size());
        std::vector<int> ordinary, lists;
        // Ordinary kinds fill slots from 0 and list kinds fill slots from 135, each group in the
        // order of the record. Sorting the kinds into two vectors gives the expected slot of each;
        // the sentinel is ordinary and so follows directly after the last ordinary kind.
        for (int kind = 1; kind <= kLastKind; ++kind)
            (IsListKind(kind) ? lists : ordinary).push_back(kind);
        for (size_t i = 0; i < ordinary.size(); ++i)
            EXPECT_EQ(d.model->ElementTable.Kind[i], ordinary[i]) << "slot " << i;
        for (size_t i = 0; i < lists.size(); ++i)
            EXPECT_EQ(d.model->ElementTable.Kind[135 + i], lists[i]) << "slot " << 135 + i;
        EXPECT_TRUE(IsSentinel(*d.model, static_cast<int>(ordinary.size())));
    }
}

TEST(ScreenRecord, KindBytesWithoutARecordTakeAnOrdinarySlot)
{
    // The raw elements consist of a kind byte alone. Each must use up just that byte, count as
    // read and take a slot that stays ekNone. The sentinel in slot 3 fails if one of them consumes
    // more or takes no slot.
    const Decoded d = DecodeElements({pb::RawElement{{0}}, pb::RawElement{{47}}, pb::RawElement{{255}}, Sentinel()});
    ASSERT_TRUE(d.result.has_value());
    EXPECT_EQ(d.result->elementsRead, 4);
    for (size_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(d.model->ElementTable.Kind[slot], ekNone);
    EXPECT_TRUE(IsSentinel(*d.model, 3));
}

TEST(ScreenRecord, EveryDecodeStartsFromEmptyTables)
{
    pb::Project project;
    project.screens = {screenOf(1, {Sentinel(), Sentinel(), pb::StateTextElement{.items = {{.text1 = "a"}}}}),
                       screenOf(2, {Sentinel(0x2222)})};
    const auto image = pb::LoadedImage(project);
    auto model = std::make_unique<ScreenModel>();
    ASSERT_TRUE(DecodeScreen(*model, image, 1, {}).has_value());
    // Makes sure that screen 1 really wrote a list text. Without it the check that the text table
    // is empty after screen 2 could pass on a table that was never filled.
    ASSERT_EQ(model->TextTable[1].view(), "a0001");
    ASSERT_TRUE(DecodeScreen(*model, image, 2, {}).has_value());
    EXPECT_TRUE(IsSentinel(*model, 0, 0x2222));
    EXPECT_EQ(model->ElementTable.Kind[1], ekNone);
    EXPECT_EQ(model->ElementTable.Kind[135], ekNone);
    for (int entry = 0; entry < kTextEntryCount; ++entry)
        ASSERT_TRUE(model->TextTable[entry].empty()) << entry;
}

// The project image ends inside the last element: the elements before it stay, the one cut short
// is emptied, whatever an earlier screen had left in its slot.
TEST(ScreenRecord, TruncatedLastRecord)
{
    const pb::TextElement text{.head = {.left = 99}, .text1 = "abcdef", .text2 = "ghijkl"};
    const pb::StateTextElement list{.address = 5, .items = {{.text1 = "on", .text2 = "an"}}};
    struct Case {
        const char *name;
        pb::Element last;
        size_t cut;          // bytes removed from the end of the image
        int extraCount;      // added to the count bytes
        int cutSlot;         // of the element cut short; -1 when none was begun
    };
    // In the second case all but one byte of the encoded text element is removed, so only its kind
    // byte is left. The last case removes nothing but raises the count from 2 to 3: the image then
    // ends exactly where a third element should begin, and no slot has been taken for it.
    const Case cases[] = {
        {"cut inside the last text", text, 3, 0, 1},
        {"cut right after the kind byte", text, pb::EncodeElement(text, 0).size() - 1, 0, 1},
        {"cut one byte before the end", text, 1, 0, 1},
        {"a list element cut short loses its texts", list, 2, 0, 135},
        {"the count promises one element more than there is", text, 0, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pb::Project project;
        pb::Screen earlier = screenOf(2, {Sentinel(0x2222), pb::TextElement{.head = {.left = 7}}, Sentinel(0x3333),
                                          pb::StateTextElement{.items = {{.text1 = "old"}}}});
        pb::Screen cut = screenOf(1, {Sentinel(0x1111), c.last});
        cut.countBytes = pb::CountBytesFor(2 + c.extraCount);
        // The record under test must stand last, since the bytes are removed from the end of the
        // image. The earlier screen lies before it and stays whole, so it can fill slots 0 to 2
        // and 135 and the text table first.
        project.screens = {earlier, cut};
        auto image = pb::LoadedImage(project);
        image.resize(image.size() - c.cut);
        auto model = std::make_unique<ScreenModel>();
        ASSERT_TRUE(DecodeScreen(*model, image, 2, {}).has_value());

        const auto result = DecodeScreen(*model, image, 1, {});
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->cutShort.has_value());
        EXPECT_EQ(result->cutShort->fault, DecodeFault::ElementCutShort);
        const std::string at = std::to_string(result->cutShort->offset);
        EXPECT_NE(result->cutShort->text.find("at byte " + at + " is cut short"), std::string::npos) << result->cutShort->text;
        EXPECT_NE(result->cutShort->chineseText.find("第 " + at + " 字节处的第 "), std::string::npos)
            << result->cutShort->chineseText;
        EXPECT_EQ(result->cutShort->chineseText.find("cut short"), std::string::npos) << result->cutShort->chineseText;
        // Only complete elements are counted: the sentinel alone when the second element is cut,
        // and both when the missing one is the third.
        EXPECT_EQ(result->elementsRead, c.extraCount == 0 ? 1 : 2);
        EXPECT_EQ(result->DecodeCursor, image.size());
        EXPECT_TRUE(IsSentinel(*model, 0, 0x1111));
        if (c.cutSlot < 0) {
            EXPECT_EQ(model->ElementTable.Kind[1], ekText);
            EXPECT_EQ(model->ElementTable.Kind[2], ekNone);
            continue;
        }
        const auto slot = static_cast<size_t>(c.cutSlot);
        EXPECT_EQ(model->ElementTable.Kind[slot], ekNone);
        EXPECT_EQ(model->ElementTable.Left[slot], 0);
        EXPECT_TRUE(model->ElementTable.Text1[slot].empty());
        EXPECT_EQ(model->ElementTable.Address[slot], 0);
        // Covers both sources of leftovers: the text "old" from the earlier screen, and texts of
        // the cut list that had been read before the image ended.
        for (int entry = 0; entry < kTextEntryCount; ++entry)
            ASSERT_TRUE(model->TextTable[entry].empty()) << entry;
    }
}

TEST(ScreenRecord, HeadCutShortLeavesTheModel)
{
    pb::Project project;
    pb::Screen popUp = screenOf(1, {Sentinel()});
    popUp.title = "Title";
    popUp.popUpFlag = 1;
    project.screens = {screenOf(2, {Sentinel(0x2222)}), popUp};
    const auto full = pb::LoadedImage(project);
    // The record under test is the last one, so its start is the image size less its encoded size.
    // The same offset is expected in the error, whichever part of the head is missing.
    const size_t record = full.size() - pb::EncodeScreen(popUp, 0).size();
    struct Case {
        const char *name;
        size_t keep;      // bytes of the record kept
    };
    // The sums follow the head: 6 marker bytes and the number, 50 count bytes, 3 more bytes, 6
    // bytes for the title "Title", the pop-up flag, 10 bytes of pop-up fields and then the keys.
    // The last case keeps 7 + 50 + 3 + 6 + 1 + 10 + 39 = 116 bytes and ends among the keys.
    const Case cases[] = {
        {"nothing after the screen number", 7},
        {"inside the count bytes", 30},
        {"inside the title", 7 + 50 + 3 + 3},
        {"inside the pop-up fields", 7 + 50 + 3 + 6 + 1 + 4},
        {"inside the key table", 7 + 50 + 3 + 6 + 1 + 10 + 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> image(full.begin(), full.begin() + static_cast<ptrdiff_t>(record + c.keep));
        auto model = std::make_unique<ScreenModel>();
        ASSERT_TRUE(DecodeScreen(*model, image, 2, {}).has_value());
        const auto result = DecodeScreen(*model, image, 1, {});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().fault, DecodeFault::ScreenHeadCutShort);
        EXPECT_EQ(result.error().offset, record);
        EXPECT_EQ(result.error().text, "the image ends inside the head of the screen record at byte " + std::to_string(record));
        EXPECT_EQ(result.error().chineseText, "工程映像在第 " + std::to_string(record) + " 字节处的画面记录头中结束");
        EXPECT_TRUE(IsSentinel(*model, 0, 0x2222));
        // In the last two cases the flag of 1 has already been read when the image ends. The
        // string must still be the "N" of screen 2, so head values may be written to the model
        // only after the whole head has been read.
        EXPECT_EQ(model->ScreenStrings[100].view(), "N");
    }
}

// One screen after another into the same model must give what the later screen gives alone:
// slots keep nothing of their previous tenants, whose records set fields the later kinds leave.
TEST(ScreenRecord, ScreenAfterAnotherDecodesAsIntoAFreshModel)
{
    std::vector<pb::Element> every = pb::OneOfEachKind();
    // Tenants that set the fields a plain lamp and the sound read but do not set.
    every.push_back(pb::RegisterElement{.options = 0x01, .note = "entry"});
    every.push_back(pb::LampElement{.head = {.width = 10, .height = 10}, .flash = 0x07});
    std::vector<pb::Element> reversed(every.rbegin(), every.rend());
    // As many lamps as the first screen has elements, so that every ordinary slot used by that
    // screen gets a new tenant. The sounds below are counted the same way.
    const std::vector<pb::Element> lamps(every.size(), pb::LampElement{.head = {.width = 10, .height = 10}, .address = 4});
    const std::vector<pb::Element> sounds(every.size(), pb::SoundElement{.address = 4, .sound = 3});
    pb::Project project;
    project.screens = {screenOf(1, every), screenOf(2, reversed), screenOf(3, lamps), screenOf(4, sounds)};
    const auto image = pb::LoadedImage(project);

    struct Case {
        const char *name;
        int before;
        int after;
    };
    const Case cases[] = {
        {"every kind into the slots of every other kind", 1, 2},
        {"every kind back again", 2, 1},
        {"plain lamps where entries and blinking lamps were", 1, 3},
        {"sounds where every kind was", 1, 4},
        {"sounds after lamps", 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto reused = std::make_unique<ScreenModel>();
        ASSERT_TRUE(DecodeScreen(*reused, image, c.before, {}).has_value());
        // The refresh pass writes its running state into the element table too.
        for (size_t s = 0; s < kSlotCount; ++s) {
            reused->ElementTable.Opt1[s] = 1;
            reused->ElementTable.Opt2[s] = 1;
            reused->ElementTable.Param1[s] = 77;
            reused->ElementTable.Param3[s] = 77;
            reused->ElementTable.Param5[s] = 0xFF;
        }
        ASSERT_TRUE(DecodeScreen(*reused, image, c.after, {}).has_value());
        auto fresh = std::make_unique<ScreenModel>();
        ASSERT_TRUE(DecodeScreen(*fresh, image, c.after, {}).has_value());
        for (int slot = 0; slot < kSlotCount; ++slot) {
            // Only slots that the later screen fills are compared field by field. The text table
            // below is compared as a whole.
            if (fresh->ElementTable.Kind[static_cast<size_t>(slot)] == ekNone)
                continue;
            EXPECT_TRUE(LoadSlot(reused->ElementTable, slot) == LoadSlot(fresh->ElementTable, slot))
                << "slot " << slot << ", kind " << int{fresh->ElementTable.Kind[static_cast<size_t>(slot)]};
        }
        for (int entry = 0; entry < kTextEntryCount; ++entry)
            ASSERT_EQ(reused->TextTable[entry].view(), fresh->TextTable[entry].view()) << "text entry " << entry;
    }
}

} // namespace
} // namespace screen_model_test

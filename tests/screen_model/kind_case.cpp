/*
 * Builds a project image from element records, decodes it into a fresh model and compares one slot
 * with what a case expects. CheckKindCase puts a sentinel behind the record under test, so a wrong
 * record length shows up as a damaged sentinel or a cursor that misses the end of the image. The
 * comparison is complete: a field, text or text-table entry that the case does not list must be 0
 * or empty. DecodeProject and DecodeElements also serve tests that inspect the model themselves.
 */
#include "tests/screen_model/kind_case.h"

#include "screen_model/element_kinds.h"
#include "screen_model/text_table.h"

#include <gtest/gtest.h>

#include <map>

namespace screen_model_test {

using namespace screen_model;
namespace pb = project_builder;

namespace {

// The names stand in the order of enum F, whose value is the index; a new enumerator needs its
// name at the same position.
const char *fieldName(F f)
{
    static const char *const names[] = {"Left", "Top", "Width", "Height", "BackColor", "ForeColor",
                                        "Address", "AreaFormat", "Opt1", "Opt2", "Opt3", "Param1",
                                        "Param2", "Param3", "Style", "Flags", "Param4", "Param5"};
    return names[static_cast<int>(f)];
}

// Widening to int64_t lets signed values such as -100 and full 32-bit colours be compared in one
// type. The -1 is reached only by a value outside the enum.
int64_t fieldValue(const ElementTable &t, int slot, F f)
{
    const auto s = static_cast<size_t>(slot);
    switch (f) {
    case F::Left: return t.Left[s];
    case F::Top: return t.Top[s];
    case F::Width: return t.Width[s];
    case F::Height: return t.Height[s];
    case F::BackColor: return t.BackColor[s];
    case F::ForeColor: return t.ForeColor[s];
    case F::Address: return t.Address[s];
    case F::AreaFormat: return t.AreaFormat[s];
    case F::Opt1: return t.Opt1[s];
    case F::Opt2: return t.Opt2[s];
    case F::Opt3: return t.Opt3[s];
    case F::Param1: return t.Param1[s];
    case F::Param2: return t.Param2[s];
    case F::Param3: return t.Param3[s];
    case F::Style: return t.Style[s];
    case F::Flags: return t.Flags[s];
    case F::Param4: return t.Param4[s];
    case F::Param5: return t.Param5[s];
    }
    return -1;
}

std::string textValue(const ElementTable &t, int slot, T which)
{
    const auto s = static_cast<size_t>(slot);
    switch (which) {
    case T::Text1: return std::string(t.Text1[s].view());
    case T::Text2: return std::string(t.Text2[s].view());
    case T::ShortText1: return std::string(t.ShortText1[s].view());
    case T::ShortText2: return std::string(t.ShortText2[s].view());
    }
    return {};
}

const char *textName(T which)
{
    static const char *const names[] = {"Text1", "Text2", "ShortText1", "ShortText2"};
    return names[static_cast<int>(which)];
}

// Both loops run to the last enumerator, Param5 and ShortText2, so one added after them is not
// checked until the bound moves. texts[which] creates an empty string for an unlisted text, which
// makes empty the expected value.
void checkFields(const ElementTable &table, int slot, const Expect &expect)
{
    std::map<F, int64_t> wanted(expect.fields.begin(), expect.fields.end());
    for (int f = 0; f <= static_cast<int>(F::Param5); ++f) {
        const auto field = static_cast<F>(f);
        const int64_t want = wanted.contains(field) ? wanted[field] : 0;
        EXPECT_EQ(fieldValue(table, slot, field), want) << fieldName(field);
    }
    std::map<T, std::string> texts(expect.texts.begin(), expect.texts.end());
    for (int t = 0; t <= static_cast<int>(T::ShortText2); ++t) {
        const auto which = static_cast<T>(t);
        EXPECT_EQ(textValue(table, slot, which), texts[which]) << textName(which);
    }
}

// Relative numbers start at 1, so with a region starting at entry 1, relative 101 is absolute
// entry 101. The scan covers the whole table, not just the region, so a text written outside it
// fails as well.
void checkEntries(const TextTable &table, int slot, const Expect &expect)
{
    const RegionPlace region = RegionOf(slot);
    std::map<int, std::string> wanted;
    for (const auto &[relative, text] : expect.entries)
        wanted[region.first + relative - 1] = text;
    std::map<int, std::string> found;
    for (int entry = 0; entry < kTextEntryCount; ++entry) {
        if (!table[entry].empty())
            found[entry] = std::string(table[entry].view());
    }
    EXPECT_EQ(found, wanted) << "text-table entries (absolute; region starts at " << region.first << ")";
}

} // namespace

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// IsSentinel repeats these values as they look after decoding, with interval 7 as Style 70; change
// both together.
pb::Element Sentinel(uint16_t mark)
{
    return pb::SoundElement{.address = mark, .areaBit = 0x5A, .repeat = 1, .interval = 7, .sound = 0x1234};
}

bool IsSentinel(const ScreenModel &model, int slot, uint16_t mark)
{
    const auto s = static_cast<size_t>(slot);
    const ElementTable &t = model.ElementTable;
    return t.Kind[s] == ekSound && t.Address[s] == mark && t.AreaFormat[s] == 0x5A && t.Opt3[s] == 1
           && t.Style[s] == 70 && t.Param4[s] == 0x1234;
}

Decoded DecodeProject(const pb::Project &project, int screen)
{
    Decoded d;
    d.image = pb::LoadedImage(project);
    d.model = std::make_unique<ScreenModel>();
    d.result = DecodeScreen(*d.model, d.image, screen, SettingsFromHeader(d.image));
    return d;
}

Decoded DecodeElements(std::vector<pb::Element> elements, int extraLanguages, uint8_t fontTableStart)
{
    pb::Project project;
    project.extraLanguageCount = static_cast<uint8_t>(extraLanguages);
    project.fontTableStart = fontTableStart;
    // The screen number must match the one passed to DecodeProject below.
    project.screens.push_back(pb::Screen{.number = 1, .elements = std::move(elements)});
    return DecodeProject(project, 1);
}

void CheckKindCase(const KindCase &c)
{
    const auto bytes = pb::EncodeElement(c.record, c.extraLanguages);
    ASSERT_FALSE(bytes.empty());
    const int kind = bytes[0];
    const Decoded d = DecodeElements({c.record, Sentinel()}, c.extraLanguages, c.fontTableStart);
    // The message after << is evaluated only on failure, so error() is not touched when a result
    // exists. A failed ASSERT leaves this function alone, and CheckKindCases goes on with the next
    // case.
    ASSERT_TRUE(d.result.has_value()) << d.result.error().text;
    EXPECT_FALSE(d.result->cutShort.has_value()) << d.result->cutShort->text;
    EXPECT_EQ(d.result->elementsRead, 2);
    // The sentinel right behind the element proves where its record ended.
    EXPECT_EQ(d.result->DecodeCursor, d.image.size());
    // List kinds fill slots from kFirstListSlot and other kinds from 0. The sentinel is not a
    // list, so it takes slot 0 behind a list element and slot 1 behind any other.
    const int slot = IsListKind(kind) ? kFirstListSlot : 0;
    const int sentinelSlot = IsListKind(kind) ? 0 : 1;
    EXPECT_TRUE(IsSentinel(*d.model, sentinelSlot)) << "the record length is wrong";
    EXPECT_EQ(d.model->ElementTable.Kind[static_cast<size_t>(slot)], kind);
    checkFields(d.model->ElementTable, slot, c.expect);
    if (IsListKind(kind))
        checkEntries(d.model->TextTable, slot, c.expect);
    else
        checkEntries(d.model->TextTable, slot, {});
}

void CheckKindCases(std::span<const KindCase> cases)
{
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        CheckKindCase(c);
    }
}

Fields HeadFields(const pb::Head &head, Fields more)
{
    Fields fields{{F::Left, head.left},   {F::Top, head.top},
                  {F::Width, head.width}, {F::Height, head.height},
                  {F::BackColor, head.background}, {F::ForeColor, head.foreground}};
    return Joined(std::move(fields), more);
}

} // namespace screen_model_test

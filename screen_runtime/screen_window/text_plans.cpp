/*
 * Turns a text element's settings and current value into a drawing. A drawing starts as the shared
 * one from StartTextElement, gets the colours its kind changes, and then receives its text through
 * PlaceText. Static and state text mark the drawing as failed when no text is found. State text is
 * looked up through StateTextEntry: in languages 0 and 1 the entry found is the text shown, in 2
 * and 3 its suffix names a line of the memo.
 */
#include "screen_runtime/screen_window/text_plans.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_model/text_table.h"
#include "screen_runtime/drawing/display_text.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/entry_dialogs/memo_lines.h"
#include "shell/helpers/helpers.h"

#include <string>

namespace orvex {

namespace {

using screen_model::ElementTable;

// Cuts the last four characters when SuffixLine finds a line number in the item, and returns the
// item whole when it gives 0. The result is a view into the item's own storage.
std::string_view withoutSuffix(std::string_view item)
{
    return memo_lines::SuffixLine(item) != 0 ? item.substr(0, item.size() - 4) : item;
}

drawing::NumericDisplay numericDisplayOf(const ElementTable &e, size_t s)
{
    drawing::NumericDisplay d;
    d.width = drawing::DecodeRegisterCode(e.AreaFormat[s]).width;
    d.isSigned = e.Opt2[s] == 1;
    // Param3 packs two numbers, the decimals in the low byte and the digits above it: 0x0502 gives
    // 5 digits and 2 decimals.
    d.digits = e.Param3[s] >> 8;
    d.decimals = e.Param3[s] & 0xFF;
    // The shift binds before the mask, so this tests bit 4 of Flags and the next line bit 3.
    d.leadingZeros = (e.Flags[s] >> 4 & 1) != 0;
    d.hidden = (e.Flags[s] >> 3 & 1) != 0;
    return d;
}

// The state text of languages 3 and 4: the memo line named by the item's suffix, 0 read as 1.
std::optional<ElementText> stateMemoText(const screen_model::TextTable &table, int slot, int item,
                                         const TextSetting &setting, const QStringList &memo)
{
    // Settings 2 and 3 look in the halves of languages 0 and 1 of the slot's block. A setting
    // above 3 becomes a language above 1, for which StateTextEntry finds no entry.
    const auto entry = StateTextEntry(slot, setting.language - 2, item);
    if (!entry)
        return std::nullopt;
    const auto text = memo_lines::LineOrFirst(memo, memo_lines::SuffixLine(table[*entry].view()));
    if (!text)
        return std::nullopt;
    return WideText(*text);
}

std::optional<ElementText> stateItemText(const screen_model::TextTable &table, int slot, int item,
                                         const TextSetting &setting, const QStringList &memo)
{
    if (setting.language >= 2)
        return stateMemoText(table, slot, item, setting, memo);
    const auto entry = StateTextEntry(slot, setting.language, item);
    if (!entry)
        return std::nullopt;
    // The suffix serves the memo lookup of the other languages, so it is cut before the item is
    // shown.
    return ElementTextOnPath(withoutSuffix(table[*entry].view()), setting);
}

} // namespace

TextElementDrawing StaticTextDrawing(const ElementTable &e, size_t s, int32_t tag, const TextSetting &setting,
                                     const QStringList &memo)
{
    TextElementDrawing d = StartTextElement(e, s, setting);
    // Opt2 = 1 gives the element a second pair of colours, Param1 behind and Param2 for the text,
    // used while tag is not 0. Otherwise BackColor and ForeColor apply.
    const bool alternative = e.Opt2[s] == 1 && tag != 0;
    // Hot plays no part here.
    d.background = drawing::DrawingColor(static_cast<uint32_t>(alternative ? e.Param1[s] : e.BackColor[s]));
    d.fontColour = drawing::DrawingColor(static_cast<uint32_t>(alternative ? e.Param2[s] : e.ForeColor[s]));
    // Pen and key copy the background chosen above and so have to be set after it; the frame takes
    // the background's colour.
    d.framePen = d.background;
    d.transparentKey = d.background;
    d.outline = false;
    d.sunkenRim = false;
    std::optional<ElementText> text = LanguageText(e, s, setting, memo, e.Param3[s], e.Param4[s]);
    if (text)
        PlaceText(d, e, s, setting, std::move(*text));
    else
        d.failed = true;
    return d;
}

std::optional<bool> StaticTextVisibility(const ElementTable &e, size_t s, int32_t tag)
{
    if (e.Opt3[s] != 1)
        return std::nullopt;
    return tag != 0;
}

// Without a text this leaves failed as StartTextElement set it, unlike static and state text,
// which set it to true.
TextElementDrawing NumericDisplayDrawing(const ElementTable &e, size_t s, uint32_t bits, bool enabled,
                                         const TextSetting &setting)
{
    TextElementDrawing d = StartTextElement(e, s, setting);
    // A float without an integer near it shows the background, outline and rim only.
    if (const auto text = drawing::NumericDisplayText(numericDisplayOf(e, s), bits, !enabled))
        PlaceText(d, e, s, setting, CodePageText(*text));
    return d;
}

std::optional<int> StateTextEntry(int slot, int language, int item)
{
    if (slot < screen_model::kFirstListSlot || language < 0 || language > 1 || item < 0)
        return std::nullopt;
    // Slots below 150 own two lists of 100 items, one for each language; slots from 150 own two
    // lists of 20.
    const bool large = slot < 150;
    const int base = large ? 135 : 150;
    const int blockStart = large ? 0 : 3010;
    const int items = large ? 100 : 20;
    // An item past the slot's list would be the other language's or the next slot's text.
    if (item >= items)
        return std::nullopt;
    // Entries count from 1, and a slot's second list follows its first. Slot 136, language 1, item
    // 3 gives 0 + 1 * 200 + 1 + 3 + 100 = 304; slot 151, language 0, item 0 gives 3010 + 40 + 1 =
    // 3051. The large blocks end with slot 149 at entry 3000, before the small ones begin. The sum
    // is 64 bits wide so that a huge slot cannot overflow before the check against the table's
    // end.
    const int64_t entry = blockStart + static_cast<int64_t>(slot - base) * 2 * items + 1 + item + language * items;
    if (entry >= screen_model::kTextEntryCount)
        return std::nullopt;
    return static_cast<int>(entry);
}

TextElementDrawing StateTextDrawing(const ElementTable &e, size_t s, uint16_t value, bool enabled,
                                    const screen_model::TextTable &table, const TextSetting &setting,
                                    const QStringList &memo)
{
    TextElementDrawing d = StartTextElement(e, s, setting);
    // Tested before the number of states, so a disabled element shows the asterisks even when it
    // has no states.
    if (!enabled) {
        PlaceText(d, e, s, setting, ElementTextOnPath("******", setting));
        return d;
    }
    // No states: the modulo fails and the element keeps an empty box.
    const int states = e.AreaFormat[s];
    if (states == 0) {
        d.failed = true;
        return d;
    }
    // Values past the last state wrap round: with 3 states, value 7 shows item 1. More states than
    // the slot's list has items is possible too; with 120 states in a slot of 100 items, value 110
    // finds no entry and the drawing fails.
    const auto text = stateItemText(table, static_cast<int>(s), value % states, setting, memo);
    if (text)
        PlaceText(d, e, s, setting, *text);
    else
        d.failed = true;
    return d;
}

TextElementDrawing CharStringDrawing(const ElementTable &e, size_t s, std::string_view hint,
                                     const TextSetting &setting)
{
    TextElementDrawing d = StartTextElement(e, s, setting);
    // The key stays the element's own background while it is hot.
    d.transparentKey = drawing::DrawingColor(static_cast<uint32_t>(e.BackColor[s]));
    PlaceText(d, e, s, setting, CodePageText(hint));
    return d;
}

TextElementDrawing DateTimeDrawing(const ElementTable &e, size_t s, const drawing::ClockReading &clock,
                                   const TextSetting &setting)
{
    TextElementDrawing d = StartTextElement(e, s, setting);
    // One function serves both clock kinds: ekDate asks for the date, another kind for the time.
    // The text comes back as UTF-8 and is converted below, since CodePageText takes code page
    // bytes.
    const std::string utf8 = drawing::DateTimeText(e.Kind[s] == screen_model::ekDate, e.AreaFormat[s], e.Opt2[s] == 1,
                                                   setting.language, clock);
    PlaceText(d, e, s, setting, CodePageText(platform::toCodePage(QString::fromUtf8(utf8))));
    return d;
}

TextElementDrawing MonogramDrawing(const ElementTable &e, size_t s, uint32_t mask, const TextSetting &setting)
{
    TextElementDrawing d = StartTextElement(e, s, setting);
    PlaceText(d, e, s, setting, CodePageText(shell::MaskToLetters(mask)));
    return d;
}

} // namespace orvex

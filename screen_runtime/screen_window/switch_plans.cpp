/*
 * Works out from the element table, the text table, the language memo and the current value what a
 * bit button, drop-down box or multi-state element should show, without painting anything.
 * BitButtonPlan picks the colours and captions of the on or off state, then splits into built-in
 * pictures and picture files. DropDownPlan and MultiStatePlan share startChoice for colours and
 * frame, reduce the value to an item and look up its text. Picture and memo line numbers travel as
 * hex digits inside the captions, so the helpers that cut and read those digits must agree on
 * their positions. A choice without usable text comes back as failed.
 */
#include "screen_runtime/screen_window/switch_plans.h"

#include "screen_model/element_table.h"
#include "screen_model/font_steps.h"
#include "screen_model/text_table.h"
#include "screen_runtime/drawing/display_text.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/entry_dialogs/memo_lines.h"
#include "screen_runtime/screen_window/text_plans.h"
#include "shell/helpers/helpers.h"
#include "shell/project/project_header.h"

#include <bit>

namespace orvex {

namespace {

using screen_model::ElementTable;

QColor colourOf(int32_t value) { return drawing::DrawingColor(static_cast<uint32_t>(value)); }

// count hex digits starting fromEnd characters before the end; 0 when the text is shorter.
int hexFromEnd(std::string_view text, size_t fromEnd, int count)
{
    // Keeps the unsigned subtraction below from wrapping round on a short caption.
    if (text.size() < fromEnd)
        return 0;
    // The field position counts from 1: in a 14-character caption, fromEnd 8 gives position 7, so
    // four digits cover characters 7 to 10.
    return shell::HexFieldToInt(text, static_cast<int>(text.size() - fromEnd) + 1, count);
}

std::string_view withoutLast(std::string_view text, size_t count)
{
    // A text of exactly count characters holds nothing but its suffix and gives an empty caption.
    return text.size() > count ? text.substr(0, text.size() - count) : std::string_view();
}

// A memo line by its number, 0 read as 1; none for a number past the last line.
std::optional<ElementText> memoText(const QStringList &memo, int line)
{
    const auto text = memo_lines::LineOrFirst(memo, line);
    if (!text)
        return std::nullopt;
    return WideText(*text);
}

int charHeightOf(const ElementTable &e, size_t s, const TextSetting &setting)
{
    // The font index sits in bits 8 to 11 of Style and is clamped before it indexes the height
    // table: Style 0x2310 gives 3.
    const int font = screen_model::ClampFontIndex(e.Style[s] >> 8 & 15);
    return screen_model::FontStepsFor(setting.header.fontTableStart).CharHeights[static_cast<size_t>(font)];
}

// The caption of a built-in picture: the language-1 caption carries the picture numbers and the
// memo lines in its last 12 characters.
std::optional<ElementText> libraryCaption(std::string_view caption1, std::string_view caption2,
                                          const TextSetting &setting, const QStringList &memo)
{
    switch (setting.language) {
    case 0:
        return ElementTextOnPath(withoutLast(caption1, 12), setting);
    case 1:
        return ElementTextOnPath(caption2, setting);
    case 2:
        return memoText(memo, hexFromEnd(caption1, 8, 4));
    default:
        return memoText(memo, memo_lines::SuffixLine(caption1));
    }
}

void planLibraryButton(BitButtonDrawing &d, const ElementTable &e, size_t s, std::string_view caption1,
                       std::string_view caption2, const TextSetting &setting, const QStringList &memo)
{
    d.mode = ButtonPicture::Library;
    // The library holds pictures 0..20; a number past them shows the plain button of picture 1.
    d.library = e.Param4[s] > 20 ? 1 : e.Param4[s];
    // From picture 12 on the button is keyed on black, whereas picture files are keyed on white.
    d.transparent = d.library >= 12;
    d.transparentKey = QColor(0, 0, 0);
    // Pictures 3 to 20 carry no caption, so the plan is complete here.
    if (d.library > 2)
        return;
    auto text = libraryCaption(caption1, caption2, setting, memo);
    if (!text)
        return;
    const int font = screen_model::ClampFontIndex(e.Style[s] >> 8 & 15);
    const screen_model::FontSteps steps = screen_model::FontStepsFor(setting.header.fontTableStart);
    // The origin needs byteLength, so it is worked out before the text is moved into the drawing.
    const auto origin = drawing::TextStart(setting.width, setting.height, text->byteLength,
                                           steps.CharWidths[static_cast<size_t>(font)],
                                           steps.CharHeights[static_cast<size_t>(font)],
                                           drawing::AlignmentOfStyle(e.Style[s]));
    std::optional<QColor> background;
    // Only code-page text gets the button colour painted behind its characters; wide text leaves
    // the background unset.
    if (!text->wide)
        background = d.background;
    d.text = CanvasText{std::move(*text), QPoint(origin.x, origin.y), d.fontColour, background};
}

int boxAlignment(uint16_t style)
{
    // Bits 4 to 7 of Style hold the alignment. Values above 2 fall back to the top left corner,
    // while 0 to 2 are centred vertically.
    switch (style >> 4 & 15) {
    case 0:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 1:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

void planFileButton(BitButtonDrawing &d, const ElementTable &e, size_t s, std::string_view caption1,
                    std::string_view caption2, const TextSetting &setting, const QStringList &memo)
{
    d.mode = ButtonPicture::File;
    d.transparent = true;
    d.transparentKey = QColor(255, 255, 255);
    std::string_view rest = caption1;
    // The last 8 characters are two four-digit memo line numbers, dropped only when the first of
    // them is not zero. Traced with "Go0A0B00030004": the digits 0003 are not zero, so rest
    // becomes "Go0A0B".
    if (rest.size() >= 8 && hexFromEnd(rest, 8, 4) != 0)
        rest = rest.substr(0, rest.size() - 8);
    std::optional<ElementText> text;
    // In language 0 the file number is the first two of the last four digits: "Go0A0B" gives 0A,
    // file 10, and leaves the caption "Go". A zero number cuts nothing off.
    if (setting.language == 0) {
        d.file = hexFromEnd(rest, 4, 2);
        if (d.file != 0)
            rest = withoutLast(rest, 4);
        text = ElementTextOnPath(rest, setting);
    } else {
        // The other languages take the last two digits instead, 0B or file 11 in the same example.
        // The caption is read from the uncut caption1 or caption2, because libraryCaption counts
        // its memo digits from the original end.
        d.file = hexFromEnd(rest, 2, 2);
        text = libraryCaption(caption1, caption2, setting, memo);
    }
    // The picture files are keyed on white: a white caption is drawn a step off it to stay seen.
    const QColor caption = d.fontColour == QColor(255, 255, 255) ? QColor(254, 255, 255) : d.fontColour;
    if (text)
        d.boxText = BoxText{std::move(*text), boxAlignment(e.Style[s]), caption};
}

// The text table item of a list element; none when the slot owns no such entry.
std::optional<std::string_view> itemOf(const screen_model::TextTable &table, size_t s, int language, int item)
{
    const auto entry = StateTextEntry(static_cast<int>(s), language, item);
    if (!entry)
        return std::nullopt;
    return table[*entry].view();
}

// Sets what both choice kinds share, and what remains in force when the plan later fails. Only
// frame mode 1, in bits 12 to 15 of Style, gives a black pen; otherwise the pen equals the
// background and the frame blends into it.
ChoiceDrawing startChoice(const ElementTable &e, size_t s)
{
    ChoiceDrawing d;
    d.background = colourOf(e.BackColor[s]);
    d.transparent = e.Opt1[s] != 0;
    d.framePen = (e.Style[s] >> 12 & 15) == 1 ? QColor(0, 0, 0) : d.background;
    return d;
}

std::optional<ElementText> dropDownText(const screen_model::TextTable &table, size_t s, int item,
                                        const TextSetting &setting, const QStringList &memo)
{
    // Languages 2 and 3 have no items of their own: they read those of languages 0 and 1, whose
    // digits name the memo line.
    const bool fromMemo = setting.language >= 2;
    const auto text = itemOf(table, s, fromMemo ? setting.language - 2 : setting.language, item);
    if (!text)
        return std::nullopt;
    if (fromMemo)
        return memoText(memo, memo_lines::SuffixLine(*text));
    // A drop-down item ends in four characters that are not part of the caption, whereas a
    // multi-state item has its digits in front.
    return ElementTextOnPath(withoutLast(*text, 4), setting);
}

std::optional<ElementText> multiStateText(const screen_model::TextTable &table, size_t s, int state,
                                          const TextSetting &setting, const QStringList &memo)
{
    const bool fromMemo = setting.language >= 2;
    const auto text = itemOf(table, s, fromMemo ? setting.language - 2 : setting.language, state);
    if (!text)
        return std::nullopt;
    if (fromMemo)
        return memoText(memo, shell::HexFieldToInt(*text, 1, 4));
    return ElementTextOnPath(text->size() > 8 ? text->substr(8) : std::string_view(), setting);
}

} // namespace

BitButtonDrawing BitButtonPlan(const ElementTable &e, size_t s, int32_t tag, const TextSetting &setting,
                               const QStringList &memo)
{
    BitButtonDrawing d;
    // Leaves the mode at Invisible and sets only the white key, so neither texts nor the tag
    // matter for such a button.
    if (e.Opt3[s] != 0) {
        d.transparent = true;
        d.transparentKey = QColor(255, 255, 255);
        return d;
    }
    d.off = tag == 0;
    d.background = colourOf(d.off ? e.BackColor[s] : e.Param1[s]);
    d.fontColour = colourOf(d.off ? e.ForeColor[s] : e.Param2[s]);
    const std::string_view caption1 = d.off ? e.Text1[s].view() : e.Text2[s].view();
    const std::string_view caption2 = d.off ? e.ShortText1[s].view() : e.ShortText2[s].view();
    // Param4 selects the source: 0 means a picture file numbered in the caption, another value is
    // itself the built-in picture number.
    if (e.Param4[s] == 0)
        planFileButton(d, e, s, caption1, caption2, setting, memo);
    else
        planLibraryButton(d, e, s, caption1, caption2, setting, memo);
    return d;
}

ChoiceDrawing DropDownPlan(const ElementTable &e, size_t s, uint16_t value, const screen_model::TextTable &table,
                           const TextSetting &setting, const QStringList &memo)
{
    ChoiceDrawing d = startChoice(e, s);
    const int items = e.AreaFormat[s];
    std::optional<ElementText> text;
    // Guards the modulo against an element with no items, which then ends as failed. Larger values
    // wrap: 7 with 3 items shows item 1.
    if (items != 0) {
        d.state = value % items;
        text = dropDownText(table, s, d.state, setting, memo);
    }
    if (!text) {
        d.failed = true;
        return d;
    }
    // Only the height is centred: a box 30 high with characters 16 high starts the text at y = 7.
    d.text = CanvasText{std::move(*text), QPoint(3, (setting.height - charHeightOf(e, s, setting)) / 2),
                        setting.fontColour, std::nullopt};
    d.sunkenRim = (e.Style[s] >> 12 & 15) == 2;
    d.dropButton = true;
    return d;
}

std::optional<int> MultiState(uint16_t value, int states, bool bitPosition)
{
    int v = value;
    // With bitPosition the state is the number of the single set bit, counted from 1: 0x0008 gives
    // 4. Zero or several set bits give 0. The test uses value rather than v because the bit
    // functions accept only unsigned types.
    if (bitPosition)
        v = std::has_single_bit(value) ? std::countr_zero(value) + 1 : 0;
    if (states <= 0)
        return std::nullopt;
    // Wraps after the bit step too: 0x8000 gives 16, which is state 0 of 16.
    return v % states;
}

ChoiceDrawing MultiStatePlan(const ElementTable &e, size_t s, uint16_t value, const screen_model::TextTable &table,
                             const TextSetting &setting, const QStringList &memo)
{
    ChoiceDrawing d = startChoice(e, s);
    const auto state = MultiState(value, e.AreaFormat[s], e.Opt3[s] != 0);
    std::optional<ElementText> text;
    if (state) {
        d.state = *state;
        text = multiStateText(table, s, d.state, setting, memo);
    }
    // The picture number always comes from the language 0 item, so switching the language changes
    // the caption but not the picture. Both items must exist for the plan to succeed.
    const auto item = state ? itemOf(table, s, 0, d.state) : std::nullopt;
    if (!text || !item) {
        d.failed = true;
        return d;
    }
    // Number 0 means no picture and leaves the field empty, so the renderer loads no file.
    if (const int picture = shell::HexFieldToInt(*item, 5, 4); picture >= 1)
        d.picture = picture;
    d.raisedRim = (e.Style[s] >> 12 & 15) == 2;
    d.boxText = BoxText{std::move(*text), Qt::AlignHCenter | Qt::AlignVCenter, setting.fontColour};
    return d;
}

} // namespace orvex

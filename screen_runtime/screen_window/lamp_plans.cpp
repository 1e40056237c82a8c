/*
 * Turns an element's table columns and its current tag value into plain drawing descriptions for
 * the bit lamp and the function key, without painting anything. LampPlan picks a shape from Param5
 * and fills in cells, a text or a picture number; FunKeyPlan builds on the shared text element and
 * adds frame and picture. The renderers then paint what these return, so no state is kept between
 * calls.
 */
#include "screen_runtime/screen_window/lamp_plans.h"

#include "screen_model/element_table.h"
#include "screen_model/font_steps.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "shell/project/project_header.h"

#include <charconv>
#include <cstdint>

namespace orvex {

namespace {

using screen_model::ElementTable;

// A lit lamp is filled with ForeColor and outlined in BackColor; an unlit one swaps the two.
LampCell cellOf(const ElementTable &e, size_t s, QRect rect, bool on)
{
    const QColor back = drawing::DrawingColor(static_cast<uint32_t>(e.BackColor[s]));
    const QColor fore = drawing::DrawingColor(static_cast<uint32_t>(e.ForeColor[s]));
    return {rect, on, on ? back : fore, on ? fore : back};
}

// Lamp i of n in a row of W x H with gaps of g: each (W - (n - 1) x g) div n wide.
std::vector<LampCell> rowOf(const ElementTable &e, size_t s, int32_t tag, int W, int H)
{
    // The count is stored less one, so n runs from 1 to 16 and the division below never meets
    // zero.
    const int n = (e.Param5[s] >> 4 & 15) + 1;
    const int g = e.Param4[s];
    // W 100, n 4 and g 4 give w 22 and lefts 0, 26, 52 and 78; a remainder stays empty at the
    // right.
    const int w = (W - (n - 1) * g) / n;
    // With Opt2 at 1 the bits are inverted, so tag 0 lights the whole row; bit 0 is the leftmost
    // lamp.
    const auto bits = static_cast<uint32_t>(e.Opt2[s] == 1 ? ~tag : tag);
    std::vector<LampCell> cells;
    for (int i = 0; i < n; ++i) {
        const int left = i * (w + g);
        cells.push_back(cellOf(e, s, QRect(left, 0, w, H), (bits >> i & 1) != 0));
    }
    return cells;
}

} // namespace

int64_t LampPictureNumber(std::string_view text)
{
    int64_t number = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // The whole text must parse, so "12a" gives 6, as does a number outside 32 bits; "-3" is
    // accepted.
    if (text.empty() || error != std::errc() || stop != end || number > INT32_MAX || number < INT32_MIN)
        return 6;
    return number;
}

LampDrawing LampPlan(const ElementTable &e, size_t s, int32_t tag, const project::ProjectHeader &header)
{
    const int W = e.Width[s];
    const int H = e.Height[s];
    // Rows ignore this and test their own bits. A negative tag lights a single lamp in neither
    // mode.
    const bool on = (tag > 0 && e.Opt2[s] == 0) || (tag == 0 && e.Opt2[s] == 1);
    const std::string_view text = on ? e.Text2[s].view() : e.Text1[s].view();
    LampDrawing d;
    switch (e.Param5[s] & 7) {
    case 0:
    case 1:
        d.shape = (e.Param5[s] & 7) == 0 ? LampShape::Ellipse : LampShape::Rectangle;
        d.cells.push_back(cellOf(e, s, QRect(0, 0, W, H), on));
        break;
    case 2:
    case 3:
        d.shape = (e.Param5[s] & 7) == 2 ? LampShape::Ellipse : LampShape::Rectangle;
        d.cells = rowOf(e, s, tag, W, H);
        break;
    case 4: {
        d.shape = LampShape::Text;
        d.fontIndex = screen_model::ClampFontIndex(e.Flags[s]);
        const int charHeight =
            screen_model::FontStepsFor(header.fontTableStart).CharHeights[static_cast<size_t>(d.fontIndex)];
        const LampCell cell = cellOf(e, s, QRect(0, 0, W, H), on);
        d.cells.push_back(cell);
        // The canvas TextOut fills the text's cell with the brush.
        d.text = CanvasText{CodePageText(text), QPoint(2, (H - charHeight) / 2), cell.pen, cell.brush};
        break;
    }
    case 5:
        d.shape = LampShape::Picture;
        d.picture = LampPictureNumber(text);
        break;
    default:
        break;
    }
    return d;
}

FunKeyDrawing FunKeyPlan(const ElementTable &e, size_t s, const TextSetting &setting, const QStringList &memo)
{
    // Modes 0 and 1 have no raised rim, 2 has one, and 3 adds the gradient and drops the thin
    // outline.
    const int frameMode = e.Style[s] >> 12 & 15;
    FunKeyDrawing d;
    d.base = StartTextElement(e, s, setting);
    d.base.sunkenRim = false;
    d.gradient = frameMode == 3;
    d.raisedRim = frameMode >= 2;
    d.base.thin = d.base.thin && frameMode != 3;
    const bool picture = (e.Flags[s] >> 6 & 1) != 0;
    d.base.transparent = (e.Flags[s] & 1) != 0 || picture;
    // Line 0 or a line past the memo fails the look-up: the key shows its background only.
    std::optional<ElementText> text = LanguageText(e, s, setting, memo, e.Address[s], e.Param3[s]);
    if (!text) {
        d.base.failed = true;
        return d;
    }
    if (picture)
        d.picture = e.Param1[s] & 0xFFFF;
    PlaceText(d.base, e, s, setting, std::move(*text));
    return d;
}

} // namespace orvex

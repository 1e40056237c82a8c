// Renderers of the elements that show a register value.
#include "platform/code_page.h"
#include "screen_model/font_steps.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/drawing/display_text.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/project/project_header.h"

#include <QPainter>

namespace orvex {

namespace {

using screen_model::ElementTable;

drawing::NumericDisplay numericDisplayOf(const ElementTable &e, size_t s)
{
    drawing::NumericDisplay d;
    d.width = drawing::DecodeRegisterCode(e.AreaFormat[s]).width;
    d.isSigned = e.Opt2[s] == 1;
    d.digits = e.Param3[s] >> 8;
    d.decimals = e.Param3[s] & 0xFF;
    d.leadingZeros = (e.Flags[s] >> 4 & 1) != 0;
    d.hidden = (e.Flags[s] >> 3 & 1) != 0;
    return d;
}

} // namespace

void TOPDisplay::RegisterRefresh()
{
    const screen_model::ScreenModel &model = host_.model();
    const int slot = model.CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const ElementTable &e = model.ElementTable;
    const project::ProjectHeader &header = host_.header();
    const uint32_t backValue = e.Hot[s] != 0 ? header.hotColor : static_cast<uint32_t>(e.BackColor[s]);
    const QColor back = drawing::DrawingColor(backValue);
    const int frameMode = e.Style[s] >> 12 & 15;
    QImage &picture = image->Picture();
    const int W = picture.width();
    const int H = picture.height();

    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, W, H), back);
    const auto text = drawing::NumericDisplayText(numericDisplayOf(e, s), static_cast<uint32_t>(controls_[s].Tag),
                                                  !controls_[s].enabled);
    if (text) {
        const int font = screen_model::ClampFontIndex(e.Style[s] >> 8 & 15);
        const screen_model::FontSteps steps = screen_model::FontStepsFor(header.fontTableStart);
        const auto origin = drawing::TextStart(W, H, static_cast<int>(text->size()), steps.CharWidths[font],
                                               steps.CharHeights[font], drawing::AlignmentOfStyle(e.Style[s]), false);
        painter.setFont(image->CanvasFont);
        painter.setPen(image->FontColor);
        painter.drawText(QRect(origin.x, origin.y, W + 1000, H + 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         platform::fromCodePage(*text));
    }
    // The outline covers columns 0..W-1: black in frame mode 1, the background colour otherwise.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(frameMode == 1 ? QColor(Qt::black) : back);
    painter.drawRect(QRect(0, 0, W - 1, H - 1));
    painter.end();

    image->Transparent = (e.Flags[s] & 1) != 0;
    image->TransparentColor = back;
    if (frameMode == 2)
        EditGenusDrawRim(W, H);
    image->update();
}

} // namespace orvex

// Renderers of the elements that show a register value, a string or the clock.
#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/font_steps.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/drawing/date_text.h"
#include "screen_runtime/drawing/display_text.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/project/project_header.h"

#include <QDateTime>
#include <QPainter>

#include <optional>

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

QColor backgroundOf(const ElementTable &e, size_t s, const project::ProjectHeader &header)
{
    return drawing::DrawingColor(e.Hot[s] != 0 ? header.hotColor : static_cast<uint32_t>(e.BackColor[s]));
}

// The text element drawing on the ANSI path with the element's alignment: background, text,
// transparency and outline. The caller adds the sunken rim of frame mode 2. text is in the project
// code page; no text leaves the background and the outline only.
void drawAnsiTextElement(TTntImage &image, const ElementTable &e, size_t s, const project::ProjectHeader &header,
                         const std::optional<std::string> &text, const QColor &transparentKey)
{
    const QColor back = backgroundOf(e, s, header);
    QImage &picture = image.Picture();
    const int W = picture.width();
    const int H = picture.height();
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, W, H), back);
    if (text) {
        const int font = screen_model::ClampFontIndex(e.Style[s] >> 8 & 15);
        const screen_model::FontSteps steps = screen_model::FontStepsFor(header.fontTableStart);
        const auto origin = drawing::TextStart(W, H, static_cast<int>(text->size()), steps.CharWidths[font],
                                               steps.CharHeights[font], drawing::AlignmentOfStyle(e.Style[s]), false);
        painter.setFont(image.CanvasFont);
        painter.setPen(image.FontColor);
        painter.drawText(QRect(origin.x, origin.y, W + 1000, H + 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         platform::fromCodePage(*text));
    }
    image.Transparent = (e.Flags[s] & 1) != 0;
    image.TransparentColor = transparentKey;
    // The outline covers columns 0..W-1: black in frame mode 1, the background colour otherwise.
    painter.setBrush(Qt::NoBrush);
    painter.setPen((e.Style[s] >> 12 & 15) == 1 ? QColor(Qt::black) : back);
    painter.drawRect(QRect(0, 0, W - 1, H - 1));
}

bool sunkenRim(const ElementTable &e, size_t s) { return (e.Style[s] >> 12 & 15) == 2; }

drawing::ClockReading clockNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), d.dayOfWeek() % 7};
}

} // namespace

void TOPDisplay::RegisterRefresh()
{
    const screen_model::ScreenModel &model = host_.model();
    TTntImage *image = ElementImage(model.CurrentSlot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(model.CurrentSlot);
    const ElementTable &e = model.ElementTable;
    const auto text = drawing::NumericDisplayText(numericDisplayOf(e, s), static_cast<uint32_t>(controls_[s].Tag),
                                                  !controls_[s].enabled);
    drawAnsiTextElement(*image, e, s, host_.header(), text, backgroundOf(e, s, host_.header()));
    if (sunkenRim(e, s))
        EditGenusDrawRim(image->Picture().width(), image->Picture().height());
    image->update();
}

void TOPDisplay::ChTextRefresh()
{
    const screen_model::ScreenModel &model = host_.model();
    TTntImage *image = ElementImage(model.CurrentSlot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(model.CurrentSlot);
    const ElementTable &e = model.ElementTable;
    // The key stays the element's own background while it is hot.
    drawAnsiTextElement(*image, e, s, host_.header(), controls_[s].Hint,
                        drawing::DrawingColor(static_cast<uint32_t>(e.BackColor[s])));
    if (sunkenRim(e, s))
        EditGenusDrawRim(image->Picture().width(), image->Picture().height());
    image->update();
}

void TOPDisplay::DateTimeRefresh()
{
    const screen_model::ScreenModel &model = host_.model();
    TTntImage *image = ElementImage(model.CurrentSlot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(model.CurrentSlot);
    const ElementTable &e = model.ElementTable;
    const std::string utf8 = drawing::DateTimeText(e.Kind[s] == screen_model::ekDate, e.AreaFormat[s], e.Opt2[s] == 1,
                                                   host_.projectLanguage(), clockNow());
    drawAnsiTextElement(*image, e, s, host_.header(), platform::toCodePage(QString::fromUtf8(utf8)),
                        backgroundOf(e, s, host_.header()));
    if (sunkenRim(e, s))
        EditGenusDrawRim(image->Picture().width(), image->Picture().height());
    image->update();
}

} // namespace orvex

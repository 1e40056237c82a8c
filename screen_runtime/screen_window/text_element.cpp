/*
 * Turns element bytes or memo lines into text with a display length, plans a text element and
 * paints the plan. ElementTextOnPath and LanguageText choose the decoding by language,
 * StartTextElement fills in colours, frame and transparency, PlaceText adds the text with its
 * origin, and DrawTextElement paints the result. PlaceText relies on the width and height set by
 * StartTextElement, so the order is fixed. The byte length travels with the text because alignment
 * is computed from it, not from the font's real measurements.
 */
#include "screen_runtime/screen_window/text_element.h"

#include "outside/picman/picman.h"
#include "platform/code_page.h"
#include "screen_model/element_table.h"
#include "screen_model/font_steps.h"
#include "screen_runtime/drawing/canvas_rules.h"
#include "screen_runtime/drawing/display_text.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/drawing/element_rims.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/project/project_header.h"

#include <QPainter>

namespace orvex {

namespace {

constexpr int frameModeOf(uint16_t style) { return style >> 12 & 15; }

} // namespace

ElementText CodePageText(std::string_view bytes)
{
    // The length is that of the raw bytes, before decoding, so a double-byte character counts as
    // 2.
    return {platform::fromCodePage(bytes), static_cast<int>(bytes.size()), false};
}

ElementText WideText(const QString &text)
{
    // Placed by the bytes it would take in the double-byte code page: one for ASCII, two for any
    // other character (a surrogate pair is two halves of one).
    int bytes = 0;
    // "No" followed by three Chinese characters counts 2 + 6 = 8.
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.isSurrogate() ? 1 : 2;
    return {text, bytes, true};
}

ElementText Utf8Text(std::string_view utf8)
{
    // The length is counted again from the decoded text: a Chinese character takes three bytes in
    // UTF-8 but still counts as 2.
    return WideText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

bool WideTextPath(const project::ProjectHeader &header, int language)
{
    if (language == 2 || language == 3)
        return true;
    // The range test comes first because it protects the array access; a language outside 0 to 3
    // uses the code-page path.
    return language >= 0 && language < 4 && header.languageFontIndex[static_cast<size_t>(language)] > 2;
}

ElementText ElementTextOnPath(std::string_view bytes, const TextSetting &setting)
{
    return WideTextPath(setting.header, setting.language) ? Utf8Text(bytes) : CodePageText(bytes);
}

std::optional<ElementText> LanguageText(const screen_model::ElementTable &e, size_t s, const TextSetting &setting,
                                        const QStringList &memo, int line3, int line4)
{
    switch (setting.language) {
    case 0:
        return ElementTextOnPath(e.Text1[s].view(), setting);
    case 1:
        return ElementTextOnPath(e.Text2[s].view(), setting);
    default: {
        const int line = setting.language == 2 ? line3 : line4;
        // Lines count from 1, so both ends are checked before the index is lowered by one.
        if (line < 1 || line > memo.size())
            return std::nullopt;
        return WideText(memo[line - 1]);
    }
    }
}

TextElementDrawing StartTextElement(const screen_model::ElementTable &e, size_t s, const TextSetting &setting)
{
    TextElementDrawing d;
    d.width = setting.width;
    d.height = setting.height;
    // A hot element swaps its own back colour for the project's hot colour, and the frame pen and
    // transparency key below follow it.
    const uint32_t back = e.Hot[s] != 0 ? setting.header.hotColor : static_cast<uint32_t>(e.BackColor[s]);
    d.background = drawing::DrawingColor(back);
    d.fontColour = setting.fontColour;
    // Outside frame mode 1 the pen equals the background, so the outline is still drawn but cannot
    // be told from the fill.
    d.framePen = frameModeOf(e.Style[s]) == 1 ? drawing::DrawingColor(drawing::kBlack) : d.background;
    d.thin = !setting.fontOptimised;
    d.transparent = (e.Flags[s] & 1) != 0;
    d.transparentKey = d.background;
    d.sunkenRim = frameModeOf(e.Style[s]) == 2;
    return d;
}

void PlaceText(TextElementDrawing &d, const screen_model::ElementTable &e, size_t s, const TextSetting &setting,
               ElementText text)
{
    const int font = screen_model::ClampFontIndex(e.Style[s] >> 8 & 15);
    const screen_model::FontSteps steps = screen_model::FontStepsFor(setting.header.fontTableStart);
    const auto index = static_cast<size_t>(font);
    // Uses fixed character cells of the font step times the byte length, which is why wide text
    // needs a byte count as well.
    const auto origin = drawing::TextStart(d.width, d.height, text.byteLength, steps.CharWidths[index],
                                           steps.CharHeights[index], drawing::AlignmentOfStyle(e.Style[s]));
    d.origin = QPoint(origin.x, origin.y);
    // Moved last, since the origin above still needs the text's length.
    d.text = std::move(text);
}

void DrawTextElement(TTntImage &image, const TextElementDrawing &d)
{
    QImage &picture = image.Picture();
    const int W = picture.width();
    const int H = picture.height();
    {
        // The block ends this painter before the picture is copied and painted again; an image
        // takes only one active painter at a time.
        QPainter painter(&picture);
        drawing::FillRectangle(painter, 0, 0, W, H, d.background);
    }
    // Taken after the fill and before the text, so that pThinColor gets the picture both without
    // and with its text. The copy is skipped when it will not be used.
    const QImage beforeText = d.thin && !d.failed ? picture.copy() : QImage();
    {
        QPainter painter(&picture);
        if (!d.failed && d.text && !d.text->text.isEmpty()) {
            painter.setFont(image.CanvasFont);
            painter.setPen(d.fontColour);
            // Cut at the border only: a text that starts left of or above the image loses that part.
            painter.drawText(QRect(d.origin.x(), d.origin.y(), W + 4096, H + 4096),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, d.text->text);
        }
    }
    // A failed plan ends with the plain fill; the transparency settings and the frame are not
    // reached.
    if (d.failed) {
        image.update();
        return;
    }
    // Has to run before the outline and the rim, so that the text is the only difference between
    // the two pictures.
    if (d.thin)
        outside::pThinColor(picture, beforeText, d.fontColour);
    image.Transparent = d.transparent;
    image.TransparentColor = d.transparentKey;
    if (d.outline) {
        QPainter painter(&picture);
        drawing::FrameRectangle(painter, 0, 0, W, H, d.framePen);
    }
    // Drawn last, over the outline along the same edge.
    if (d.sunkenRim)
        drawing::DrawRim(picture, W, H, drawing::Rim::Sunken);
    image.update();
}

} // namespace orvex

// The elements that show moving or encoded text: the alarm line, scrolled here on every fifth
// pass, and the marquee and QR code, whose controls of their own are set up once at creation.
#include "screen_runtime/screen_window/display_renderers.h"

#include "platform/code_page.h"
#include "platform/marquee_status.h"
#include "screen_model/screen_model.h"
#include "screen_model/text_table.h"
#include "screen_runtime/gauges/alarm_line.h"
#include "screen_runtime/gauges/step_painting.h"
#include "screen_runtime/qr_control/qr_code.h"
#include "screen_runtime/screen_window/canvas_font.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "shell/project/project_header.h"

#include <algorithm>

namespace orvex {

namespace {

constexpr int kMarqueePieces = 10;

platform::TRzScrollType scrollTypeOf(int value)
{
    switch (value) {
    case 0: return platform::TRzScrollType::stLeftToRight;
    case 1: return platform::TRzScrollType::stNone;
    // Directions above 2 have no meaning of their own: they scroll as 2 does.
    default: return platform::TRzScrollType::stRightToLeft;
    }
}

} // namespace

std::string MarqueeCaptionBytes(const screen_model::TextTable &texts, int slot, int language)
{
    const screen_model::RegionPlace region = screen_model::RegionOf(slot);
    std::string caption;
    if (region.first == 0 || language < 0 || language > 3)
        return caption;
    for (int i = 1; i <= kMarqueePieces; ++i) {
        const int relative = kMarqueePieces * language + i;
        if (relative <= region.size)
            caption += texts[region.first - 1 + relative].view();
    }
    return caption;
}

void TOPDisplay::AlarmMessageRefresh()
{
    const int slot = host_.model().CurrentSlot;
    TTntImage *image = ElementImage(slot);
    if (image == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    screen_model::ElementTable &e = host_.model().ElementTable;
    const bool active = host_.newestAlarm() > 0;
    std::string text;
    if (active) {
        std::vector<gauges::AlarmLineItem> items;
        for (const ActiveAlarmEntry &a : host_.activeAlarms())
            items.push_back({a.number, a.hour, a.minute, a.second, platform::toCodePage(host_.alarmText(a.number))});
        text = gauges::AlarmLineText(items, e.Param1[s], e.Opt2[s] != 0);
    }
    QImage &picture = image->Picture();
    const gauges::StepPlan plan =
        gauges::PlanAlarmLine(e, s, picture.width(), picture.height(),
                              screen_model::FontStepsFor(host_.header().fontTableStart), text, active);
    gauges::PaintPlan(picture, plan,
                      ElementCanvasFont(host_.header(), host_.projectLanguage(), host_.fontNames(), plan.fontIndex));
    image->update();
}

void TOPDisplay::GallopLamp()
{
    const int slot = host_.model().CurrentSlot;
    auto *marquee = qobject_cast<platform::TRzMarqueeStatus *>(ElementControl(slot));
    if (marquee == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const screen_model::ElementTable &e = host_.model().ElementTable;
    const QColor back = ColorOfProject(static_cast<uint32_t>(e.BackColor[s]));
    marquee->setColor(back);
    const int fontIndex = (e.Style[s] >> 8) & 15;
    marquee->setFont(ElementCanvasFont(host_.header(), host_.projectLanguage(), host_.fontNames(), fontIndex));
    marquee->setFontColor(ColorOfProject(static_cast<uint32_t>(e.ForeColor[s])));
    marquee->setScrollType(scrollTypeOf((e.Style[s] >> 4) & 15));
    // A delay of 0 would step the text as fast as the event loop turns.
    marquee->setScrollDelay(std::max(e.Address[s] * 10, 10));
    marquee->setScrollSize(e.AreaFormat[s]);
    const int language = host_.projectLanguage();
    const std::string caption = MarqueeCaptionBytes(host_.model().TextTable, slot, language);
    // Languages 3 and 4 are kept as UTF-8, 1 and 2 in the project code page.
    marquee->setCaption(language >= 2 ? QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()))
                                      : platform::fromCodePage(caption));
}

void TOPDisplay::QRCodeRefresh()
{
    const int slot = host_.model().CurrentSlot;
    auto *qr = qobject_cast<TQRCode *>(ElementControl(slot));
    if (qr == nullptr)
        return;
    qr->setPxmag(host_.model().ElementTable.Param5[static_cast<size_t>(slot)]);
    qr->setMatch(true);
    qr->setVersion(kQRElementVersion);
    // Until its first text the control shows the empty symbol at the element's module size, which
    // may be larger than the element: it is fitted as every text is.
    SetQRCode(slot, {});
}

} // namespace orvex

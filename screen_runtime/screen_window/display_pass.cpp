// The screen window's side of the refresh pass: the pass run every 100 ms on its controls, the
// read scheme sent to the link server, the renderer hand-off, and the hover highlight.
#include "platform/local_formats.h"
#include "platform/sound.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/qr/qr_tables.h"
#include "screen_runtime/qr_control/qr_code.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/display_renderers.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/archive/member_lookup.h"
#include "shell/project/project_header.h"

#include <QDateTime>
#include <algorithm>
#include <QMovie>

namespace orvex {

using namespace screen_model;

// Built anew for each pass, so that the protocols and the newest alarm are those of the moment.
screen_refresh::PassInputs TOPDisplay::passInputs()
{
    const project::ProjectHeader &header = host_.header();
    return {host_.model(), controls_, host_.words(), host_.bits(),
            shell::LinkProtocols{header.link1.protocol, header.link2.protocol}, host_.newestAlarm()};
}

// Runs one full pass with this window as the receiver of its calls, then reports what the pass
// could not show and sends the read scheme if the pass asks for it.
void TOPDisplay::Timer1Timer()
{
    screen_refresh::PassInputs in = passInputs();
    const screen_refresh::PassResult result = pass_.Timer1Timer(in, *this);
    // A slot whose creation failed was reported then.
    if (result.missingControl && !missingControlReported_
        && !failedAtCreation_.test(static_cast<size_t>(*result.missingControl))) {
        // Once per window: the same slot is skipped in every pass of this screen.
        missingControlReported_ = true;
        const int slot = *result.missingControl;
        host_.recentEvent(platform::zhEn(interfaceLanguage(host_), "画面 %1: 第 %2 号元素 (类型 %3) 没有控件, 不予显示",
                                         "Screen %1: the element in slot %2 (kind %3) has no control and is not shown")
                              .arg(host_.currentScreen())
                              .arg(slot)
                              .arg(host_.model().ElementTable.Kind[static_cast<size_t>(slot)]));
    }
    if (result.skippedSlot) {
        const int slot = *result.skippedSlot;
        host_.recentEvent(platform::zhEn(interfaceLanguage(host_), "画面 %1: 第 %2 号元素 (类型 %3) 连续 %4 次绘制失败, 不再刷新",
                                         "Screen %1: drawing the element in slot %2 (kind %3) failed in %4 passes in a row; "
                                         "it is no longer refreshed")
                              .arg(host_.currentScreen())
                              .arg(slot)
                              .arg(host_.model().ElementTable.Kind[static_cast<size_t>(slot)])
                              .arg(screen_refresh::RefreshPass::kFailedPassesBeforeSkip));
    }
    // The pass only says that the scheme is due; the link and the report settings are known to the
    // host, so the sending is done here.
    if (result.sendScheme)
        SenderReadScheme();
}

// Redraws between two ticks for registers that have just changed. It does nothing while Timer1 is
// stopped or when the change is empty.
void TOPDisplay::DrawChanged(const registers::ImageChanged &changed)
{
    if (!Timer1.isActive() || changed.empty())
        return;
    // An input panel or the hover highlight may be working on the slot the last pass left named.
    ScreenModel &model = host_.model();
    const int savedSlot = model.CurrentSlot;
    const QString savedName = runtimeGlobals().CurrentImageName;
    screen_refresh::PassInputs in = passInputs();
    pass_.DrawChanged(in, changed, *this);
    // Drawing goes through handOff, which overwrites both values. If a keypad is open on slot 3
    // and this pass draws slot 8, CurrentSlot must be 3 again afterwards.
    model.CurrentSlot = savedSlot;
    runtimeGlobals().CurrentImageName = savedName;
}

// Adds a range to the pass's scheme; nothing goes out until SenderReadScheme turns the scheme into
// frames.
void TOPDisplay::ReadTabScheme(int isBit, int area, int address, int count)
{
    pass_.scheme.ReadTabScheme(isBit, area, address, count);
}

void TOPDisplay::SenderReadScheme()
{
    // Without a link the scheme is neither sent nor checked for dropped ranges.
    if (!host_.linkConnected())
        return;
    const project::ProjectHeader &header = host_.header();
    const screen_refresh::ScreenReport report{header.screenReportEnable, header.screenReportRegister};
    for (const auto &frame : screen_refresh::SchemeFrames(pass_.scheme, report, host_.currentScreen()))
        host_.sendFrame(frame);
    // Told after the frames have gone: the ranges that did fit are read all the same.
    if (pass_.scheme.dropped() > 0) {
        host_.recentEvent(platform::zhEn(interfaceLanguage(host_), "画面 %1: 有 %2 个读取范围未能放入读取方案",
                                         "Screen %1: %2 read ranges did not fit the read scheme")
                              .arg(host_.currentScreen())
                              .arg(pass_.scheme.dropped()));
    }
}

// Renderers take no arguments and find their element through CurrentSlot and CurrentImageName, so
// both must be set together before one is called.
void TOPDisplay::handOff(int slot)
{
    ScreenModel &model = host_.model();
    model.CurrentSlot = slot;
    const int kind = model.ElementTable.Kind[static_cast<size_t>(slot)];
    runtimeGlobals().CurrentImageName = QString::fromStdString(screen_refresh::ControlNameOf(kind, slot));
}

// Draws one element at once, outside or inside a pass. CurrentSlot stays on that slot afterwards,
// even if its kind has no renderer, so a caller that needs the old value saves it first.
void TOPDisplay::RenderSlot(int slot)
{
    handOff(slot);
    if (const Renderer renderer = RendererOf(host_.model().ElementTable.Kind[static_cast<size_t>(slot)]))
        (this->*renderer)();
}

void TOPDisplay::Render(int slot)
{
    RenderSlot(slot);
}

void TOPDisplay::ShowControl(int slot, bool visible)
{
    // A slot may have no control, for instance when its creation failed; the call is then ignored.
    if (QWidget *control = ElementControl(slot))
        control->setVisible(visible);
}

void TOPDisplay::EnableControl(int slot, bool enabled)
{
    if (QWidget *control = ElementControl(slot))
        control->setEnabled(enabled);
}

// A negative index marks a slot without an animation. Pausing keeps the movie on its current
// frame, and running again goes on from there.
void TOPDisplay::RunGif(int slot, bool running)
{
    const int index = gifOfSlot_[static_cast<size_t>(slot)];
    if (index >= 0 && GifImages_[static_cast<size_t>(index)] != nullptr)
        GifImages_[static_cast<size_t>(index)]->setPaused(!running);
}

// Number 3 stands for s3.wav in the run folder.
void TOPDisplay::PlaySound(int number)
{
    platform::playSoundAsync(shell::MemberPath(host_.runFolder(), QStringLiteral("s") + QString::number(number) + QStringLiteral(".wav")));
}

// Shows a text as a QR symbol in three steps: back to the element's own settings, up through the
// versions until the text fits, then down in module size until the symbol fits the element. A
// failure is reported once, until a text succeeds or is empty.
void TOPDisplay::SetQRCode(int slot, std::string_view code)
{
    auto *qr = qobject_cast<TQRCode *>(ElementControl(slot));
    if (qr == nullptr)
        return;
    const auto s = static_cast<size_t>(slot);
    const ElementTable &e = host_.model().ElementTable;
    // The element's own version and module size while the text fits them, else the smallest
    // version that holds it: a text that outgrows the symbol must not leave the element blank
    // without a word.
    if (qr->Version() != kQRElementVersion)
        qr->setVersion(kQRElementVersion);
    // FitQRModules may have shrunk the modules for the last text, so each text starts again from
    // Param5.
    if (qr->Pxmag() != e.Param5[s])
        qr->setPxmag(e.Param5[s]);
    // QByteArray copies the bytes, so the view need not outlive this call.
    qr->setCode(QByteArray(code.data(), static_cast<qsizetype>(code.size())));
    for (int version = kQRElementVersion + 1; !code.empty() && !qr->SymbolDisped() && version <= qr::kMaxVersion;
         ++version)
        qr->setVersion(version);
    const QSize place(e.Width[s], e.Height[s]);
    const bool shown = qr->SymbolDisped();
    // A symbol that was not formed has no size to measure. It counts as fitting here and is
    // reported below as a text that cannot be shown.
    const bool fits = !shown || FitQRModules(*qr, place);
    if (!fits) {
        // Not even one-pixel modules keep the symbol inside its element: nothing is drawn
        // rather than a symbol over the neighbours.
        qr->ClearSymbol();
        qr->resize(place);
    }
    // Success or an empty text arms the report again; the bit otherwise keeps the same failure
    // from being logged at each refresh.
    if (code.empty() || (shown && fits)) {
        qrUnfitReported_.reset(s);
    } else if (!qrUnfitReported_.test(s)) {
        qrUnfitReported_.set(s);
        if (!shown)
            host_.recentEvent(platform::zhEn(interfaceLanguage(host_), "画面 %1: 第 %2 号二维码无法显示其 %3 字节的文本%4",
                                             "Screen %1: the QR code in slot %2 cannot show its text of %3 bytes%4")
                                  .arg(host_.currentScreen())
                                  .arg(slot)
                                  .arg(code.size())
                                  .arg(qr->paintError().isEmpty() ? QString() : QStringLiteral(": ") + qr->paintError()));
        else
            host_.recentEvent(platform::zhEn(interfaceLanguage(host_),
                                             "画面 %1: 第 %2 号二维码的 %3 字节文本即使每模块 1 像素也超出元件的 %4 x %5 像素，未显示",
                                             "Screen %1: the QR code in slot %2 does not fit its text of %3 bytes into the "
                                             "element's %4 x %5 pixels even with 1-pixel modules; nothing is shown")
                                  .arg(host_.currentScreen())
                                  .arg(slot)
                                  .arg(code.size())
                                  .arg(place.width())
                                  .arg(place.height()));
    }
    qr->update();
}

bool FitQRModules(TQRCode &qr, QSize place)
{
    // Each round estimates the module size from the overshoot and measures again. With 4-pixel
    // modules, a symbol 120 wide and a place of 100 x 100, 4 * 100 / 120 gives 3. If the spaces
    // around it still make it 102 wide, 3 * 100 / 102 gives 2.
    while (qr.SymbolWidthA() > place.width() || qr.SymbolHeightA() > place.height()) {
        const int pixels = qr.Pxmag();
        if (pixels <= 1)
            return false;
        // The symbol grows with its module size; the loop takes care of the spaces around it.
        const int byWidth = pixels * std::max(place.width(), 0) / std::max(qr.SymbolWidthA(), 1);
        const int byHeight = pixels * std::max(place.height(), 0) / std::max(qr.SymbolHeightA(), 1);
        // The upper bound of pixels - 1 makes each round smaller than the last, and pixels is at
        // least 2 here, so the bounds are in order.
        qr.setPxmag(std::clamp(std::min(byWidth, byHeight), 1, pixels - 1));
        // Ends the loop if the control did not take the smaller size; it would otherwise run for
        // ever.
        if (qr.Pxmag() >= pixels)
            return false;
    }
    return true;
}

int64_t TOPDisplay::ClockSecond()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The epoch second is turned into local time, here and in TimeText. Given the same second, the two
// texts agree even around midnight.
std::string TOPDisplay::DateText(int64_t second)
{
    return platform::shortDateText(QDateTime::fromSecsSinceEpoch(second).date()).toStdString();
}

std::string TOPDisplay::TimeText(int64_t second)
{
    return platform::longTimeText(QDateTime::fromSecsSinceEpoch(second).time()).toStdString();
}

// Lights one slot and starts Timer2, which ends the highlight later.
void TOPDisplay::HoverHighlight(int slot)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    // Hot already means highlighted, pressed or open in a panel; in the last two cases the flag
    // belongs to that action and must not be cleared by the hover timer.
    if (e.Hot[s] != 0)
        return;
    // HoverSlot_ holds a single slot, so the previous highlight is ended first, by way of the
    // timer's handler and its keypad rule.
    Timer2Timer();
    e.Hot[s] = 1;
    RenderSlot(slot);
    // Read after RenderSlot, whose handOff has just set the name of this slot's control.
    HoverImageName_ = runtimeGlobals().CurrentImageName;
    HoverSlot_ = static_cast<int16_t>(slot);
    Timer2.start();
}

void TOPDisplay::Timer2Timer()
{
    // The numeric keypad keeps its element highlighted until it closes.
    if (host_.numericKeypadVisible())
        return;
    EndHoverHighlight();
}

// Takes the highlight away and draws the slot in its normal state. Without a highlight, HoverSlot_
// is -1 and only the timer is stopped.
void TOPDisplay::EndHoverHighlight()
{
    Timer2.stop();
    if (HoverSlot_ == -1)
        return;
    ScreenModel &model = host_.model();
    const auto s = static_cast<size_t>(HoverSlot_);
    // Cleared before the drawing, since the renderer is to draw the slot without its highlight.
    model.ElementTable.Hot[s] = 0;
    if (HoverHighlightKind(model.ElementTable.Kind[s])) {
        // The highlight can end while another element is being worked on, so the drawing must
        // leave the current slot and name as they were.
        const int savedSlot = model.CurrentSlot;
        const QString savedName = runtimeGlobals().CurrentImageName;
        RenderSlot(HoverSlot_);
        model.CurrentSlot = savedSlot;
        runtimeGlobals().CurrentImageName = savedName;
    }
    HoverSlot_ = -1;
}

// Forgets the highlight without drawing and without touching the Hot flag, unlike
// EndHoverHighlight. HoverSlot_ is then no longer used as an index into the element table.
void TOPDisplay::DropHoverHighlight()
{
    Timer2.stop();
    HoverSlot_ = -1;
    HoverImageName_.clear();
}

} // namespace orvex

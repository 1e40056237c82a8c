// The screen window's side of operator input: which press, release and hover acts, the checks'
// messages, the input panels, and the frames the element writes hand to the link.
#include "outside/picman/picman.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/entry_dialogs/panel_place.h"
#include "screen_runtime/operator_input/element_writes.h"
#include "screen_runtime/operator_input/input_checks.h"
#include "screen_runtime/operator_input/input_hints.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/entry_refusal.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/orvex/main_window_messages.h"
#include "shell/project/project_header.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace orvex {

namespace {

using namespace screen_model;
namespace oi = operator_input;

// Element actions run for a press of the left button alone: no key held, no other button, and
// not the second press of a double-click, whose release still acts.
bool leftButtonAlone(const QMouseEvent &event)
{
    // Only Shift, Ctrl and Alt refuse a press; a modifier outside this mask, such as Qt's keypad
    // flag, does not.
    constexpr Qt::KeyboardModifiers keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // QWidget's default double-click handler passes its event on to mousePressEvent, so the second
    // press of a double-click does arrive here and is told apart by its type alone. On a press
    // buttons() already counts the new button, so equality with the left one means that no other
    // is held.
    return event.type() == QEvent::MouseButtonPress && event.button() == Qt::LeftButton
           && event.buttons() == Qt::LeftButton && (event.modifiers() & keys) == 0;
}

// The kinds a press acts on.
bool pressKind(int kind)
{
    switch (kind) {
    case ekRegister:
    case ekDText:
    case ekFunKey:
    case ekChText:
    case ekDate:
    case ekTime:
    case ekMonogram:
    case ekBitManipulation:
    case ekTrackBar:
    case ekDropDownBox:
    case ekMultiStateSwitch:
        return true;
    default:
        return false;
    }
}

// A function key changes the screen and the date and time entry sets the PC's clock: every other
// pressed kind writes registers.
bool writesRegisters(int kind)
{
    // The answer counts only for kinds that pressKind has let through; for a lamp, say, it would
    // be true as well.
    return kind != ekFunKey && kind != ekDate && kind != ekTime;
}

oi::Images imagesOf(DisplayHost &host)
{
    const project::ProjectHeader &header = host.header();
    return {host.words(), host.bits(), {header.link1.protocol, header.link2.protocol}};
}

// Asked after a modal panel again: the link may have gone while it was open.
oi::Link linkOf(DisplayHost &host)
{
    return host.linkConnected() ? oi::Link::Connected : oi::Link::Down;
}

} // namespace

// Asked at both ends of a highlight: OrganMouseMove asks before HoverHighlight, and
// EndHoverHighlight asks before it redraws the slot. A kind added here therefore needs a renderer
// that draws both states of the Hot flag.
bool HoverHighlightKind(int kind)
{
    switch (kind) {
    case ekRegister:
    case ekDText:
    case ekFunKey:
    case ekChText:
    case ekDate:
    case ekTime:
    case ekMonogram:
        return true;
    default:
        return false;
    }
}

// Turns a raw press into an action: the event is filtered, the image is mapped to its slot, and
// pressElement does the work. CurrentSlot and CurrentImageName move to the pressed element even
// when its kind has no press action.
void TOPDisplay::OrganOnMouseDown(TTntImage *image, QMouseEvent *event)
{
    try {
        if (!leftButtonAlone(*event))
            return;
        const int slot = slotOf(image);
        // A negative slot means that the image stands for no element, so the table must not be
        // indexed with it.
        if (slot < 0)
            return;
        runtimeGlobals().CurrentImageName = image->objectName();
        host_.model().CurrentSlot = slot;
        const int kind = host_.model().ElementTable.Kind[static_cast<size_t>(slot)];
        if (!pressKind(kind))
            return;
        // The focus moves before the action, because pressElement may open a modal panel and
        // return only when that closes.
        OrganEnter->setFocus();
        pressElement(slot, kind, event->position().toPoint());
    } catch (...) {
        // A failing action ends with the click; the screen goes on.
    }
}

// The counterpart of OrganOnMouseDown; releaseElement sorts out by kind what is left to finish. An
// exception ends this release and nothing else.
void TOPDisplay::OrganOnMouseUp(TTntImage *image, QMouseEvent *event)
{
    try {
        const int slot = slotOf(image);
        if (slot < 0)
            return;
        releaseElement(slot, host_.model().ElementTable.Kind[static_cast<size_t>(slot)], event->position().toPoint());
    } catch (...) {
    }
}

// Runs for each move over the image. The hint is set anew each time, while a repeated
// HoverHighlight returns at once because the slot is already hot.
void TOPDisplay::OrganMouseMove(TTntImage *image, QMouseEvent *)
{
    const int slot = slotOf(image);
    if (slot < 0)
        return;
    const int kind = host_.model().ElementTable.Kind[static_cast<size_t>(slot)];
    setHoverHint(image, slot, kind);
    if (HoverHighlightKind(kind))
        HoverHighlight(slot);
}

// The press passes true and the release false, so an operator without the right is told once per
// click and not twice. The verdict is worked out anew on each call from the current access level.
bool TOPDisplay::accessGranted(int slot, bool tellWhenRefused)
{
    const oi::Verdict verdict = oi::CheckAccess(host_.model().ElementTable, slot, host_.startMode(), host_.currentAccessLevel());
    if (verdict == oi::Verdict::Granted)
        return true;
    if (tellWhenRefused) {
        const bool chinese = host_.chineseUI();
        platform::showMessage(this, chinese ? QStringLiteral("提示") : QStringLiteral("Hint"),
                              chinese ? QStringLiteral("操作权限不够,不能操作 ！")
                                      : QStringLiteral("Operation authority is not enough, not operation!"),
                              platform::MsgIcon::Error);
    }
    return false;
}

// The gate for the slider, the drop-down box and the multi-state switch, judged from the current
// bits. These kinds have no release action, so there is no silent variant as in accessGranted.
bool TOPDisplay::touchGranted(int slot)
{
    const project::ProjectHeader &header = host_.header();
    const shell::LinkProtocols protocols{header.link1.protocol, header.link2.protocol};
    if (oi::CheckTouch(host_.model().ElementTable, slot, host_.bits(), protocols) == oi::Verdict::Granted)
        return true;
    const bool chinese = host_.chineseUI();
    platform::showMessage(this, chinese ? QStringLiteral("提示") : QStringLiteral("Hint"),
                          chinese ? QStringLiteral("触控有效不允许,不能操作 ！")
                                  : QStringLiteral("The touch control is not allowed, can not operate!"),
                          platform::MsgIcon::Error);
    return false;
}

// Sends the frames in the order the element write returned them; an empty list sends nothing.
void TOPDisplay::sendFrames(const std::vector<std::vector<uint8_t>> &frames)
{
    for (const auto &frame : frames)
        host_.sendFrame(frame);
}

// Expects a kind accepted by pressKind. The link is checked first for kinds that write registers,
// then each case applies its own gate before anything is changed. The position is in the image's
// own coordinates.
void TOPDisplay::pressElement(int slot, int kind, QPoint at)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    // Forgets an earlier refusal whose release never came, so that it cannot swallow the release
    // of this press.
    refusedPress_ = -1;
    if (writesRegisters(kind) && host_.linkDownForEntries()) {
        // Its release, a momentary one's 0 included, has nothing to finish.
        refusedPress_ = slot;
        // The slot is noted before the message goes up, so a release that arrives meanwhile is
        // already recognised.
        TellEntryNeedsTheLink(this, host_.chineseUI());
        return;
    }
    const oi::Images images = imagesOf(host_);
    // Good for the cases that act at once. Those that open a panel call linkOf again afterwards,
    // since this value may be stale by then.
    const oi::Link link = linkOf(host_);
    switch (kind) {
    case ekRegister:
        // Opt1 is tested first: an element with Opt1 at 0 ignores the press without a word, and
        // the refusal message appears only for one that takes input.
        if (e.Opt1[s] != 0 && accessGranted(slot, true)) {
            // The panel runs its own event loop, in which this window can be destroyed. The guard
            // turns null then, and no member may be touched any more.
            QPointer<TOPDisplay> self(this);
            editInPanel(slot, InputPanel::NumericKey);
            // The value goes out whatever the keypad's outcome, unless the screen changed meanwhile.
            if (self)
                sendFrames(oi::AfterKeypad(images, e, slot, linkOf(host_)));
        }
        return;
    case ekDText:
        if (e.Opt1[s] != 0 && accessGranted(slot, true)) {
            const oi::Frames frames = oi::StepStateText(images, e, slot, link);
            // Stays set until releaseElement clears it; for the kinds with a panel, editInPanel
            // does both.
            e.Hot[s] = 1;
            RenderSlot(slot);
            sendFrames(frames);
        }
        return;
    case ekFunKey:
        // With bit 0 of Flags clear, the bitmap itself is changed in place, past the renderer. The
        // RenderSlot call on release draws the key afresh.
        if ((e.Flags[s] & 0x01) == 0) {
            if (TTntImage *image = ElementImage(slot)) {
                outside::pReverseColor(image->Picture());
                image->update();
            }
        }
        return;
    case ekChText:
    case ekMonogram:
        if (e.Opt1[s] != 0 && accessGranted(slot, true)) {
            QPointer<TOPDisplay> self(this);
            editInPanel(slot, InputPanel::TextKey);
            if (self)
                sendFrames(oi::AfterTextKeyboard(images, e, slot, linkOf(host_)));
        }
        return;
    case ekDate:
    case ekTime:
        // Nothing follows the panel here, neither a frame nor a use of a member, so this case
        // needs no guard of its own.
        if (e.Opt1[s] != 0)
            editInPanel(slot, InputPanel::ClockInput);
        return;
    case ekBitManipulation:
        // First half of a pair: ReleaseBitButton runs on release under the same access check.
        if (accessGranted(slot, true))
            sendFrames(oi::PressBitButton(images, e, slot, link));
        return;
    case ekTrackBar:
        if (touchGranted(slot))
            sendFrames(oi::ClickSlider(images, e, slot, at.x(), at.y(), link));
        return;
    case ekDropDownBox:
        if (touchGranted(slot))
            chooseFromDropDown(slot);
        return;
    case ekMultiStateSwitch:
        if (touchGranted(slot))
            sendFrames(oi::StepMultiStateSwitch(images, e, slot, link));
        return;
    default:
        return;
    }
}

// The element stays hot while its panel is open; the panel hands CurrentSlot back when it closes.
void TOPDisplay::editInPanel(int slot, InputPanel which)
{
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    e.Hot[s] = 1;
    RenderSlot(slot);
    QPointer<TOPDisplay> self(this);
    // Without a panel the element is only drawn hot and then normal again, and the caller carries
    // on as after a closed panel.
    if (QDialog *panel = host_.inputPanel(which)) {
        if (which == InputPanel::TextKey)
            panel->setProperty("Tag", slot);
        // The panel keeps clear of the field the operator is typing into.
        if (const TTntImage *image = ElementImage(slot))
            panel->setProperty(entry_dialogs::kFieldProperty, QRect(image->mapToGlobal(QPoint(0, 0)), image->size()));
        // Set last before exec(), because the panel works on CurrentSlot.
        host_.model().CurrentSlot = slot;
        panel->exec();
    }
    // The flag is cleared and the slot drawn only while the window still exists, since RenderSlot
    // uses its members.
    if (!self)
        return;
    e.Hot[s] = 0;
    RenderSlot(slot);
}

// Opens the list under its field and writes the chosen item. The choice comes back through the
// list's Tag property, which is emptied before the list opens and read after it closes.
void TOPDisplay::chooseFromDropDown(int slot)
{
    QDialog *list = host_.inputPanel(InputPanel::DownList);
    TTntImage *image = ElementImage(slot);
    if (list == nullptr || image == nullptr)
        return;
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    // The list hangs from the field's lower edge, as wide as the element and Param2 high. A field
    // 30 high at screen position (200, 100), with Width 120 and Param2 90, gets a 120 x 90 list at
    // (200, 130).
    list->setGeometry(QRect(image->mapToGlobal(QPoint(0, image->height())), QSize(e.Width[s], e.Param2[s])));
    list->setFont(image->CanvasFont);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Text, Qt::black);
    list->setPalette(palette);
    // An invalid QVariant removes the property, so a choice left from an earlier opening cannot
    // pass for a new one.
    list->setProperty("Tag", QVariant());
    QPointer<TOPDisplay> self(this);
    list->exec();
    if (!self)
        return;
    // Refresh passes run on while the list is open and may have moved CurrentSlot to another
    // element.
    host_.model().CurrentSlot = slot;
    // A list that was closed without a choice leaves the register as it is.
    bool chosen = false;
    // The flag decides and not the number, because 0 is what toInt returns on failure too.
    const int item = list->property("Tag").toInt(&chosen);
    if (!chosen)
        return;
    sendFrames(oi::ChooseDropDown(imagesOf(host_), e, slot, item, linkOf(host_)));
}

// Finishes what pressElement began and handles the kinds that act on release alone, the trend and
// the function key's message.
void TOPDisplay::releaseElement(int slot, int kind, QPoint at)
{
    // The mark is cleared by whichever release comes first. After a refused press on slot 4, a
    // release on 4 stops here; a release on 7 goes on and leaves no mark behind. Slots are never
    // negative here, so -1 matches none.
    if (std::exchange(refusedPress_, -1) == slot)
        return;
    ElementTable &e = host_.model().ElementTable;
    const auto s = static_cast<size_t>(slot);
    const oi::Images images = imagesOf(host_);
    const oi::Link link = linkOf(host_);
    switch (kind) {
    // A pointer dragged off the left edge gives a negative x. It is held at 0, since the cast to
    // uint16_t would turn -5 into 65531.
    case ekLSTrend:
        // The trend draws its cursor at the column kept in Address.
        e.Address[s] = static_cast<uint16_t>(std::max(0, at.x()));
        RenderSlot(slot);
        return;
    case ekDText:
        if (e.Opt1[s] != 0 && accessGranted(slot, false)) {
            e.Hot[s] = 0;
            RenderSlot(slot);
            const oi::Frames frames = oi::ReleaseStateText(images, e, slot, link);
            // The first drawing shows the element no longer hot; with Opt2 set it is drawn once
            // more after ReleaseStateText has run.
            if (e.Opt2[s] != 0)
                RenderSlot(slot);
            sendFrames(frames);
        }
        return;
    case ekFunKey:
        // The slot goes with the message (counted from 1): by the time the shell handles it a
        // refresh pass may have moved CurrentSlot.
        RenderSlot(slot);
        platform::postWindowMessage(host_.mainWindow(), WM_FUNCKEY, e.Param1[s] & 0xFFFF, slot + 1);
        return;
    case ekBitManipulation:
        if (accessGranted(slot, false))
            sendFrames(oi::ReleaseBitButton(images, e, slot, link));
        return;
    default:
        return;
    }
}

// A register's hint tells its range, a state text's hint lists its states, one per line; other
// kinds keep the hint they have.
void TOPDisplay::setHoverHint(TTntImage *image, int slot, int kind)
{
    const ScreenModel &model = host_.model();
    if (kind == ekRegister) {
        image->SetHint(QString::fromStdString(
            operator_input::RangeHint(model.ElementTable, slot, host_.words(), host_.projectLanguage())));
        return;
    }
    if (kind != ekDText)
        return;
    QStringList lines;
    for (const oi::StateText &state : oi::StateTexts(model.ElementTable, model.TextTable, slot, host_.projectLanguage())) {
        QString text = platform::fromCodePage(state.text);
        if (state.list != 0) {
            const QStringList memo = host_.languageMemo(state.list);
            text = state.line >= 1 && state.line <= memo.size() ? memo[state.line - 1] : QString();
        }
        // The text is appended after arg() has run, so a percent sign in it is not taken for a
        // place marker.
        lines << QStringLiteral(" %1.").arg(state.number) + text;
    }
    image->SetHint(lines.join(QLatin1Char('\r')));
}

} // namespace orvex

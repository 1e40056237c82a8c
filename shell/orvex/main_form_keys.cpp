// Function keys: the access check, the register write and screen change, and the system
// functions behind the keys.
#include "shell/orvex/main_form_periodic.h"

#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/registers/system_registers.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace orvex {

namespace {

using platform::MsgButton;
using platform::MsgIcon;

// Under system code 0 this number goes back a screen. Larger numbers are dropped and smaller ones
// go out as a message id, so an id that reaches the cast to uint16_t is at most 65529 and is not
// cut at the upper end.
constexpr int kBackFunction = 65530;

void refuse(QWidget *parent, const QString &chinese, const QString &english)
{
    platform::showMessage(parent, uiText(QStringLiteral("提示"), QStringLiteral("Hint")), uiText(chinese, english), MsgIcon::Error);
}

// Only Yes counts as consent; any other result of the box is a refusal, so callers can act
// directly on true.
bool askWarning(QWidget *parent, const QString &text)
{
    return platform::messageBox(parent, QStringLiteral("Orvex"), text, MsgIcon::Warning, {MsgButton::Yes, MsgButton::No},
                                MsgButton::Yes)
           == MsgButton::Yes;
}

// The alarm history table of the shown screen keeps its clearing message id in its Flags.
bool alarmTableClearsOn(int number)
{
    // The index counts from the first list slot, and a negative one means there is no table to
    // ask. Both bounds are checked before Flags is read, so an index outside the table gives
    // false.
    const int32_t index = runtimeGlobals().AlarmListIndex;
    const int slot = index + screen_model::kFirstListSlot;
    return index >= 0 && slot < screen_model::kSlotCount
           && screen_model::OrvexScreenModel().ElementTable.Flags[static_cast<size_t>(slot)] == number;
}

// Gathered anew for each call, so the access check and the write that follows it both go by the
// link protocols of the project loaded at that moment.
periodic::KeyRegisters keyRegisters()
{
    const project::ProjectHeader &header = loadedProject().header;
    return {wordImage(), bitImage(), shell::LinkProtocols{header.link1.protocol, header.link2.protocol}};
}

} // namespace

// Handles one key press: speak the key's text, check access, then either write and change screen
// or run a system function. The text is spoken before the check, so a refused key is heard too. A
// standard exception from any step ends in the message below and does not reach the caller; what
// was already written or switched by then stays so.
void TMainForm::FunKeyManage(int functionNumber)
{
    try {
        const screen_model::ScreenModel &model = screen_model::OrvexScreenModel();
        // A current slot outside the table is pulled to the nearest valid one, for example -1 to
        // slot 0, so the array reads below stay in range.
        const int slot = std::clamp(model.CurrentSlot, 0, screen_model::kSlotCount - 1);
        const auto s = static_cast<size_t>(slot);
        // The key, its number and both texts travel together because SystemFunction needs them
        // all: text1 is spoken and stands in the Chinese question, text2 in the English one.
        const FunctionKeyCall call{periodic::FunctionKey::FromSlot(model.ElementTable, slot), functionNumber,
                                   platform::fromCodePage(model.ElementTable.Text1[s].view()),
                                   platform::fromCodePage(model.ElementTable.Text2[s].view())};
        const periodic::FunctionKey &key = call.key;
        Globals &g = globals();
        Out_Speak(call.text1);

        switch (periodic::CheckAccess(key, g.startMode, g.currentAccessLevel, keyRegisters())) {
        case periodic::Access::ControllerStateRefuses:
            refuse(this, QStringLiteral("控制器状态不允许,不能操作 ！"),
                   QStringLiteral("The controller state is not allowed, not operation!"));
            return;
        case periodic::Access::LevelTooLow:
            refuse(this, QStringLiteral("操作权限不够,不能操作 ！"), QStringLiteral("Operation authority is not enough, not operation!"));
            return;
        case periodic::Access::Granted:
            break;
        }

        // Writing and switching takes precedence: a key for which this holds never reaches
        // SystemFunction, even if it also names a system function. The register write comes first,
        // then the logout, then the screen change.
        if (key.writesAndSwitches()) {
            periodic::WriteOnPress(key, keyRegisters(), screens_->link);
            if (key.logsOut())
                Logout();
            if (key.targetScreen() > 0) {
                // The shown screen must be remembered before it is overwritten. From screen 3 with
                // target 7, PreviousScreen becomes 3 and CurrentScreen 7. A target of 0 or less
                // leaves both as they are.
                currentLoad().PreviousScreen = g.CurrentScreen;
                g.CurrentScreen = key.targetScreen();
                PageRefresh();
            }
        } else if (key.systemFunction()) {
            SystemFunction(call);
        }
    } catch (const std::exception &) {
        platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("FunKeyManage Err"));
    }
}

// Param4 selects the function. The function number matters only under code 0; codes without a case
// do nothing and give no message.
void TMainForm::SystemFunction(const FunctionKeyCall &call)
{
    Globals &g = globals();
    const int code = call.key.Param4;
    const int number = call.functionNumber;
    switch (code) {
    case 0: {
        if (number == kBackFunction) {
            ProjectLoad &load = currentLoad();
            // GoBack works on this local pair together with the load's history. Both numbers are
            // copied back before PageRefresh, so the refresh runs with the new state.
            periodic::ScreenNumbers screens{g.CurrentScreen, load.PreviousScreen};
            periodic::GoBack(screens, load.backHistory);
            g.CurrentScreen = screens.CurrentScreen;
            load.PreviousScreen = screens.PreviousScreen;
            // A screen to go back to that the project lacks (screen 0 on the first screen after a
            // load) leaves the shown one in place without a word; only a screen asked for is news.
            load.refusedScreen = g.CurrentScreen;
            PageRefresh();
            return;
        }
        if (number > kBackFunction)
            return;
        // The id is filled in before the key's text is appended, so a percent sign followed by a
        // digit in that text is not mistaken for a placeholder.
        const QString text = uiText(QStringLiteral("发送消息 ID:%1\n系统会执行 <").arg(number) + call.text1 + QStringLiteral("> 操作！\n您确定吗 ？"),
                                    QStringLiteral("Send message ID:%1\nThe system performs <").arg(number) + call.text2
                                        + QStringLiteral("> operation！\nYou sure?"));
        if (!askWarning(this, text))
            return;
        // The alarm history is cleared on this side whether or not a link is up. The message to
        // the server needs the link and carries the shown screen along with the id.
        if (alarmTableClearsOn(number) && forms().AnnalBufferFrm != nullptr)
            forms().AnnalBufferFrm->Alarm_Append(records::kClearAlarmHistory);
        if (screens_->link.connected()) {
            screens_->link.send(link_frames::encode(
                link_frames::MsgSendMessageID{static_cast<uint16_t>(g.CurrentScreen), static_cast<uint16_t>(number)}));
        }
        return;
    }
    case 1:
    case 2:
    case 3:
    case 4:
    case 36:
    case 37:
        platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("Do not use this operation on PC"));
        return;
    case 12:
    case 13: {
        {
            // The bar's own change handler would announce the step a second time.
            const QSignalBlocker quiet(VolumeAdj);
            VolumeAdj->setValue(std::clamp(VolumeAdj->value() + (code == 12 ? 1 : -1), 0, 10));
        }
        // With the slider's signals blocked, the register, the hint and the speech are brought up
        // to date here. One slider step is ten percent: at 7, code 12 gives 8 and writes 80; at 10
        // it stays at 10 and writes 100 again.
        const int percent = VolumeAdj->value() * 10;
        wordImage().write(registers::kInternalArea, registers::kSpeechVolume, static_cast<uint16_t>(percent));
        VolumeAdj->setToolTip(QStringLiteral("Set to %1%").arg(percent));
        Out_Speak(VolumeAdj->toolTip());
        return;
    }
    case 14:
        NextProjectLanguage();
        return;
    case 17:
        StartOutsideProgram(platform::OutsideProgram::Calculator);
        return;
    case 18: case 19: case 20: case 21: case 22: case 23:
    case 24: case 25: case 26: case 27: case 28: case 29: {
        // Codes 18 to 29 stand for buffers 1 to 12. The buffer number is combined with kClearFirst
        // in a single byte, so a wider range of codes must still leave room for that flag.
        const int buffer = code - 17;
        const QString text = uiText(QStringLiteral("记录缓冲区#%1清除\n删除的内容不能被恢复,您确定吗 ？").arg(buffer),
                                    QStringLiteral("Record buffer #%1Clear\nDelete content cannot be restored, you sure?").arg(buffer));
        if (askWarning(this, text) && forms().AnnalBufferFrm != nullptr)
            forms().AnnalBufferFrm->AnnalsBuffer_Append(static_cast<uint8_t>(buffer | records::kClearFirst));
        return;
    }
    case 30:
        // The main window's own question follows.
        if (askWarning(this, QStringLiteral("Shut off\nAre you sure?")))
            close();
        return;
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
        RecipeFunction(code);
        return;
    default:
        break;
    }
}

} // namespace orvex

// The bodies of the load's steps that other parts of Orvex own; see load_seams.h and the seam
// methods of TMainForm. Each owner replaces its body.
#include "shell/orvex/load_seams.h"

#include "screen_model/macro/macro_engine.h"
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/send_path.h"
#include "shell/orvex/tsc_ctrl_form.h"
#include "shell/orvex/xls_mdb_form.h"

#include <QDateTime>

namespace orvex {

void LoadExtendDat()
{
    // The form pointer may be null; the step then does nothing.
    if (forms().AnnalBufferFrm != nullptr)
        forms().AnnalBufferFrm->LoadExtendDat();
}

namespace {

// Counted per load in clockOverruns, for slot 1 only.
constexpr int kClockOverrunsBeforeStop = 5;

MacroRuntime &macroRuntime()
{
    return currentLoad().macros;
}

class OrvexMacroHost final : public macro::MacroHost {
public:
    // Both conditions are needed: simulation and client mode report false even while the link is
    // connected.
    bool linkSends() const override { return linkConnected() && globals().mode() == StartMode::Panel; }
    void send(std::span<const uint8_t> frame) override { SendFrame(frame); }
    macro::LocalTime now() const override
    {
        // The clock is read once and split afterwards, so a run at midnight cannot pair the old
        // date with the new time.
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    }
};

QString loadIssueText(macro::LoadIssue issue)
{
    switch (issue) {
    case macro::LoadIssue::HeadTooShort:
        return uiText(QStringLiteral("文件太短"), QStringLiteral("file too short"));
    case macro::LoadIssue::FileTooLarge:
        return uiText(QStringLiteral("文件太大"), QStringLiteral("file too large"));
    case macro::LoadIssue::CountAboveSlot:
        return uiText(QStringLiteral("指令超过 513 条，只保留前 513 条"),
                      QStringLiteral("more than 513 instructions, the first 513 kept"));
    case macro::LoadIssue::Truncated:
        return uiText(QStringLiteral("文件不完整，只保留完整的指令"),
                      QStringLiteral("file ends early, the whole instructions kept"));
    case macro::LoadIssue::None:
        break;
    }
    return {};
}

} // namespace

// Works on the runtime passed in rather than on currentLoad(), so filling a load that is still
// being built leaves the macros of the one in place alone.
void LoadMacros(MacroRuntime &runtime, project::MacroSlotFiles &macros)
{
    // The same index picks the file, the parsed macro and its count, so the files and counts need
    // an entry for each runtime slot.
    for (size_t slot = 0; slot < runtime.macros.size(); ++slot) {
        const QByteArray &file = macros.files[slot];
        if (file.isEmpty()) {
            // RunClockMacro tests this count for slot 1, so zero keeps an absent macro from
            // running.
            macros.MacroCounts[slot] = 0;
            continue;
        }
        const auto bytes = std::span(reinterpret_cast<const uint8_t *>(file.constData()), static_cast<size_t>(file.size()));
        const macro::LoadResult result = macro::LoadMacro(bytes, runtime.macros[slot]);
        // Stored before the issue is looked at: a file cut short still keeps the count of the
        // instructions that were read.
        macros.MacroCounts[slot] = result.count;
        if (result.issue != macro::LoadIssue::None)
            addRecentEvent(uiText(QStringLiteral("宏文件 "), QStringLiteral("Macro file "))
                           + project::MacroFileName(static_cast<int>(slot)) + QStringLiteral(": ")
                           + loadIssueText(result.issue));
    }
}

void RunMacro(int slot)
{
    MacroRuntime &runtime = macroRuntime();
    OrvexMacroHost host;
    const project::ProjectHeader &header = loadedProject().header;
    // The context works on the word and bit images themselves, with both link protocols taken from
    // the header of the project in place.
    macro::MacroContext context{wordImage(), bitImage(), host,
                                shell::LinkProtocols{header.link1.protocol, header.link2.protocol},
                                runtime.MacroTickCounter};
    const macro::RunResult result = macro::RunMacro(runtime.macros, slot, context);
    // A run within its limits returns here without clearing clockOverruns, so overruns add up over
    // the whole load and need not follow one another.
    if (!result.budgetExhausted)
        return;
    const QString name = project::MacroFileName(slot);
    // The slot test comes first, so other slots never raise the counter. Overruns 1 to 4 of slot 1
    // fall through to the ordinary event below; the fifth makes 5 >= 5, sets clockStopped and
    // reports the stop instead.
    if (slot == 1 && ++runtime.clockOverruns >= kClockOverrunsBeforeStop) {
        runtime.clockStopped = true;
        addRecentEvent(uiText(QStringLiteral("宏 %1 在本次加载后已 %2 次超出运行限度，已停止运行，直到再次加载工程"),
                              QStringLiteral("Macro %1 went past its run limits %2 times and no longer runs until the next project load"))
                           .arg(name)
                           .arg(runtime.clockOverruns));
        return;
    }
    // A run ended by time reports the default limit in milliseconds; any other bound reports the
    // instructions and frames it got through.
    if (result.bound == macro::RunBound::Time)
        addRecentEvent(uiText(QStringLiteral("宏 %1 运行超过 %2 毫秒仍未结束，本次运行已中止"),
                              QStringLiteral("Macro %1 ran for more than %2 ms without reaching its end; the run was ended"))
                           .arg(name)
                           .arg(std::chrono::duration_cast<std::chrono::milliseconds>(macro::kDefaultRunTime).count()));
    else
        addRecentEvent(uiText(QStringLiteral("宏 %1 执行 %2 条指令、发送 %3 帧后仍未结束，本次运行已中止"),
                              QStringLiteral("Macro %1 stopped after %2 instructions and %3 frames without reaching its end; the run was ended"))
                           .arg(name)
                           .arg(result.executed)
                           .arg(result.framesSent));
}

void RunClockMacro()
{
    // A stopped or empty Clock macro returns before the increment, so the tick counter stands
    // still as well.
    if (loadedProject().macros.MacroCounts[1] == 0 || macroRuntime().clockStopped)
        return;
    // Raised before the run, because RunMacro hands the counter to the macro's context.
    ++macroRuntime().MacroTickCounter;
    RunMacro(1);
}

void StartAutomaticForms()
{
    // Each form is tested on its own, so a missing one does not keep the other from starting.
    if (forms().XlsMdbFrm != nullptr)
        forms().XlsMdbFrm->FormShow();
    if (forms().TSCCtrlFrm != nullptr)
        forms().TSCCtrlFrm->FormShow();
}

void ShowSimulatedKeyPad(bool visible)
{
    if (forms().SimulateKerFrm != nullptr)
        forms().SimulateKerFrm->setVisible(visible);
}


} // namespace orvex

/*
 * Connects the input forms to the running shell. Each site class answers one kind of form by
 * reading the globals, the loaded project, the registers or the main window at the moment of the
 * call. The sites hold no data of their own, so a form sees the current state even after a new
 * project is loaded. The functions at the end hand out one shared object per class. The main
 * window is looked up on each use, and without it a call does nothing or returns a default.
 */
#include "shell/orvex/input_panels.h"

#include "screen_model/screen_model.h"
#include "outside/pinyin/pinyin.h"
#include "platform/system_clock.h"
#include "screen_runtime/entry_dialog_forms/entry_dialog_site.h"
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/text_keyboard_form/text_key_frm.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"
#include "shell/registers/system_registers.h"

#include <QDateTime>
#include <QFrame>

namespace orvex {

namespace {

// Serves the numeric keypad form. Its name differs from ShellKeyPadSite, which serves
// TSimulateKerFrm, only in the case of one letter, and so do their accessor functions.
class ShellKeypadSite final : public KeypadSite {
public:
    screen_model::ScreenModel &model() override { return screen_model::OrvexScreenModel(); }
    registers::WordImage &words() override { return wordImage(); }
    shell::LinkProtocols protocols() override
    {
        // Both links' protocols come from the header of the project now loaded, in the order link
        // 1, link 2.
        const project::ProjectHeader &header = loadedProject().header;
        return {header.link1.protocol, header.link2.protocol};
    }
    bool chineseUI() override { return globals().chineseUI; }
    void speak(const QString &text) override
    {
        // Does the same as speakOnMainForm, which is declared only after this class.
        if (forms().MainForm != nullptr)
            forms().MainForm->Out_Speak(text);
    }
};

void speakOnMainForm(const QString &text)
{
    // Before the main window exists, or after it is destroyed, the text is dropped silently.
    if (forms().MainForm != nullptr)
        forms().MainForm->Out_Speak(text);
}

class ShellTextKeySite final : public TextKeySite {
public:
    screen_model::ScreenModel &model() override { return screen_model::OrvexScreenModel(); }
    registers::WordImage &words() override { return wordImage(); }
    bool chineseUI() override { return globals().chineseUI; }
    void speak(const QString &text) override { speakOnMainForm(text); }
    std::vector<std::string> pinyinCandidates(std::string_view letters) override
    {
        return outside::PinyinCandidates(letters);
    }
};

class ShellEntryDialogSite final : public EntryDialogSite {
public:
    screen_model::ScreenModel &model() override { return screen_model::OrvexScreenModel(); }
    bool chineseUI() override { return globals().chineseUI; }
    // Read from the internal register on each call, so a language switched while the project runs
    // counts from the next call on.
    int projectLanguage() override { return wordImage().read(registers::kInternalArea, registers::kProjectLanguage); }
    const project::ProjectHeader &header() override { return loadedProject().header; }
    QStringList languageMemo(int language) override
    {
        // Only languages 3 and 4 have a memo here; any other number gives an empty list.
        return language == 3 ? loadedProject().Language3 : language == 4 ? loadedProject().Language4 : QStringList();
    }
    platform::LocalDateTime now() override
    {
        // The clock is read once and then split up, so the date and the time belong together even
        // when the call falls on midnight.
        const QDateTime t = QDateTime::currentDateTime();
        return {t.date().year(), t.date().month(), t.date().day(),
                t.time().hour(), t.time().minute(), t.time().second(), t.time().msec()};
    }
    void setLocalTime(const platform::LocalDateTime &time, QObject *context, platform::ClockDone done) override
    {
        // The outcome is reported through the callback, not by a return value, so the caller must
        // not take the clock as set when this returns.
        platform::setLocalTimeAsync(time, {}, context, std::move(done));
    }
    void recentEvent(const QString &text) override { addRecentEvent(text); }
    bool softKeyboard() override { return forms().MainForm != nullptr && forms().MainForm->softKeyChecked(); }
    QString editFreeText(const QString &text) override
    {
        // Without the keyboard form the text comes back unchanged, as if the operator had edited
        // nothing.
        return forms().TextKeyFrm != nullptr ? forms().TextKeyFrm->EditFreeText(text) : text;
    }
};

class ShellKeyPadSite final : public KeyPadSite {
public:
    // Returns a reference into the screen model, not a copy, so the form reads the table as it
    // stands now.
    const std::array<uint8_t, 40> &screenKeyTable() override { return screen_model::OrvexScreenModel().ScreenKeyTable; }
    key_pad::Screens screens() override { return {globals().CurrentScreen, currentLoad().PreviousScreen}; }
    void switchScreen(const key_pad::Screens &screens) override
    {
        // Both screen numbers are stored before the refresh, so that whatever PageRefresh runs
        // finds the new pair. They are stored even when there is no main window to redraw.
        globals().CurrentScreen = screens.current;
        currentLoad().PreviousScreen = screens.previous;
        if (forms().MainForm != nullptr)
            forms().MainForm->PageRefresh();
    }
    void speak(const QString &text) override { speakOnMainForm(text); }
    key_pad::MainWindowPlace mainWindowPlace() override
    {
        const TMainForm *main = forms().MainForm;
        if (main == nullptr)
            return {};
        const QWidget *panel = main->screenHost();
        // The panel's rectangle is relative to the main window, while frameGeometry() is in screen
        // coordinates and includes the frame. A panel 60 pixels below the window's top left with a
        // size of 800 by 480 gives (0, 60, 800, 480).
        const QRect panelInWindow(panel->mapTo(main, QPoint(0, 0)), panel->size());
        return {main->frameGeometry(), panelInWindow, main->standardBarShown(), main->addressBarShown(),
                globals().mode() == StartMode::Simulation, main->isFullScreen()};
    }
    void moveMainWindow(QPoint topLeft) override
    {
        // move() places the corner of the frame, the same corner that frameGeometry() reports in
        // mainWindowPlace().
        if (forms().MainForm != nullptr)
            forms().MainForm->move(topLeft);
    }
    QSize mainWindowSize() override
    {
        // Without a main window the size is Qt's invalid one, -1 by -1, which isValid() tells
        // apart from a real size.
        return forms().MainForm != nullptr ? forms().MainForm->frameGeometry().size() : QSize();
    }
};

} // namespace

KeyPadSite &shellKeyPadSite()
{
    // Built on the first call and kept until exit, so the forms can be given a reference to it;
    // the other accessors work the same way.
    static ShellKeyPadSite site;
    return site;
}

EntryDialogSite &shellEntryDialogSite()
{
    // One object serves both the clock input form and the drop-down list form.
    static ShellEntryDialogSite site;
    return site;
}

TextKeySite &shellTextKeySite()
{
    static ShellTextKeySite site;
    return site;
}

KeypadSite &shellKeypadSite()
{
    static ShellKeypadSite site;
    return site;
}

} // namespace orvex

// The main window's screen change (PageRefresh), its window messages and its two timers: the 1 s
// clock and the 100 ms tick with the PLC's screen switch, the alarm scan and the remote shutdown.
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/main_form_periodic.h"

#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/window_messages.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_strings.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_list_view.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/screen_window/window_ch.h"
#include "screen_runtime/entry_dialog_forms/clock_input_frm.h"
#include "screen_runtime/entry_dialog_forms/down_list_frm.h"
#include "screen_runtime/text_keyboard_form/text_key_frm.h"
#include "shell/language_files/later_windows.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/export_jobs.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/main_window_messages.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/send_path.h"
#include "shell/periodic/clock_registers.h"
#include "shell/periodic/remote_shutdown.h"
#include "shell/periodic/screen_switch.h"
#include "shell/registers/system_registers.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <chrono>

namespace orvex {

namespace {

using enum screen_model::ScreenString;

// Changes the screen shown in the main window and does its periodic work. PageRefresh decodes
// globals().CurrentScreen into the shared screen model, then replaces the TOPDisplay in Panel1 or
// opens the pop-up window; the 100 ms tick and returnToMainScreen set the screen number first and
// then call it. ScreenChangeState holds the timers, the current display and the host between
// ticks. setUpPeriodicWork must create it before CurrentDisplay, PageRefresh or startTimer100ms is
// called, since they use screens_ unchecked. ShellDisplayHost answers the screen windows from the
// globals, the loaded project and the forms, while WndProc handles messages sent to the window.
QString screenText(int screen, const QString &chinese, const QString &english)
{
    return uiText(QStringLiteral("画面 %1 ").arg(screen) + chinese, QStringLiteral("Screen %1 ").arg(screen) + english);
}

// Screen windows are freed once the event that replaces them has run: the change may have
// started inside one of them.
void freeDisplay(TOPDisplay *display)
{
    if (display == nullptr)
        return;
    // The timer stops at once because the window lives on until the event loop runs the delayed
    // delete; without this it could still fire on a replaced screen.
    display->Timer1.stop();
    display->hide();
    // Taken out of Panel1 so that the old window is no longer among its children while it waits to
    // be deleted.
    display->setParent(nullptr);
    display->deleteLater();
}

// Date and time come from one reading, so they cannot fall on different sides of midnight.
// Milliseconds are dropped.
std::chrono::local_seconds localNow()
{
    using namespace std::chrono;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const local_days day{year{d.year()} / month{static_cast<unsigned>(d.month())} / static_cast<unsigned>(d.day())};
    return day + hours{t.hour()} + minutes{t.minute()} + seconds{t.second()};
}

// The table that a list index names, in the screen window that set the index last.
ElementListView *listView(TOPDisplay *main, int index)
{
    // A negative index means that no list is registered.
    if (index < 0)
        return nullptr;
    // Index 3 looks for a direct child named MyList3. The pop-up is searched before the main
    // display, so its list wins when both have one of that number.
    const QString name = QStringLiteral("MyList%1").arg(index);
    for (TOPDisplay *display : {runtimeGlobals().PopupDisplay.data(), main}) {
        if (display == nullptr)
            continue;
        if (auto *list = display->findChild<ElementListView *>(name, Qt::FindDirectChildrenOnly))
            return list;
    }
    return nullptr;
}

// A count for a list that is not on screen is dropped.
void setListItems(TOPDisplay *main, int index, int count)
{
    if (ElementListView *list = listView(main, index))
        list->SetItemCount(count);
}

} // namespace

// ---- The shell as the screen windows see it -----------------------------------------------------

bool ShellLink::connected() const { return orvex::linkConnected(); }
void ShellLink::send(std::span<const uint8_t> frame) { SendFrame(frame); }

// These accessors keep no copies: each call looks the state up again, so the screen windows do not
// have to be told when it changes.
screen_model::ScreenModel &ShellDisplayHost::model() { return screen_model::OrvexScreenModel(); }
registers::WordImage &ShellDisplayHost::words() { return wordImage(); }
registers::BitImage &ShellDisplayHost::bits() { return bitImage(); }
const project::ProjectHeader &ShellDisplayHost::header() { return loadedProject().header; }
int ShellDisplayHost::startMode() { return globals().startMode; }
int ShellDisplayHost::currentScreen() { return globals().CurrentScreen; }
// The language is a register in the word image, so whatever writes that register changes the
// language at the next read.
int ShellDisplayHost::projectLanguage() { return wordImage().read(registers::kInternalArea, registers::kProjectLanguage); }
QString ShellDisplayHost::runFolder() { return globals().runFolder; }
int32_t ShellDisplayHost::newestAlarm() { return currentLoad().alarms.NewestAlarm; }

std::vector<ActiveAlarmEntry> ShellDisplayHost::activeAlarms()
{
    std::vector<ActiveAlarmEntry> entries;
    for (const periodic::ActiveAlarm &a : currentLoad().alarms.ActiveAlarms)
        entries.push_back({a.number, a.hour, a.minute, a.second});
    return entries;
}

// Line number + AlarmTextOffset of the alarm texts; a line the project does not have is empty.
QString ShellDisplayHost::alarmText(int number)
{
    const QStringList &lines = loadedProject().AlarmString;
    const int line = number + form_.screenChange().AlarmTextOffset;
    return line >= 0 && line < lines.size() ? lines[line] : QString();
}
bool ShellDisplayHost::linkConnected() { return orvex::linkConnected(); }
bool ShellDisplayHost::linkDownForEntries() { return orvex::linkDownForEntries(); }
void ShellDisplayHost::sendFrame(std::span<const uint8_t> frame) { SendFrame(frame); }
void ShellDisplayHost::recentEvent(const QString &text) { addRecentEvent(text); }
QObject *ShellDisplayHost::mainWindow() { return &form_; }
QWidget *ShellDisplayHost::screenHost() { return form_.screenHost(); }

QStringList ShellDisplayHost::languageMemo(int language)
{
    // Only languages 3 and 4 have a memo here; any other number gives an empty list.
    return language == 3 ? loadedProject().Language3 : language == 4 ? loadedProject().Language4 : QStringList();
}

QImage ShellDisplayHost::libraryPicture(int number)
{
    const auto &pictures = globals().libraryPictures;
    // A number outside the library gives a null image rather than an error, so callers have to
    // allow for one.
    return number >= 0 && number < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(number)] : QImage();
}

QImage ShellDisplayHost::placeholderPicture() { return form_.image2(); }

QStringList ShellDisplayHost::fontNames()
{
    const auto &names = form_.settings().fontNames;
    return QStringList(names.begin(), names.end());
}

bool ShellDisplayHost::numericKeypadVisible()
{
    return forms().NumericKeyFrm != nullptr && forms().NumericKeyFrm->isVisible();
}

QDialog *ShellDisplayHost::inputPanel(InputPanel panel)
{
    const OrvexForms &f = forms();
    switch (panel) {
    case InputPanel::NumericKey:
        return f.NumericKeyFrm;
    case InputPanel::TextKey:
        return f.TextKeyFrm;
    case InputPanel::ClockInput:
        return f.ClockInputFrm;
    case InputPanel::DownList:
        return f.DownListFrm;
    }
    return nullptr;
}

uint8_t ShellDisplayHost::currentAccessLevel() { return globals().currentAccessLevel; }
bool ShellDisplayHost::chineseUI() { return globals().chineseUI; }
void ShellDisplayHost::wordWindow(QObject *window) { language_files::wordLaterWindow(window); }

void ShellDisplayHost::handOverExport(const QString &request)
{
    handOverExportRequest(request);
}

void ShellDisplayHost::resetTrendCounts()
{
    if (forms().AnnalBufferFrm != nullptr)
        forms().AnnalBufferFrm->TrendStore().resetCounts();
}

// Fills the requested slot from the buffer form and returns a pointer into that form's store, so
// the caller does not own the result. It is null when the form does not exist.
const records::TrendSlot *ShellDisplayHost::loadTrend(uint8_t buffer, const records::TrendRequest &request)
{
    TAnnalBufferFrm *buffers = forms().AnnalBufferFrm;
    if (buffers == nullptr)
        return nullptr;
    buffers->LoadTrendFromBuffer(request.slot, buffer, request.cursor, request.valueType, request.decimals,
                                 request.count, request.first, request.penOffsets);
    return buffers->TrendStore().slot(request.slot);
}

QString ShellDisplayHost::dataFolder() { return globals().dataFolder; }

QString ShellDisplayHost::recordBufferFile(int buffer)
{
    return forms().AnnalBufferFrm != nullptr ? forms().AnnalBufferFrm->bufferFile(buffer) : QString();
}

void ShellDisplayHost::publishRecordCount(int buffer)
{
    // The number is cut to 0 to 31 before the flag is added, so buffer 35 would be treated as
    // buffer 3.
    if (forms().AnnalBufferFrm != nullptr)
        forms().AnnalBufferFrm->AnnalsBuffer_Append(static_cast<uint8_t>((buffer & 31) | records::kCountOnly));
}

void ShellDisplayHost::publishAlarmCount()
{
    if (forms().AnnalBufferFrm != nullptr)
        forms().AnnalBufferFrm->Alarm_Append(records::kAlarmCountOnly);
}

// The recipe name store is word area 15: 31 words per recipe.
std::optional<std::array<uint16_t, 31>> ShellDisplayHost::recipeNameBlock(int recipe)
{
    constexpr int kRecipeNameArea = 15;
    // Recipes run from 0 to 999. Recipe 2 starts at word 62, and recipe 999 covers words 30969 to
    // 30999.
    if (recipe < 0 || recipe >= 1000)
        return std::nullopt;
    std::array<uint16_t, 31> block{};
    wordImage().readBlock(kRecipeNameArea, recipe * 31, block);
    return block;
}

void ShellDisplayHost::showDatabaseBackup(const QString &tableDescription)
{
    // Stored before the dialog opens, because exec does not return until it is closed.
    globals().DbBuckupText = tableDescription;
    if (forms().DbBuckupFrm != nullptr)
        forms().DbBuckupFrm->exec();
}

// While a pop-up is shown CurrentScreen holds the pop-up's number. The main display's tag still
// holds the number it was created for, so that is put back before PageRefresh decodes and shows it
// again.
void ShellDisplayHost::returnToMainScreen()
{
    if (TOPDisplay *main = form_.CurrentDisplay()) {
        globals().CurrentScreen = main->Tag();
        form_.PageRefresh();
        return;
    }
    // A pop-up shown before any normal screen: nothing to show again, but the host takes input.
    form_.screenHost()->setEnabled(true);
}

// Registers the address of the host member for the screen windows. The object must therefore stay
// where it is, which is why copying is deleted, and the destructor withdraws the address before
// the host goes away.
ScreenChangeState::ScreenChangeState(TMainForm &form) : host(form)
{
    setDisplayHost(&host);
}

ScreenChangeState::~ScreenChangeState()
{
    setDisplayHost(nullptr);
}

// ---- TMainForm -------------------------------------------------------------------------------

void TMainForm::setUpPeriodicWork()
{
    // Created first, because everything below is stored in it. Only the 1 s timer starts here; the
    // 100 ms timer waits for startTimer100ms.
    screens_ = std::make_unique<ScreenChangeState>(*this);
    ScreenChangeState &s = *screens_;
    s.Timer3.setObjectName(QStringLiteral("Timer3"));
    s.Timer3.setInterval(1000);
    connect(&s.Timer3, &QTimer::timeout, this, &TMainForm::Timer1sec);
    s.Timer3.start();
    s.Timer100ms.setObjectName(QStringLiteral("Timer100ms"));
    s.Timer100ms.setInterval(100);
    connect(&s.Timer100ms, &QTimer::timeout, this, &TMainForm::Timer100msTimer);
    // The first function collects what the link changed, or an empty set when there is no link.
    // The second passes it to the main display and the pop-up, either of which may be missing.
    s.drawing = std::make_unique<ChangeDrawing>(
        [this] { return link_ ? link_->client().takeImageChanges() : registers::ImageChanged{}; },
        [this](const registers::ImageChanged &changed) {
            for (TOPDisplay *display : {CurrentDisplay(), runtimeGlobals().PopupDisplay.data()}) {
                if (display != nullptr)
                    display->DrawChanged(changed);
            }
        });
}

void TMainForm::imagesChanged()
{
    // Changes reported before setUpPeriodicWork has run are ignored.
    if (screens_)
        screens_->drawing->changed();
}

void TMainForm::startTimer100ms()
{
    screens_->Timer100ms.start();
}

TOPDisplay *TMainForm::CurrentDisplay() const
{
    return screens_->CurrentDisplay.data();
}

void TMainForm::FreeScreenWindow()
{
    freeDisplay(screens_->CurrentDisplay);
    // Cleared by hand because the QPointer turns null only when the delayed delete happens; until
    // then CurrentDisplay would return the discarded window.
    screens_->CurrentDisplay = nullptr;
}

// Shows the screen named by CurrentScreen. A screen that cannot be decoded leaves the present
// window in place and puts the number back to PreviousScreen. Otherwise a normal screen replaces
// the main display, a pop-up opens over it, and the new number is reported over the link. Standard
// exceptions end in a message box here, since they must not pass through Qt's event handling.
void TMainForm::PageRefresh()
{
    try {
        ScreenChangeState &s = *screens_;
        Globals &g = globals();
        TWindowCh *popupWindow = forms().WindowCh;
        if (s.CurrentDisplay && Panel1->isEnabled())
            s.CurrentDisplay->OrganEnter->setFocus();
        if (TOPDisplay *popup = runtimeGlobals().PopupDisplay) {
            if (popupWindow != nullptr)
                popupWindow->Panel1->show();
            popup->OrganEnter->setFocus();
        }
        s.AlarmTextOffset = loadedProject().AlarmTextCount * wordImage().read(registers::kInternalArea, registers::kProjectLanguage);

        const LoadedProject &project = loadedProject();
        screen_model::ScreenModel &model = screen_model::OrvexScreenModel();
        // The key under the mouse is drawn back in its own colour from the element table that
        // the decode below replaces: a pop-up would leave it in the hover colour until it closes.
        if (s.CurrentDisplay && Panel1->isEnabled())
            s.CurrentDisplay->EndHoverHighlight();
        const auto decoded = project.screenTables().Show(model, g.CurrentScreen);
        if (!decoded) {
            // Repeated attempts at the same refused screen are logged once, which keeps a request
            // that comes back every tick from filling the event list.
            if (currentLoad().refusedScreen != g.CurrentScreen)
                addRecentEvent(screenText(g.CurrentScreen, QStringLiteral("无法显示: "), QStringLiteral("cannot be shown: "))
                               + QString::fromStdString(decoded.error().in(g.chineseUI)));
            currentLoad().refusedScreen = g.CurrentScreen;
            g.CurrentScreen = currentLoad().PreviousScreen;
            return;
        }
        // Forgotten after a success, so that a later failure of the same screen is logged again.
        currentLoad().refusedScreen.reset();
        // Noted only after decoding has succeeded, so refused screens do not enter the back
        // history.
        periodic::NoteShown(currentLoad().backHistory, g.CurrentScreen);
        if (decoded->cutShort)
            addRecentEvent(screenText(g.CurrentScreen, QStringLiteral("不完整: "), QStringLiteral("is incomplete: "))
                           + QString::fromStdString(decoded->cutShort->in(g.chineseUI)));

        if (!(model.ScreenStrings[kIsPopUp] == "Y")) {
            // An earlier pop-up may have left the panel disabled, and the new display inside it
            // would then take no input.
            Panel1->setEnabled(true);
            if (popupWindow != nullptr && popupWindow->isVisible())
                popupWindow->closeForScreenChange();
            freeDisplay(s.CurrentDisplay);
            auto *display = new TOPDisplay(Panel1);
            display->show();
            // returnToMainScreen reads this tag to find the way back from a pop-up.
            display->setTag(g.CurrentScreen);
            s.CurrentDisplay = display;
        } else {
            if (s.CurrentDisplay) {
                // The main display stays visible behind the pop-up, but the model now holds the
                // pop-up's elements, so its timed work must not go on.
                s.CurrentDisplay->Timer1.stop();
                // The pop-up's elements replace the table the highlight was drawn from.
                s.CurrentDisplay->DropHoverHighlight();
            }
            if (popupWindow != nullptr && popupWindow->isVisible()) {
                // It opens again, with the new screen, once this change has run.
                popupWindow->closeForScreenChange();
                platform::postWindowMessage(this, WM_SHOWPOPUP);
            } else if (popupWindow != nullptr) {
                popupWindow->show();
            }
            // Blocks input to the screen behind the pop-up until a normal screen is shown or
            // returnToMainScreen is called.
            Panel1->setEnabled(false);
        }

        // Without a link the change ends here: no report is sent, and the report register in the
        // word image keeps its old value.
        if (!s.link.connected())
            return;
        s.link.send(link_frames::encode(link_frames::MsgScreenReport{static_cast<uint16_t>(g.CurrentScreen)}));
        const project::ProjectHeader &header = project.header;
        // The register number comes from the project, so it is checked against the area size
        // before use. The value goes into the local image as well as over the link, which keeps
        // the two in step.
        if (header.screenReportEnable && header.screenReportRegister < registers::kWordsPerArea) {
            wordImage().write(0, header.screenReportRegister, static_cast<uint16_t>(g.CurrentScreen));
            periodic::SendWord(s.link, header.screenReportRegister, static_cast<uint16_t>(g.CurrentScreen));
        }
    } catch (const std::exception &) {
        platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("PageRefresh Err"));
    }
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == platform::WindowMessageEvent::eventType()) {
        // The type check above makes this cast valid. The link client sees the message first, and
        // WndProc gets it when there is no client or the client did not take it.
        const auto &message = *static_cast<platform::WindowMessageEvent *>(event);
        // The link's own messages (transfer done, switch screen, port failed) go to the link client.
        if (!(link_ && link_->client().WndProc(message)))
            WndProc(message);
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::WndProc(const platform::WindowMessageEvent &message)
{
    const auto wParam = message.wParam();
    const auto lParam = message.lParam();
    ScreenRuntimeGlobals &rg = runtimeGlobals();
    switch (message.message()) {
    case WM_ALARMCOUNT:
        // The count travels in wParam; the list is the one whose index was last stored in
        // AlarmListIndex.
        setListItems(CurrentDisplay(), rg.AlarmListIndex, static_cast<int>(wParam));
        break;
    case WM_FUNCKEY:
        // The screen window names the released key's slot, which the pass may have moved
        // CurrentSlot away from since.
        if (lParam > 0 && lParam <= screen_model::kSlotCount)
            screen_model::OrvexScreenModel().CurrentSlot = static_cast<int>(lParam - 1);
        // Called after the slot has been restored. lParam counts slots from 1, so 1 selects slot
        // 0, while 0 or a number above kSlotCount leaves CurrentSlot alone.
        FunKeyManage(static_cast<int>(wParam));
        break;
    case WM_RECORDCOUNT:
        // Here lParam names the list and wParam carries its count, unlike the alarm count above.
        if (lParam >= 0)
            setListItems(CurrentDisplay(), static_cast<int>(lParam), static_cast<int>(wParam));
        break;
    case WM_MEMOTOOLONG:
        platform::showMessage(this, QStringLiteral("Hint"), QStringLiteral("Edit content too much!"), platform::MsgIcon::Error);
        break;
    case WM_SHOWPOPUP:
        // Posted by PageRefresh after it closed a visible pop-up, so the window opens again only
        // once that change has finished.
        if (forms().WindowCh != nullptr)
            forms().WindowCh->show();
        break;
    default:
        break;
    }
}

void TMainForm::Timer1sec()
{
    // Each second the clock registers also receive two random numbers from 0 to 9999, as bounded
    // excludes its upper limit.
    QRandomGenerator *random = QRandomGenerator::global();
    periodic::WriteClockRegisters(wordImage(), localNow(), static_cast<uint16_t>(random->bounded(10000)),
                                  static_cast<uint16_t>(random->bounded(10000)));
    showClock();
}

void TMainForm::Timer100msTimer()
{
    ScreenChangeState &s = *screens_;
    Globals &g = globals();
    const project::ProjectHeader &header = loadedProject().header;
    RecipeTick();
    RunClockMacro();

    // Copied after the recipe and macro steps, so a screen change made by either of them is
    // already included.
    periodic::ScreenNumbers screens{g.CurrentScreen, currentLoad().PreviousScreen};
    if (periodic::PlcScreenSwitch(header, wordImage(), screens, s.link)) {
        // Both numbers are stored before PageRefresh, which reads CurrentScreen and falls back to
        // PreviousScreen if the new screen is refused.
        g.CurrentScreen = screens.CurrentScreen;
        currentLoad().PreviousScreen = screens.PreviousScreen;
        PageRefresh();
    }

    const QTime now = QTime::currentTime();
    // Gathered after a possible screen change, so the scan knows whether the screen now shown has
    // an active alarm table: an index of 0 or more means it has.
    const periodic::AlarmInputs alarms{header, wordImage(), bitImage(),
                                       shell::LinkProtocols{header.link1.protocol, header.link2.protocol},
                                       loadedProject().AlarmTextCount, runtimeGlobals().ActiveAlarmListIndex >= 0,
                                       {static_cast<uint8_t>(now.hour()), static_cast<uint8_t>(now.minute()),
                                        static_cast<uint8_t>(now.second())}};
    const periodic::AlarmTick tick = currentLoad().alarms.Tick(alarms);
    // The parts of the result are optional and independent: one tick may append an alarm record,
    // start a sound and resize the table, or do none of these.
    if (tick.append && forms().AnnalBufferFrm != nullptr)
        forms().AnnalBufferFrm->Alarm_Append(*tick.append);
    // Sound 3 plays A3.wav from the run folder. The call does not wait for the sound to end, so
    // the tick is not held up.
    if (tick.sound)
        platform::playSoundAsync(g.runFolder + QStringLiteral("/A") + QString::number(*tick.sound) + QStringLiteral(".wav"));
    if (tick.activeTableItems)
        setListItems(CurrentDisplay(), runtimeGlobals().ActiveAlarmListIndex, *tick.activeTableItems);
    if (tick.clampedFrom)
        addRecentEvent(uiText(QStringLiteral("报警点数 %1 超过 %2，只检查前 %2 个").arg(*tick.clampedFrom).arg(periodic::kAlarmStates),
                              QStringLiteral("Alarm count %1 is above %2: only the first %2 are scanned")
                                  .arg(*tick.clampedFrom)
                                  .arg(periodic::kAlarmStates)));

    // Closed after this tick has run.
    if (periodic::RemoteShutdownDue(settings_.injStop != 0, settings_.injStopDV, wordImage()))
        endWithoutAsking();
}

} // namespace orvex

// Orvex's main window: the controls it owns, and what of them the link and a load may reach.
#pragma once

#include "platform/outside_programs.h"
#include "shell/archive/seven_zip_extract.h"
#include "shell/orvex/main_form_sites.h"
#include "shell/orvex/orvex_settings.h"
#include "shell/run_options/run_options.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolBar;
class QToolButton;
class QFrame;

namespace platform {
class AccessDatabase;
class TRzMarqueeStatus;
class WindowMessageEvent;
}

namespace orvex {

class TOPDisplay;
struct ScreenChangeState;
struct FunctionKeyCall;
class MainFormLink;
class TLcdDisplay;
struct OutsideItem;

// The project language after `current` for a project of 2 + extraLanguageCount languages.
int NextLanguage(int current, int extraLanguageCount);

// The window hands itself to the link as its LinkSite and to a project load as its LoadSite; neither
// reaches anything else of it.
class TMainForm : public QMainWindow, private LinkSite, private LoadSite {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The placeholder drawn where a picture is missing.
    const QImage &image2() const { return Image2; }
    QFrame *screenHost() const override { return Panel1; }
    const OrvexSettings &settings() const override { return settings_; }

    // The owner of a project extraction: its progress drives Gauge1, a refused member becomes a
    // recent event. The caller sets the gauge back to 0 afterwards.
    shell::SevenZipOwner sevenZipOwner() override;

    // The project loads (project_loading.cpp): the start timer calls the first in simulation
    // mode, the link client the second on WM_TRANSFERDONE.
    void SimulateFileOpen();
    void NewConnectInitialize() override;
    void GoToNewClick();

    // Shows globals().CurrentScreen: the loader calls it after a load, function keys, the PLC
    // and the pop-up window after a change.
    void PageRefresh() override;
    void FunKeyManage(int functionNumber);
    // The 100 ms tick runs from the first load on.
    void startTimer100ms() override;
    TOPDisplay *CurrentDisplay() const;
    ScreenChangeState &screenChange() { return *screens_; }

    // What a load hands on to other parts of the window; each body (load_seams.cpp) is filled in
    // by its owner.
    void ExtendSendDlyTimer() override;   // the recipe settings from Extend.bin, 2 s after a panel-mode load
    // RECIPE.bin into word areas 7 and 15, and back (recipe_runtime.cpp).
    void Read_FP_Register();
    void Save_FP_Register();
    // The recipe section of the 100 ms tick and system functions 31..35.
    void RecipeTick();
    void RecipeFunction(int code);
    void ApplyLanguageMenus() override;   // the language menu state after $8200
    void ShowPanelDecorations() override; // simulation mode: the round menu buttons and the marquee

    // Free-text fields of the dialogs open the text keyboard while the menu item is checked.
    bool softKeyChecked() const;
    // The tool bars the simulated key pad's placement allows for.
    bool standardBarShown() const;
    bool addressBarShown() const;
    // The print command (F10) and the export button (main_form_print.cpp).
    void N6Click();
    void ExportButtonClick();

    // The login command (main_form_users.cpp): the login dialog while its hint is the login text,
    // else a logout. A function key's log-out flag logs out the same way.
    void LoginClick();
    void Logout();
    // After a login: the command offers the logout; after a logout, the login.
    void ShowLoggedIn();
    void ShowLoggedOut();
    // The login button's hint is the login text: the next press logs in.
    bool LoginOffered() const;
    // The user form, modal, for a logged-in user only.
    void UserManageClick();

    // Speaks the text when there is a voice device (main_form_speech.cpp).
    void Out_Speak(const QString &text);

    // The interface language (main_form_language.cpp): the language file at start (no sender) and
    // from the Chinese/English items; Button2Click dumps the forms' texts into ZemlorChs.ini.
    void Button1Click(QObject *Sender);
    void Button2Click();
    // The run options dialog's side (main_form_run_options.cpp): its values in, and after it the
    // port boxes enabled by the link mode and the host box reloaded with its text kept.
    run_options::RunOptions runOptions() const;
    void applyRunOptions(const run_options::RunOptions &options);

    // The command surface (main_form_commands.cpp). Guarded commands go on only for a logged-in
    // user; otherwise the user reads why.
    bool RequireLogin();
    void SetProjectLanguage(int language);   // a language item: $8200, the menus, a redraw
    void NextProjectLanguage();              // LangBut and system function 14
    // Starts the item's Linux counterpart; a failure becomes a recent event.
    bool StartOutsideProgram(platform::OutsideProgram program);
    void PageSetupClick();
    // The host the link connected to while it is connected, else empty.
    QString connectedHost() const;

    // The screen image (main_form_images.cpp): scheme A from the desktop, scheme B drawn by the
    // screen window itself. Null when no screen is shown or the image cannot be taken.
    enum class ImageScheme { FromScreen, FromWindow };
    QImage ScreenImage(ImageScheme scheme) const;
    void ExportScreenImage(ImageScheme scheme);
    void CopyScreenImage(ImageScheme scheme);

    // Closes as the remote shutdown does, without the question: a desktop's logout or shutdown
    // would otherwise wait on it. A box or dialog still open is dismissed first.
    void endWithoutAsking();

    // The screen area's colour, a Windows colour value (red in the low byte), saved as Backdrop.
    int backdrop() const;
    void setBackdrop(int colour);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the link reads and sets (LinkSite) and a load besides (LoadSite), in main_form_sites.cpp.
    QString hostText() const override;
    QString forwardingPortText() const override;
    void focusForwardingPort() override;
    QString statusText() const override;
    void setStatusText(const QString &text) override;
    bool connectEnabled() const override;
    void setConnectEnabled(bool enabled) override;
    std::optional<QSqlDatabase> userDatabase() const override;
    void clearProgress() override;
    void addRememberedHost(const QString &typed, const QString &shown) override;
    void setConnectedHostHint(const QString &host) override;
    uint16_t linkPort1() const override;
    uint16_t linkPort2() const override;
    bool simulatedKeyPadChecked() const override;
    void startRecipeSendDelay() override;
    bool SevenZipProgress(uint64_t total, uint64_t done);

    // Start-up (main_form.cpp).
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void RegRunKey();
    void readZemlorKey();
    void checkChineseFonts();
    void loadHostsAndPasswordSwitch();
    // Orvex.ini to the controls and back (main_form_settings.cpp).
    void collectSettings();
    void applySettings();
    // The close handler and its steps (main_form_close.cpp).
    bool FormClose();
    void saveRetainedRegisters();
    void waitForReceiver();
    // The menus, the address bar and the status bar (main_form_controls.cpp); Connect and the
    // 500 ms tick hand on to the link (main_form_sites.cpp).
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void updateEventIndicator();
    void Timer500msTimer();
    // The host box from the user database's host list (main_form_run_options.cpp).
    void reloadHostBox(const QSqlDatabase &database);
    // The commands: printing, users, the interface language, and the rest in main_form_commands.cpp.
    void buildPrintCommands();
    void buildUserCommands();
    void connectLanguageItems();
    void printScreenDirectly(const QImage &screen);
    void buildCommands();
    void buildStandardButtons(QAction *lookup, QAction *labels, QAction *options, QAction *memo);
    void addOutsideCommand(QMenu *menu, const OutsideItem &item);
    std::optional<platform::ProgramCommand> outsideCommand(platform::OutsideProgram program) const;
    void updateOutsideItems();
    QString missingProgramText(platform::OutsideProgram program) const;
    void N11Click(bool checked);
    void setFontOptimised(bool on);
    void applyBarStates();
    void showCommandSurface();
    void disconnectLink();
    void FreeScreenWindow();   // main_form_periodic.cpp
    QImage takeScreenImage(ImageScheme scheme);
    // The frame around the screen (main_form_panel.cpp).
    void buildClock();
    void buildVolumePanel();
    void showVolumePanel();
    void VolumeAdjChange(int position);
    void showClock();
    QString marqueeText() const;
    void chooseBackdrop();
    void watchFrameEvents();
    bool frameEventFilter(QObject *watched, QEvent *event);
    // Screen change, function keys and periodic work (main_form_periodic.cpp, main_form_keys.cpp).
    void setUpPeriodicWork();
    void WndProc(const platform::WindowMessageEvent &message);
    void Timer1sec();
    void Timer100msTimer();
    // The link's blocks changed the images (main_form_periodic.cpp).
    void imagesChanged() override;
    void SystemFunction(const FunctionKeyCall &call);

    OrvexSettings settings_;
    bool shown_ = false;
    bool closing_ = false;
    bool closeAccepted_ = false;
    bool oddTick_ = false;

    QImage Image2;
    // The screen host: a load sizes and shows it (LoadSite), the link lays its banner over it.
    QFrame *Panel1 = nullptr;
    QTimer Timer1;
    QTimer Timer500ms;
    QTimer ExtendSendDly;   // a panel-mode load starts it (LoadSite)
    std::optional<int> unknownStartFlag_;   // a registry Flag outside 0..2, run as panel mode
    // The address bar. The link reads the host box and the forwarding port and switches Connect
    // (LinkSite); a load reads the host box and the link ports, adds a remembered host and sets
    // Connect's hint (LoadSite).
    QToolBar *ToolBar1 = nullptr;
    QComboBox *ComPort1 = nullptr;
    QComboBox *ComPort2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *TCPPort = nullptr;
    QPushButton *GoToNew = nullptr;
    QToolBar *ToolBar0 = nullptr;
    // The status bar; the link reads and sets pStatus1 (LinkSite) and owns its icon beside them,
    // an unpacking drives Gauge1 (LoadSite).
    QLabel *pStatus1 = nullptr;
    QLabel *pStatus2 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QFrame *Panel8 = nullptr;
    QSlider *VolumeAdj = nullptr;
    QScrollArea *ScrollBox2 = nullptr;
    QLabel *WaitLabel = nullptr;
    QList<QMenu *> mainMenus_;   // F1..F5 and N30
    QAction *N11 = nullptr;      // start with the session
    QAction *FullShow = nullptr;
    QAction *F6 = nullptr;       // font optimisation
    QAction *W2 = nullptr;       // its twin
    QAction *T1 = nullptr;       // standard bar
    QAction *N8 = nullptr;       // address bar
    QAction *N23 = nullptr;      // simulated key pad; a panel-mode load reads it (LoadSite)
    QAction *S1 = nullptr;       // power off at exit
    QAction *SoftKey = nullptr;
    QAction *PrintManage = nullptr;
    QAction *N31 = nullptr;          // login and logout
    QAction *SpeedButton5 = nullptr; // its button; the hint tells which it does
    QAction *Chinese1 = nullptr;
    QAction *English1 = nullptr;
    QAction *N3 = nullptr;           // Connect
    QAction *LangBut = nullptr;
    QMenu *N28 = nullptr;            // the project languages
    std::array<QAction *, 4> languageItems_{};
    std::vector<std::pair<QAction *, platform::OutsideProgram>> outsideItems_;
    bool surfaceShown_ = false;      // panel and client mode, once the start timer has run
    // Simulation mode's frame.
    QMenu *PopupMenu1 = nullptr;
    std::array<QToolButton *, 3> roundButtons_{};
    platform::TRzMarqueeStatus *marquee_ = nullptr;
    bool simulationPanel_ = false;
    bool blinkPhase_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    std::array<TLcdDisplay *, 6> clock_{};
    int simulateKerTag_ = 0;
    int backdrop_ = 0;
    std::unique_ptr<platform::AccessDatabase> userData_;   // the link and a load read its host list
    std::unique_ptr<ScreenChangeState> screens_;
    std::unique_ptr<MainFormLink> link_;   // goes first: its receiver thread ends before the window
};

} // namespace orvex

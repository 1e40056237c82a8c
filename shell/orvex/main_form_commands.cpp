// The main window's command surface: the menu items, tool buttons and keys of every command, their
// logged-in guard, the toggles, the project language and the outside programs.
#include "shell/orvex/main_form.h"

#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/outside_programs.h"
#include "platform/programs.h"
#include "records/users/user_rules.h"
#include "screen_runtime/screen_window/drawing_options.h"
#include "shell/orvex/about_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/run_options_form.h"
#include "shell/orvex/source_extraction_form.h"
#include "shell/orvex/tsc_ctrl_form.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/xls_mdb_form.h"
#include "shell/registers/system_registers.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace orvex {

namespace {

// Fills the menus that buildMenus made and wires each item to its handler; buildCommands then
// hands some of its actions to buildStandardButtons, whose buttons trigger those same actions, so
// a login guard sits in one place for both. mainMenus_, the checkable items and ToolBar0 must
// therefore exist before buildCommands runs. The project language lives in a register of the word
// image, and the menu checks and the language button are read back from it rather than kept
// separately. Outside programs are looked up again at each click. Menus and bars stay out of sight
// until showCommandSurface.
const QString kRunValue = QStringLiteral("Orvex");

// Positions in mainMenus_, which buildMenus fills in this same order: 0 is the system menu and 5
// the help menu. Moving a menu there means moving its entry here.
enum MenuIndex { kSystemMenu, kViewMenu, kDataMenu, kSettingsMenu, kToolsMenu, kHelpMenu };

// The menu owns the new action, and adding it to the window as well does not change that. The
// object name matters beyond styling: buildStandardButtons finds N17 and N1 by it.
QAction *addCommand(QWidget *window, QMenu *menu, const char *name, const QString &text, const QKeySequence &key = {})
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    // The default key is an empty sequence, which leaves the item without a shortcut.
    if (!key.isEmpty())
        action->setShortcut(key);
    // Keys work in every mode, also while the menu bar is hidden (simulation mode).
    window->addAction(action);
    return action;
}

// With sameAs given, a click triggers that menu action, so its guard and handler run exactly as
// from the menu. With null the button has no handler yet and the caller connects one, as for
// LangBut and the volume button.
QAction *addButton(QToolBar *bar, const char *name, const QString &text, QAction *sameAs = nullptr)
{
    QAction *button = bar->addAction(text);
    button->setObjectName(QLatin1String(name));
    if (sameAs != nullptr)
        QObject::connect(button, &QAction::triggered, sameAs, &QAction::trigger);
    return button;
}

// The position is the value stored in the project language register: item 0 reads as language one
// and item 3 as language four.
const QString kLanguageItems[] = {QStringLiteral("语言一(&1)"), QStringLiteral("语言二(&2)"), QStringLiteral("语言三(&3)"),
                                  QStringLiteral("语言四(&4)")};

// show() returns without waiting for the dialog to close. raise() brings a dialog that is already
// open to the front when its command is chosen again. A form that does not exist is passed over.
void showDialog(QDialog *dialog)
{
    if (dialog == nullptr)
        return;
    dialog->show();
    dialog->raise();
}

} // namespace

// One row of the outside program tables; an empty key means no shortcut. addOutsideCommand is a
// member of TMainForm and takes this type, so it cannot move into the unnamed namespace above.
struct OutsideItem {
    const char *name;
    QString text;
    platform::OutsideProgram program;
    QKeySequence key;
};

// Handlers call this before acting. A checkable item has already changed its check by then, so its
// handler must also put the check back when the answer is false.
bool TMainForm::RequireLogin() { return requireLogin(this); }

void TMainForm::buildCommands()
{
    QMenu *system = mainMenus_[kSystemMenu];
    // addCommand appends, so the connect item is taken out again and inserted before the action
    // that was first until now. On an empty menu value(0) is null, and insertAction then simply
    // appends.
    QAction *first = system->actions().value(0);
    N3 = addCommand(this, system, "N3", QStringLiteral("连接(&L)"), QKeySequence(Qt::Key_F5));
    // Leaves only the menu: the action still exists and still belongs to the window, so F5 keeps
    // working.
    system->removeAction(N3);
    system->insertAction(first, N3);
    connect(N3, &QAction::triggered, this, &TMainForm::GoToNewClick);
    QAction *pageSetup = addCommand(this, system, "N4", QStringLiteral("页面设置(&U)"), QKeySequence(Qt::Key_F9));
    connect(pageSetup, &QAction::triggered, this, &TMainForm::PageSetupClick);
    system->addSeparator();
    QAction *closeItem = addCommand(this, system, "N19", QStringLiteral("关闭(&C)"));
    // Both this item and the exit item go through QWidget::close, so closeEvent asks the question
    // and does the saving for either one.
    connect(closeItem, &QAction::triggered, this, &QWidget::close);
    QAction *exitItem = addCommand(this, system, "N1", QStringLiteral("退出(&X)"));
    connect(exitItem, &QAction::triggered, this, &QWidget::close);

    QMenu *view = mainMenus_[kViewMenu];
    view->addSeparator();
    // Two image schemes, each as an export and as a copy. The copy flag picks the handler and the
    // scheme goes along as its argument: N18, for example, ends in
    // CopyScreenImage(ImageScheme::FromWindow).
    const struct {
        const char *name;
        QString text;
        QKeySequence key;
        ImageScheme scheme;
        bool copy;
    } images[] = {
        {"N15", QStringLiteral("导出画面方案A(&E)"), QKeySequence(Qt::CTRL | Qt::Key_E), ImageScheme::FromScreen, false},
        {"N16", QStringLiteral("复制方案A(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), ImageScheme::FromScreen, true},
        {"N17", QStringLiteral("导出画面方案B(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O), ImageScheme::FromWindow, false},
        {"N18", QStringLiteral("复制方案B(&P)"), QKeySequence(Qt::ALT | Qt::Key_C), ImageScheme::FromWindow, true},
    };
    for (const auto &item : images) {
        QAction *action = addCommand(this, view, item.name, item.text, item.key);
        // Tag 1 marks the copy items, as the designer did.
        action->setProperty("Tag", item.copy ? 1 : 0);
        // Copied out because the handlers run long after the local table is gone; a captured
        // reference to item would dangle.
        const ImageScheme scheme = item.scheme;
        if (item.copy)
            connect(action, &QAction::triggered, this, [this, scheme] { CopyScreenImage(scheme); });
        else
            connect(action, &QAction::triggered, this, [this, scheme] { ExportScreenImage(scheme); });
    }

    QMenu *dataMenu = mainMenus_[kDataMenu];
    QAction *lookup = addCommand(this, dataMenu, "N21", QStringLiteral("用户SQL数据处理(&S)"));
    // The form is looked up at the click, not here, so it may be created after the commands are
    // built.
    connect(lookup, &QAction::triggered, this, [this] {
        if (RequireLogin())
            showDialog(forms().XlsMdbFrm);
    });
    QAction *labels = addCommand(this, dataMenu, "N22", QStringLiteral("条形码打印设置(&B)"));
    connect(labels, &QAction::triggered, this, [this] {
        if (RequireLogin())
            showDialog(forms().TSCCtrlFrm);
    });
    QAction *memo = addCommand(this, dataMenu, "N24", QStringLiteral("运行备忘录(&M)"), QKeySequence(Qt::Key_F4));
    // No login is asked for the memo, and exec() holds the handler until the form is closed.
    connect(memo, &QAction::triggered, this, [] {
        if (forms().BWLFrm != nullptr)
            forms().BWLFrm->exec();
    });
    QAction *extraction = addCommand(this, dataMenu, "N25", QStringLiteral("源文件提取(&S)..."));
    connect(extraction, &QAction::triggered, this, [] {
        if (forms().ExDS6Frm != nullptr)
            forms().ExDS6Frm->exec();
    });

    QMenu *settingsMenu = mainMenus_[kSettingsMenu];
    QAction *options = addCommand(this, settingsMenu, "N26", QStringLiteral("系统运行选项(&O)"), QKeySequence(Qt::Key_F3));
    // The options item moves to the top of the settings menu. The first action is read after the
    // removal, so the item can never be asked to stand before itself.
    settingsMenu->removeAction(options);
    settingsMenu->insertAction(settingsMenu->actions().value(0), options);
    connect(options, &QAction::triggered, this, [this] {
        // Login comes first, so the login check runs even when the form does not exist.
        if (RequireLogin() && forms().IPaddListFrm != nullptr)
            forms().IPaddListFrm->exec();
    });
    // triggered comes from a user's click or key, not from setChecked. That lets this handler and
    // the ones below put a check back without being called again.
    connect(N11, &QAction::triggered, this, &TMainForm::N11Click);
    // checked is the state after the click, so its opposite restores the item. The check itself is
    // the whole setting: FormClose reads it after the registers are saved and, with startMode
    // above 0, requests the power-off.
    connect(S1, &QAction::triggered, this, [this](bool checked) {
        if (!RequireLogin())
            S1->setChecked(!checked);
    });
    // Nothing is resized here; the check is only kept, and the message says that a restart applies
    // it.
    connect(FullShow, &QAction::triggered, this, [this](bool checked) {
        if (!RequireLogin()) {
            FullShow->setChecked(!checked);
            return;
        }
        platform::showMessage(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("软件重启后生效 ！"), QStringLiteral("When the software is restarted, it takes effect!")));
    });
    // The two font items are one setting: whichever is clicked, both follow and the screen is
    // drawn again with it.
    for (QAction *font : {F6, W2}) {
        connect(font, &QAction::triggered, this, [this](bool checked) { setFontOptimised(checked); });
    }
    // toggled rather than triggered, so the bars also follow when code sets the check.
    connect(T1, &QAction::toggled, this, [this] { applyBarStates(); });
    connect(N8, &QAction::toggled, this, [this] { applyBarStates(); });

    N28 = settingsMenu->addMenu(QStringLiteral("工程语言(&G)"));
    N28->setObjectName(QStringLiteral("N28"));
    const char *languageNames[] = {"N33", "N34", "N35", "N36"};
    for (int i = 0; i < 4; ++i) {
        QAction *item = addCommand(this, N28, languageNames[i], kLanguageItems[i]);
        item->setCheckable(true);
        // ApplyLanguageMenus uses all four entries without a null test, so it must not run before
        // this loop is done.
        languageItems_[static_cast<size_t>(i)] = item;
        // The items are in no exclusive group, so a click flips only its own check. Example: the
        // register holds 0 and the third item is clicked; the menu first goes back to item 0, and
        // only after a login does the register become 2 and the check move. A refused login leaves
        // item 0 checked.
        connect(item, &QAction::triggered, this, [this, i] {
            ApplyLanguageMenus();   // the click's own check waits for the guard
            if (RequireLogin())
                SetProjectLanguage(i);
        });
    }

    QMenu *tools = mainMenus_[kToolsMenu];
    const OutsideItem toolItems[] = {
        {"N37", QStringLiteral("视频捕获(&V)"), platform::OutsideProgram::VideoCapture, QKeySequence(Qt::Key_F7)},
        {"N38", QStringLiteral("DirectX 诊断工具(&T)"), platform::OutsideProgram::SystemInformation, {}},
        {"N39", QStringLiteral("任务管理器(&R)"), platform::OutsideProgram::TaskManager, {}},
        {"N40", QStringLiteral("设备管理器(&M)"), platform::OutsideProgram::DeviceManager, {}},
        {"N41", QStringLiteral("磁盘管理(&D)"), platform::OutsideProgram::DiskManagement, {}},
        {"N42", QStringLiteral("控制面板(&C)"), platform::OutsideProgram::ControlPanel, {}},
    };
    for (const OutsideItem &item : toolItems)
        addOutsideCommand(tools, item);

    QMenu *help = mainMenus_[kHelpMenu];
    addOutsideCommand(help, {"N43", QStringLiteral("帮助主题(&H)"), platform::OutsideProgram::HelpViewer, QKeySequence(Qt::Key_F1)});
    QAction *contact = addCommand(this, help, "N44", QStringLiteral("联络我们(&L)"));
    connect(contact, &QAction::triggered, this, [] { forms().ZemDebugAboutFrm->contactClicked(); });
    QAction *homePage = addCommand(this, help, "N45", QStringLiteral("公司主页(&I)"));
    connect(homePage, &QAction::triggered, this, [] { forms().ZemDebugAboutFrm->homePageClicked(); });
    // Two items open the same form; only the second has a key.
    for (const auto &[name, text, key] : {std::tuple{"N46", QStringLiteral("关于 (&A)..."), QKeySequence()},
                                          std::tuple{"N47", QStringLiteral("关于Zemlor (&A)..."), QKeySequence(Qt::Key_F2)}}) {
        QAction *about = addCommand(this, help, name, text, key);
        connect(about, &QAction::triggered, this, [] { forms().ZemDebugAboutFrm->exec(); });
    }

    // Runs last because the buttons need the menu actions: four are passed in, the others are
    // found by object name.
    buildStandardButtons(lookup, labels, options, memo);
}

// Puts the language button first and the image button second, ahead of whatever the bar already
// held; the rest are appended.
void TMainForm::buildStandardButtons(QAction *lookup, QAction *labels, QAction *options, QAction *memo)
{
    LangBut = addButton(ToolBar0, "LangBut", uiText(QStringLiteral("语言一"), QStringLiteral("Language 1")));
    ToolBar0->removeAction(LangBut);
    ToolBar0->insertAction(ToolBar0->actions().value(0), LangBut);
    // This button has no menu action behind it, so it needs its own login check.
    connect(LangBut, &QAction::triggered, this, [this] {
        if (RequireLogin())
            NextProjectLanguage();
    });
    QAction *image = addButton(ToolBar0, "ImageButton", QStringLiteral("导出画面"), findChild<QAction *>(QStringLiteral("N17")));
    ToolBar0->removeAction(image);
    // The bar now starts with LangBut, so inserting before entry 1 makes this the second button.
    // If LangBut is alone, value(1) is null and the button is appended, which gives the same
    // place.
    ToolBar0->insertAction(ToolBar0->actions().value(1), image);
    addButton(ToolBar0, "LookupButton", QStringLiteral("数据处理"), lookup);
    addButton(ToolBar0, "LabelButton", QStringLiteral("条码打印"), labels);
    addButton(ToolBar0, "OptionsButton", QStringLiteral("运行选项"), options);
    addButton(ToolBar0, "MemoButton", QStringLiteral("备忘录"), memo);
    QAction *volume = addButton(ToolBar0, "VolumeButton", QStringLiteral("音量"));
    connect(volume, &QAction::triggered, this, &TMainForm::showVolumePanel);
    addButton(ToolBar0, "ExitButton", QStringLiteral("退出"), findChild<QAction *>(QStringLiteral("N1")));
}

void TMainForm::addOutsideCommand(QMenu *menu, const OutsideItem &item)
{
    QAction *action = addCommand(this, menu, item.name, item.text, item.key);
    const platform::OutsideProgram program = item.program;
    // Kept so that updateOutsideItems can refresh each item's hint later.
    outsideItems_.push_back({action, program});
    connect(action, &QAction::triggered, this, [this, program] { StartOutsideProgram(program); });
}

// Opens Orvex.ini anew on each call and keeps no result. An empty optional means that no program
// was found, which the callers turn into the missing program text.
std::optional<platform::ProgramCommand> TMainForm::outsideCommand(platform::OutsideProgram program) const
{
    const platform::IniFile ini(orvexIniPath());
    QStringList arguments;
    // Only the help viewer gets an argument: the help file in the program folder.
    if (program == platform::OutsideProgram::HelpViewer)
        arguments << platform::programFolder() + QStringLiteral("Build.chm");
    return platform::resolveOutsideProgram(program, ini, platform::executableSearchPath(), arguments);
}

QString TMainForm::missingProgramText(platform::OutsideProgram program) const
{
    return uiText(QStringLiteral("未找到对应的程序: 请在 Orvex.ini 的 [Programs] 中设置 "),
                  QStringLiteral("No program for this item: set it in [Programs] of Orvex.ini, key "))
           + platform::outsideProgramKey(program);
}

// An item whose program is missing stays offered: a greyed item shows no hint, so the reason is
// in the status bar while it is pointed at and in a message when it is chosen.
void TMainForm::updateOutsideItems()
{
    for (const auto &[action, program] : outsideItems_) {
        const bool found = outsideCommand(program).has_value();
        action->setToolTip(found ? QString() : missingProgramText(program));
        // With an empty tooltip, QAction::toolTip() falls back to the item's own text, so an item
        // whose program is found shows its name in the status bar.
        action->setStatusTip(action->toolTip());
    }
}

// A missing program gets a message box that names the key to set. A program that is found but does
// not start is reported only among the recent events. True means that the start was reported as
// successful.
bool TMainForm::StartOutsideProgram(platform::OutsideProgram program)
{
    const auto command = outsideCommand(program);
    if (!command) {
        platform::showMessage(this, QStringLiteral("Orvex"), missingProgramText(program), platform::MsgIcon::Information);
        return false;
    }
    if (platform::startOutsideProgram(*command))
        return true;
    addRecentEvent(uiText(QStringLiteral("程序未能启动: "), QStringLiteral("Program could not be started: ")) + command->program);
    return false;
}

void TMainForm::PageSetupClick()
{
    // Without a printer the method ends here, before a QPrinter or the dialog is made.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("You Did Not Install Printer?"), platform::MsgIcon::Warning);
        return;
    }
    QPrinter printer;
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

// checked is the state after the click: true writes the autostart command, false removes it. A
// refused login restores the check and changes nothing.
void TMainForm::N11Click(bool checked)
{
    if (!RequireLogin()) {
        N11->setChecked(!checked);
        return;
    }
    const bool done = checked ? platform::setAutostartCommand(kRunValue, platform::desktopExecQuote(QCoreApplication::applicationFilePath()))
                              : platform::removeAutostartCommand(kRunValue);
    if (done)
        return;
    // The menu keeps showing what the session will really do.
    N11->setChecked(platform::autostartCommand(kRunValue).has_value());
    platform::showMessage(this, QStringLiteral("Orvex"),
                          uiText(QStringLiteral("开机自动运行设置失败 ！"), QStringLiteral("Start with the session could not be set!")),
                          platform::MsgIcon::Warning);
}

// Setting F6 also fires its toggled handler from buildMenus, which writes the same option. Neither
// setChecked fires triggered, so the two items do not call each other in a loop.
void TMainForm::setFontOptimised(bool on)
{
    F6->setChecked(on);
    W2->setChecked(on);
    drawingOptions().FontOptimised = on;
    // With no screen open there is nothing to redraw; the option is already set.
    if (CurrentDisplay() != nullptr)
        PageRefresh();
}

void TMainForm::applyBarStates()
{
    // Before the start timer has set the window up, the bars stay hidden whatever the items say.
    if (!surfaceShown_)
        return;
    // The numbers cross over: T1 governs the standard bar, ToolBar0, and N8 the address bar,
    // ToolBar1.
    ToolBar0->setVisible(T1->isChecked());
    ToolBar1->setVisible(N8->isChecked());
}

void TMainForm::showCommandSurface()
{
    // Must be set before applyBarStates below, which otherwise returns without showing a bar.
    surfaceShown_ = true;
    for (QMenu *menu : mainMenus_)
        menu->menuAction()->setVisible(true);
    applyBarStates();
    statusBar()->setVisible(true);
    updateOutsideItems();
    // The standard bar's buttons lay out late on some styles; it is drawn once more after start.
    QTimer::singleShot(1500, ToolBar0, [bar = ToolBar0] { bar->update(); });
}

// ---- Project language ------------------------------------------------------------------------

int NextLanguage(int current, int extraLanguageCount)
{
    // Values run from 0 to extraLanguageCount + 1 and then wrap. With a count of 2, language 2
    // gives 3, and 3 gives 4, which is above 3 and so becomes 0. With a count of 0 only 0 and 1
    // alternate.
    const int next = current + 1;
    return next > extraLanguageCount + 1 ? 0 : next;
}

// The register is written first because ApplyLanguageMenus reads it back, and the redraw comes
// last so that it sees the new language.
void TMainForm::SetProjectLanguage(int language)
{
    // Clamped before the cast: -1 becomes 0, where the bare cast would store 65535, and 5 becomes
    // 3.
    wordImage().write(registers::kInternalArea, registers::kProjectLanguage, static_cast<uint16_t>(std::clamp(language, 0, 3)));
    ApplyLanguageMenus();
    if (CurrentDisplay() != nullptr)
        PageRefresh();
}

void TMainForm::NextProjectLanguage()
{
    SetProjectLanguage(NextLanguage(wordImage().read(registers::kInternalArea, registers::kProjectLanguage),
                                    loadedProject().header.extraLanguageCount));
}

// Brings the four checks and the language button in line with the register; it changes no register
// itself.
void TMainForm::ApplyLanguageMenus()
{
    const int language = wordImage().read(registers::kInternalArea, registers::kProjectLanguage);
    for (int i = 0; i < 4; ++i)
        languageItems_[static_cast<size_t>(i)]->setChecked(i == language);
    const QString chinese[] = {QStringLiteral("语言一"), QStringLiteral("语言二"), QStringLiteral("语言三"), QStringLiteral("语言四")};
    // A register value above 3 checks no item and leaves the button's old text. The test also
    // keeps the index inside the four names. Shown numbers are one higher: value 0 reads "Language
    // 1".
    if (language >= 0 && language < 4)
        LangBut->setText(uiText(chinese[language], QStringLiteral("Language %1").arg(language + 1)));
}

// ---- The link's host, for the load -----------------------------------------------------------

QString TMainForm::connectedHost() const
{
    // Empty both when no link object exists and when its client is not connected, so a caller
    // cannot tell the two apart.
    return link_ && link_->client().connected() ? link_->client().host() : QString();
}

// Does nothing without a live connection, so FormClose can call it unconditionally.
void TMainForm::disconnectLink()
{
    if (link_ && link_->client().connected())
        link_->client().closeLink();
}

// Lets code without a pointer to the window ask for the host; before the main form exists the
// answer is empty.
QString ConnectedHost()
{
    return forms().MainForm != nullptr ? forms().MainForm->connectedHost() : QString();
}

} // namespace orvex

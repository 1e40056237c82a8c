// The main window's menus, address bar and status bar: how they are built, and the menu states and
// event indicator the rest of Orvex reads off them.
#include "shell/orvex/main_form.h"

#include "screen_runtime/screen_window/drawing_options.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/recent_events.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

namespace orvex {

namespace {

// Builds the menus, both tool bars and the status bar, and leaves them hidden until
// showCommandSurface reveals them. buildMenus has to run before buildCommands, which reaches the
// menus by position in mainMenus_ and wires most of the checkable items made here. The checks are
// themselves the state: the query methods and applyBarStates read them instead of separate flags.
// updateEventIndicator alternates a flag on each call to drive the blinking.
QAction *checkable(QMenu *menu, const char *name, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

void TMainForm::buildMenus()
{
    // Names and texts are paired by position, and that position is also the menu's index in
    // mainMenus_, which MenuIndex mirrors.
    const char *menuNames[] = {"F1", "F2", "F3", "F4", "F5", "N30"};
    const QString menuTexts[] = {QStringLiteral("系统(&S)"), QStringLiteral("画面(&V)"), QStringLiteral("数据(&D)"),
                                 QStringLiteral("设置(&O)"), QStringLiteral("工具(&T)"), QStringLiteral("帮助(&H)")};
    for (int i = 0; i < 6; ++i) {
        QMenu *menu = menuBar()->addMenu(menuTexts[i]);
        menu->setObjectName(QLatin1String(menuNames[i]));
        mainMenus_ << menu;
    }
    QMenu *system = mainMenus_[0];
    QAction *events = system->addAction(QStringLiteral("最近发生事件(&R)"));
    events->setObjectName(QStringLiteral("N20"));
    events->setShortcut(QKeySequence(Qt::Key_F6));
    // Also added to the window, because a shortcut that belongs only to a hidden menu does not
    // fire.
    addAction(events);
    connect(events, &QAction::triggered, this, [] { forms().OccurrenceFrm->show(); });

    QMenu *settingsMenu = mainMenus_[3];
    N11 = checkable(settingsMenu, "N11", QStringLiteral("开机自动运行(&S)"), false);
    S1 = checkable(settingsMenu, "S1", QStringLiteral("退出自动关机(&E)"), false);
    FullShow = checkable(settingsMenu, "FullShow", QStringLiteral("满屏显示(&F)"), true);
    F6 = checkable(settingsMenu, "F6", QStringLiteral("字体优化(&F)"), true);
    // Connected after checkable() has set the first state, so that initial check does not reach
    // drawingOptions. Later changes do, whether they come from a click or from setChecked.
    connect(F6, &QAction::toggled, this, [](bool checked) { drawingOptions().FontOptimised = checked; });
    SoftKey = checkable(settingsMenu, "SoftKey", QStringLiteral("软键盘(&K)"), false);
    PrintManage = checkable(settingsMenu, "PrintManage", QStringLiteral("画面打印处理(&P)"), false);
    QMenu *viewMenu = mainMenus_[1];
    T1 = checkable(viewMenu, "T1", QStringLiteral("标准按钮(&C)"), true);
    N8 = checkable(viewMenu, "N8", QStringLiteral("地址栏(&A)"), true);
    N23 = checkable(viewMenu, "N23", QStringLiteral("辅助按键(&K)"), true);
    // Only a user's action shows or hides the key pad; setting the check from code does not.
    connect(N23, &QAction::triggered, this, [](bool checked) { ShowSimulatedKeyPad(checked); });
    // Twin of F6 in the settings menu; buildCommands ties the two together.
    W2 = checkable(viewMenu, "W2", QStringLiteral("字体优化(&F)"), true);
    QMenu *language = settingsMenu->addMenu(QStringLiteral("Language"));
    Chinese1 = checkable(language, "Chinese1", QStringLiteral("Chinese"), false);
    English1 = checkable(language, "English1", QStringLiteral("English"), true);
    connectLanguageItems();
    // Hiding a menu's own action takes the whole menu off the bar while its items keep their
    // states.
    for (QMenu *menu : mainMenus_)
        menu->menuAction()->setVisible(false);
}

void TMainForm::buildToolBars()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ComPort1 = new QComboBox(ToolBar1);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort2 = new QComboBox(ToolBar1);
    ComPort2->setObjectName(QStringLiteral("ComPort2"));
    // COM1 sits at index 0, so a port's number is its index plus one.
    for (int i = 1; i <= 8; ++i) {
        ComPort1->addItem(QStringLiteral("COM%1").arg(i));
        ComPort2->addItem(QStringLiteral("COM%1").arg(i));
    }
    ComboBox1 = new QComboBox(ToolBar1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Has to come before the lineEdit() call below: a combo box that is not editable has no line
    // edit and would return null.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(160);
    TCPPort = new QLineEdit(QStringLiteral("50000"), ToolBar1);
    TCPPort->setObjectName(QStringLiteral("TCPPort"));
    // Lets through digits only. The pattern also matches empty text and sets no upper limit.
    TCPPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TCPPort));
    TCPPort->setMaximumWidth(70);
    GoToNew = new QPushButton(QStringLiteral("连接"), ToolBar1);
    GoToNew->setObjectName(QStringLiteral("GoToNew"));
    // The button, Enter in either field and the menu item N3 all end in GoToNewClick.
    connect(GoToNew, &QPushButton::clicked, this, &TMainForm::GoToNewClick);
    // Enter in the host box or the port edit presses Connect.
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TMainForm::GoToNewClick);
    connect(TCPPort, &QLineEdit::returnPressed, this, &TMainForm::GoToNewClick);
    ToolBar1->addWidget(ComPort1);
    ToolBar1->addWidget(ComPort2);
    ToolBar1->addWidget(ComboBox1);
    ToolBar1->addWidget(TCPPort);
    ToolBar1->addWidget(GoToNew);
    ToolBar1->setVisible(false);

    // The standard bar has a row of its own: beside the address bar its English commands would
    // not fit a 1280-pixel screen.
    addToolBarBreak();
    // Added after the break, which is what puts it in the second row. It is still empty here;
    // buildStandardButtons fills it.
    ToolBar0 = addToolBar(QStringLiteral("ToolBar0"));
    ToolBar0->setObjectName(QStringLiteral("ToolBar0"));
    ToolBar0->setVisible(false);
}

void TMainForm::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("PStatus0"));
    pStatus1 = new QLabel(this);
    pStatus1->setObjectName(QStringLiteral("pStatus1"));
    pStatus2 = new QLabel(this);
    pStatus2->setObjectName(QStringLiteral("pStatus2"));
    // Without this the label would not paint the palette's Window colour, and the colour set by
    // updateEventIndicator would not show.
    pStatus2->setAutoFillBackground(true);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setMaximumWidth(160);
    // Takes the spare width. Temporary messages, such as the status tips of menu items, cover this
    // label, while the permanent widgets added next stay visible.
    statusBar()->addWidget(pStatus1, 1);
    statusBar()->addPermanentWidget(Gauge1);
    statusBar()->addPermanentWidget(pStatus2);
    statusBar()->addPermanentWidget(Label2);
    // A click on the event indicator or its label shows the recent events.
    pStatus2->installEventFilter(this);
    // A QLabel has no clicked signal, so the mouse events are caught through the window's event
    // filter.
    Label2->installEventFilter(this);
    statusBar()->setVisible(false);
}

// Answers false while the item does not exist yet, as do the two queries below.
bool TMainForm::softKeyChecked() const { return SoftKey != nullptr && SoftKey->isChecked(); }
// Tells what the item says, not what is on screen: before showCommandSurface it can be true while
// ToolBar0 is still hidden.
bool TMainForm::standardBarShown() const { return T1 != nullptr && T1->isChecked(); }
bool TMainForm::addressBarShown() const { return N8 != nullptr && N8->isChecked(); }


// Each call is one half of a blink: the flag flips, and two calls bring it back to the same phase.
void TMainForm::updateEventIndicator()
{
    oddTick_ = !oddTick_;
    const TOccurrenceFrm::Indicator indicator = forms().OccurrenceFrm->indicator(oddTick_);
    pStatus2->setText(indicator.text);
    // The palette is a copy, so the new colour takes effect only once it is set back.
    QPalette palette = pStatus2->palette();
    palette.setColor(QPalette::Window, indicator.red ? QColor(Qt::red) : QColor(0x00, 0xFF, 0xFF));
    pStatus2->setPalette(palette);
    // waitForReceiver shows this box while the close waits for the receiver; during that time the
    // label alternates between red and black.
    if (ScrollBox2->isVisible())
        WaitLabel->setStyleSheet(oddTick_ ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

} // namespace orvex

/*
 * Builds the program's fixed-size main window in code, restores its settings and routes buttons,
 * menu entries and timers to the download code and the helper windows. The constructor makes the
 * controls, menu, timers and helper windows first, and FormCreate then fills them from the stored
 * settings. A show the program asked for runs FormShow, which writes the texts in the chosen
 * language and may start Timer2 to press the download button by itself. Closing the window writes
 * the settings back. The check mark on C1 is the window's record of the language, and
 * state_.RUN_Updating follows CheckBox1.
 */
#include "panel_download/main_window.h"

#include "panel_download/adapter_search.h"
#include "panel_download/download_window/morvane_settings.h"
#include "panel_download/driver_help_window.h"
#include "panel_download/network_card_window.h"
#include "panel_download/usb_hid_window.h"
#include "platform/message_box.h"
#include "platform/network_adapters.h"
#include "platform/programs.h"
#include "platform/qt_translations.h"
#include "platform/text_line.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace morvane {

namespace {

// Hands the same pointer back with its own type, so that making, naming and storing an object fit
// in one expression.
template <class Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The owner deletes the timer. The interval is set even when the timer stays stopped, so a later
// start() without an argument runs with it.
QTimer *makeTimer(QObject *owner, const char *name, int interval, bool enabled)
{
    auto *timer = named(new QTimer(owner), name);
    timer->setInterval(interval);
    if (enabled)
        timer->start();
    return timer;
}

// Changes the two entries and keeps the choice. The index is read first because clear() drops it
// to -1 and the first new entry moves it to 0: with entry 1 chosen it goes 1, -1, 0, 1. A
// connected box signals these steps, so its handler has to cope with -1 on the way.
void refill(QComboBox *box, const QString &first, const QString &second)
{
    const int index = box->currentIndex();
    box->clear();
    box->addItems({first, second});
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// Timer1 and Timer5 already run when buildTimers returns, but a timeout arrives only through the
// event loop, so the connections made here come in time. FormCreate goes last because it touches
// TCP_set, the menu marks and the status panels.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    buildControls();
    buildMenu();
    buildTimers();
    TCP_set = new TTCP_set(this);
    USB_HIDFrm = new TUSB_HIDFrm(this);
    Win10DrHELP = new TWin10DrHELP(this);
    adapterSearch_ = new AdapterSearch(this);
    connect(Timer4, &QTimer::timeout, adapterSearch_, [this] { adapterSearch_->Timer4Timer(); });
    connect(Timer5, &QTimer::timeout, adapterSearch_, [this] { adapterSearch_->Timer5Timer(); });
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The readers post to this window; they end before it does.
    if (IdTCPClient1)
        IdTCPClient1->shutdown();
    readers_.clear();
}

// Makes the controls with the values they keep when nothing is stored. Labels and buttons created
// without a text get theirs from applyTexts, once the language is known.
void TMainForm::buildControls()
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout;
    Panel4 = named(new QLabel(central), "Panel4");
    ComboBox1 = named(new QComboBox(central), "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setToolTip(QStringLiteral("设置IP"));
    ComboBox1->addItem(QStringLiteral("192.168.1.230"));
    TCPPort0 = named(new QLineEdit(QStringLiteral("0"), central), "TCPPort0");
    // Five characters still let 99999 through, above the highest port 65535, so the length limit
    // does not replace the check downloadPort makes at each download.
    TCPPort0->setMaxLength(5);
    TCPPort0->setToolTip(QStringLiteral("转发端口号"));
    Label2 = named(new QLabel(central), "Label2");
    LinkMode = named(new QComboBox(central), "LinkMode");
    // The order is fixed: index 0 is local and 1 is remote. The code and the stored settings go by
    // the index, since the texts change with the language.
    LinkMode->addItems({QStringLiteral("本地"), QStringLiteral("远程")});
    Label1 = named(new QLabel(central), "Label1");
    TCPPort1 = named(new QLineEdit(QStringLiteral("50000"), central), "TCPPort1");
    TCPPort1->setMaxLength(5);
    Label4 = named(new QLabel(central), "Label4");
    ComboBox2 = named(new QComboBox(central), "ComboBox2");
    ComboBox2->addItems({QStringLiteral("否"), QStringLiteral("是")});
    CheckBox1 = named(new QCheckBox(central), "CheckBox1");
    // Set before toggled is connected below, so RUN_Updating stays empty until FormCreate settles
    // it.
    CheckBox1->setChecked(true);
    BitBtn1 = named(new QPushButton(central), "BitBtn1");
    BitBtn1->setToolTip(QStringLiteral("右键扩展..."));
    Shape1 = named(new QFrame(central), "Shape1");
    Shape1->setFixedSize(6, 16);
    Shape1->setAutoFillBackground(true);

    grid->addWidget(Panel4, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(TCPPort0, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(LinkMode, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(TCPPort1, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(ComboBox2, 3, 1);
    grid->addWidget(CheckBox1, 4, 0);
    grid->addWidget(BitBtn1, 4, 1);
    grid->addWidget(Shape1, 4, 2);

    Panel2 = named(new QWidget(central), "Panel2");
    auto *row = new QHBoxLayout(Panel2);
    Label3 = named(new QLabel(Panel2), "Label3");
    Edit2 = named(new QLineEdit(QStringLiteral("C:\\Taverlin.vn6"), Panel2), "Edit2");
    Edit2->setReadOnly(true);
    BitBtn2 = named(new QPushButton(QStringLiteral("..."), Panel2), "BitBtn2");
    BitBtn2->setToolTip(QStringLiteral("装入目标文件"));
    row->addWidget(Label3);
    row->addWidget(Edit2);
    row->addWidget(BitBtn2);
    Panel2->hide();

    ProgressBar1 = named(new QProgressBar(central), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto *column = new QVBoxLayout(central);
    column->addLayout(grid);
    column->addWidget(Panel2);
    column->addWidget(ProgressBar1);
    setCentralWidget(central);

    auto *bar = named(new QStatusBar(this), "StatusBar1");
    for (int panel = 0; panel < 2; ++panel) {
        statusPanels_[panel] = new QLabel(bar);
        statusPanels_[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
    }
    // The clock panel holds the longest date and time in this font; the status panel breaks a
    // long text into lines, and the window grows to show them, rather than cut either. Sized
    // before they join the bar, so that the bar's least width, which the window takes, holds both.
    statusPanels_[0]->setMinimumWidth(268);
    // With word wrap the label's height depends on its width, which is what fitStatus asks it for.
    statusPanels_[0]->setWordWrap(true);
    // One line of either language keeps the window at one height.
    statusPanels_[0]->setMinimumHeight(platform::lineHeight(statusPanels_[0]->font(), platform::kBothScriptsLine));
    statusPanels_[1]->setMinimumWidth(statusPanels_[1]->fontMetrics().horizontalAdvance(widestClockText()) + 8);
    for (int panel = 0; panel < 2; ++panel)
        bar->addWidget(statusPanels_[panel], panel == 0 ? 1 : 0);
    setStatusBar(bar);

    for (QLineEdit *port : {TCPPort0, TCPPort1})
        port->installEventFilter(this);
    // Connected only after the boxes are filled, so the defaults above call no handler. Later
    // changes made by FormCreate and refill do.
    connect(LinkMode, &QComboBox::currentIndexChanged, this, [this] { LinkModeChange(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { LinkModeChange(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TMainForm::buildMenu()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    N1 = named(PopupMenu1->addAction(QString()), "N1");
    N1->setShortcut(Qt::Key_F2);
    N3 = named(PopupMenu1->addAction(QString()), "N3");
    N3->setShortcut(Qt::Key_F1);
    IP1 = named(PopupMenu1->addAction(QString()), "IP1");
    N5 = named(PopupMenu1->addAction(QString()), "N5");
    WIN101 = named(PopupMenu1->addAction(QStringLiteral("WIN10 驱动安装帮助 (&W)")), "WIN101");
    L1 = named(PopupMenu1->addMenu(QString()), "L1");
    C1 = named(L1->addAction(QString()), "C1");
    EnglishE1 = named(L1->addAction(QStringLiteral("English(&E)")), "EnglishE1");
    C1->setCheckable(true);
    EnglishE1->setCheckable(true);
    C1->setChecked(true);
    // The shortcuts work without opening the menu.
    addActions({N1, N3});
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in this window's coordinates, while popup() takes screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    connect(N1, &QAction::triggered, this, [this] { Panel2->show(); });
    connect(N3, &QAction::triggered, this, [this] {
        // Before any search the log is empty; the window then shows the system's report as it is.
        if (TCP_set->logText().isEmpty()) {
            showAdapterReport();
            return;
        }
        placeUnder(TCP_set);
        TCP_set->show();
    });
    connect(IP1, &QAction::triggered, this, [this] {
        placeUnder(TCP_set);
        TCP_set->show();
        // A second set-up would kill the running tool and tell its failure twice.
        if (adapterSearch_->settingUp()) {
            showStatus(adapterSearch_->settingUpText());
            return;
        }
        // The earlier set-up is forgotten before Timer5 starts the search again. If Timer5 is
        // already running, start() begins its 500 ms anew.
        adapterSearch_->forgetSetUp();
        Timer5->start();
    });
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    connect(WIN101, &QAction::triggered, this, [this] { Win10DrHELP->exec(); });
    // A click has already flipped the mark of the entry itself, so choosing the language in use
    // would clear it; C1Click sets both marks again. It hangs on triggered, which setChecked does
    // not send, so it cannot call itself.
    connect(C1, &QAction::triggered, this, [this] { C1Click(false); });
    connect(EnglishE1, &QAction::triggered, this, [this] { C1Click(true); });
}

// The timers not started here wait for an event: Timer2 for FormShow, Timer3 for the reader's
// request to close. Both repeat by nature and are stopped in their own handlers.
void TMainForm::buildTimers()
{
    Timer1 = makeTimer(this, "Timer1", 1000, true);
    Timer2 = makeTimer(this, "Timer2", 500, false);
    Timer3 = makeTimer(this, "Timer3", 500, false);
    Timer4 = makeTimer(this, "Timer4", 100, false);
    Timer5 = makeTimer(this, "Timer5", 500, true);
    progressPace_ = named(new QTimer(this), "ProgressPace");
    progressPace_->setSingleShot(true);
    progressPace_->setInterval(40);   // 25 a second
    // A single-shot timer is inactive by the time this runs, so paceProgress draws the newest
    // position and starts the next pace. When nothing new came in, the chain ends here.
    connect(progressPace_, &QTimer::timeout, this, [this] {
        if (ProgressBar1->value() != pacedPosition_)
            paceProgress(pacedPosition_);
    });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
}

void TMainForm::FormCreate()
{
    // Wide enough for the status text's least width beside the whole clock, or the clock would
    // run past the window's edge and over the text's end.
    setFixedSize(sizeHint().expandedTo(statusBar()->minimumSizeHint()).expandedTo(QSize(400, 0)));
    // The base for fitStatus, which does nothing while this is 0. It has to be taken while the
    // status holds a single line.
    fixedHeight_ = height();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move((screen->geometry().width() - width()) / 2, 150);
    // The precision of 2 keeps the second number at two digits: 5 and 75 give "5.75", and 5 and 7
    // would give "5.07".
    setWindowTitle(QStringLiteral("Morvane V") + QString::asprintf("%d.%.2d", 5, 75));
    const SettingsAtStart settings = readSettings();
    // This branch reads createFailure, so readSettings has to fill it whenever it reports
    // CreateFailed. The controls then keep the values from buildControls.
    if (settings.key == KeyState::CreateFailed) {
        // Which file and why, or a read-only or full root could not be told from any other fault.
        platform::messageBox(this, QStringLiteral("Registry"),
                             QStringLiteral("CreateKey Fail!\n") + platform::writeFailureText(*settings.createFailure, chinese()),
                             platform::MsgIcon::Warning, {platform::MsgButton::Ok}, platform::MsgButton::Ok);
        return;
    }
    // The built-in address makes room, so that the stored one becomes the first entry.
    if (settings.key == KeyState::Read)
        ComboBox1->clear();
    // Each value is optional; one that is absent leaves the control's default in place.
    const StoredSettings &v = settings.values;
    if (v.ip)
        ComboBox1->addItem(*v.ip);
    // With two entries only 0 and 1 pass. A stored 2 or -1 is ignored, as an index outside the
    // list would leave the box with no choice at all.
    if (v.linkMode && *v.linkMode >= 0 && *v.linkMode < LinkMode->count())
        LinkMode->setCurrentIndex(*v.linkMode);
    if (v.runUpdating)
        state_.RUN_Updating = *v.runUpdating;
    if (v.fileName)
        Edit2->setText(*v.fileName);
    if (v.tcpPort0)
        TCPPort0->setText(*v.tcpPort0);
    if (v.tcpPort1)
        TCPPort1->setText(*v.tcpPort1);
    if (v.english)
        EnglishE1->setChecked(*v.english);
    // Derived from the other mark, so that exactly one language is checked.
    C1->setChecked(!EnglishE1->isChecked());
    ComboBox1->addItems({QStringLiteral("222.222.222.222"), QStringLiteral("192.168.1.231"), QStringLiteral("Localhost")});
    ComboBox1->setCurrentIndex(0);
    state_.ConnectFailures = 0;
    state_.TcpLinkMade = false;
    TCP_set->AdapterNamePrefix.clear();
    LinkModeChange();
    Timer1Timer();
    // RUN_Updating must end as YES or NO and agree with the box. setChecked sends toggled only on
    // a change, so an unchanged box needs the direct call. With nothing stored, the text is empty
    // and the box checked: wanted is false, setChecked(false) sends toggled, and CheckBox1Click
    // writes NO. With YES stored, the box already agrees and the direct call writes YES.
    const bool wanted = state_.RUN_Updating == QStringLiteral("YES");
    if (CheckBox1->isChecked() == wanted)
        CheckBox1Click();
    CheckBox1->setChecked(wanted);
}

// Also called by C1Click, so it has to bear being run again while the window is in sight. The
// automatic press needs both a 192.168. address and the checked box; Timer2 delays it by 500 ms,
// which lets the window appear before a connection blocks it.
void TMainForm::FormShow()
{
    applyTexts();
    platform::useQtTranslations(chinese() ? platform::QtTextLanguage::Chinese : platform::QtTextLanguage::English);
    if (ComboBox1->currentText().contains(QStringLiteral("192.168.")) && CheckBox1->isChecked())
        Timer2->start();
}

// Goes by chinese(), so the language marks must be set before the call. WIN101 and EnglishE1 keep
// the one text buildMenu gave them in either language.
void TMainForm::applyTexts()
{
    // A panel found but not opened stays in sight, in the language just chosen.
    showStatus(USB_HIDFrm->openFailureText().value_or(say(QStringLiteral(" 就绪"), QStringLiteral(" Ready "))));
    Label1->setText(say(QStringLiteral("远程路由器转发起始端口号:"), QStringLiteral("Remote router start port:")));
    CheckBox1->setText(say(QStringLiteral("下次起动自动下载"), QStringLiteral("Auto download")));
    BitBtn1->setText(say(QStringLiteral("下载"), QStringLiteral("Down.")));
    Label3->setText(say(QStringLiteral("文件名:"), QStringLiteral("Filename:")));
    Panel4->setText(say(QStringLiteral("OP人机地址:"), QStringLiteral("OP HMI IP:")));
    Label2->setText(say(QStringLiteral("OP人机位置:"), QStringLiteral("OP HMI LR:")));
    Label4->setText(say(QStringLiteral("OP时间同步:"), QStringLiteral("OP TIM Up:")));
    refill(LinkMode, say(QStringLiteral("本地"), QStringLiteral("Local ")), say(QStringLiteral("远程"), QStringLiteral("Remote ")));
    refill(ComboBox2, say(QStringLiteral("否"), QStringLiteral("No")), say(QStringLiteral("是"), QStringLiteral("Yes ")));
    N1->setText(say(QStringLiteral("选择目标文件(&H)"), QStringLiteral("Select target file (&H)")));
    N3->setText(say(QStringLiteral("查看网卡信息(&P)"), QStringLiteral("Network card information(&P)")));
    IP1->setText(say(QStringLiteral("自动设置网卡IP(&S)"), QStringLiteral("Set network card IP (&S)")));
    N5->setText(say(QStringLiteral("打开网络连接(&O)"), QStringLiteral("Open network connection(&O)")));
    L1->setTitle(say(QStringLiteral("语言选择(&L)"), QStringLiteral("Language selection(&L)")));
    C1->setText(say(QStringLiteral("中文(&C)"), QStringLiteral("Chinese(&C)")));
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. They must not run FormShow, which could start another download.
void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The settings are collected first, while the window's controls still hold them.
    FormClose();
    // The network card and driver help windows close with the program.
    QApplication::closeAllWindows();
    event->accept();
}

// The values go in by position, so their order has to match the fields of the type writeSettings
// takes. The address is the box's current text, so one typed by hand is kept as well as one from
// the list.
void TMainForm::FormClose()
{
    writeSettings({ComboBox1->currentText(), LinkMode->currentIndex(), state_.RUN_Updating, Edit2->text(),
                   TCPPort0->text(), TCPPort1->text(), EnglishE1->isChecked()});
}

// Returning true swallows the key. Keys that carry no text, such as the arrows, pass through. A
// field can still be emptied, so BitBtn1Click has to handle a port that is no number.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The port fields take only the digits and backspace; every other key is dropped.
    if ((watched == TCPPort0 || watched == TCPPort1) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        const bool allowed = digit || key->key() == Qt::Key_Backspace || text.isEmpty();
        return !allowed;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Only index 1 counts as remote, so the -1 that refill passes through is treated as local until
// the choice is back.
void TMainForm::LinkModeChange()
{
    const bool remote = LinkMode->currentIndex() == 1;
    // The list's type is spelled out because a label and line edits share no type the compiler
    // would deduce by itself.
    for (QWidget *widget : std::initializer_list<QWidget *>{Label1, TCPPort0, TCPPort1})
        widget->setEnabled(remote);
}

// YES is the exact text FormCreate compares with at the next start; any other text there counts as
// no.
void TMainForm::CheckBox1Click()
{
    state_.RUN_Updating = CheckBox1->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO");
}

// A cancelled dialog returns an empty name, and the earlier path stays.
void TMainForm::BitBtn2Click()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("vn6 (*.vn6);;All (*.*)"));
    if (!chosen.isEmpty())
        Edit2->setText(chosen);
}

// Both marks are set before FormShow, because the texts it writes depend on them.
void TMainForm::C1Click(bool english)
{
    EnglishE1->setChecked(english);
    C1->setChecked(!english);
    FormShow();
}

// Tries three things in turn: the HID window when such a panel is present, then the system's
// network connections, and the adapter report when those cannot be opened.
void TMainForm::N5Click()
{
    if (USB_HIDFrm->HidPanelPresent) {
        placeUnder(USB_HIDFrm);
        USB_HIDFrm->show();
        return;
    }
    if (platform::openNetworkConnections())
        return;
    showStatus(say(QStringLiteral(" 无法打开网络连接，显示网卡信息"), QStringLiteral(" Cannot open network connections, showing network card information")));
    showAdapterReport();
}

void TMainForm::showAdapterReport()
{
    TCP_set->setLogText(platform::adapterReport());
    placeUnder(TCP_set);
    TCP_set->show();
    // show() alone does not bring a window forward that is already visible.
    TCP_set->raise();
}

// Stopped before the click, or the repeating timer would press again. click() does nothing while
// the button is disabled, so a running download is not disturbed.
void TMainForm::Timer2Timer()
{
    Timer2->stop();
    BitBtn1->click();
}

// close() goes through closeEvent, so the settings are saved on this way out too.
void TMainForm::Timer3Timer()
{
    Timer3->stop();
    close();
}

// Any number but 0 means the clock panel, which keeps the index inside the array.
QString TMainForm::statusText(int panel) const { return statusPanels_[panel == 0 ? 0 : 1]->text(); }

void TMainForm::showStatus(const QString &text)
{
    statusPanels_[0]->setText(text);
    fitStatus();
}

// Works from the one-line height rather than the present one, so repeated calls do not add up and
// a short text shrinks the window back. With a base of 200, a line of 20 and a text that needs 60,
// the height becomes 200 + 60 - 20 = 240.
void TMainForm::fitStatus()
{
    if (fixedHeight_ == 0)
        return;
    QLabel *label = statusPanels_[0];
    // Before the window is laid out the panel has no width of its own yet: what the window
    // leaves beside the clock.
    const int width = label->isVisible() ? label->width()
                                         : std::max(label->minimumWidth(), this->width() - statusPanels_[1]->minimumWidth() - 40);
    const int oneLine = label->minimumHeight();
    // This is a height in pixels, not a count; the lower bound keeps an empty or short text at one
    // line.
    const int lines = std::max(oneLine, label->heightForWidth(width));
    setFixedHeight(fixedHeight_ + lines - oneLine);
}

// Digits may differ in width in a proportional font, so the widest one stands in for each digit.
// If that is 0, the result is " 0000/00/00  00:00:00"; arg() fills every %2 with the same pair.
QString widestClockText()
{
    QChar widest = QLatin1Char('0');
    const QFontMetrics metrics{QFont()};
    for (char digit = '0'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    // " yyyy/MM/dd  HH:mm:ss", the longest Timer1 writes.
    return QStringLiteral(" %1/%2/%2  %2:%2:%2").arg(QString(4, widest), QString(2, widest));
}

bool TMainForm::chinese() const { return C1->isChecked(); }

void TMainForm::setDownloadEnabled(bool enabled) { BitBtn1->setEnabled(enabled); }

bool TMainForm::downloadEnabled() const { return BitBtn1->isEnabled(); }

// Numbers run from 1 to 5 as in the timers' names; any other number gives null.
QTimer *TMainForm::timer(int number) const
{
    QTimer *const timers[] = {Timer1, Timer2, Timer3, Timer4, Timer5};
    return number >= 1 && number <= 5 ? timers[number - 1] : nullptr;
}

QString TMainForm::archivePath() const { return Edit2->text(); }

bool TMainForm::timeSyncWanted() const { return ComboBox2->currentIndex() == 1; }

bool TMainForm::autoDownload() const { return CheckBox1->isChecked(); }

// bottom() is the last row inside the frame, so + 1 is the first row below it and + 2 the gap. A
// frame at 150 with a height of 200 has its bottom at 349, and the window goes to 352.
void TMainForm::placeUnder(QWidget *window) const
{
    const QRect frame = frameGeometry();
    window->move(frame.left(), frame.bottom() + 1 + 2);
    window->resize(frame.width(), window->height());
}

} // namespace morvane

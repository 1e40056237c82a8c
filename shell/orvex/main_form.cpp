#include "shell/orvex/main_form.h"

#include "outside/opsound/opsound.h"
#include "platform/access_database.h"
#include "platform/event_wait.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "records/db_backup/db_backup.h"
#include "screen_runtime/screen_window/drawing_options.h"
#include "shell/helpers/clear_folder.h"
#include "shell/orvex/about_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "shell/orvex/main_form_periodic.h"
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/picture_library.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/retained_registers.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/user_tab_form.h"
#include "shell/registers/retained_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QLoggingCategory>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include <sys/stat.h>

namespace orvex {

namespace {

Q_LOGGING_CATEGORY(archiveLog, "orvex.archive", QtWarningMsg)

const QString kZemlorKey = QStringLiteral("Software\\Zemlor");
const QString kRunKey = QStringLiteral("Orvex");

QAction *checkable(QMenu *menu, const char *name, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// The run folder holds the unpacked project: nobody but this user may read it.
void makePrivateFolder(const QString &path)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    Timer1.setObjectName(QStringLiteral("Timer1"));
    // A child, so that a test can wait for the start to have happened before it changes the mode.
    Timer1.setParent(this);
    Timer1.setInterval(50);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer500ms.setObjectName(QStringLiteral("Timer500ms"));
    Timer500ms.setInterval(500);
    connect(&Timer500ms, &QTimer::timeout, this, &TMainForm::Timer500msTimer);
    ExtendSendDly.setObjectName(QStringLiteral("ExtendSendDly"));
    ExtendSendDly.setInterval(2000);
    ExtendSendDly.setSingleShot(true);
    connect(&ExtendSendDly, &QTimer::timeout, this, &TMainForm::ExtendSendDlyTimer);
    setUpPeriodicWork();
    FormCreate();
    link_ = std::make_unique<MainFormLink>(*this);
    watchFrameEvents();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildMenus()
{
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
    addAction(events);
    connect(events, &QAction::triggered, this, [] { forms().OccurrenceFrm->show(); });

    QMenu *settingsMenu = mainMenus_[3];
    N11 = checkable(settingsMenu, "N11", QStringLiteral("开机自动运行(&S)"), false);
    S1 = checkable(settingsMenu, "S1", QStringLiteral("退出自动关机(&E)"), false);
    FullShow = checkable(settingsMenu, "FullShow", QStringLiteral("满屏显示(&F)"), true);
    F6 = checkable(settingsMenu, "F6", QStringLiteral("字体优化(&F)"), true);
    connect(F6, &QAction::toggled, this, [](bool checked) { drawingOptions().FontOptimised = checked; });
    SoftKey = checkable(settingsMenu, "SoftKey", QStringLiteral("软键盘(&K)"), false);
    PrintManage = checkable(settingsMenu, "PrintManage", QStringLiteral("画面打印处理(&P)"), false);
    QMenu *viewMenu = mainMenus_[1];
    T1 = checkable(viewMenu, "T1", QStringLiteral("标准按钮(&C)"), true);
    N8 = checkable(viewMenu, "N8", QStringLiteral("地址栏(&A)"), true);
    N23 = checkable(viewMenu, "N23", QStringLiteral("辅助按键(&K)"), true);
    connect(N23, &QAction::triggered, this, [](bool checked) { ShowSimulatedKeyPad(checked); });
    W2 = checkable(viewMenu, "W2", QStringLiteral("字体优化(&F)"), true);
    QMenu *language = settingsMenu->addMenu(QStringLiteral("Language"));
    Chinese1 = checkable(language, "Chinese1", QStringLiteral("Chinese"), false);
    English1 = checkable(language, "English1", QStringLiteral("English"), true);
    connectLanguageItems();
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
    for (int i = 1; i <= 8; ++i) {
        ComPort1->addItem(QStringLiteral("COM%1").arg(i));
        ComPort2->addItem(QStringLiteral("COM%1").arg(i));
    }
    ComboBox1 = new QComboBox(ToolBar1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(160);
    TCPPort = new QLineEdit(QStringLiteral("50000"), ToolBar1);
    TCPPort->setObjectName(QStringLiteral("TCPPort"));
    TCPPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TCPPort));
    TCPPort->setMaximumWidth(70);
    GoToNew = new QPushButton(QStringLiteral("连接"), ToolBar1);
    GoToNew->setObjectName(QStringLiteral("GoToNew"));
    connect(GoToNew, &QPushButton::clicked, this, &TMainForm::GoToNewClick);
    ToolBar1->addWidget(ComPort1);
    ToolBar1->addWidget(ComPort2);
    ToolBar1->addWidget(ComboBox1);
    ToolBar1->addWidget(TCPPort);
    ToolBar1->addWidget(GoToNew);
    ToolBar1->setVisible(false);

    // The standard bar has a row of its own: beside the address bar its English commands would
    // not fit a 1280-pixel screen.
    addToolBarBreak();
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
    pStatus2->setAutoFillBackground(true);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setMaximumWidth(160);
    statusBar()->addWidget(pStatus1, 1);
    statusBar()->addPermanentWidget(Gauge1);
    statusBar()->addPermanentWidget(pStatus2);
    statusBar()->addPermanentWidget(Label2);
    // A click on the event indicator or its label shows the recent events.
    pStatus2->installEventFilter(this);
    Label2->installEventFilter(this);
    statusBar()->setVisible(false);
}

void TMainForm::FormCreate()
{
    Globals &g = globals();
    g.receiverIdle = true;
    g.forcedClose = false;
    g.startMode = 1;
    g.currentAccessLevel = 255;
    setWindowTitle(QStringLiteral("Zemlor For NET V5.75"));
    settings_ = withDefaultCaptions(settings_);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ScreenArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(7, 7, 7, 7);
    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(800, 600);
    // Visible only while a project is shown: the close handler saves the retained registers then.
    Panel1->setVisible(false);
    layout->addWidget(Panel1, 0, Qt::AlignCenter);
    ScrollBox2 = new QScrollArea(central);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setToolTip(QStringLiteral("双击强制退出程序"));
    WaitLabel = new QLabel(QStringLiteral(" Please Wait..."), ScrollBox2);
    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    ScrollBox2->setWidget(WaitLabel);
    ScrollBox2->setVisible(false);
    ScrollBox2->viewport()->installEventFilter(this);
    WaitLabel->installEventFilter(this);
    layout->addWidget(ScrollBox2);
    setCentralWidget(central);

    Panel8 = new QFrame(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    VolumeAdj = new QSlider(Qt::Horizontal, Panel8);
    VolumeAdj->setObjectName(QStringLiteral("VolumeAdj"));
    VolumeAdj->setRange(0, 10);
    VolumeAdj->setValue(10);
    Panel8->setVisible(false);

    buildMenus();
    buildToolBars();
    buildPrintCommands();
    buildUserCommands();
    buildCommands();
    buildVolumePanel();
    buildStatusBar();
    buildClock();
    // "Current" for a settings file without Backdrop: the colour the window has.
    const QColor window = palette().color(QPalette::Window);
    backdrop_ = window.red() | (window.green() << 8) | (window.blue() << 16);

    resize(Panel1->width() + 14, Panel1->height() + 14);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred and 100 pixels higher, but never with the title bar above the screen.
        move(area.x() + (area.width() - width()) / 2,
             std::max(area.y(), area.y() + (area.height() - height()) / 2 - 100));
    }

    Image2 = QImage(166, 24, QImage::Format_RGB32);
    Image2.fill(Qt::white);
    {
        QPainter painter(&Image2);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 165, 23);
        painter.drawText(5, 5 + painter.fontMetrics().ascent(), QStringLiteral("No graph number in the graphic library!"));
    }

    g.voiceDeviceCount = outside::SmartRead_GetVoiceDeviceNum();
    RegRunKey();
    readZemlorKey();
    if (g.chineseUI)
        checkChineseFonts();
}

void TMainForm::RegRunKey()
{
    N11->setChecked(platform::autostartCommand(kRunKey).has_value());
}

void TMainForm::readZemlorKey()
{
    Globals &g = globals();
    using platform::Hive;
    using platform::RegistryKey;
    if (RegistryKey::exists(Hive::LocalMachine, kZemlorKey)) {
        auto key = RegistryKey::open(Hive::LocalMachine, kZemlorKey, RegistryKey::Create::No);
        if (!key)
            return;
        key->writeString(QStringLiteral("ApplicationPath"), platform::programFolder());
        // A missing Flag ends the reading, so Chinese then keeps its default.
        const auto flag = key->readInteger(QStringLiteral("Flag"));
        if (!flag)
            return;
        g.startMode = *flag;
        (void)key->readString(QStringLiteral("FilePath"));
        if (const auto chinese = key->readBool(QStringLiteral("Chinese")))
            g.chineseUI = *chinese;
        // Only 0..2 have a start of their own; anything else would leave a blank window. The
        // recent events window does not exist yet: the start timer reports the value.
        if (g.startMode < 0 || g.startMode > 2) {
            unknownStartFlag_ = g.startMode;
            g.startMode = static_cast<int32_t>(StartMode::Panel);
        }
        return;
    }
    if (!RegistryKey::open(Hive::LocalMachine, kZemlorKey, RegistryKey::Create::IfMissing))
        platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("Failed to create registration information!"),
                              platform::MsgIcon::Warning);
}

void TMainForm::checkChineseFonts()
{
    const QStringList families = QFontDatabase::families();
    const bool both = families.contains(QStringLiteral("方正大黑简体")) && families.contains(QStringLiteral("方正水柱简体"));
    if (!both)
        platform::shellOpen(platform::programFolder() + QStringLiteral("library/font_add.vbs"));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::collectSettings()
{
    settings_.comPort1 = ComPort1->currentIndex();
    settings_.comPort2 = ComPort2->currentIndex();
    settings_.linkHost = ComboBox1->currentText();
    settings_.tcpPort = TCPPort->text();
    settings_.fullShow = FullShow->isChecked();
    settings_.fontOptimize = F6->isChecked();
    settings_.volume = VolumeAdj->value();
    settings_.standardBar = T1->isChecked();
    settings_.addressBar = N8->isChecked();
    settings_.assistant = N23->isChecked();
    settings_.exitWindows = S1->isChecked();
    settings_.softKey = SoftKey->isChecked();
    settings_.printManage = PrintManage->isChecked();
    if (forms().SimulateKerFrm != nullptr)
        simulateKerTag_ = forms().SimulateKerFrm->Tag();
    settings_.simulateKer = simulateKerTag_;
    settings_.backdrop = backdrop_;
}

void TMainForm::applySettings()
{
    ComPort1->setCurrentIndex(std::clamp(settings_.comPort1, 0, 7));
    ComPort2->setCurrentIndex(std::clamp(settings_.comPort2, 0, 7));
    ComboBox1->setEditText(settings_.linkHost);
    TCPPort->setText(settings_.tcpPort);
    FullShow->setChecked(settings_.fullShow);
    F6->setChecked(settings_.fontOptimize);
    VolumeAdj->setValue(std::clamp(settings_.volume, 0, 10));
    T1->setChecked(settings_.standardBar);
    N8->setChecked(settings_.addressBar);
    N23->setChecked(settings_.assistant);
    S1->setChecked(settings_.exitWindows);
    SoftKey->setChecked(settings_.softKey);
    PrintManage->setChecked(settings_.printManage);
    simulateKerTag_ = settings_.simulateKer;
    if (forms().SimulateKerFrm != nullptr)
        forms().SimulateKerFrm->setTag(simulateKerTag_);
    setBackdrop(settings_.backdrop);
}

void TMainForm::FormShow()
{
    Globals &g = globals();
    g.systemFolder = platform::systemFolder();
    g.runFolder = g.systemFolder + QStringLiteral("/Zemlor/Run") + forms().ZemDebugAboutFrm->windowTitle();
    makePrivateFolder(g.systemFolder + QStringLiteral("/Zemlor"));
    makePrivateFolder(g.runFolder);
    if (!shell::ClearFolder(g.runFolder.toStdString(), 1, platform::machineRoot().toStdString()))
        addRecentEvent(uiText(QStringLiteral("运行目录未能清空: ") + g.runFolder,
                              QStringLiteral("Run folder could not be emptied: ") + g.runFolder));
    // A client's records would be lost with the run folder, which every start, connect and exit
    // empties: they get a folder of their own per copy that nothing empties.
    g.dataFolder = g.mode() == StartMode::Client
                       ? g.systemFolder + QStringLiteral("/Zemlor/Data") + forms().ZemDebugAboutFrm->windowTitle() + QLatin1Char('/')
                       : platform::programFolder() + QStringLiteral("RunDat/");
    if (g.mode() == StartMode::Client)
        makePrivateFolder(g.dataFolder);
    // A backup or restore cut short by a kill left its copy behind; at 3 MB a record file such
    // copies would pile up on the disk.
    for (const auto &left : records::removeLeftoverCopies(QFile::encodeName(g.dataFolder).toStdString()))
        addRecentEvent(uiText(QStringLiteral("已删除未完成的数据库副本: "), QStringLiteral("Unfinished database copy removed: ")) +
                       QFile::decodeName(left.c_str()));

    collectSettings();
    const platform::IniFile ini(orvexIniPath());
    if (ini.fileExists())
        readOrvexIni(ini, settings_);
    else
        applyNoFileDefaults(settings_);
    applySettings();
    forms().ZemDebugAboutFrm->setAppInfo(settings_.email.isEmpty() ? QStringLiteral("support@zemlor.example") : settings_.email,
                                         settings_.homePage.isEmpty() ? QStringLiteral("https://zemlor.example") : settings_.homePage,
                                         settings_.auxMark, settings_.company);

    VolumeAdj->setProperty("Tag", 1);
    const bool remote = settings_.runModel == 1;
    TCPPort->setEnabled(remote);
    ComPort1->setEnabled(!remote);
    ComPort2->setEnabled(!remote);
    W2->setChecked(F6->isChecked());

    g.libraryPictures = loadLibraryPictures(platform::programFolder() + QStringLiteral("Vostrel.Dat"));

    Chinese1->setChecked(g.chineseUI);
    English1->setChecked(!g.chineseUI);
    Button1Click(nullptr);
    GoToNew->setFixedWidth(g.chineseUI ? 67 : 91);
    GoToNew->setText(uiText(QStringLiteral("连接"), QStringLiteral("Connect")));

    Timer500ms.start();
    updateEventIndicator();
    Timer1.start();
}

void TMainForm::Timer1Timer()
{
    Timer1.stop();
    awaitUserData();
    Globals &g = globals();
    if (unknownStartFlag_) {
        addRecentEvent(uiText(QStringLiteral("未知的启动模式 Flag=%1，按面板模式启动"),
                              QStringLiteral("Unknown start mode Flag=%1: started in panel mode"))
                           .arg(*std::exchange(unknownStartFlag_, std::nullopt)));
    }
    switch (g.mode()) {
    case StartMode::Simulation:
        SimulateFileOpen();
        return;
    case StartMode::Panel:
    case StartMode::Client:
        Panel1->setVisible(false);
        if (g.mode() == StartMode::Client)
            ComboBox1->setFixedWidth(490);
        // Full-screen display covers the desktop's task bar as long as the window is shown; a
        // client keeps its sizeable border all the same.
        if (FullShow->isChecked() && g.mode() == StartMode::Panel)
            showFullScreen();
        else
            showMaximized();
        showCommandSurface();
        break;
    default:
        return;
    }
    loadHostsAndPasswordSwitch();
    if (N11->isChecked() || FullShow->isChecked())
        GoToNewClick();
}

void TMainForm::loadHostsAndPasswordSwitch()
{
    Globals &g = globals();
    QString error;
    userData_ = openUserData(&error);
    if (!userData_) {
        addRecentEvent(uiText(QStringLiteral("用户数据库打开失败: "), QStringLiteral("User database failed to open: ")) + error);
        return;
    }
    reloadHostBox(userData_->database());

    // A switch that cannot be read leaves password management on and nobody logged in.
    QSqlQuery passUN(userData_->database());
    if (passUN.exec(QStringLiteral("SELECT Fun FROM PassUN")) && passUN.next()) {
        g.passwordManagementOn = passUN.value(0).toInt() != 0;
        if (!g.passwordManagementOn)
            g.currentAccessLevel = 0;
        if (forms().UserTabFrm != nullptr)
            forms().UserTabFrm->showPasswordSwitch(g.passwordManagementOn);
    } else {
        g.passwordManagementOn = true;
        addRecentEvent(uiText(QStringLiteral("密码管理开关读取失败"), QStringLiteral("Password switch could not be read")));
    }
}

shell::SevenZipOwner TMainForm::sevenZipOwner()
{
    shell::SevenZipOwner owner;
    owner.progress = [this](uint64_t total, uint64_t done) { return SevenZipProgress(total, done); };
    owner.refusedMember = [](const QString &member, const QString &reason) {
        addRecentEvent(uiText(QStringLiteral("工程文件成员[ ") + member + QStringLiteral(" ]未解压: ") + reason,
                              QStringLiteral("Project member[ ") + member + QStringLiteral(" ]not unpacked: ") + reason));
    };
    owner.failure = [](const QString &reason) {
        addRecentEvent(uiText(QStringLiteral("工程解压失败: "), QStringLiteral("Project not unpacked: ")) + reason);
    };
    owner.log = [](const QString &line) { qCInfo(archiveLog).noquote() << line; };
    owner.limits = settings_.unpackLimits;
    return owner;
}

bool TMainForm::softKeyChecked() const { return SoftKey != nullptr && SoftKey->isChecked(); }
bool TMainForm::standardBarShown() const { return T1 != nullptr && T1->isChecked(); }
bool TMainForm::addressBarShown() const { return N8 != nullptr && N8->isChecked(); }

bool TMainForm::SevenZipProgress(uint64_t total, uint64_t done)
{
    // The gauge counts in int; large archives are shown at a coarser step.
    int shift = 0;
    while ((total >> shift) > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        ++shift;
    const auto maximum = static_cast<int>(total >> shift);
    Gauge1->setMaximum(maximum);
    Gauge1->setValue(static_cast<int>(std::min<uint64_t>(done >> shift, static_cast<uint64_t>(maximum))));
    Gauge1->repaint();
    return true;
}

void TMainForm::updateEventIndicator()
{
    oddTick_ = !oddTick_;
    const TOccurrenceFrm::Indicator indicator = forms().OccurrenceFrm->indicator(oddTick_);
    pStatus2->setText(indicator.text);
    QPalette palette = pStatus2->palette();
    palette.setColor(QPalette::Window, indicator.red ? QColor(Qt::red) : QColor(0x00, 0xFF, 0xFF));
    pStatus2->setPalette(palette);
    if (ScrollBox2->isVisible())
        WaitLabel->setStyleSheet(oddTick_ ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (closeAccepted_) {
        event->accept();
        return;
    }
    if (closing_ || !FormClose()) {
        event->ignore();
        return;
    }
    closeAccepted_ = true;
    event->accept();
    QCoreApplication::quit();
}

bool TMainForm::FormClose()
{
    Globals &g = globals();
    if (!g.forcedClose
        && !platform::askYesNo(this, QStringLiteral("Orvex"), uiText(QStringLiteral("是否退出程序 ？"), QStringLiteral("Exit or not ？"))))
        return false;
    closing_ = true;
    // The screen window goes and the link is closed before anything is saved, so that neither a
    // refresh nor a received block changes the registers while they are written.
    FreeScreenWindow();
    if (isFullScreen())
        showNormal();
    outside::SmartRead_Close();
    disconnectLink();

    collectSettings();
    platform::IniFile ini(orvexIniPath());
    writeOrvexIni(ini, settings_);
    if (!ini.save())
        addRecentEvent(uiText(QStringLiteral("Orvex.ini 无法写入"), QStringLiteral("Orvex.ini cannot be written")));

    if (!g.runFolder.isEmpty())
        shell::ClearFolder(g.runFolder.toStdString(), 1, platform::machineRoot().toStdString());
    platform::delayWithMessages(368);
    saveRetainedRegisters();

    waitForReceiver();

    if (S1->isChecked() && g.startMode > 0)
        platform::requestPowerOff();
    closing_ = false;
    return true;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (frameEventFilter(watched, event))
        return true;
    if ((watched == pStatus2 || watched == Label2) && event->type() == QEvent::MouseButtonPress) {
        forms().OccurrenceFrm->show();
        return true;
    }
    // A click on the waiting panel offers to stop waiting for the receiver thread.
    if ((watched == WaitLabel || watched == ScrollBox2->viewport()) && event->type() == QEvent::MouseButtonPress
        && platform::askYesNo(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("是否强制退出程序 ？"), QStringLiteral("Compulsory withdrawal procedure?")))) {
        globals().receiverIdle = true;
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::saveRetainedRegisters()
{
    // Client mode shows the remote server's registers, and without a shown project there is
    // nothing of ours to keep.
    if (globals().mode() == StartMode::Client || !Panel1->isVisibleTo(this))
        return;
    SaveRegisterDat(registers::kLink1Base, platform::programFolder() + QStringLiteral("Link1.Dat"));
    SaveRegisterDat(registers::kLink2Base, platform::programFolder() + QStringLiteral("Link2.Dat"));
}

void TMainForm::waitForReceiver()
{
    Globals &g = globals();
    if (g.receiverIdle)
        return;
    ScrollBox2->setVisible(true);
    while (!g.receiverIdle)
        platform::delayWithMessages(20);
    ScrollBox2->setVisible(false);
}

} // namespace orvex

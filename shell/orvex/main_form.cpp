// The main window's start: its construction, the registry keys, the folders and settings read at
// show time, the start timer's branches, and the clicks its own controls take.
#include "shell/orvex/main_form.h"

#include "outside/opsound/opsound.h"
#include "platform/access_database.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "records/db_backup/db_backup.h"
#include "shell/helpers/clear_folder.h"
#include "shell/orvex/about_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/main_form_periodic.h"
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/picture_library.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/user_tab_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>

namespace orvex {

namespace {

const QString kZemlorKey = QStringLiteral("Software\\Zemlor");
const QString kRunKey = QStringLiteral("Orvex");

// The run folder holds the unpacked project: nobody but this user may read it, and a link
// planted in its place is neither followed nor given the mode.
bool makePrivateFolder(const QString &path)
{
    return shell::MakePrivateFolder(QFile::encodeName(path).toStdString(), QFile::encodeName(platform::machineRoot()).toStdString());
}

// RunDat beside the program: a link planted in its place would have the databases and records
// written into its target. A missing one is made by the first record.
bool plainFolderOrMissing(const QString &path)
{
    const QFileInfo info(path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path);
    return (!info.exists() && !info.isSymLink()) || (info.isDir() && !info.isSymLink());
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
    link_ = std::make_unique<MainFormLink>(*this, static_cast<LinkSite &>(*this));
    watchFrameEvents();
}

TMainForm::~TMainForm() = default;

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

void TMainForm::FormShow()
{
    Globals &g = globals();
    g.systemFolder = platform::systemFolder();
    g.runFolder = g.systemFolder + QStringLiteral("/Zemlor/Run") + forms().ZemDebugAboutFrm->windowTitle();
    if (!makePrivateFolder(g.runFolder))
        addRecentEvent(uiText(QStringLiteral("运行目录是链接或无法创建: ") + g.runFolder,
                              QStringLiteral("Run folder is a link or could not be made: ") + g.runFolder));
    else if (!shell::ClearFolder(g.runFolder.toStdString(), 1, platform::machineRoot().toStdString()))
        addRecentEvent(uiText(QStringLiteral("运行目录未能清空: ") + g.runFolder,
                              QStringLiteral("Run folder could not be emptied: ") + g.runFolder));
    // A client's records would be lost with the run folder, which every start, connect and exit
    // empties: they get a folder of their own per copy that nothing empties.
    g.dataFolder = g.mode() == StartMode::Client
                       ? g.systemFolder + QStringLiteral("/Zemlor/Data") + forms().ZemDebugAboutFrm->windowTitle() + QLatin1Char('/')
                       : platform::programFolder() + QStringLiteral("RunDat/");
    if (g.mode() == StartMode::Client && !makePrivateFolder(g.dataFolder))
        addRecentEvent(uiText(QStringLiteral("数据目录是链接或无法创建: ") + g.dataFolder,
                              QStringLiteral("Data folder is a link or could not be made: ") + g.dataFolder));
    else if (g.mode() != StartMode::Client && !plainFolderOrMissing(g.dataFolder))
        addRecentEvent(uiText(QStringLiteral("数据目录是链接或不是目录, 不写入记录和数据库: ") + g.dataFolder,
                              QStringLiteral("Data folder is a link or no folder; no records or databases are written to it: ") +
                                  g.dataFolder));
    // A backup or restore cut short by a kill left its copy behind; at 3 MB a record file such
    // copies would pile up on the disk.
    for (const auto &left : records::removeLeftoverCopies(QFile::encodeName(g.dataFolder).toStdString()))
        addRecentEvent(uiText(QStringLiteral("已删除未完成的数据库副本: "), QStringLiteral("Unfinished database copy removed: ")) +
                       QFile::decodeName(left.c_str()));

    collectSettings();
    const platform::IniFile ini(orvexIniPath());
    if (ini.refused())
        addRecentEvent(uiText(QStringLiteral("设置文件不是普通文件 (链接、管道或设备), 未读取也不写入: "),
                              QStringLiteral("The settings file is no regular file (a link, FIFO or device); it is neither read nor written: ")) +
                       ini.path());
    if (ini.fileExists())
        readOrvexIni(ini, settings_);
    else
        applyNoFileDefaults(settings_);
    applySettings();
    // The task bar goes with full-screen display, asked for here, before the window is first
    // mapped, where every window manager takes it: asked for once the window is up, a manager
    // still taking it over (mutter) may drop it. The start timer asks again, to no effect.
    if (FullShow->isChecked() && g.mode() == StartMode::Panel)
        setWindowState(windowState() | Qt::WindowFullScreen);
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

} // namespace orvex

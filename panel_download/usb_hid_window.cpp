#include "panel_download/usb_hid_window.h"

#include "panel_download/main_window.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cerrno>

namespace morvane {

namespace {

// Attached and removed devices are noticed by looking at the list this often.
constexpr int kDeviceWatchInterval = 1000;
// A step of the download's waits lasts at least the first, and the second without a reply:
// eight steps a second, so that a file's acknowledgement wait of 8 x its watchdog seconds lasts
// about its watchdog seconds, and the mode wait outlasts the watchdog's 100 s.
constexpr auto kStepAtLeast = std::chrono::milliseconds(10);
constexpr auto kStepWithoutReply = std::chrono::milliseconds(125);
// Indicators drawn while a download goes are drawn at most this often: 25 times a second.
constexpr auto kPaintPace = std::chrono::milliseconds(40);

QStringList deviceKeys(const std::vector<platform::HidDeviceInfo> &devices)
{
    QStringList keys;
    for (const auto &device : devices)
        keys << device.path + QLatin1Char('|') + device.productString;
    return keys;
}

} // namespace

TUSB_HIDFrm::TUSB_HIDFrm(TMainForm *main) : QWidget(main, Qt::Window), main_(main)
{
    setObjectName(QStringLiteral("USB_HIDFrm"));
    setWindowTitle(QStringLiteral("HMI_Info"));
    DevListBox = new QListWidget(this);
    DevListBox->setObjectName(QStringLiteral("DevListBox"));
    DevListBox->hide();
    Memo1 = new QPlainTextEdit(QStringLiteral("HMI"), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    resize(400, 240);
    shared_.watchdogSeconds = &main_->state().WatchdogSeconds;
    shared_.downloadAborted = &main_->state().DownloadAborted;
    FormCreate();
    deviceWatch_.setInterval(kDeviceWatchInterval);
    connect(&deviceWatch_, &QTimer::timeout, this, [this] { watchDevices(); });
    deviceWatch_.start();
    resume_.setSingleShot(true);
    resume_.setTimerType(Qt::PreciseTimer);
    connect(&resume_, &QTimer::timeout, this, [this] { resumeDownload(); });
    HidCtlDeviceChange();
}

TUSB_HIDFrm::~TUSB_HIDFrm()
{
    // The program ends in the middle of a download: it ends where it waits, and nothing of the
    // project stays in the staging folder.
    if (download_ && !download_->done())
        updater_->clearStaging();
    download_.reset();
}

void TUSB_HIDFrm::FormCreate()
{
    HidPanelPresent = false;
    main_->state().DownloadAborted = false;
    shared_.HidReplyText.clear();
}

QString openFailureText(bool chinese, const QString &path, const platform::HidError &error)
{
    // Without the right to the node the fix is the udev rule the README installs.
    const bool denied = error.code == EACCES || error.code == EPERM;
    if (chinese)
        return QStringLiteral(" HMI USB设备 %1 无法打开: %2%3").arg(path, error.message,
                                                                  denied ? QStringLiteral("（请安装udev规则）") : QString());
    return QStringLiteral(" HMI USB device %1 cannot be opened: %2%3").arg(path, error.message,
                                                                         denied ? QStringLiteral(" (install the udev rule)") : QString());
}

std::optional<QString> TUSB_HIDFrm::openFailureText() const
{
    if (!HidOpenFailure)
        return std::nullopt;
    return morvane::openFailureText(main_->chinese(), HidOpenFailure->path, HidOpenFailure->error);
}

void TUSB_HIDFrm::watchDevices()
{
    // The device list is not rebuilt under a running download; the next look catches up.
    if (download_)
        return;
    // A panel unplugged and plugged in again between two looks lists as before, but its node is
    // a new one: the handle held is dead.
    if (deviceKeys(platform::enumerateHidDevices()) != lastDevices_ || (HidPanelDevice && HidPanelDevice->nodeReplaced()))
        HidCtlDeviceChange();
}

void TUSB_HIDFrm::openAgainIfStale()
{
    // The rule may have been installed, or the cable plugged in again, since the last look.
    if (HidOpenFailure || (HidPanelDevice && HidPanelDevice->nodeReplaced()))
        HidCtlDeviceChange();
}

void TUSB_HIDFrm::releaseDevices()
{
    delete notifier_;
    notifier_ = nullptr;
    HidPanelDevice.reset();
    DevListBox->clear();
}

void TUSB_HIDFrm::HidCtlDeviceChange()
{
    releaseDevices();
    const auto devices = platform::enumerateHidDevices();
    lastDevices_ = deviceKeys(devices);
    for (const auto &device : devices)
        DevListBox->addItem(device.productString);
    const auto panel = hid_download::findPanel(devices);
    HidPanelPresent = false;
    HidOpenFailure.reset();
    if (panel)
        selectPanel(devices[*panel]);
}

void TUSB_HIDFrm::selectPanel(const platform::HidDeviceInfo &device)
{
    auto opened = platform::HidDevice::open(device);
    if (!opened) {
        // The panel is there but cannot be used: say why in the status bar rather than let the
        // next Download quietly try TCP instead.
        const platform::HidError &error = opened.error();
        addLogLine(QStringLiteral("OPEN ERROR: %1: %2 (%3)").arg(device.path, error.message).arg(error.code, 0, 16));
        HidOpenFailure = OpenFailure{device.path, error};
        main_->showStatus(*openFailureText());
        return;
    }
    HidPanelDevice.emplace(std::move(*opened));
    notifier_ = new QSocketNotifier(HidPanelDevice->descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { HidDeviceData(); });
    HidPanelPresent = true;
    main_->state().DownloadAborted = false;
}

void TUSB_HIDFrm::HidDeviceData()
{
    for (int reports = 0; reports < 64 && HidPanelDevice; ++reports) {
        const auto report = HidPanelDevice->readReport();
        if (!report) {
            HidCtlDeviceDataError(report.error());
            return;
        }
        if (!*report)
            return;
        shared_.HidReplyReceived = true;
        shared_.HidReplyText = hid_download::replyText(**report);
        // The step waiting for it ends, from the timer: never inside this handler.
        if (stepWaitsForReply_) {
            stepWaitsForReply_ = false;
            resume_.start(std::max(std::chrono::milliseconds(0), kStepAtLeast - std::chrono::milliseconds(stepBegan_.elapsed())));
        }
        addLogLine(QStringLiteral("OK →") + QString::fromLatin1(shared_.HidReplyText.data(), static_cast<qsizetype>(shared_.HidReplyText.size())));
    }
}

void TUSB_HIDFrm::HidCtlDeviceDataError(const platform::HidError &error)
{
    addLogLine(QStringLiteral("READ ERROR: %1 (%2)").arg(error.message).arg(error.code, 0, 16));
    main_->state().DownloadAborted = true;
    // A device that failed keeps failing; its reports stop until it is attached again.
    if (notifier_)
        notifier_->setEnabled(false);
}

void TUSB_HIDFrm::HMI_N329xx_Updating()
{
    // Once the watchdog has enabled the button again, a second press must not start a download
    // beside the running one.
    if (download_ || !HidPanelPresent)
        return;
    hid_download::HidDownloadSetup setup;
    setup.timeSync = main_->timeSyncWanted() ? hid_download::TimeSync::Yes : hid_download::TimeSync::No;
    setup.autoDownload = main_->autoDownload();
    setup.chinese = main_->chinese();
    setup.archive = platform::windowsPath(main_->archivePath());
    setup.stagingFolder = platform::systemFolder() + QStringLiteral("/Zemlor/Run10");
    setup.machineRoot = platform::machineRoot();
    setup.clock = localTimeNow;
    hid_download::HidLink &link = *this;   // private bases: converted here, where they are reachable
    hid_download::HidWindow &window = *this;
    updater_ = std::make_unique<hid_download::HidUpdater>(link, window, shared_, std::move(setup));
    download_.emplace(updater_->HMI_N329xx_Updating());
    download_->start();
    if (download_->done())
        download_.reset();
}

bool TUSB_HIDFrm::wait(hid_download::Wait kind, std::chrono::milliseconds duration, std::coroutine_handle<> download)
{
    waiting_ = download;
    stepWaitsForReply_ = kind == hid_download::Wait::Step;
    if (stepWaitsForReply_) {
        stepBegan_.start();
        duration = kStepWithoutReply;
    }
    resume_.start(kind == hid_download::Wait::Event ? std::chrono::milliseconds(0) : duration);
    return false;
}

void TUSB_HIDFrm::resumeDownload()
{
    resume_.stop();
    stepWaitsForReply_ = false;
    if (const std::coroutine_handle<> download = std::exchange(waiting_, {}))
        download.resume();
    if (download_ && download_->done())
        download_.reset();
}

QString TUSB_HIDFrm::logText() const { return Memo1->toPlainText(); }

void TUSB_HIDFrm::status(const QString &text)
{
    main_->showStatus(text);
    main_->statusBar()->repaint();
}

void TUSB_HIDFrm::setProgress(int maximum, int position)
{
    main_->progressBar()->setRange(0, maximum);
    main_->progressBar()->setValue(position);
}

void TUSB_HIDFrm::setPosition(int position) { main_->progressBar()->setValue(position); }

void TUSB_HIDFrm::addLogLine(const QString &line) { Memo1->appendPlainText(line); }

void TUSB_HIDFrm::appendToLog(const QString &text) { Memo1->setPlainText(Memo1->toPlainText() + text); }

void TUSB_HIDFrm::clearLog() { Memo1->clear(); }

void TUSB_HIDFrm::toggleActivity()
{
    // A data report goes out every millisecond or so; the indicator blinks at a pace an eye
    // follows and costs no paint per report.
    if (activityPace_.isValid() && activityPace_.elapsed() < kPaintPace.count())
        return;
    activityPace_.start();
    activityOn_ = !activityOn_;
    QPalette palette = main_->activityShape()->palette();
    palette.setColor(QPalette::Window, activityOn_ ? palette.color(QPalette::ToolTipBase) : palette.color(QPalette::Button));
    main_->activityShape()->setPalette(palette);
}

void TUSB_HIDFrm::resetActivity()
{
    activityOn_ = false;
    QPalette palette = main_->activityShape()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    main_->activityShape()->setPalette(palette);
}

void TUSB_HIDFrm::enableDownload() { main_->setDownloadEnabled(true); }

void TUSB_HIDFrm::startCloseTimer() { main_->timer(3)->start(); }

void TUSB_HIDFrm::warning(const QString &caption, const QString &text)
{
    platform::showMessage(main_, caption, text, platform::MsgIcon::Warning);
}

bool TUSB_HIDFrm::unpackProgress(uint64_t total, uint64_t done)
{
    const bool finished = total == 0 || done >= total;
    if (!unpacking_ && finished)
        return true;
    if (!unpacking_) {
        unpacking_ = new QProgressDialog(main_->chinese() ? QStringLiteral("解压工程文件 。。。") : QStringLiteral("Unpacking the project ..."),
                                         QString(), 0, 1000, main_);
        unpacking_->setWindowTitle(QStringLiteral("Morvane"));
        unpacking_->setMinimumDuration(0);
        unpacking_->setAutoClose(false);
        unpacking_->show();
    }
    if (finished) {
        delete unpacking_;
        unpacking_ = nullptr;
        return true;
    }
    // Called for every block unpacked: the dialog is drawn when what it shows changes, at most
    // once a pace.
    const int permille = static_cast<int>(done * 1000 / total);
    if (permille == unpacking_->value() || (unpackPace_.isValid() && unpackPace_.elapsed() < kPaintPace.count()))
        return true;
    unpackPace_.start();
    unpacking_->setValue(permille);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

size_t TUSB_HIDFrm::outputReportLength() const { return HidPanelDevice ? HidPanelDevice->info().lengths.output : 0; }

std::optional<platform::HidError> TUSB_HIDFrm::write(std::span<const uint8_t> report)
{
    if (!HidPanelDevice)
        return platform::HidError{QStringLiteral("no panel"), 0x48F};
    return HidPanelDevice->write(report);
}

} // namespace morvane

// The Download command over TCP, the reader's window changes and the one-second watchdog.
#include "panel_download/main_window.h"

#include "panel_download/adapter_search.h"

#include "panel_download/download_window/download_target.h"
#include "panel_download/network_card_window.h"
#include "panel_download/runtime_image.h"
#include "panel_download/usb_hid_window.h"
#include "platform/code_page.h"
#include "platform/local_formats.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "shell/link_frames/file_announcement.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace morvane {

namespace {

using namespace std::chrono_literals;

// Connecting blocks the window; a panel that does not answer is given up after this long.
constexpr auto kConnectTimeout = 5000ms;

// The length is passed along, so the conversion does not stop at a zero byte.
QString text(const std::string &utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

} // namespace

// All fields come from one reading of the clock, so they cannot straddle a change of second or
// day. Qt counts Monday as 1 to Sunday as 7; the remainder by 7 turns Sunday into 0 and leaves
// Monday to Saturday at 1 to 6.
tcp_download::LocalTime localTimeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
            now.time().minute(), now.time().second(), now.date().dayOfWeek() % 7};
}

bool TMainForm::hidPanelPresent() const { return USB_HIDFrm->HidPanelPresent; }

void TMainForm::startHidDownload() { USB_HIDFrm->HMI_N329xx_Updating(); }

// Takes the first way that applies: a HID panel, otherwise TCP. On the TCP way it returns as soon
// as the reader runs; the rest of the download reaches the window through apply().
void TMainForm::BitBtn1Click()
{
    // While the address tool runs, a press is told what it waits for instead of starting a
    // connection beside it.
    if (adapterSearch_->settingUp()) {
        showStatus(adapterSearch_->settingUpText());
        return;
    }
    // The HID download waits in the window's loop: a press then (the watchdog has enabled the
    // button again) must leave it and its watchdog alone.
    if (USB_HIDFrm->downloading())
        return;
    adapterSearch_->forgetSetUp();
    // Must come before the two tests below, which read what the HID window knows about its panel.
    USB_HIDFrm->openAgainIfStale();
    if (hidPanelPresent()) {
        // The disabled button is what makes Timer1Timer count the watchdog down, so the button and
        // the seconds are set together, before the download starts.
        BitBtn1->setEnabled(false);
        state_.WatchdogSeconds = 10;
        startHidDownload();
        return;
    }
    // A HID panel that was found but could not be opened ends the command here, instead of trying
    // the network.
    if (const auto failure = USB_HIDFrm->openFailureText()) {
        showStatus(*failure);
        return;
    }
    // Read before connecting, so an unreadable file costs no connection. loadArchive has already
    // told the user why it failed.
    auto archive = loadArchive();
    if (!archive)
        return;
    setProgressNow(static_cast<int>(archive->size()), 0);
    const auto port = downloadPort(LinkMode->currentIndex() == 1 ? LinkMode::Remote : LinkMode::Local,
                                   TCPPort0->text(), TCPPort1->text());
    if (!port) {
        const QString caption = say(QStringLiteral("端口号设置错误"), QStringLiteral("Port number setting error"));
        if (port.error() == PortError::NotANumber) {
            // An emptied field is no sum above the limit: the box names what is wrong with it.
            platform::showMessage(this, caption,
                                  say(QStringLiteral("转发端口号和远程路由器转发起始端口号必须是数字 ！"),
                                      QStringLiteral("Forwarding port number and remote router start port must be numbers!")),
                                  platform::MsgIcon::Warning);
            // Sends the focus to the field at fault. With "12" and an empty start port, the first
            // parses and TCPPort1 gets the focus; when both are bad, TCPPort0 comes first.
            bool forwardingIsNumber = false;
            TCPPort0->text().toLongLong(&forwardingIsNumber);
            (forwardingIsNumber ? TCPPort1 : TCPPort0)->setFocus();
            return;
        }
        // For example, 50000 + 20000 = 70000 is refused here.
        platform::showMessage(this, caption,
                              say(QStringLiteral("远程路由器转发起始端口号 + 转发端口号大于 65535 ！"),
                                  QStringLiteral("Remote router port number + forwarding port number is greater than 65535!")),
                              platform::MsgIcon::Warning);
        TCPPort0->setFocus();
        return;
    }
    // The connection blocks the window for up to its time-out: the status says beforehand where
    // it goes, so that a first press is seen to do something.
    const QString target = QStringLiteral("%1:%2").arg(ComboBox1->currentText()).arg(*port);
    showStatus(say(QStringLiteral(" 正在查找终端 。。。"), QStringLiteral(" Searching terminal...")) + QLatin1Char(' ') + target);
    networkCardWindow()->log(say(QStringLiteral("正在连接 "), QStringLiteral("Connecting to ")) + target);
    // Painted at once, since connectPanel keeps the event loop from doing it.
    statusBar()->repaint();
    // Disabled only after the last check, so none of the returns above leaves it disabled.
    BitBtn1->setEnabled(false);
    state_.WatchdogSeconds = 10;
    // A value here means failure; an empty result is success.
    if (const auto failure = connectPanel(*port)) {
        connectFailed(*failure);
        return;
    }
    connectOutcome_.clear();
    // The panel answered, so the adapter search has nothing left to look for.
    Timer5->stop();
    startReader(std::move(*archive));
}

// Returns nothing only after the user has seen the reason. The file is closed when the local
// object goes.
std::optional<std::vector<uint8_t>> TMainForm::loadArchive()
{
    QFile file(platform::windowsPath(Edit2->text()));
    // The archive goes to the panel whole, from memory; a file past what any panel accepts is
    // refused before anything is read.
    if (!file.open(QIODevice::ReadOnly) || static_cast<uint64_t>(file.size()) > link_frames::kMaxAnnouncedFileSize) {
        // A size over the limit sets no file error, so NoError at this point means the file was
        // too large.
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : say(QStringLiteral("文件太大"), QStringLiteral("File too large"));
        platform::showMessage(this, QStringLiteral("Morvane"), reason + QStringLiteral(": ") + Edit2->text(),
                              platform::MsgIcon::Error);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Blocks the window's thread throughout, so no watchdog tick falls inside it. An earlier open
// connection is shut down first, and the pause gives its reader time to end before the new one is
// made.
std::optional<QString> TMainForm::connectPanel(uint16_t port)
{
    if (IdTCPClient1 && IdTCPClient1->isOpen()) {
        IdTCPClient1->shutdown();
        QThread::msleep(500);
    }
    IdTCPClient1.reset();
    auto client = link_client::LinkSocket::connectTo(ComboBox1->currentText().toStdString(), port, kConnectTimeout);
    if (!client)
        return QStringLiteral("%1:%2 %3").arg(ComboBox1->currentText()).arg(port).arg(QString::fromStdString(client.error().text));
    IdTCPClient1 = *client;
    // Replaces the 10 seconds set before connecting. startReader hands the reader a pointer to
    // this same counter.
    state_.WatchdogSeconds = 20;
    // A later failure does not clear this here, so afterConnectFailure learns whether an earlier
    // attempt got through.
    state_.TcpLinkMade = true;
    return std::nullopt;
}

// Enabling the button also stops the watchdog count. The failure is counted before the decision,
// so the first one is judged as 1.
void TMainForm::connectFailed(const QString &reason)
{
    // Every attempt says how it ended; the search for the adapter that may follow says its own.
    networkCardWindow()->log(say(QStringLiteral("连接失败: "), QStringLiteral("Connection failed: ")) + reason);
    BitBtn1->setEnabled(true);
    ++state_.ConnectFailures;
    switch (afterConnectFailure(state_.ConnectFailures, state_.TcpLinkMade)) {
    case AfterConnectFailure::GiveUp:
        connectOutcome_.clear();
        showStatus(say(QStringLiteral(" 就绪"), QStringLiteral(" Ready ")));
        platform::showMessage(this, QStringLiteral("Updating"),
                              say(QStringLiteral("没有找到终端，请关闭后重试 ！"), QStringLiteral("No terminal found, please close and try again!")),
                              platform::MsgIcon::Warning);
        return;
    case AfterConnectFailure::RetryWithSearch:
        // Timer5 drives the adapter search; the status is then the same as for a plain retry.
        Timer5->start();
        [[fallthrough]];
    case AfterConnectFailure::Retry:
        connectOutcome_ =
            say(QStringLiteral(" 本端口未配置，自动参数配置中..."), QStringLiteral(" Port not configured, automatic configuration... "))
            + reason;
        showStatus(connectOutcome_);
        return;
    }
}

// Finished readers are dropped first, so the list does not grow with each download.
void TMainForm::startReader(std::vector<uint8_t> archive)
{
    std::erase_if(readers_, [](const auto &reader) { return reader->finished(); });
    tcp_download::ReaderSetup setup;
    // The reader calls this from its own thread. The queued call carries a copy of the change to
    // the window's thread, the only one that may touch the widgets.
    setup.services.toWindow = [this](tcp_download::WindowChange change) {
        QMetaObject::invokeMethod(this, [this, change] { apply(change); }, Qt::QueuedConnection);
    };
    setup.services.runtimeImage = [] { return runtimeImage(); };
    setup.services.clock = localTimeNow;
    // The reader keeps using this address, so it must end before the window does; the destructor
    // sees to that.
    setup.services.watchdogSeconds = &state_.WatchdogSeconds;
    setup.choices.timeSync = timeSyncWanted() ? tcp_download::TimeSync::Yes : tcp_download::TimeSync::No;
    setup.choices.autoDownload = autoDownload();
    setup.choices.language = chinese() ? tcp_download::Language::Chinese : tcp_download::Language::English;
    // The panel reads the name in the project's code page.
    setup.choices.fileName = platform::toCodePage(fileNameOf(Edit2->text()));
    // Taken before the next line moves the archive away.
    setup.choices.progressMaximum = static_cast<int64_t>(archive.size());
    setup.sendStream = std::move(archive);
    auto reader = std::make_unique<tcp_download::TTCPthread>(std::move(setup));
    // The reader gets its connection before it runs, and it runs before the hello goes out, so the
    // panel's answer finds it listening.
    reader->AttachClient(IdTCPClient1);
    reader->Resume();
    readers_.push_back(std::move(reader));
    const auto hello = tcp_download::msgHello();
    IdTCPClient1->write(hello);
    showStatus(say(QStringLiteral(" 开始命令 。。。"), QStringLiteral(" Start command ...")));
}

// Runs in the window's thread. std::visit needs an operator for each kind of change, so a new kind
// does not compile until it is handled here.
void TMainForm::apply(const tcp_download::WindowChange &change)
{
    struct Apply {
        TMainForm *form;
        void operator()(const tcp_download::StatusText &s) const
        {
            form->showStatus(text(s.text));
            form->statusBar()->repaint();
        }
        void operator()(const tcp_download::ProgressRange &r) const
        {
            form->setProgressNow(static_cast<int>(r.maximum), static_cast<int>(r.position));
        }
        void operator()(const tcp_download::ProgressPosition &p) const { form->paceProgress(static_cast<int>(p.position)); }
        // This also ends the watchdog's count, which runs only while the button is disabled.
        void operator()(const tcp_download::EnableDownload &) const { form->BitBtn1->setEnabled(true); }
        void operator()(const tcp_download::WarningBox &box) const
        {
            platform::showMessage(form, text(box.caption), text(box.text), platform::MsgIcon::Warning);
        }
        void operator()(const tcp_download::StartCloseTimer &) const { form->Timer3->start(); }
    };
    std::visit(Apply{this}, change);
}

// The position is stored even when it is not drawn, so the newest is never lost. If 100, 200 and
// 300 come within 40 ms, 100 is drawn at once, 200 is skipped, and the timer draws 300.
void TMainForm::paceProgress(int position)
{
    pacedPosition_ = position;
    if (progressPace_->isActive())
        return;
    ProgressBar1->setValue(position);
    progressPace_->start();
}

void TMainForm::setProgressNow(int maximum, int position)
{
    // A position still to come would undo this one.
    progressPace_->stop();
    // The range goes first, because a progress bar ignores a value outside its range.
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(position);
}

// FormCreate calls this directly as well, so the clock is filled before the first second has
// passed.
void TMainForm::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    statusPanels_[1]->setText(QStringLiteral(" ") + platform::shortDateText(now.date()) + QStringLiteral("  ")
                              + platform::longTimeText(now.time()));
    if (BitBtn1->isEnabled())
        return;
    if (watchdogTick(state_.WatchdogSeconds))
        watchdogExpired();
}

// Enabling the button first keeps later ticks from expiring again. Shutting the connection down
// lets a TCP reader end, while DownloadAborted tells a HID download. The bar returns to 0 but
// keeps its maximum.
void TMainForm::watchdogExpired()
{
    BitBtn1->setEnabled(true);
    if (state_.TcpLinkMade && IdTCPClient1)
        IdTCPClient1->shutdown();
    setProgressNow(ProgressBar1->maximum(), 0);
    state_.DownloadAborted = true;
    showStatus(say(QStringLiteral("上载失败，请稍后重试 ！"), QStringLiteral("Upload failed, Try later!")));
}

} // namespace morvane

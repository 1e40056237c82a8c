#include "panel_download/adapter_search.h"

#include "panel_download/adapter_setup/adapter_report.h"
#include "panel_download/main_window.h"
#include "panel_download/network_card_window.h"
#include "panel_download/usb_hid_window.h"
#include "platform/machine_root.h"
#include "platform/network_adapters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>

namespace morvane {

namespace {

using namespace adapter_setup;

constexpr int kAddressRounds = 1001;
// The tool's output is small; a file past this is not read.
constexpr qint64 kMaxOutputBytes = 1 << 20;

std::optional<QString> readOutput()
{
    QFile file(AdapterSearch::outputFile());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.read(kMaxOutputBytes));
}

} // namespace

AdapterSearch::AdapterSearch(TMainForm *main) : QObject(main), main_(main)
{
    setUpTick_.setParent(this);
    setUpTick_.setObjectName(QStringLiteral("SetUpTick"));
    setUpTick_.setInterval(100);
    connect(&setUpTick_, &QTimer::timeout, this, [this] { setUpTick(); });
    connect(&addressProcess_, &QProcess::finished, this, [this] { setUpEnded(); });
    connect(&addressProcess_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            setUpEnded();
    });
}

AdapterSearch::~AdapterSearch()
{
    // The program ends: a tool still waiting (for a password, say) goes with it, untold.
    addressProcess_.disconnect(this);
    if (addressProcess_.state() != QProcess::NotRunning) {
        addressProcess_.kill();
        addressProcess_.waitForFinished(1000);
    }
}

QString AdapterSearch::outputFile() { return platform::windowsPath(QStringLiteral("C:\\ip.tmp")); }

void AdapterSearch::report(const QString &chinese, const QString &english) { report(chinese, chinese, english, english); }

void AdapterSearch::report(const QString &chineseLog, const QString &chineseStatus, const QString &englishLog,
                           const QString &englishStatus)
{
    main_->networkCardWindow()->log(main_->say(chineseLog, englishLog));
    main_->showStatus(main_->say(chineseStatus, englishStatus));
}

QString AdapterSearch::afterConnectOutcome(const QString &status) const
{
    const QString outcome = main_->connectOutcome();
    return outcome.isEmpty() ? status : outcome + main_->say(QStringLiteral("；"), QStringLiteral(";")) + status;
}

void AdapterSearch::separator()
{
    main_->networkCardWindow()->log(QString());
    main_->networkCardWindow()->log(QString(60, QLatin1Char('-')));
}

void AdapterSearch::Timer5Timer()
{
    main_->timer(5)->stop();
    // The set-up that runs starts the search again when it ends.
    if (settingUp())
        return;
    if (main_->hidWindow()->HidPanelPresent) {
        report(QStringLiteral("HMI连接OK，等待下载命令!"), QStringLiteral("HMI OK, Waiting download command!"));
        if (main_->state().RUN_Updating == QStringLiteral("YES"))
            main_->timer(2)->start();
        return;
    }
    // The adapters come from the kernel's own records: a report written out and parsed back let
    // a line break in a product string make an adapter block of its own.
    const QString folder = platform::networkSysfsFolder();
    if (!source_ && !QFileInfo(folder).isDir()) {
        report(QStringLiteral("获取信息失败，请关闭重新启动尝试！") + QLatin1Char(' ') + folder,
               QStringLiteral("Failed to get information, please close the restart attempt! ") + folder);
        return;
    }
    const QList<platform::NetworkAdapter> adapters = source_ ? source_() : platform::networkAdapters(folder);
    const AdapterFinding finding = analyseAdapters(adapters, main_->networkCardWindow()->AdapterNamePrefix);
    const bool sameAdapter = tried_ && finding.panelAdapter && finding.interfaceName == tried_->interfaceName
                             && finding.interfaceIndex == tried_->interfaceIndex;
    if (!sameAdapter || finding.addressReady)
        tried_.reset();
    if (tried_ && tried_->said) {
        // Told once already: the search goes on without a word, and notices the address set by
        // hand or the adapter plugged in again.
        if (!main_->state().TcpLinkMade)
            main_->timer(5)->start();
        return;
    }
    main_->showStatus(afterConnectOutcome(main_->say(QStringLiteral(" 开始获取网卡信息 。。。"), QStringLiteral(" Get network card information..."))
                                          + QLatin1Char(' ') + folder));
    main_->networkCardWindow()->setLogText(reportText(platform::adapterReport(adapters)));
    analyse(finding);
}

QString AdapterSearch::whatToDo(int adapterNumber) const
{
    const QString address = adapterAddress(adapterNumber) + QLatin1Char('/') + QLatin1String(kPanelMask);
    return main_->say(QStringLiteral("；请手动给网卡设置地址 %1，或排除原因后按下载重试。"),
                      QStringLiteral("; give the adapter the address %1 by hand, or remove the cause and press Down. to try again."))
        .arg(address);
}

QString AdapterSearch::settingUpText() const
{
    return main_->say(QStringLiteral(" 自动设置IP中，请稍候......"), QStringLiteral(" Auto set IP, please wait..."))
           + QLatin1Char(' ') + interfaceInSetUp_ + QLatin1Char(' ') + adapterAddress(numberInSetUp_);
}

void AdapterSearch::analyse(const AdapterFinding &finding)
{
    TTCP_set *card = main_->networkCardWindow();
    card->AdapterNamePrefix = finding.prefix;
    if (!finding.panelAdapter) {
        if (finding.prefixWithoutPanel) {
            separator();
            report(QStringLiteral("HMI不存在，请检查数据线是否接好！"), QStringLiteral("Please check data line is connected!"));
        } else if (!main_->state().TcpLinkMade) {
            // The search goes on by itself; the status says so instead of standing on the
            // search's first words.
            // After a failed connection its outcome stays in sight, or the press of Download
            // would seem to have done nothing.
            main_->showStatus(afterConnectOutcome(main_->say(QStringLiteral(" 未找到HMI网卡，继续查找 。。。"),
                                                             QStringLiteral(" No HMI adapter found, searching again..."))));
            main_->timer(5)->start();
        } else {
            main_->showStatus(main_->say(QStringLiteral(" 未找到HMI网卡"), QStringLiteral(" No HMI adapter found")));
        }
        return;
    }
    separator();
    report(QStringLiteral("HMI连接OK！"), QStringLiteral("HMI connection OK!"));
    if (finding.adapterNumber != kNoAdapterNumber)
        report(QStringLiteral("分配在: ") + connectionName(finding.prefix, finding.adapterNumber),
               QStringLiteral("Distribution in: Local ") + QString::number(finding.adapterNumber));
    if (finding.addressReady) {
        report(QStringLiteral("HMI连接OK，IP设置OK，等待下载命令!"), QStringLiteral("HMI OK, waiting download command!"));
        main_->addressBox()->setCurrentText(QLatin1String(kPanelAddress));
        main_->addressBox()->setEnabled(false);
        if (main_->state().RUN_Updating == QStringLiteral("YES") || main_->state().ConnectFailures > 0)
            main_->timer(2)->start();
        return;
    }
    // Without the panel's own connection there is nothing to give an address to: a guessed
    // connection would take the address from another adapter.
    if (finding.adapterNumber == kNoAdapterNumber) {
        report(QStringLiteral("未找到HMI网卡的连接，无法自动设置IP！"),
               QStringLiteral("No connection of the HMI adapter found, IP cannot be set automatically!"));
        return;
    }
    if (tried_) {
        // The tool said yes and the address is still not there: once said, not run again.
        tried_->said = true;
        report(QStringLiteral("设置IP后网卡仍没有地址！") + whatToDo(finding.adapterNumber).mid(1),
               QStringLiteral("The adapter has no address after the set-up") + whatToDo(finding.adapterNumber));
        if (!main_->state().TcpLinkMade)
            main_->timer(5)->start();
        return;
    }
    report(QStringLiteral("IP未设置,现在进行自动设置。。。"), QStringLiteral("IP not set, now automatically set..."));
    main_->timer(4)->setProperty("tag", finding.adapterNumber);
    // The interface goes with the number: counting the interfaces again at set-up could land on
    // another one if an adapter came or went in between.
    main_->timer(4)->setProperty("interface", finding.interfaceName);
    main_->timer(4)->setProperty("ifindex", finding.interfaceIndex);
    main_->timer(4)->start();
}

void AdapterSearch::startAddressCommand(const QString &interfaceName, int adapterNumber)
{
    // The interface's name came out of the adapter report: it travels as one argument and no
    // shell ever reads it.
    const platform::AddressCommand command =
        platform::setAddressCommand(interfaceName, adapterAddress(adapterNumber), QLatin1String(kPanelMask));
    // The output file's folder is the tool's to have; without it the tool would not start.
    QDir().mkpath(QFileInfo(outputFile()).path());
    addressProcess_.setProcessChannelMode(QProcess::MergedChannels);
    addressProcess_.setStandardOutputFile(outputFile(), QIODevice::Truncate);
    addressProcess_.start(command.program, command.arguments);
}

void AdapterSearch::Timer4Timer()
{
    main_->timer(4)->stop();
    // One set-up at a time: a second would kill the running tool and tell its failure twice.
    if (settingUp())
        return;
    QFile::remove(outputFile());
    interfaceInSetUp_ = main_->timer(4)->property("interface").toString();
    numberInSetUp_ = main_->timer(4)->property("tag").toInt();
    setUpRounds_ = 0;
    inSetUp_ = true;
    setUpTick_.start();
    startAddressCommand(interfaceInSetUp_, numberInSetUp_);
    separator();
    report(QStringLiteral("自动设置IP中，请稍候......"), settingUpText(), QStringLiteral("Auto set IP, please wait..."),
           settingUpText());
    main_->progressBar()->setMaximum(500);
}

void AdapterSearch::setUpTick()
{
    ++setUpRounds_;
    main_->progressBar()->setValue(setUpRounds_ % 500);
    if (setUpRounds_ < kAddressRounds - 1)
        return;
    // Its end is the set-up's end, told as a failure.
    if (addressProcess_.state() != QProcess::NotRunning)
        addressProcess_.kill();
    else
        setUpEnded();
}

void AdapterSearch::setUpEnded()
{
    if (!inSetUp_)
        return;   // a tool that failed to start may also say it has finished
    inSetUp_ = false;
    setUpTick_.stop();
    // Only the command's exit status says whether the address was set: "ip" prints why it
    // refused, so output alone is no success.
    const std::optional<QString> failure = addressFailure();
    if (!failure) {
        report(QStringLiteral("设置IP成功！"), QStringLiteral("Set IP to succeed!"));
        report(QStringLiteral("设置IP完毕！"), QStringLiteral("Set IP to complete!"));
    } else {
        report(QStringLiteral("设置IP失败！") + *failure + whatToDo(numberInSetUp_),
               QStringLiteral("Set IP failed!") + *failure + whatToDo(numberInSetUp_));
    }
    tried_ = SetUpTried{interfaceInSetUp_, main_->timer(4)->property("ifindex").toInt(), numberInSetUp_, failure.has_value(),
                        failure.has_value()};
    main_->progressBar()->setValue(0);
    if (!main_->state().TcpLinkMade)
        main_->timer(5)->start();
}

std::optional<QString> AdapterSearch::addressFailure() const
{
    const QString said = readOutput().value_or(QString()).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    return addressOutcome(addressProcess_.error() == QProcess::FailedToStart, addressProcess_.exitStatus() == QProcess::CrashExit,
                          addressProcess_.exitCode(), said, main_->chinese());
}

} // namespace morvane

/*
 * Runs a project download to a USB HID panel as a chain of coroutines: ask for the mode, fill the
 * staging folder, send its files, empty the folder. Each pause gives control back to the window,
 * and it is during these waits that replies reach the shared state the next step looks at. Failed
 * writes and file reads are not handed up the chain as errors; they set the shared abort flag,
 * which the loops test. The mode decides whether pictures are added to the unpacked project or
 * files are taken out of it.
 */
#include "panel_download/hid_download/hid_updater.h"

#include "panel_download/hid_download/widget_pictures.h"
#include "platform/code_page.h"
#include "platform/interface_language.h"
#include "shell/archive/seven_zip_extract.h"
#include "shell/helpers/clear_folder.h"
#include "shell/link_frames/file_announcement.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace hid_download {

using namespace std::chrono_literals;

namespace {

// QSaveFile puts the file in place only at commit(), so a failed or short write leaves no partial
// file under the final name.
bool writeFile(const QString &path, const std::vector<uint8_t> &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
           && file.commit();
}

} // namespace

std::optional<size_t> findPanel(const std::vector<platform::HidDeviceInfo> &devices)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].productString == QLatin1String(kPanelProductString))
            return i;
    }
    return std::nullopt;
}

void sortForPanel(QStringList &names)
{
    // The case-sensitive comparison decides only between names that are otherwise equal, which
    // makes the order independent of how the folder listed them. Characters are compared, not
    // numbers: "K10.bmp" comes before "K2.bmp".
    std::ranges::sort(names, [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    });
}

bool leftOutInModeOff(const QString &name)
{
    if (name.compare(QLatin1String("GIF7.bin"), Qt::CaseInsensitive) == 0)
        return true;
    // Exactly one digit before the extension: "7.bmp" matches, while "12.bmp" and "K7.bmp" have
    // six characters and stay.
    return name.size() == 5 && name[0] >= u'0' && name[0] <= u'9'
        && name.mid(1).compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0;
}

HidUpdater::HidUpdater(HidLink &link, HidWindow &window, HidShared &shared, HidDownloadSetup setup)
    : link_(link), window_(window), shared_(shared), setup_(std::move(setup))
{
}

// Turns a failure into a log line and the abort flag and returns nothing, so a caller that needs
// the outcome must look at the flag.
void HidUpdater::writeReport(const std::optional<std::vector<uint8_t>> &report)
{
    // A report that does not fit the device's report length fails like a refused write.
    const auto error = report ? link_.write(*report) : std::optional(platform::HidError{QStringLiteral("report does not fit"), 0x57});
    if (!error)
        return;
    window_.addLogLine(QStringLiteral("WRITE ERROR: %1 (%2)").arg(error->message).arg(error->code, 0, 16));
    *shared_.downloadAborted = true;
}

void HidUpdater::clearStaging() { shell::ClearFolder(setup_.stagingFolder.toStdString(), 1, setup_.machineRoot.toStdString()); }

Task<bool> HidUpdater::HMI_N329xx_Updating()
{
    window_.status(platform::zhEn(setup_.chinese, QStringLiteral(" 开始命令 。。。"), QStringLiteral(" Start command ...")));
    co_await pause(Wait::Event);
    // Each download starts afresh: an abort of the last one (a timed-out panel, a failed write)
    // must not stop this one before its first file.
    *shared_.downloadAborted = false;
    writeReport(hidStartCommand(link_.outputReportLength(), setup_.timeSync, setup_.clock()));
    shared_.watchdogSeconds->store(100);
    window_.clearLog();
    // Nothing is awaited between the start report and this line, and replies arrive during waits,
    // so this clears only an old reply and cannot lose the panel's answer.
    shared_.HidReplyReceived = false;
    const PanelMode mode = co_await waitForMode();
    // Leaves before the staging folder is touched, so there is nothing to clear.
    if (mode == PanelMode::None)
        co_return false;   // the watchdog reports it
    window_.addLogLine(QString());
    QDir().mkpath(setup_.stagingFolder);
    clearStaging();
    const bool staged = co_await stageProject(mode);
    bool sent = false;
    if (staged) {
        // Listed only after staging, so the list holds the pictures added for mode On and lacks
        // the files removed otherwise.
        QStringList files = QDir(setup_.stagingFolder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        sortForPanel(files);
        co_await pause(Wait::Sleep, 500ms);
        window_.setProgress(100, 0);
        sent = co_await sendFiles(std::move(files));
    }
    window_.resetActivity();
    // Also after a missing archive or a failed extraction: nothing of the project stays behind.
    clearStaging();
    co_return sent;
}

Task<PanelMode> HidUpdater::waitForMode()
{
    PanelMode mode = PanelMode::None;
    int steps = 0;
    for (; steps < kModeWaitSteps; ++steps) {
        // The reply flag stays set after a text that names no mode, so each later step looks at
        // the current text again and the wait goes on.
        if (shared_.HidReplyReceived)
            mode = panelMode(shared_.HidReplyText);
        // The watchdog's expiry (it sets the abort) ends the wait: nothing can come of it.
        if (mode != PanelMode::None || *shared_.downloadAborted)
            break;
        co_await pause(Wait::Step);
    }
    // Logs the number of waits made and the mode as its number: 0, 11 or 22.
    window_.appendToLog(QStringLiteral(">> %1 : %2").arg(steps).arg(static_cast<int>(mode)));
    co_return mode;
}

Task<bool> HidUpdater::stageProject(PanelMode mode)
{
    if (!QFile::exists(setup_.archive)) {
        window_.warning(QStringLiteral("Update"), QStringLiteral("找不到文件 ！"));
        co_return false;
    }
    shell::SevenZipOwner owner;
    owner.progress = [this](uint64_t total, uint64_t done) { return window_.unpackProgress(total, done); };
    const int unpacked = shell::SevenZipExtract(owner, setup_.archive, QStringLiteral("*.*"), setup_.stagingFolder,
                                                shell::KeepPaths::Yes, shell::Recurse::Yes);
    // Equal figures close the progress window. This comes before the result is tested, so the
    // window also closes after a failed extraction and does not stay behind the warning.
    window_.unpackProgress(1, 1);
    if (unpacked != 0) {
        window_.warning(QStringLiteral("Update"), QStringLiteral("打开文件失败 ！"));
        co_return false;
    }
    const QDir staging(setup_.stagingFolder);
    // The pictures are written after the unpacking, so they replace files of the same name from
    // the archive.
    if (mode == PanelMode::On) {
        for (int i = 0; i < kWidgetPictureCount; ++i) {
            // A picture missing from the staging folder would leave the panel's widgets blank.
            if (!writeFile(staging.filePath(QString::fromStdString(widgetPictureName(i))), widgetPicture(i))) {
                window_.warning(QStringLiteral("Update"), QStringLiteral("写入文件失败 ！"));
                co_return false;
            }
        }
        co_return true;
    }
    // The names are collected before the loop starts, so removing files does not disturb the
    // iteration.
    for (const QString &name : staging.entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (leftOutInModeOff(name))
            QFile::remove(staging.filePath(name));
    co_await pause(Wait::Sleep, 500ms);
    co_return true;
}

Task<bool> HidUpdater::sendFiles(QStringList files)
{
    const int n = static_cast<int>(files.size());
    for (int k = 1; k <= n; ++k) {
        const FileProgress progress = progressFor(k, n);
        window_.setPosition(progress.position);
        window_.status(QString::fromStdString(progress.status()));
        co_await pause(Wait::Event);
        // Must come before Write_File, not after it: that step pauses too, so the panel's reply
        // can arrive while it is still running, and clearing the flag later would lose it.
        shared_.HidReplyReceived = false;
        if (*shared_.downloadAborted)
            co_return false;
        const QString name = files[k - 1];
        // One byte each, as the panel counts them.
        co_await Write_File(setup_.stagingFolder, name, static_cast<uint8_t>(k), static_cast<uint8_t>(n));
        window_.addLogLine(QStringLiteral("WR.: %1 >> %2").arg(k).arg(name));
        window_.addLogLine(QStringLiteral("TXD: -%1").arg(shared_.watchdogSeconds->load()));
        int waited = 0;
        // Whatever its text, a reply ends the wait. A step without one lasts about an eighth of a
        // second, so the smallest limit of 240 ticks is roughly 30 seconds. Each round sets the
        // watchdog back to 10, so it does not run down while the loop turns. Without a reply the
        // loop ends after AckWaitTicks + 1 rounds.
        for (; waited <= AckWaitTicks && !shared_.HidReplyReceived; ++waited) {
            shared_.watchdogSeconds->store(10);
            co_await pause(Wait::Step);
        }
        window_.appendToLog(QStringLiteral("SAV: +%1").arg(waited));
        window_.addLogLine(QString());
    }
    // A failed write of the last file ends the loop as its end would: the watchdog reports it.
    if (*shared_.downloadAborted)
        co_return false;
    window_.status(platform::zhEn(setup_.chinese, QStringLiteral(" 更新成功 ！"), QStringLiteral(" Update success!")));
    window_.enableDownload();
    window_.setProgress(100, 0);
    // The close timer starts only for an automatic download, and only once the abort flag has been
    // found clear after the last file.
    if (setup_.autoDownload) {
        co_await pause(Wait::Sleep, 500ms);
        window_.startCloseTimer();
    }
    co_return true;
}

// The strings are taken by value because the coroutine's frame must own what it uses after a wait.
// SendStream and BytesSent are members, so only one file can be under way at a time. A refused
// write does not change the result; it shows in the abort flag alone.
Task<bool> HidUpdater::Write_File(QString folder, QString name, uint8_t index, uint8_t count)
{
    QFile file(QDir(folder).filePath(name));
    SendStream.clear();
    BytesSent = 0;
    // The header carries the size in 32 bits; a file the panel could not take is not read.
    if (!file.open(QIODevice::ReadOnly) || static_cast<uint64_t>(file.size()) > link_frames::kMaxAnnouncedFileSize) {
        window_.addLogLine(QStringLiteral("READ ERROR: %1 (%2)").arg(file.errorString()).arg(static_cast<int>(file.error()), 0, 16));
        *shared_.downloadAborted = true;
        co_return false;
    }
    const QByteArray bytes = file.readAll();
    SendStream.assign(bytes.begin(), bytes.end());
    const FilePacing pacing = pacingFor(SendStream.size());
    // Set before the header goes out, so the allowance for this file's size already covers its
    // first report.
    shared_.watchdogSeconds->store(pacing.watchdogSeconds);
    AckWaitTicks = pacing.ackWaitTicks;
    window_.addLogLine(QString());
    window_.addLogLine(QStringLiteral("TXD: %1 / SAV: %2").arg(pacing.watchdogSeconds).arg(AckWaitTicks));
    const std::string wireName = platform::toCodePage(name);
    writeReport(hidFileHeader(link_.outputReportLength(), index, count, static_cast<uint32_t>(SendStream.size()), wireName));
    co_await pause(Wait::Sleep, 2ms);
    // The body runs at least once, so an empty file still sends one data report with L = 0. A file
    // of 2500 bytes goes out as 1016, 1016 and 468.
    do {
        const size_t n = std::min(kMaxDataPayload, SendStream.size() - BytesSent);
        const auto report = hidFileData(link_.outputReportLength(), std::span(SendStream).subspan(BytesSent, n));
        co_await pause(Wait::Sleep, 1ms);
        writeReport(report);
        // Advances after a refused write too; the abort flag then ends the loop, and the chunk is
        // not repeated.
        BytesSent += n;
        window_.toggleActivity();
        co_await pause(Wait::Event);
    } while (BytesSent < SendStream.size() && !*shared_.downloadAborted);
    co_return true;
}

} // namespace hid_download

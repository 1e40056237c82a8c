#include "panel_download/tcp_download/panel_dialogue.h"

#include "shell/link_frames/file_announcement.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tcp_download {

using namespace std::chrono_literals;

PanelDialogue::PanelDialogue(PanelChannel &channel, DialogueServices services, DownloadChoices choices,
                             std::vector<uint8_t> sendStream)
    : channel_(channel), services_(std::move(services)), choices_(std::move(choices)),
      SendStream(std::move(sendStream)), progressMaximum_(choices_.progressMaximum)
{
}

void PanelDialogue::Execute()
{
    while (step()) {
    }
}

bool PanelDialogue::step()
{
    armWatchdog();
    uint16_t tag = 0;
    if (!readWord(tag))
        return false;
    armWatchdog();
    switch (tag) {
    case tag::Version:
        return handleVersion();
    case tag::Progress:
        return handleProgress();
    case tag::FileRequest:
        return handleFileRequest();
    default:
        // No resynchronisation: the next two bytes are the next tag.
        return true;
    }
}

bool PanelDialogue::handleVersion()
{
    std::array<uint8_t, 4> body{};
    if (!readBody(body))
        return false;
    const auto version = checkedValue(tag::Version, body);
    if (!version)
        return true;
    switch (versionGate(*version)) {
    case VersionGate::Current:
        RuntimeUpgrade = false;
        return SendTimeSync();
    case VersionGate::UpgradeRuntime: {
        RuntimeUpgrade = true;
        upgradeImage_.reset();
        // The image is looked at before the panel is told to start: without one fit to send,
        // the panel is left as it is rather than handed something that is not a runtime.
        auto image = services_.runtimeImage ? services_.runtimeImage() : std::unexpected(RuntimeImageProblem::Missing);
        if (!image) {
            refuseUpgrade(image.error());
            return true;
        }
        upgradeImage_ = std::move(*image);
        const std::string number = std::to_string(*version);
        show(" Quenor版本过低: V" + number + " 现在升级！", " Quenor Low version: V" + number + " Now upgrade!");
        return SendTimeSync();
    }
    case VersionGate::TooOld:
        show("Quenor版本低于 V5.02 请U盘升级后再试！", "HMI earlier than V5.02 U disk to download upgrade!");
        toWindow(EnableDownload{});
        return true;
    }
    return true;
}

void PanelDialogue::refuseUpgrade(RuntimeImageProblem problem)
{
    switch (problem) {
    case RuntimeImageProblem::Missing:
        show(" 没有Quenor升级文件 F:\\MyDocuments\\Quenor.BIN，不能升级！",
             " No Quenor image at F:\\MyDocuments\\Quenor.BIN, cannot upgrade!");
        break;
    case RuntimeImageProblem::Unreadable:
        show(" Quenor升级文件读取失败，不能升级！", " Quenor image cannot be read, cannot upgrade!");
        break;
    case RuntimeImageProblem::Implausible:
        show(" Quenor升级文件大小不对，不是Quenor运行程序，不能升级！",
             " Quenor image has a wrong size, not a Quenor runtime, cannot upgrade!");
        break;
    }
    toWindow(EnableDownload{});
}

bool PanelDialogue::handleProgress()
{
    std::array<uint8_t, 4> body{};
    if (!readBody(body))
        return false;
    const auto percent = checkedValue(tag::Progress, body);
    if (!percent)
        return true;
    if (*percent == 0) {
        show(" 更新失败，请稍后重试 ！", " Update failed, please try again later! ");
        toWindow(EnableDownload{});
        return true;
    }
    setPosition(*percent);
    const std::string shown = " Update: " + std::to_string(progressPosition_) + "%";
    show(shown, shown);
    if (progressPosition_ == 100)
        progressSucceeded();
    return true;
}

void PanelDialogue::progressSucceeded()
{
    show(" 更新成功 ！", " Update success!");
    toWindow(EnableDownload{});
    setProgress(100, 0);
    if (choices_.autoDownload && services_.pause(2000ms))
        toWindow(StartCloseTimer{});
}

bool PanelDialogue::handleFileRequest()
{
    uint16_t second = 0;
    if (!readWord(second))
        return false;
    TransferDone = false;
    if (second == tag::FileRequest && !SendFile())
        return false;
    if (RuntimeUpgrade && TransferDone) {
        toWindow(EnableDownload{});
        show(" Quenor更新成功 ！", " Quenor update success!");
        if (choices_.language == Language::Chinese)
            toWindow(WarningBox{"升级", "Quenor更新成功 ！\r请等候HMI重启后再次下载工程！"});
        else
            toWindow(WarningBox{"update", "Quenor update success! \rPlease wait for HMI to download the project again after reboot!"});
    }
    return true;
}

bool PanelDialogue::SendTimeSync()
{
    if (choices_.timeSync == TimeSync::Yes) {
        const auto message = msgDownloadStartTimed(services_.clock());
        return channel_.write(message);
    }
    const auto message = msgDownloadStartShort();
    return channel_.write(message);
}

bool PanelDialogue::SendFile()
{
    const bool sent = announce() && sendChunks();
    // Also after a failure: the bar and the count are ready for the next transfer.
    setProgress(100, 0);
    BytesSent = 0;
    TransferDone = true;
    return sent;
}

bool PanelDialogue::announce()
{
    std::string_view name = choices_.fileName;
    if (RuntimeUpgrade) {
        // A file request after a refused upgrade gets nothing: neither the project, which the
        // old runtime cannot take, nor an image that is not one.
        if (!upgradeImage_)
            return false;
        SendStream = *upgradeImage_;
        position_ = 0;
        if (!services_.pause(1000ms))
            return false;
        setProgress(static_cast<int64_t>(SendStream.size()), 0);
        name = kRuntimeImageName;
    }
    // Every transfer sends the file from its start, also when the panel asks for it a second
    // time on the same connection.
    position_ = 0;
    // A name that cannot be announced (a control character, a separator) ends the transfer as a
    // failure, which the watchdog reports, rather than sending a line the panel would misread.
    const auto line = link_frames::announcementLine(SendStream.size(), name);
    if (!line)
        return false;
    const std::string sending = " Send: " + std::to_string(SendStream.size());
    show(sending, sending);
    return channel_.write(std::span(reinterpret_cast<const uint8_t *>(line->data()), line->size()));
}

bool PanelDialogue::sendChunks()
{
    const auto size = static_cast<int64_t>(SendStream.size());
    do {
        armWatchdog();
        std::array<uint8_t, 4> request{};
        if (!readBody(request))
            return false;
        const size_t n = static_cast<size_t>(request[2] | request[3] << 8);
        if (n > SendStream.size() - position_)
            return false;
        if (n > 0 && !channel_.write(std::span(SendStream).subspan(position_, n)))
            return false;
        position_ += n;
        BytesSent += static_cast<int64_t>(n);
        setPosition(BytesSent);
    } while (BytesSent != size);
    return true;
}

bool PanelDialogue::readWord(uint16_t &word)
{
    std::array<uint8_t, 2> bytes{};
    if (!channel_.readExact(bytes))
        return false;
    word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool PanelDialogue::readBody(std::span<uint8_t> body) { return channel_.readExact(body); }

void PanelDialogue::armWatchdog()
{
    if (services_.watchdogSeconds)
        services_.watchdogSeconds->store(kReadWatchdogSeconds);
}

void PanelDialogue::show(std::string_view chinese, std::string_view english)
{
    toWindow(StatusText{std::string(choices_.language == Language::Chinese ? chinese : english)});
}

void PanelDialogue::toWindow(WindowChange change)
{
    if (services_.toWindow)
        services_.toWindow(std::move(change));
}

void PanelDialogue::setProgress(int64_t maximum, int64_t position)
{
    progressMaximum_ = maximum;
    progressPosition_ = std::clamp<int64_t>(position, 0, std::max<int64_t>(maximum, 0));
    toWindow(ProgressRange{maximum, position});
}

void PanelDialogue::setPosition(int64_t position)
{
    // The bar holds at its maximum, and what it shows afterwards is what it holds.
    progressPosition_ = std::clamp<int64_t>(position, 0, std::max<int64_t>(progressMaximum_, 0));
    toWindow(ProgressPosition{progressPosition_});
}

} // namespace tcp_download

#include "shell/orvex/export_jobs.h"

#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/close_signals.h"
#include "platform/window_marks.h"
#include "platform/programs.h"
#include "records/export_request/export_request.h"
#include "records/export_request/export_request_parse.h"
#include "records/export_request/screen_image.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace orvex {

namespace {

bool insideDataFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(globals().dataFolder);
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return !folder.isEmpty() && clean.startsWith(folder + QLatin1Char('/')) &&
           records::recordPathInsideMachineRoot(path);
}

// A second Folivo would stand beside the first with no task bar to tell them apart: the new job
// is neither written nor handed over, the operator who pressed for it is told so, and the open
// Folivo comes forward once they have read why.
bool folivoAlreadyOpen()
{
    const auto open = platform::WindowMark::holder(QStringLiteral("TExcelOutFrm"), QStringLiteral("Folivo"));
    if (!open)
        return false;
    platform::showMessage(QApplication::activeWindow(), QStringLiteral("Orvex"),
                          uiText(QStringLiteral("Folivo 仍在处理上一个任务，本次打印或导出未执行 ！\n请先完成或关闭 Folivo 的窗口，再重试。"),
                                 QStringLiteral("Folivo is still busy with the last job: this print or export was not "
                                                "done!\nFinish or close Folivo's window, then try again.")),
                          platform::MsgIcon::Warning);
    platform::askToComeForward(*open);
    addRecentEvent(uiText(QStringLiteral("Folivo 仍在处理上一个任务，已将其窗口提到前面"),
                          QStringLiteral("Folivo is still busy with the last job: its window is brought forward")));
    return true;
}

} // namespace

HandOver handOverExportRequest(const QString &request)
{
    if (folivoAlreadyOpen())
        return HandOver::AlreadyOpen;
    // Read back with Folivo's own parser, so that what is checked is what Folivo will open.
    const auto parsed = records::parseExportRequest(request, insideDataFolder);
    if (!parsed || parsed->recordFileRefused) {
        addRecentEvent(uiText(QStringLiteral("导出请求被拒绝: "), QStringLiteral("Export request refused: ")) +
                       (parsed ? parsed->line(4) : uiText(QStringLiteral("没有请求"), QStringLiteral("no request"))));
        return HandOver::Refused;
    }
    platform::setClipboardText(request);
    return platform::startProgram(QStringLiteral("Folivo")) ? HandOver::Started : HandOver::NotStarted;
}

HandOver printScreenImage(const QImage &screenImage, int projectLanguage, const QString &titleLanguage1,
                          const QString &titleLanguage2, int width, int height)
{
    // The open Folivo may not have read the last image yet.
    if (folivoAlreadyOpen())
        return HandOver::AlreadyOpen;
    if (!records::saveScreenImage(screenImage)) {
        addRecentEvent(uiText(QStringLiteral("画面图像未保存: "), QStringLiteral("Screen image not saved: ")) + records::screenImagePath());
        return HandOver::Refused;
    }
    const bool first = projectLanguage == 0;
    const QString request = records::screenPrintRequestText(
        first ? records::CaptionLanguage::Chinese : records::CaptionLanguage::English,
        first ? titleLanguage1 : titleLanguage2, width, height);
    return handOverExportRequest(request);
}

} // namespace orvex

#include "shell/orvex/export_jobs.h"

#include "platform/clipboard.h"
#include "platform/programs.h"
#include "records/export_request/export_request.h"
#include "records/export_request/export_request_parse.h"
#include "records/export_request/screen_image.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"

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

} // namespace

HandOver handOverExportRequest(const QString &request)
{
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

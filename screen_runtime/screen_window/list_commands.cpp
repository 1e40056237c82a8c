// The table menu's commands: export and print hand the focused table to Folivo, the database
// command opens the database backup for its file.
#include "screen_runtime/screen_window/display.h"

#include "platform/code_page.h"
#include "records/export_request/export_request.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_strings.h"
#include "screen_runtime/screen_window/runtime_globals.h"

#include <QAction>
#include <QMenu>

namespace orvex {

namespace {

using enum screen_model::ScreenString;

} // namespace

void TOPDisplay::connectListCommands()
{
    const auto on = [this](const char *name, void (TOPDisplay::*handler)()) {
        if (auto *action = PopupMenu1->findChild<QAction *>(QLatin1String(name)))
            connect(action, &QAction::triggered, this, handler);
    };
    on("W2", &TOPDisplay::W2Click);
    on("OutExcel", &TOPDisplay::OutExcelClick);
    on("P1", &TOPDisplay::P1Click);
}

QString TOPDisplay::ListRequest(records::ExportJob job) const
{
    const bool chinese = host_.chineseUI();
    const auto &title = host_.model().ScreenStrings[chinese ? kTitle1 : kTitle2];
    // With no table focused the request holds its first two lines alone.
    return records::listRequestText(job, chinese ? records::CaptionLanguage::Chinese : records::CaptionLanguage::English,
                                    platform::fromCodePage(title.view()), runtimeGlobals().TableHint);
}

void TOPDisplay::OutExcelClick()
{
    host_.handOverExport(ListRequest(records::ExportJob::Excel));
}

void TOPDisplay::P1Click()
{
    host_.handOverExport(ListRequest(records::ExportJob::ListPrint));
}

void TOPDisplay::W2Click()
{
    host_.showDatabaseBackup(runtimeGlobals().TableHint);
}

} // namespace orvex

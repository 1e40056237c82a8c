// The main window's print command, its export button and the record-buffer window's menu item.
#include "shell/orvex/main_form.h"

#include "platform/code_page.h"
#include "platform/message_box.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_strings.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/export_jobs.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/registers/system_registers.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace orvex {

namespace {

using enum screen_model::ScreenString;

// Shared ending of the print paths: shown when no printer is installed, when the painter cannot
// start on the chosen one, and when a standard exception ends the print command.
void noPrinter(QWidget *parent)
{
    platform::showMessage(parent, QStringLiteral("Orvex"), QStringLiteral("You Did Not Install Printer?"),
                          platform::MsgIcon::Warning);
}

// The action belongs to the menu but is also added to the owner, so its shortcut still works from
// the window while the menu bar is hidden.
QAction *command(QWidget *owner, QMenu *menu, const char *name, const QString &text, QKeySequence key)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    owner->addAction(action);
    return action;
}

// The property is used directly as an index into ScreenStrings, so pass only ScreenString values.
// The text is read from the model on each call and converted from its code page.
QString screenTitle(int property)
{
    return platform::fromCodePage(screen_model::OrvexScreenModel().ScreenStrings[static_cast<size_t>(property)].view());
}

} // namespace

// The menus and ToolBar0 must exist before this runs, because the actions are created inside them.
void TMainForm::buildPrintCommands()
{
    QAction *print = command(this, mainMenus_[0], "N6", QStringLiteral("打印(&P)"), QKeySequence(Qt::Key_F10));
    connect(print, &QAction::triggered, this, &TMainForm::N6Click);
    QAction *buffers = command(this, mainMenus_[2], "N14", QStringLiteral("记录缓冲区(&A)"), QKeySequence(Qt::Key_F8));
    // The form pointer is looked up at each click, so the command does nothing while that window
    // does not exist.
    connect(buffers, &QAction::triggered, this, [] {
        if (forms().AnnalBufferFrm != nullptr)
            forms().AnnalBufferFrm->show();
    });
    QAction *printButton = ToolBar0->addAction(QStringLiteral("打印"));
    printButton->setObjectName(QStringLiteral("PrintButton"));
    connect(printButton, &QAction::triggered, this, &TMainForm::N6Click);
    QAction *exportButton = ToolBar0->addAction(QStringLiteral("输出Excel"));
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    connect(exportButton, &QAction::triggered, this, &TMainForm::ExportButtonClick);
    QAction *recordButton = ToolBar0->addAction(QStringLiteral("记录缓冲区"));
    recordButton->setObjectName(QStringLiteral("RecordButton"));
    // The button triggers the menu action instead of repeating its handler, so both keep one
    // behaviour.
    connect(recordButton, &QAction::triggered, buffers, &QAction::trigger);
}

// With PrintManage unchecked the screen goes straight to a printer. Otherwise a non-empty
// TableHint hands the job to the display's own P1Click, and an empty one sends the picture with
// its two titles to printScreenImage. The PrintManage test comes first, so an unchecked item
// prints the plain picture even when a table hint is set.
void TMainForm::N6Click()
{
    TOPDisplay *display = CurrentDisplay();
    if (display == nullptr)
        return;
    try {
        if (!PrintManage->isChecked()) {
            // The picture is taken before the print dialog opens, so the page shows the screen as
            // it was at the click.
            printScreenDirectly(display->grab().toImage());
            return;
        }
        if (!runtimeGlobals().TableHint.isEmpty()) {
            display->P1Click();
            return;
        }
        const project::ScreenSize size = loadedProject().screenSize;
        printScreenImage(display->grab().toImage(),
                         wordImage().read(registers::kInternalArea, registers::kProjectLanguage),
                         screenTitle(kTitle1), screenTitle(kTitle2), size.width, size.height);
    } catch (const std::exception &) {
        noPrinter(this);
    }
}

void TMainForm::printScreenDirectly(const QImage &screen)
{
    // Without a printer the setup dialog has nothing to offer.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        noPrinter(this);
        return;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Set after the dialog is accepted, so landscape replaces whatever orientation was picked
    // there.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) {
        noPrinter(this);
        return;
    }
    const QRect page = painter.viewport();
    // The picture is scaled to the largest size that fits and starts at the top left. A 1024 x 768
    // screen on a 3000 x 2000 page becomes 2666 x 2000, leaving the strip on the right blank.
    painter.drawImage(QRect(page.topLeft(), screen.size().scaled(page.size(), Qt::KeepAspectRatio)), screen);
    painter.end();
}

// Export needs both a display and a non-empty TableHint, and the message answers either one
// missing.
void TMainForm::ExportButtonClick()
{
    TOPDisplay *display = CurrentDisplay();
    if (display != nullptr && !runtimeGlobals().TableHint.isEmpty()) {
        display->OutExcelClick();
        return;
    }
    platform::showMessage(this, QStringLiteral("Orvex"),
                          uiText(QStringLiteral("请选择一个数据列表 ！"), QStringLiteral("Please select a data list!")));
}

} // namespace orvex

// Dabrin, the record viewer.
#include "outside/excel/excel.h"
#include "platform/close_signals.h"
#include "record_viewer/colour_popup.h"
#include "record_viewer/curve_window.h"
#include "record_viewer/main_window.h"
#include "record_viewer/excel_book/excel_workbook.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dabrin"));
    // A copy killed in the middle of an export left its unfinished workbook behind.
    outside::excel::sweepUnfinishedWorkbooks(dabrin::viewerWorkbookFolder());
    dabrin::TMainFrm window;
    dabrin::TLSCurrentFrm curves(window.viewer(), &window);
    dabrin::TMyColorFrm colours(&curves);
    curves.setColourPopup(&colours);
    window.setCurveWindow(&curves);
    window.setWorkbookOpener(dabrin::excelWorkbookOpener());
    platform::closeOnTerminationSignals(&window);
    window.show();
    return app.exec();
}

// Folivo: one list print, Excel export or screen print, then it ends.
#include "platform/close_signals.h"
#include "list_export/excel_out_form.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folivo"));
    folivo::TExcelOutFrm window;
    platform::closeOnTerminationSignals(&window);
    window.show();
    return app.exec();
}

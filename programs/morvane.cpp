// Morvane, the panel download tool.
#include "platform/close_signals.h"
#include "panel_download/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Called first, before there is a window to close.
    platform::catchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    // Declared after app, since a widget needs a QApplication, and so destroyed before it.
    morvane::TMainForm window;
    platform::closeOnTerminationSignals(&window);
    window.show();
    return app.exec();
}

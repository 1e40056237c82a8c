// Merlo_Server, the communication server.
#include "platform/close_signals.h"
#include "comm_server/server_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Merlo_Server"));
    merlo::TZem_OPC_Server window;
    platform::closeOnTerminationSignals(&window);
    window.show();
    return app.exec();
}

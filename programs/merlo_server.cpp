// Merlo_Server, the communication server: one copy per machine, in the notification area.
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_thread.h"
#include "comm_server/server_window.h"
#include "platform/close_signals.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window_marks.h"
#include "platform/window_order.h"

#include <QApplication>

namespace {

// "--port N" replaces the port the clients know, for tests that let the system choose (0);
// "--from-orvex" marks a copy that Orvex started and that leaves its listen failure to Orvex.
quint16 portArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--port"));
    if (at < 0 || at + 1 >= arguments.size())
        return merlo::LinkServer::kDefaultPort;
    bool ok = false;
    const uint port = arguments.at(at + 1).toUInt(&ok);
    return ok && port <= 65535 ? static_cast<quint16>(port) : merlo::LinkServer::kDefaultPort;
}

} // namespace

int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    merlo::chooseServerEventLoop();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Merlo_Server"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A copy that finds a running one ends at once, showing nothing; one that cannot write its
    // mark says why, since it could never tell a running copy from none.
    std::optional<platform::MarkFailure> failure;
    auto mark = platform::WindowMark::acquire(QStringLiteral("TZem_OPC_Server"), QStringLiteral("Merlo_Server"), &failure);
    if (failure) {
        platform::showMessage(nullptr, QStringLiteral("Merlo_Server"),
                              platform::markFailureText(*failure, platform::registryChineseUI()), platform::MsgIcon::Warning);
        return 1;
    }
    if (!mark)
        return 0;

    // Its window and boxes stay above the full-screen Orvex that started it.
    platform::keepWindowsAbove(platform::starterWindow());
    merlo::ServerContext context;
    merlo::TZem_OPC_Server window(context, portArgument(QCoreApplication::arguments()));
    window.setStarterShowsListenFailure(QCoreApplication::arguments().contains(QStringLiteral("--from-orvex")));
    // exit rather than quit: quit first asks the windows to close, and a window that hides on
    // close would keep the program, and its mark, alive.
    QObject::connect(
        &window, &merlo::TZem_OPC_Server::ended, &app,
        [&window] { QCoreApplication::exit(window.listening() ? 0 : 1); }, Qt::QueuedConnection);
    QObject::connect(&window, &merlo::TZem_OPC_Server::listenFailed, &app, [&mark] { mark.reset(); });
    // Its close button only hides it; a signal ends it as Exit would, even with a link open.
    platform::endOnTerminationSignals(&window, [&window] { window.endOnSignal(); });
    window.show();
    return app.exec();
}

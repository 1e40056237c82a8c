#include "platform/close_signals.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

// The byte written is the signal's number, so the event loop tells a close request from an end.
extern "C" void onTerminationSignal(int signal)
{
    const char byte = static_cast<char>(signal);
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

// Every window shown, the one that takes the input last so that it ends up in front.
void comeForward()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            widget->raise();
            widget->activateWindow();
        }
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace

void catchTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP is what a logout sends to what it started: left at its default, it would end the
    // program without anything its close stores.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2})
        ::sigaction(signal, &action, nullptr);
}

void closeOnTerminationSignals(QWidget *mainWindow)
{
    QPointer<QWidget> window(mainWindow);
    endOnTerminationSignals(mainWindow, [window] {
        if (window)
            window->close();
    });
}

void endOnTerminationSignals(QWidget *mainWindow, std::function<void()> end)
{
    catchTerminationSignals();
    if (signalPipe[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, mainWindow);
    QPointer<QWidget> window(mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [window, end = std::move(end)] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) != 1)
            return;
        switch (byte) {
        case SIGUSR1:
            if (window)
                window->close();
            return;
        case SIGUSR2:
            comeForward();
            return;
        default:
            end();
        }
    });
}

bool askToComeForward(long long process)
{
    return process > 0 && ::kill(static_cast<pid_t>(process), SIGUSR2) == 0;
}

} // namespace platform

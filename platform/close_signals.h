// SIGTERM, SIGHUP and SIGINT end a program as its own Exit does; SIGUSR1 asks its main window to
// close as a click on the window's close button would; SIGUSR2 brings its windows forward.
#pragma once

#include <functional>

class QWidget;

namespace platform {

// Call first thing in main: a signal that comes before the main window exists waits for it.
void catchTerminationSignals();
// Call once the main window exists. A termination signal closes it as its close button would,
// questions and all.
void closeOnTerminationSignals(QWidget *mainWindow);
// The same, for a program whose end on a signal is not its close button's: `end` runs instead.
// SIGUSR1 still closes the window as its close button would.
void endOnTerminationSignals(QWidget *mainWindow, std::function<void()> end);

// Asks the program of that process to bring its windows forward (SIGUSR2); false when it is gone.
bool askToComeForward(long long process);

} // namespace platform

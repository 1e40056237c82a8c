// SIGTERM and SIGINT close a program as a click on its main window's close button would.
#pragma once

#include <functional>

class QWidget;

namespace platform {

// Call first thing in main: a signal that comes before the main window exists waits for it.
void catchTerminationSignals();
// Call once the main window exists. Its close handler runs, questions and all.
void closeOnTerminationSignals(QWidget *mainWindow);
// The same, for a program whose close button does not end it: `end` runs instead of the close.
void endOnTerminationSignals(QWidget *mainWindow, std::function<void()> end);

} // namespace platform

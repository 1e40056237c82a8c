// SIGTERM and SIGINT close a program as a click on its main window's close button would.
#pragma once

class QWidget;

namespace platform {

// Call once, after the main window exists. Its close handler runs, questions and all.
void closeOnTerminationSignals(QWidget *mainWindow);

} // namespace platform

// Windows a helper program opens for one of its own that stays on top (a box, a print dialog)
// stay on top with it: under a full-screen Orvex, with no task bar to bring them back, the first
// click on Orvex would otherwise send them behind it.
#pragma once

class QWidget;

namespace platform {

// Before the window is first shown: it stays on top when the window of its owner does.
void stayOnTopWithOwner(QWidget *window, const QWidget *owner);

} // namespace platform

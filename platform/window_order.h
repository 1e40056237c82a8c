// Windows a helper program opens for one of its own that stays on top (a box, a print dialog)
// stay on top with it: under a full-screen Orvex, with no task bar to bring them back, the first
// click on Orvex would otherwise send them behind it. Staying on top is not enough where the
// window manager puts the focused full-screen window above every window that stays on top
// (openbox, xfwm4): there each window is kept above Orvex as a window is kept above the one it
// is transient for.
#pragma once

class QWidget;
class QWindow;

namespace platform {

// Before the window is first shown: it stays on top when the window of its owner does.
void stayOnTopWithOwner(QWidget *window, const QWidget *owner);

// The variable through which Orvex names its main window to the programs it starts.
inline constexpr const char *kOwnerWindowVariable = "ZEMLOR_OWNER_WINDOW";

// Orvex, once its main window is made: the programs it starts from now on learn that window.
void offerAsOwner(QWidget *mainWindow);

// The window that the program that started this one offered; none when it offered none or the
// window system has no windows of other programs to name (offscreen).
QWindow *starterWindow();

// Every top-level window this program shows from now on, but owner itself, that has no window
// of its own to stay with stays with owner: it is made transient for it when it is first shown.
// Nothing happens for no owner.
void keepWindowsAbove(QWindow *owner);

} // namespace platform

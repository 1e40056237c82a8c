// The simulated key pad without its form: its 31 keys, what each speaks, the screen a key
// switches to, and where the pad stands beside the main window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

namespace key_pad {

inline constexpr int kKeyCount = 31;

// Key code 1..31; empty outside.
QString KeyCaption(int code);
// The arrows speak their direction, every other key its caption.
QString SpokenKey(int code);

struct Screens {
    int current = 0;
    int previous = 0;
};

// Looks the key up in the shown screen's key table; true when it switched, and the shell's screen
// change must run. An entry of 0 or the screen already shown changes nothing.
bool SwitchForKey(const std::array<uint8_t, 40> &screenKeyTable, int code, Screens &screens);

enum class Layout { Horizontal = 0, Vertical = 1 };
inline constexpr QSize kHorizontalSize{366, 91};
inline constexpr QSize kVerticalSize{125, 298};

// The main window as the placement reads it, in screen coordinates.
struct MainWindowPlace {
    QRect frame;               // the main window
    QRect screenPanel;         // its screen panel, within the main window
    bool standardBar = false;  // the standard-button tool bar is shown
    bool addressBar = false;
    bool simulation = false;   // start mode 0: the window imitates the panel
    bool fullScreen = false;   // the full-screen display: the window covers the desktop
};

// Where the pad's top left goes for the layout, on a desktop of that size; the pad is the size the
// layout was drawn with unless the form grew it for its captions. Outside simulation mode it never
// covers the screen panel where there is room beside the main window, and in the full-screen
// display it docks at the desktop's edge.
QPoint PadPlace(Layout layout, const MainWindowPlace &main, QSize desktop, QSize padSize = QSize());
// In simulation mode the main window follows a dragged pad: its new top left.
QPoint MainWindowFollowing(Layout layout, QPoint padPlace, QSize mainSize);

} // namespace key_pad

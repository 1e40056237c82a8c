/*
 * Holds the key pad's rules as functions without a widget: captions and spoken texts by key code,
 * the screen change a key causes, and window positions. Key codes count from 1, so tables are read
 * at code - 1. PadPlace chooses between the simulation, full-screen and ordinary cases and leaves
 * the last two to helpers, while MainWindowFollowing reverses its simulation case.
 */
#include "screen_runtime/key_pad/key_pad.h"

#include <algorithm>
#include <array>

namespace key_pad {

namespace {

// The position fixes the key code: codes 17 to 20 are the arrows that SpokenKey names, 21 to 30
// the digits 0 to 9. Moving an entry also changes which screen table entry its key reads.
constexpr std::array<const char *, kKeyCount> kCaptions = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "监视", "帮助", "生管", "曲线", "PC连接", "诊断", "补助", "打印",
    "∧", "∨", "＜", "＞", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "快设"};

} // namespace

QString KeyCaption(int code)
{
    if (code < 1 || code > kKeyCount)
        return QString();
    return QString::fromUtf8(kCaptions[static_cast<size_t>(code - 1)]);
}

QString SpokenKey(int code)
{
    switch (code) {
    case 17:
        return QStringLiteral("向上");
    case 18:
        return QStringLiteral("向下");
    case 19:
        return QStringLiteral("向左");
    case 20:
        return QStringLiteral("向右");
    default:
        return KeyCaption(code);
    }
}

bool SwitchForKey(const std::array<uint8_t, 40> &screenKeyTable, int code, Screens &screens)
{
    if (code < 1 || code > kKeyCount)
        return false;
    const int target = screenKeyTable[static_cast<size_t>(code - 1)];
    if (target == 0 || target == screens.current)
        return false;
    // The old screen must be saved before it is overwritten: current 3 and a target of 7 leave
    // previous 3 and current 7.
    screens.previous = screens.current;
    screens.current = target;
    return true;
}

namespace {

QPoint PlaceBelowScreenPanel(Layout layout, const MainWindowPlace &main, QSize desktop, QSize pad)
{
    const QRect &m = main.frame;
    // The offset grows with the tool bars shown: 62 with none, 105 with the standard bar, 128 with
    // both.
    const int a = 62 + (main.standardBar ? 43 : 0) + (main.addressBar ? 23 : 0);
    if (layout == Layout::Horizontal) {
        int top = m.top() + main.screenPanel.height() + a;
        // A pad that would pass the bottom is pulled up to end 28 above it, which can put it over
        // the screen panel; PadPlace checks for that.
        if (top + pad.height() > desktop.height())
            top = desktop.height() - pad.height() - 28;
        return {m.left() + 8, top};
    }
    int left = m.left() + main.screenPanel.width() + 12;
    if (left + pad.width() > desktop.width())
        left = desktop.width() - pad.width() - 28;
    // The screen panel's top is within the main window: the pad goes from the window's own top.
    return {left, m.top() + main.screenPanel.top() + a - 10};
}

// The full-screen window leaves no side free: the pad takes the desktop's bottom or right edge,
// level with the screen panel.
QPoint DockAtEdge(Layout layout, const QRect &screen, QSize desktop, QSize pad)
{
    // The inner max keeps the clamp's bounds in order when the pad is wider than the desktop.
    if (layout == Layout::Horizontal)
        return {std::clamp(screen.left(), 0, std::max(0, desktop.width() - pad.width())), desktop.height() - pad.height()};
    return {desktop.width() - pad.width(), std::clamp(screen.top(), 0, std::max(0, desktop.height() - pad.height()))};
}

} // namespace

QPoint PadPlace(Layout layout, const MainWindowPlace &main, QSize desktop, QSize padSize)
{
    // The default QSize() is invalid and so selects the drawn size.
    const QSize pad = padSize.isValid() ? padSize : layout == Layout::Horizontal ? kHorizontalSize : kVerticalSize;
    const QRect &m = main.frame;
    if (main.simulation) {
        // Must match MainWindowFollowing: a window at (100, 50) sized 800 by 600 puts a horizontal
        // pad at (130, 656), and that pad leads back to (100, 50).
        return layout == Layout::Horizontal ? QPoint(m.left() + 30, m.top() + m.height() + 6)
                                            : QPoint(m.left() + m.width() + 6, m.top() + 30);
    }
    // The screen panel holds the project's own keys: the pad must not hide them.
    const QRect screen = main.screenPanel.translated(m.topLeft());
    if (main.fullScreen)
        return DockAtEdge(layout, screen, desktop, pad);
    const QPoint first = PlaceBelowScreenPanel(layout, main, desktop, pad);
    if (!QRect(first, pad).intersects(screen))
        return first;
    const QRect onDesktop(QPoint(0, 0), desktop);
    // In order of preference: below then above for the horizontal pad, right then left for the
    // vertical one. The + 1 is there because QRect's bottom() and right() are the last pixel
    // inside.
    const QPoint beside[] = {
        layout == Layout::Horizontal ? QPoint(m.left() + 8, m.bottom() + 1 + 6) : QPoint(m.right() + 1 + 6, m.top() + 30),
        layout == Layout::Horizontal ? QPoint(m.left() + 8, m.top() - 6 - pad.height()) : QPoint(m.left() - 6 - pad.width(), m.top() + 30),
    };
    for (const QPoint &place : beside) {
        const QRect rect(place, pad);
        // A side counts only if the whole pad fits on the desktop and leaves the screen panel
        // uncovered.
        if (onDesktop.contains(rect) && !rect.intersects(screen))
            return place;
    }
    // No free side: kept on the desktop as near as it goes.
    return first;
}

QPoint MainWindowFollowing(Layout layout, QPoint padPlace, QSize mainSize)
{
    return layout == Layout::Horizontal ? QPoint(padPlace.x() - 30, padPlace.y() - mainSize.height() - 6)
                                        : QPoint(padPlace.x() - mainSize.width() - 6, padPlace.y() - 30);
}

} // namespace key_pad

// The simulated key pad's rules: the screen each key switches to, the words it speaks and where
// the pad stands beside the main window.
#include "screen_runtime/key_pad/key_pad.h"

#include <gtest/gtest.h>

namespace {

using key_pad::Layout;
using key_pad::Screens;

TEST(KeyPadSwitch, KeysLookTheirScreenUpInTheTable)
{
    // Key codes start at 1 and table bytes at 0, so a code reads byte code - 1. The 40-byte table
    // is longer than the 31 keys need; the 99 just behind them would show up as a screen number if
    // code 32 were looked up.
    std::array<uint8_t, 40> table{};
    table[0] = 7;     // F1
    table[25] = 12;   // "5", key code 26
    table[30] = 3;    // "快设", the last key
    table[31] = 99;   // past the keys
    struct Case {
        const char *name;
        int code;
        Screens before;
        bool switched;
        Screens after;
    } const cases[] = {
        {"F1 switches and remembers the screen it left", 1, {2, 1}, true, {7, 2}},
        {"key 5 has code 26 and reads table byte 25", 26, {2, 1}, true, {12, 2}},
        {"the last key reads byte 30", 31, {2, 1}, true, {3, 2}},
        {"an entry of 0 only speaks", 2, {2, 1}, false, {2, 1}},
        {"the screen already shown is not shown again and keeps the previous one", 1, {7, 4}, false, {7, 4}},
        {"a code past the keys reads nothing", 32, {2, 1}, false, {2, 1}},
        {"code 0 reads nothing", 0, {2, 1}, false, {2, 1}},
    };
    for (const Case &c : cases) {
        // SwitchForKey changes the screens in place, so each row works on a copy. When nothing is
        // switched both fields must come back as they were, or the way back to the previous screen
        // would be lost.
        Screens screens = c.before;
        EXPECT_EQ(key_pad::SwitchForKey(table, c.code, screens), c.switched) << c.name;
        EXPECT_EQ(screens.current, c.after.current) << c.name;
        EXPECT_EQ(screens.previous, c.after.previous) << c.name;
    }
}

TEST(KeyPadKeys, CaptionsAndSpokenWords)
{
    EXPECT_EQ(key_pad::KeyCaption(1), QStringLiteral("F1"));
    EXPECT_EQ(key_pad::KeyCaption(13), QStringLiteral("PC连接"));
    EXPECT_EQ(key_pad::KeyCaption(21), QStringLiteral("0"));
    // The digit keys shown here fit code 21 plus the digit, so 5 has code 26.
    EXPECT_EQ(key_pad::KeyCaption(26), QStringLiteral("5"));
    EXPECT_EQ(key_pad::KeyCaption(31), QStringLiteral("快设"));
    // A code past the last key gives an empty caption.
    EXPECT_EQ(key_pad::KeyCaption(32), QString());
    EXPECT_EQ(key_pad::SpokenKey(17), QStringLiteral("向上"));
    EXPECT_EQ(key_pad::SpokenKey(18), QStringLiteral("向下"));
    EXPECT_EQ(key_pad::SpokenKey(19), QStringLiteral("向左"));
    EXPECT_EQ(key_pad::SpokenKey(20), QStringLiteral("向右"));
    EXPECT_EQ(key_pad::SpokenKey(9), QStringLiteral("监视"));
}

TEST(KeyPadPlace, BesideTheMainWindow)
{
    const QSize desktop(1280, 1024);
    // The second rectangle is the screen panel, measured from the frame's corner. In simulation
    // the pad keeps 6 pixels from the frame and is shifted 30 along it: horizontally x = 100 + 30
    // and y = 50 + 644 + 6 = 700, vertically x = 100 + 814 + 6 = 920 and y = 50 + 30 = 80.
    key_pad::MainWindowPlace simulation{QRect(100, 50, 814, 644), QRect(7, 7, 800, 600), true, true, true};
    key_pad::MainWindowPlace panel{QRect(100, 50, 814, 700), QRect(7, 40, 800, 600), true, false, false};
    // Moved down to 400, the pad's place under the screen would be 400 + 600 + 105 = 1105, below
    // the 1024 rows of the desktop.
    key_pad::MainWindowPlace low = panel;
    low.frame.moveTop(400);
    // With a panel 1200 wide the right side would start at 100 + 1200 + 12 = 1312, past the
    // desktop. The left side offers only 100 pixels for a pad 125 wide.
    key_pad::MainWindowPlace wide = panel;
    wide.screenPanel.setWidth(1200);
    // The full-screen display on a 1280 x 1024 desktop: an 800 x 600 screen under the menus.
    key_pad::MainWindowPlace full{QRect(0, 0, 1280, 1024), QRect(240, 80, 800, 600), true, false, false, true};
    // Docked pads take their x from the screen panel, so a panel that begins at -20 tests the
    // clamp to 0.
    key_pad::MainWindowPlace fullLeft = full;
    fullLeft.screenPanel.moveLeft(-20);
    struct Case {
        const char *name;
        Layout layout;
        key_pad::MainWindowPlace main;
        QPoint expected;
    } const cases[] = {
        {"simulation, horizontal: under the window", Layout::Horizontal, simulation, {130, 700}},
        {"simulation, vertical: right of the window", Layout::Vertical, simulation, {920, 80}},
        {"panel mode, horizontal: under the screen panel with the tool bar", Layout::Horizontal, panel,
         {108, 50 + 600 + 105}},
        // Pushed up to stay on the desktop it would cover the screen's lower rows: above the
        // window instead.
        {"panel mode, horizontal: no room under the screen, so above the window", Layout::Horizontal, low,
         {108, 400 - 6 - 91}},
        {"panel mode, vertical: right of the screen panel", Layout::Vertical, panel,
         {100 + 800 + 12, 50 + 40 + 105 - 10}},
        {"panel mode, vertical: follows a lower main window down", Layout::Vertical, low,
         {100 + 800 + 12, 400 + 40 + 105 - 10}},
        {"panel mode, vertical: no free side, kept on the desktop", Layout::Vertical, wide, {1280 - 125 - 28, 185}},
        {"full screen, horizontal: docked at the bottom edge under the screen", Layout::Horizontal, full,
         {240, 1024 - 91}},
        {"full screen, vertical: docked at the right edge level with the screen", Layout::Vertical, full,
         {1280 - 125, 80}},
        {"full screen, horizontal: never left of the desktop", Layout::Horizontal, fullLeft, {0, 1024 - 91}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(key_pad::PadPlace(c.layout, c.main, desktop), c.expected) << c.name;
}

TEST(KeyPadPlace, TheMainWindowFollowsADraggedPadBack)
{
    // This is the inverse of the simulation placement and must use the same offsets, or the main
    // window would jump at the start of a drag: 130 - 30 = 100 and 700 - 644 - 6 = 50.
    const QSize main(814, 644);
    EXPECT_EQ(key_pad::MainWindowFollowing(Layout::Horizontal, QPoint(130, 700), main), QPoint(100, 50));
    EXPECT_EQ(key_pad::MainWindowFollowing(Layout::Vertical, QPoint(920, 80), main), QPoint(100, 50));
}

} // namespace

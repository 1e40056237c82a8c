// The simulated key pad form: a key press speaks and switches through the site, a double click
// turns the pad and places it anew, and in simulation mode the main window follows a drag.
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"

#include "tests/support/forms/keys_whole.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Plays the main program for the pad. It answers from plain fields and records what the pad asks
// for, so a test can set the key table or the window's place beforehand and read the spoken words
// and screen changes afterwards.
class TestSite final : public orvex::KeyPadSite {
public:
    const std::array<uint8_t, 40> &screenKeyTable() override { return table; }
    key_pad::Screens screens() override { return current; }
    void switchScreen(const key_pad::Screens &screens) override
    {
        current = screens;
        ++refreshes;
    }
    void speak(const QString &text) override { spoken << text; }
    key_pad::MainWindowPlace mainWindowPlace() override { return place; }
    // Moves the stored frame and keeps its size; no real window is involved.
    void moveMainWindow(QPoint topLeft) override { place.frame.moveTopLeft(topLeft); }
    QSize mainWindowSize() override { return place.frame.size(); }

    std::array<uint8_t, 40> table{};
    key_pad::Screens current{2, 1};
    int refreshes = 0;
    QStringList spoken;
    key_pad::MainWindowPlace place{QRect(100, 50, 814, 644), QRect(7, 7, 800, 600), true, true, true};
};

TEST(SimulateKerForm, KeysLayoutAndDrag)
{
    TestSite site;
    site.table[25] = 9;
    orvex::TSimulateKerFrm pad(site, nullptr);
    pad.show();
    EXPECT_EQ(pad.size(), pad.Panel1->size());
    EXPECT_GE(pad.width(), 366);
    EXPECT_GE(pad.height(), 91);
    EXPECT_TRUE(pad.Panel1->isVisible());
    EXPECT_FALSE(pad.Panel2->isVisible());
    // The position comes from the place the site reports: 100 + 30 across and 50 + 644 + 6 down.
    EXPECT_EQ(pad.pos(), QPoint(130, 700));
    EXPECT_EQ(pad.HorizontalKeys[25]->text(), QStringLiteral("5"));
    EXPECT_EQ(pad.HorizontalKeys[25]->property("Tag"), QVariant(26));

    // The key arrays count from 0 and the Tag holds the key code, so index 25 is code 26 and reads
    // table byte 25, here 9. Index 16 is code 17, whose table byte is 0: it speaks but switches
    // nothing.
    QTest::mouseClick(pad.HorizontalKeys[25], Qt::LeftButton);
    QTest::mouseClick(pad.HorizontalKeys[25], Qt::LeftButton);
    QTest::mouseClick(pad.HorizontalKeys[16], Qt::LeftButton);
    EXPECT_EQ(site.spoken, (QStringList{"5", "5", "向上"}));
    EXPECT_EQ(site.refreshes, 1) << "the second press finds its screen shown";
    EXPECT_EQ(site.current.current, 9);
    EXPECT_EQ(site.current.previous, 2);

    QTest::mouseDClick(pad.Panel1, Qt::LeftButton);
    EXPECT_EQ(pad.Tag(), 1);
    EXPECT_TRUE(pad.Panel2->isVisible());
    EXPECT_FALSE(pad.Panel1->isVisible());
    EXPECT_EQ(pad.size(), pad.Panel2->size());
    EXPECT_GE(pad.width(), 125);
    EXPECT_GE(pad.height(), 298);
    EXPECT_EQ(pad.pos(), QPoint(920, 80)) << "to the right of the main window";
    EXPECT_EQ(pad.VerticalKeys[25]->property("Tag"), QVariant(26));

    // Back to the horizontal layout, with the pad put at a known spot so that the drag below gives
    // exact numbers.
    pad.setTag(0);
    pad.move(300, 800);
    QTest::mousePress(pad.Panel1, Qt::LeftButton, {}, QPoint(5, 5));
    // The event names no changed button but has the left one among those held, as Qt reports a
    // move during a drag. From the press at (5, 5) to (15, 25) is 10 across and 20 down, which
    // takes the pad from (300, 800) to (310, 820).
    QMouseEvent drag(QEvent::MouseMove, QPointF(15, 25), pad.Panel1->mapToGlobal(QPointF(15, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pad.Panel1, &drag);
    EXPECT_EQ(pad.pos(), QPoint(310, 820));
    EXPECT_EQ(site.place.frame.topLeft(), QPoint(310 - 30, 820 - 644 - 6)) << "the main window follows";
}

TEST(SimulateKerForm, EveryCaptionShowsWholeInBothLayoutsAtDesktopFonts)
{
    forms_check::AtEachDesktopFont([] {
        // Site and pad are built anew inside the callback, so the keys are laid out under the font
        // being tested.
        TestSite site;
        orvex::TSimulateKerFrm pad(site, nullptr);
        pad.show();
        forms_check::ExpectKeysWhole(pad);
        pad.setTag(1);
        forms_check::ExpectKeysWhole(pad);
    });
}

TEST(SimulateKerForm, StaysAboveTheMainWindowOnlyAndBesideItsScreen)
{
    TestSite site;
    // Panel mode with the tool bar.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    site.place = {QRect(10, 10, 500, 380), QRect(7, 40, 480, 272), true, false, false};
    // A real window is needed here because the test compares native window handles, and a widget
    // has none before it is shown. It is declared before the pad, which is its child, so the pad
    // is destroyed first and the parent does not delete an object on the stack.
    QWidget main;
    main.setGeometry(site.place.frame);
    main.show();
    orvex::TSimulateKerFrm pad(site, &main);
    pad.show();
    ASSERT_NE(pad.windowHandle(), nullptr);
    EXPECT_EQ(pad.windowHandle()->transientParent(), main.windowHandle()) << "kept in front of Orvex";
    EXPECT_FALSE(pad.windowFlags() & Qt::WindowStaysOnTopHint) << "not in front of every other program";
    // Low on the desktop the pad has no room under the screen panel any more.
    for (const int top : {10, desktop.height() - 300}) {
        // With its top 300 above the desktop's lower edge the screen panel ends at 40 + 272 = 312,
        // already past that edge, so nothing is free underneath. Hiding and showing makes the pad
        // look for its place again.
        site.place.frame.moveTop(top);
        pad.hide();
        pad.show();
        // The panel rectangle is relative to the frame and has to be shifted by its corner before
        // it can be compared with the pad's desktop coordinates.
        EXPECT_FALSE(pad.geometry().intersects(site.place.screenPanel.translated(site.place.frame.topLeft())))
            << "main window at " << top << ": the pad covers the screen's keys";
        EXPECT_TRUE(desktop.contains(pad.geometry())) << "main window at " << top;
    }
}

} // namespace

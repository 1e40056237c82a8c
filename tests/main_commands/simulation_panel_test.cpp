// Simulation mode's frame: the three round menu buttons with the popup of the same commands, the
// marquee clock, the backdrop colour chosen by a double-click and saved, and dragging the window.
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/marquee_status.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/panel_frame.h"
#include "shell/orvex/send_path.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Every screen size of the table, in the window simulation mode shapes for it: 30 pixels of rim
// around the screen host, which is the screen plus 7.
TEST(PanelFrame, TheDecorationsKeepOffTheScreenAreaAndInsideTheRoundedCorners)
{
    const QSize screens[] = {{320, 240}, {480, 272}, {272, 480}, {480, 320}, {480, 800}, {800, 480}, {800, 600},
                             {1024, 768}, {1024, 600}, {600, 1024}, {1366, 768}, {768, 1366}, {920, 600},
                             {1152, 768}, {1266, 702}, {1426, 802}};
    const QSize button(24, 24);
    for (const QSize screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
        const QSize window = screen + QSize(67, 67);
        const QRect host(QPoint(30, 30), screen + QSize(7, 7));
        const QRegion outline = orvex::panelOutline(window);
        const orvex::PanelFrame frame = orvex::planPanelFrame(window, host, button, 20);
        std::vector<QRect> decorations(frame.buttons.begin(), frame.buttons.end());
        decorations.push_back(frame.marquee);
        for (const QRect &d : decorations) {
            EXPECT_FALSE(d.intersects(host)) << "over the screen area at " << d.x() << "," << d.y();
            EXPECT_TRUE(QRegion(d).subtracted(outline).isEmpty()) << "cut by the outline at " << d.x() << "," << d.y();
        }
        EXPECT_EQ(frame.marquee.height(), 20);
        EXPECT_GT(frame.marquee.width(), host.width() - 40) << "the marquee runs nearly the screen's width";
        EXPECT_LT(frame.buttons[0].right(), frame.buttons[1].left());
        EXPECT_LT(frame.buttons[1].right(), frame.buttons[2].left());
    }
}

class SimulationPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (dir_.path() + "/messages.log").toUtf8());
        orvex::createForms(1);
        form = orvex::forms().MainForm;
        orvex::globals().chineseUI = false;
        // None of the three modes: the start timer neither loads nor connects.
        orvex::globals().startMode = 3;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // The start timer reads the mode when it fires: in simulation mode it would look for a
        // project, fail and close the form, in the middle of a test on a busy machine.
        auto *start = form->findChild<QTimer *>(QStringLiteral("Timer1"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([start] { return !start->isActive(); }, 10000));
        orvex::globals().startMode = 0;
        form->menuBar()->setVisible(false);
        form->ShowPanelDecorations();
    }
    void TearDown() override
    {
        orvex::destroyForms();
        orvex::globals().startMode = 1;
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG"})
            qunsetenv(name);
    }

    QToolButton *roundButton(int n) const { return form->findChild<QToolButton *>(QStringLiteral("RoundButton%1").arg(n)); }

    QTemporaryDir dir_;
    orvex::TMainForm *form = nullptr;
};

TEST_F(SimulationPanel, RoundButtonsOfferTheMenuBarsCommands)
{
    auto *popup = form->findChild<QMenu *>("PopupMenu1");
    ASSERT_NE(popup, nullptr);
    QStringList offered;
    for (QAction *entry : popup->actions()) {
        ASSERT_NE(entry->menu(), nullptr);
        EXPECT_TRUE(entry->isVisible());
        offered << entry->menu()->objectName();
    }
    EXPECT_EQ(offered, (QStringList{"F1", "F2", "F3", "F4", "F5", "N30"}));
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(roundButton(n), nullptr);
        EXPECT_TRUE(roundButton(n)->isVisible()) << n;
    }
    QTimer::singleShot(0, popup, [popup] { popup->close(); });
    roundButton(2)->click();
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 2000));
}

TEST_F(SimulationPanel, ConnectIsNotOfferedAndLeavesTheRunningProjectsFiles)
{
    // Should Connect run anyway, it finds only a server of this test and no program to start.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    qputenv("ZEMLOR_LINK_PORT", QByteArray::number(server.serverPort()));
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", (dir_.path() + "/no-programs").toUtf8());
    orvex::globals().runFolder = dir_.path() + "/run";
    const QStringList files = {"GUI.bin", "P1.bmp", "A1.wav", "Note1.txt"};
    for (const QString &name : files) {
        QFile file(orvex::globals().runFolder + "/" + name);
        ASSERT_TRUE(QDir().mkpath(orvex::globals().runFolder) && file.open(QIODevice::WriteOnly));
        file.write("kept");
    }

    auto *connectItem = form->findChild<QAction *>("N3");
    ASSERT_NE(connectItem, nullptr);
    EXPECT_FALSE(connectItem->isVisible()) << "the popup does not offer Connect";
    QTest::keyClick(form, Qt::Key_F5);
    form->GoToNewClick();
    QApplication::processEvents();
    for (const QString &name : files)
        EXPECT_TRUE(QFileInfo::exists(orvex::globals().runFolder + "/" + name)) << name.toStdString();
    EXPECT_FALSE(orvex::linkConnected()) << "no link was opened";
    qputenv("PATH", savedPath);
    qunsetenv("ZEMLOR_LINK_PORT");
}

TEST_F(SimulationPanel, ClockTickBlinksTheButtonsAndShowsTheTimeInTheMarquee)
{
    auto *marquee = form->findChild<platform::TRzMarqueeStatus *>("RzMarqueeStatus1");
    ASSERT_NE(marquee, nullptr);
    EXPECT_TRUE(marquee->Caption().startsWith("Zemlor For NET V5.75  Now: ")) << marquee->Caption().toStdString();
    const qint64 before = roundButton(1)->icon().cacheKey();
    EXPECT_TRUE(QTest::qWaitFor([&] { return roundButton(1)->icon().cacheKey() != before; }, 2500));
}

TEST_F(SimulationPanel, DoubleClickChoosesTheBackdropWhichIsSaved)
{
    // The dialog is modal: it is answered from inside its own event loop, once it is there, which
    // on a busy machine may take more than one turn of the loop.
    QTimer chooser;
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, form, [&chooser] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            chooser.stop();
            dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
            dialog->accept();
        }
    });
    chooser.start();
    QWidget *area = form->centralWidget();
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(3, 3));
    chooser.stop();
    EXPECT_EQ(form->backdrop(), 0x302010) << "a Windows colour value, red in the low byte";
    EXPECT_EQ(area->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
    form->close();
    const platform::IniFile ini(platform::programFolder() + "Orvex.ini");
    EXPECT_EQ(ini.readInteger("Configure", "Backdrop", -1), 0x302010);
}

TEST_F(SimulationPanel, DraggingTheScreenAreaMovesTheWindow)
{
    QWidget *area = form->centralWidget();
    const QPoint start = form->pos();
    const QPoint grab(3, 3);
    const auto send = [area](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, area->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(40, 25), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(40, 25), Qt::NoButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->pos() == start + QPoint(40, 25); }, 2000))
        << form->pos().x() << "," << form->pos().y();
}

} // namespace

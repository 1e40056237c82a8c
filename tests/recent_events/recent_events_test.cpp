/*
 * Checks how recent events reach their window and how its indicator reports them. An event is
 * added to the window directly, or from another thread through addRecentEvent, which leaves it to
 * the event loop to deliver to the window registered with setRecentEventsWindow. The indicator's
 * text and colour follow from the events not yet acknowledged and from the language flag in the
 * shared globals. The click test builds the real forms over a temporary root and destroys them
 * before the environment variables are cleared.
 */
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {

using orvex::TOccurrenceFrm;

TEST(RecentEvents, IndicatorCountsAndBlinksUntilAcknowledged)
{
    orvex::globals().chineseUI = true;
    TOccurrenceFrm window;
    EXPECT_EQ(window.indicator(true).text, QStringLiteral("无最近事件"));
    EXPECT_FALSE(window.indicator(true).red);
    window.Add_OccurrenceItems(QStringLiteral("主机[ a ]连接成功！"));
    window.Add_OccurrenceItems(QStringLiteral("second"));
    EXPECT_EQ(window.indicator(true).text, QStringLiteral("最近发生2条事件"));
    EXPECT_TRUE(window.indicator(true).red);
    EXPECT_FALSE(window.indicator(false).red) << "alternates red and aqua";
    const auto *list = window.findChild<QTreeWidget *>(QStringLiteral("Occurrence_ListView"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("second"));
    window.acknowledge();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(window.indicator(true).red);
    // The same window answers in English at once, so the language flag is read on each call and
    // not kept from construction.
    orvex::globals().chineseUI = false;
    EXPECT_EQ(window.indicator(true).text, QStringLiteral("No Recent Event"));
}

TEST(RecentEvents, EventsFromAnotherThreadArriveOnTheWindowsThread)
{
    TOccurrenceFrm window;
    orvex::setRecentEventsWindow(&window);
    std::thread sender([] { orvex::addRecentEvent(QStringLiteral("from the receiver")); });
    // After the join the sender's call has surely returned, so an empty list shows that the event
    // is still queued and not merely late.
    sender.join();
    EXPECT_TRUE(window.events().empty()) << "delivered through the event loop, not from the thread";
    QCoreApplication::processEvents();
    ASSERT_EQ(window.events().size(), 1u);
    EXPECT_EQ(window.events()[0].text, QStringLiteral("from the receiver"));
    // The window lives on this test's stack, so it is unregistered before it goes; otherwise a
    // later event would be aimed at a destroyed window.
    orvex::setRecentEventsWindow(nullptr);
}

TEST(RecentEvents, AClickOnTheIndicatorOrItsLabelShowsTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("ZEMLOR_ROOT", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    orvex::createForms(1);
    for (const char *name : {"pStatus2", "Label2"}) {
        auto *label = orvex::forms().MainForm->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_TRUE(label) << name;
        // Hidden again for each label, so that the window shown by the first click cannot pass for
        // the second.
        orvex::forms().OccurrenceFrm->hide();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        EXPECT_TRUE(orvex::forms().OccurrenceFrm->isVisible()) << name;
    }
    orvex::destroyForms();
    qunsetenv("ZEMLOR_ROOT");
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace

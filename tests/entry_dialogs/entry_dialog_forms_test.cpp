// The date and time entry and the drop-down list forms: what they show for an element, what OK,
// cancel and a click on an item hand back, and the on-screen keyboard for a clock field.
#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/entry_dialog_forms/clock_input_frm.h"
#include "screen_runtime/entry_dialog_forms/down_list_frm.h"
#include "screen_runtime/entry_dialog_forms/entry_dialog_site.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/project/project_header.h"
#include "tests/support/dbus_peers/private_bus.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace screen_model;

// Plays the program's side for both forms. What the forms read (clock, language, softKey, model)
// is plain data that a test can change between steps, and what they ask for piles up in set, asked
// and events for checking afterwards.
class TestSite final : public orvex::EntryDialogSite {
public:
    ScreenModel &model() override { return *model_; }
    bool chineseUI() override { return true; }
    int projectLanguage() override { return language; }
    const project::ProjectHeader &header() override { return header_; }
    // Only memo 3 holds a text. With language 2 the drop-down list shows it, so a form that looked
    // up any other number would come out with an empty item.
    QStringList languageMemo(int number) override { return number == 3 ? QStringList{"三号"} : QStringList(); }
    platform::LocalDateTime now() override { return clock; }
    // The time is recorded before the answer is known, so refused requests count in set too.
    // Without a busAddress, done runs before this call returns, and a test can check the outcome
    // right after the click.
    void setLocalTime(const platform::LocalDateTime &time, QObject *context, platform::ClockDone done) override
    {
        set.push_back(time);
        // With a bus the answer comes later through the event loop, and accept plays no part: the
        // service on that bus decides.
        if (!busAddress.isEmpty()) {
            platform::setLocalTimeAsync(time, {.busAddress = busAddress, .useCapability = false, .replyMs = 20000},
                                        context, std::move(done));
            return;
        }
        if (accept)
            done({});
        else
            done(std::unexpected(platform::ClockFailure{platform::ClockRefusal::Refused, QStringLiteral("Access denied")}));
    }
    void recentEvent(const QString &text) override { events << text; }
    bool softKeyboard() override { return softKey; }
    // Returns at once with the prepared answer, where a real keyboard would wait for the user. The
    // text handed in is kept, so a test can see what the field held when it was clicked.
    QString editFreeText(const QString &text) override
    {
        asked << text;
        return keyboardAnswer;
    }

    std::unique_ptr<ScreenModel> model_ = std::make_unique<ScreenModel>();
    project::ProjectHeader header_{};
    int language = 0;
    // Two seconds before a new year, so a midnight passing changes year, month and day together.
    // The 500 ms show whether a fraction of the clock read slips into the time that is set.
    platform::LocalDateTime clock{2026, 12, 31, 23, 59, 58, 500};
    std::vector<platform::LocalDateTime> set;
    bool accept = true;
    bool softKey = false;
    QStringList asked;
    QString keyboardAnswer;
    QStringList events;
    QString busAddress;   // set: the clock is asked of the timedated on this bus
};

// The date belongs to the moment the entry was shown and the time of day to the fields. The test
// also covers a refusal, a second try on the same open form, and showing the form again for a
// date.
TEST(ClockInputForm, TimeEntrySetsTheClockWithTheDateReadOnShow)
{
    TestSite site;
    site.model_->ElementTable.Kind[9] = ekTime;
    site.model_->CurrentSlot = 9;
    orvex::TClockInputFrm form(site, nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("请输入:"));
    EXPECT_EQ(form.Labels[0]->text() + form.Labels[1]->text() + form.Labels[2]->text(), QStringLiteral("时分秒"));
    EXPECT_EQ(form.Spins[0]->maximum(), 23);
    EXPECT_EQ(form.Spins[2]->value(), 58);

    site.clock = {2027, 1, 1, 0, 0, 3, 0};   // midnight passes while the dialog is open
    form.Spins[0]->setValue(10);
    form.Spins[1]->setValue(15);
    form.Spins[2]->setValue(0);
    // Another element becomes current while the entry is open. The form has to go back to slot 9,
    // the one it was shown for, which is checked after OK.
    site.model_->CurrentSlot = 77;
    QTemporaryDir dir;
    // The log path must be set before the click, since the refusal is written to the log while the
    // click is handled.
    qputenv("ZEMLOR_MESSAGE_LOG", (dir.path() + "/messages.log").toUtf8());
    site.accept = false;
    QTest::mouseClick(form.BitBtnOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible()) << "a refused clock change does not close as if it worked";
    EXPECT_EQ(site.events, QStringList{QStringLiteral("设置时间失败: 系统拒绝 Access denied")});
    QFile messages(dir.path() + "/messages.log");
    ASSERT_TRUE(messages.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(messages.readAll()).contains(QStringLiteral("系统拒绝 Access denied")));
    // The folder goes away with this test, so the variable must not outlive it and point later
    // tests there.
    qunsetenv("ZEMLOR_MESSAGE_LOG");
    site.accept = true;
    // The refused request is in the list as well. Once cleared, a size of 1 means the second press
    // asked exactly once.
    site.set.clear();
    QTest::mouseClick(form.BitBtnOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(site.set.size(), 1u);
    const platform::LocalDateTime &t = site.set[0];
    // The clock already reads 2027-01-01, yet the date stays 2026-12-31 as read on show. The time
    // is the 10:15:00 typed in, with the 500 ms dropped to 0.
    EXPECT_EQ(std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond),
              std::tuple(2026, 12, 31, 10, 15, 0, 0));
    EXPECT_EQ(site.model_->CurrentSlot, 9);
    EXPECT_EQ(orvex::runtimeGlobals().CurrentImageName, QStringLiteral("NImage9"));

    // The same form is shown again with another kind: labels, ranges and values are taken afresh,
    // so the year is now 2027 from the moved clock.
    site.model_->ElementTable.Kind[9] = ekDate;
    form.show();
    EXPECT_EQ(form.Labels[0]->text(), QStringLiteral("年"));
    EXPECT_EQ(form.Spins[0]->minimum(), 1901);
    EXPECT_EQ(form.Spins[0]->value(), 2027);
    QTest::mouseClick(form.BitBtnNO, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(site.set.size(), 1u) << "cancel sets nothing";
}

// polkit may keep timedated's answer back for as long as the user takes to type a password: the
// screen's timers go on, and OK cannot be pressed twice meanwhile.
TEST(ClockInputForm, TheScreensRunOnWhileTheSystemTakesItsTimeToAnswer)
{
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    // A bus of the test's own, so the requests reach the fake service and the machine's clock is
    // left alone.
    dbus_peers::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    struct Case {
        const char *name;
        const char *mode;
        bool closes;
    } const cases[] = {
        {"a late yes closes the entry", "slow", true},
        {"a late no keeps it open with the reason", "slowdenied", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is a start argument, so each case runs its own service, which ends with the
        // loop pass before the next one starts on the same bus.
        dbus_peers::FakeService timedated;
        ASSERT_TRUE(timedated.start(bus, QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/entry_dialogs/peers/fake_timedated.py"),
                                    {QString::fromLatin1(c.mode)}))
            << timedated.errors().toStdString();
        TestSite site;
        site.busAddress = bus.address();
        site.model_->ElementTable.Kind[9] = ekTime;
        site.model_->CurrentSlot = 9;
        QTemporaryDir dir;
        qputenv("ZEMLOR_MESSAGE_LOG", (dir.path() + "/messages.log").toUtf8());
        orvex::TClockInputFrm form(site, nullptr);
        form.show();
        // Ticks only while the event loop runs. A form that blocked while waiting for the answer
        // would leave the count near zero.
        QTimer pass;
        int ticks = 0;
        QObject::connect(&pass, &QTimer::timeout, [&] { ++ticks; });
        pass.start(100);

        QTest::mouseClick(form.BitBtnOK, Qt::LeftButton);
        EXPECT_FALSE(form.BitBtnOK->isEnabled()) << "OK waits for the answer";
        EXPECT_TRUE(form.isVisible());
        // Waiting for the call to arrive makes sure the second press falls while the answer is
        // still outstanding.
        ASSERT_TRUE(timedated.nextCall(10000)) << "timedated was asked";
        QTest::mouseClick(form.BitBtnOK, Qt::LeftButton);
        EXPECT_EQ(site.set.size(), 1u) << "a second press asks nothing more";
        // Either outcome ends the wait: a yes hides the form, a no enables OK again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.BitBtnOK->isEnabled() || !form.isVisible(); }, 20000));
        // 3 s at 100 ms would give about 30 ticks; asking for 20 leaves room for a slow machine.
        EXPECT_GE(ticks, 20) << "about 3 s of answer time, and the 100 ms timer ran through it";
        EXPECT_EQ(form.isVisible(), !c.closes);
        // A refusal must leave an event for the user, while a success closes without one.
        EXPECT_EQ(site.events.isEmpty(), c.closes);
        form.hide();
        qunsetenv("ZEMLOR_MESSAGE_LOG");
    }
}

// While polkit held timedated's answer back, 取消 closed the entry and the clock was set a few
// seconds later without a word. Cancel and Escape now wait with OK; an entry the program closes
// meanwhile (a screen change, its own end) leaves a recent event when the clock is set after all.
// And an entry opened on a clock in 2100 showed 2099 and set it: the year read stays.
TEST(ClockInputForm, CancelWaitsForALateAnswerAndAYearOutsideTheFieldIsKept)
{
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    dbus_peers::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    dbus_peers::FakeService timedated;
    ASSERT_TRUE(timedated.start(bus, QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/entry_dialogs/peers/fake_timedated.py"),
                                {QStringLiteral("slow")}))
        << timedated.errors().toStdString();
    TestSite site;
    site.busAddress = bus.address();
    site.model_->ElementTable.Kind[9] = ekDate;
    site.model_->CurrentSlot = 9;
    site.clock = {2100, 3, 4, 5, 6, 7, 0};
    orvex::TClockInputFrm form(site, nullptr);
    form.show();
    EXPECT_EQ(form.Spins[0]->value(), 2100);

    QTest::mouseClick(form.BitBtnOK, Qt::LeftButton);
    ASSERT_TRUE(timedated.nextCall(10000)) << "timedated was asked";
    // The button, the Escape key and closing the window are separate ways out of a dialog, so each
    // is tried while the answer is outstanding.
    QTest::mouseClick(form.BitBtnNO, Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_Escape);
    form.close();
    EXPECT_TRUE(form.isVisible()) << "the operator's cancel waits for the answer";
    EXPECT_FALSE(form.BitBtnNO->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000)) << "the late yes closes it";
    ASSERT_EQ(site.set.size(), 1u);
    EXPECT_EQ(site.set[0].year, 2100) << "OK without a change keeps the year read";
    // The form was still open when the yes came, so its closing tells the operator enough and no
    // event is due.
    EXPECT_TRUE(site.events.isEmpty()) << site.events.join('\n').toStdString();
    // The form is used again below, so the buttons held back during the wait must work once more.
    EXPECT_TRUE(form.BitBtnNO->isEnabled());

    // Below the field's usual minimum of 1901, as 2100 was above its range: the limits have to
    // give way on both sides.
    site.clock = {1899, 12, 31, 23, 0, 0, 0};
    form.show();
    EXPECT_EQ(form.Spins[0]->value(), 1899);
    QTest::mouseClick(form.BitBtnOK, Qt::LeftButton);
    ASSERT_TRUE(timedated.nextCall(10000));
    // QDialog's own Escape handling also ends in reject(), yet the key was held back above while
    // this direct call closes at once. The form has to keep the two apart.
    form.reject();   // as the program's own end dismisses its dialogs
    EXPECT_FALSE(form.isVisible());
    // The form is hidden but still exists, so the late answer reaches it and becomes an event
    // naming the time that was set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !site.events.isEmpty(); }, 20000));
    EXPECT_EQ(site.events, QStringList{QStringLiteral("时间输入已关闭, 但系统随后设置了时间: 1899/12/31 23:00:00")});
    ASSERT_EQ(site.set.size(), 2u);
    EXPECT_EQ(site.set[1].year, 1899);
}

// The clock's date is 2026-12-31 and Spins[1] is the month, so the keyboard is offered "12".
TEST(ClockInputForm, AClickIntoAFieldOpensTheKeyboardOnlyWithSoftKey)
{
    TestSite site;
    site.model_->ElementTable.Kind[3] = ekDate;
    site.model_->CurrentSlot = 3;
    orvex::TClockInputFrm form(site, nullptr);
    form.show();
    // The click lands on the line edit inside the spin box, not on the spin box itself, so that
    // child is the one to click.
    QLineEdit *field = form.Spins[1]->findChild<QLineEdit *>();
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(site.asked.isEmpty());

    // Switched on while the form is open: the setting is asked for at each click, not once on
    // show.
    site.softKey = true;
    site.keyboardAnswer = QStringLiteral("7");
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(site.asked, QStringList{"12"});
    EXPECT_EQ(form.Spins[1]->value(), 7);
    site.keyboardAnswer = QStringLiteral("July");
    QTest::mouseClick(field, Qt::LeftButton);
    // The 7 from the answer before stays; the field does not fall back to the 12 it was shown
    // with.
    EXPECT_EQ(form.Spins[1]->value(), 7) << "a text that is no number leaves the field";
}

TEST(DownListForm, ListsTheItemsAndHandsTheClickedOneBack)
{
    TestSite site;
    ElementTable &e = site.model_->ElementTable;
    e.Kind[140] = ekDropDownBox;
    // Acts as the number of items here: 2 lists both texts, and further down 0 lists none and 1 a
    // single one.
    e.AreaFormat[140] = 2;
    screen_model::TextRegion region(site.model_->TextTable, 140);
    // Each stored item ends in four digits that the list leaves out: "自动0001" is shown as "自动".
    region.setItem(1, 1, platform::toCodePage(QStringLiteral("自动0001")));
    region.setItem(1, 2, "Hand0001");
    site.model_->CurrentSlot = 140;
    orvex::TDownListFrm form(site, nullptr);
    // Cleared first, so the value found after the click can only come from the form.
    form.setProperty("Tag", QVariant());
    form.show();
    ASSERT_EQ(form.ListBox1->count(), 2);
    EXPECT_EQ(form.ListBox1->item(0)->text(), QStringLiteral("自动"));
    EXPECT_EQ(form.ListBox1->item(1)->text(), QStringLiteral("Hand"));
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport rather
    // than to the list widget.
    const QRect second = form.ListBox1->visualItemRect(form.ListBox1->item(1));
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Tag carries the row counted from 0, so the second item hands back 1.
    EXPECT_EQ(form.property("Tag"), QVariant(1));

    site.language = 2;
    e.AreaFormat[140] = 0;
    form.show();
    EXPECT_EQ(form.ListBox1->count(), 0) << "no items, an empty list";
    e.AreaFormat[140] = 1;
    // Showing a visible form again does nothing in Qt. It is hidden first so that the list is
    // built anew with the changed count.
    form.hide();
    form.show();
    ASSERT_EQ(form.ListBox1->count(), 1);
    // The text now comes from the language memo, not from the items stored in the region above.
    EXPECT_EQ(form.ListBox1->item(0)->text(), QStringLiteral("三号"));
}

} // namespace

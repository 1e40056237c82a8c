// The desktop's input methods through the platform layer, against fake IBus and fcitx5 services
// on a private bus: what is listed, what switching one on and off asks the framework.
#include "platform/input_methods.h"
#include "tests/support/dbus_peers/private_bus.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

struct FrameworkCase {
    const char *name;
    const char *kind;                   // the fake to run
    platform::InputMethodFramework framework;
    QStringList listed;
    const char *chosen;
    QStringList switchingOn;            // the calls the framework receives
    QStringList switchingOff;
};

TEST(DesktopInputMethods, ListAndSwitchWhicheverFrameworkRuns)
{
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    const FrameworkCase cases[] = {
        {"IBus", "ibus", platform::InputMethodFramework::IBus, {"Intelligent Pinyin", "Wubi"}, "Wubi",
         {"SetGlobalEngine table:wubi-jidian86"}, {"SetGlobalEngine xkb:us::eng"}},
        {"fcitx5", "fcitx5", platform::InputMethodFramework::Fcitx5, {"Pinyin"}, "Pinyin",
         {"SetCurrentIM pinyin", "Activate"}, {"SetCurrentIM keyboard-us", "Deactivate"}},
    };
    for (const FrameworkCase &c : cases) {
        SCOPED_TRACE(c.name);
        dbus_peers::PrivateBus bus;
        dbus_peers::FakeService fake;
        ASSERT_TRUE(fake.start(bus, QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/text_keyboard/peers/fake_input_methods.py"),
                               {QString::fromLatin1(c.kind)}))
            << fake.errors().toStdString();
        // A generous bound: the fakes answer slowly on a loaded machine.
        platform::setInputMethodRoute({.sessionAddress = bus.address(), .replyMs = 10000});
        EXPECT_EQ(platform::installedInputMethods(), c.listed);
        EXPECT_EQ(platform::inputMethodFramework(), c.framework);
        QString why;
        EXPECT_FALSE(platform::activateInputMethod(QStringLiteral("Cangjie"), &why)) << "not offered";
        ASSERT_TRUE(platform::activateInputMethod(QString::fromLatin1(c.chosen), &why)) << why.toStdString();
        for (const QString &call : c.switchingOn)
            EXPECT_EQ(fake.nextCall(), call);
        EXPECT_EQ(platform::activeInputMethod(), QString::fromLatin1(c.chosen));
        platform::closeInputMethod();
        for (const QString &call : c.switchingOff)
            EXPECT_EQ(fake.nextCall(), call);
        EXPECT_TRUE(platform::activeInputMethod().isEmpty());
    }
}

TEST(DesktopInputMethods, NoneRunningOffersNone)
{
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    dbus_peers::PrivateBus bus;   // neither framework on it
    platform::setInputMethodRoute({.sessionAddress = bus.address(), .replyMs = 10000});
    EXPECT_TRUE(platform::installedInputMethods().isEmpty());
    EXPECT_EQ(platform::inputMethodFramework(), platform::InputMethodFramework::None);
    EXPECT_FALSE(platform::activateInputMethod(QStringLiteral("Pinyin")));
    platform::setInputMethodRoute({.sessionAddress = QStringLiteral("unix:path=/nonexistent/bus")});
    EXPECT_TRUE(platform::installedInputMethods().isEmpty()) << "an unreachable bus is no framework";
}

TEST(DesktopInputMethods, AHungFrameworkHoldsTheScreensUpOnlyBriefly)
{
    if (const auto missing = dbus_peers::missingBusTools())
        GTEST_SKIP() << missing->toStdString();
    dbus_peers::PrivateBus bus;
    dbus_peers::FakeService fake;
    ASSERT_TRUE(fake.start(bus, QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/text_keyboard/peers/fake_input_methods.py"),
                           {QStringLiteral("ibus-hung")}))
        << fake.errors().toStdString();
    platform::setInputMethodRoute({.sessionAddress = bus.address()});   // the product's own bound
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(platform::installedInputMethods().isEmpty());
    EXPECT_FALSE(platform::activateInputMethod(QStringLiteral("Wubi")));
    // Each look is bounded at 200 ms; the fake takes 5 s over each.
    EXPECT_LT(took.elapsed(), 4000);
    platform::setInputMethodRoute({});
}

} // namespace

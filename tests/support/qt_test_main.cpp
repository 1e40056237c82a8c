// Runs GoogleTest inside a Qt application object, for tests of objects that need one.
#include "tests/support/own_home.h"

#include <gtest/gtest.h>

#ifdef ZEMLOR_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    const test_support::OwnHome home;
    ::testing::InitGoogleTest(&argc, argv);
    // Tests never need a display, and test discovery runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Window tests make many main windows; loading a desktop speech engine for each costs a second
    // and may start a speech service. The speech tests put a fake engine in its place.
    if (qEnvironmentVariableIsEmpty("ZEMLOR_SPEECH_ENGINE"))
        qputenv("ZEMLOR_SPEECH_ENGINE", "none");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

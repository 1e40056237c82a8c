#include "comm_server/link_pollers/polling_link.h"
#include "poller_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace merlo;

bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

struct TickedLink {
    outside::SimulatedPlc plc;
    outside::PlcDriver driver{[this](int, const outside::LinkSettings &s) { return plc.open(s); }};
    ServerContext context;
    RecordedOutputs out;
    PollingLink poller{std::make_unique<TComLink1>(context, driver.link(1), out)};

    TickedLink()
    {
        plc.setReplyDelay(std::chrono::milliseconds(0));
        context.header.with([](ServerHeader &h) {
            h.links[0] = LinkControls{.protocol = 1, .id = 3};
            h.timeoutTicks = {10, 10};
        });
        context.readSchemes.with([](ReadSchemes &s) { s.link1 = {{0, 0, 10, 2}}; });
        plc.setWords(3, 0, 10, {70, 71});
    }
};

TEST(PollingLink, TimerPollsOnceTheSchemeComesAndReopeningWaitsOnTheLoop)
{
    TickedLink t;
    t.poller.linkInitialize();
    ASSERT_TRUE(waitFor([&] { return t.poller.link().isOpen(); }));
    EXPECT_FALSE(t.poller.ticking());
    t.poller.communicationsScheme();
    EXPECT_TRUE(t.poller.ticking());
    ASSERT_TRUE(waitFor([&] { return t.context.words.read(0, 11) == 71; })) << "the 5 ms timer reads the scheme";

    QElapsedTimer reopening;
    reopening.start();
    t.poller.linkInitialize();
    EXPECT_LT(reopening.elapsed(), 100) << "the caller is not held for the port's quiet time";
    ASSERT_TRUE(waitFor([&] { return !t.plc.isOpen(); }, 1000));
    EXPECT_FALSE(t.poller.ticking()) << "no step runs while the port is closed for reopening";
    ASSERT_TRUE(waitFor([&] { return t.plc.isOpen(); }, 3000));
    EXPECT_GE(reopening.elapsed(), 450);
    EXPECT_TRUE(waitFor([&] { return t.poller.ticking(); }, 1000)) << "a reopened link goes on polling";
}

TEST(PollingLink, ASchemeThatComesWhileTheLinkReopensIsPolledAfterTheOpen)
{
    TickedLink t;
    t.poller.linkInitialize();
    ASSERT_TRUE(waitFor([&] { return t.poller.link().isOpen(); }));
    t.poller.communicationsScheme();
    ASSERT_TRUE(waitFor([&] { return t.context.words.read(0, 11) == 71; }));

    t.poller.linkInitialize();   // a project downloaded again: the port reopens
    ASSERT_TRUE(waitFor([&] { return !t.plc.isOpen(); }, 1000));
    t.plc.setWords(3, 0, 20, {90});
    t.context.readSchemes.with([](ReadSchemes &s) { s.link1 = {{0, 0, 20, 1}}; });
    t.poller.communicationsScheme();
    EXPECT_TRUE(waitFor([&] { return t.context.words.read(0, 20) == 90; }, 3000))
        << "the reopened link polls the scheme that came while it was closed";
    EXPECT_TRUE(t.poller.ticking());
}

TEST(PollingLink, CloseComesAfterItsWaitAndStopsTheTimer)
{
    TickedLink t;
    t.poller.linkInitialize();
    ASSERT_TRUE(waitFor([&] { return t.poller.link().isOpen(); }));
    t.poller.communicationsScheme();
    QElapsedTimer closing;
    closing.start();
    t.poller.comLinkClose();
    ASSERT_TRUE(waitFor([&] { return !t.plc.isOpen(); }, 3000));
    EXPECT_GE(closing.elapsed(), 250);
    EXPECT_FALSE(t.poller.ticking());
    EXPECT_EQ(t.out.lamp, LampColour::Grey);
    EXPECT_FALSE(t.context.link1Open);
}

} // namespace

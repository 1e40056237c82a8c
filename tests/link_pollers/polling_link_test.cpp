/*
 * Runs a poller on the Qt event loop with its own timer, and checks when it opens, polls, waits
 * and closes. PollingLink owns a TComLink1 and makes its steps; opening, reopening and closing
 * finish on the loop after the call has returned, so the tests pump events with waitFor until the
 * effect shows. TickedLink joins the poller to a simulated PLC whose backend counts the looks for
 * a reply. Polling needs both an open link and a call to communicationsScheme.
 */
#include "comm_server/link_pollers/polling_link.h"
#include "poller_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace {

using namespace merlo;

// Pumps the event loop until the condition holds, since the poller's timers fire only while events
// are processed. The condition is tested before the deadline, so one that already holds succeeds
// at once. The short sleep keeps the wait from spinning and makes measured times a few
// milliseconds late, not early.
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

// The simulated PLC, with each look for a reply counted.
class CountedLooks : public outside::PlcBackend {
public:
    CountedLooks(std::unique_ptr<outside::PlcBackend> plc, int &looks) : plc_(std::move(plc)), looks_(looks) {}

    void setStation(int station) override { plc_->setStation(station); }
    void requestWords(int address, int count, uint8_t code) override { plc_->requestWords(address, count, code); }
    void requestBits(int address, int count, uint8_t code) override { plc_->requestBits(address, count, code); }
    bool takeWords(std::span<uint16_t> destination) override
    {
        // Counted before the answer is known, so a look that finds no reply counts too.
        ++looks_;
        return plc_->takeWords(destination);
    }
    bool takeBits(std::span<uint8_t> destination) override
    {
        ++looks_;
        return plc_->takeBits(destination);
    }
    bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) override
    {
        return plc_->writeWords(source, address, code);
    }
    bool writeBit(int value, int address, uint8_t code) override { return plc_->writeBit(value, address, code); }
    std::optional<std::chrono::milliseconds> replyDueIn() const override { return plc_->replyDueIn(); }

private:
    std::unique_ptr<outside::PlcBackend> plc_;
    int &looks_;
};

// The order of the members matters: the driver's callback uses plc and looks, and the poller uses
// the driver, context and outputs. Being declared last, the poller is destroyed first, while they
// all still exist.
struct TickedLink {
    outside::SimulatedPlc plc;
    int looks = 0;
    outside::PlcDriver driver{[this](int, const outside::LinkSettings &s) -> outside::PlcOpening {
        auto opened = plc.open(s);
        if (!opened)
            return std::string("refused");
        return std::unique_ptr<outside::PlcBackend>(std::make_unique<CountedLooks>(std::move(opened), looks));
    }};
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
        // Words 10 and 11 of area 0, which the PLC holds as 70 and 71; the tests wait for 71 at
        // word 11. Storing the scheme starts nothing until communicationsScheme is called.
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
    // Measured from the linkInitialize call, so the port's quiet time falls on the loop and not on
    // the caller.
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
    // No events are processed between the wait above and the one below, so the port cannot reopen
    // before the new scheme is handed over. Word 20 is outside the old scheme, so 90 can only come
    // from the new one.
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

// A PLC that answers after 40 ms was looked at every 5 ms meanwhile: the main loop woke some two
// hundred times a second for a few replies. The poller now wakes when the reply is due.
TEST(PollingLink, AReplyNotDueYetWakesNothingBeforeItIs)
{
    TickedLink t;
    t.plc.setReplyDelay(std::chrono::milliseconds(40));
    // 100 steps of 5 ms allow 500 ms for a reply. The 10 steps set by TickedLink would allow 50
    // ms, too close to the 40 ms delay.
    t.context.header.with([](ServerHeader &h) { h.timeoutTicks = {100, 100}; });
    t.poller.linkInitialize();
    ASSERT_TRUE(waitFor([&] { return t.poller.link().isOpen(); }));
    t.poller.communicationsScheme();
    ASSERT_TRUE(waitFor([&] { return t.out.inversions >= 1; })) << "the first reply";
    const int looks = t.looks;
    const int replies = t.out.inversions;
    ASSERT_TRUE(waitFor([&] { return t.out.inversions >= replies + 10; })) << "ten replies more";
    // Looking at every 5 ms step would cost about 8 looks for each 40 ms reply. The counts start
    // after the first reply, to leave out the opening, and the divisor is the replies really seen,
    // at least ten.
    const double perReply = double(t.looks - looks) / (t.out.inversions - replies);
    EXPECT_LE(perReply, 2.5) << "looks for a reply, each 40 ms away";
    EXPECT_EQ(t.context.words.read(0, 11), 71);
    EXPECT_EQ(t.out.lamp, LampColour::Green) << "no reply was given up";
}

// The wake at the reply's time never passes the time-out: a PLC slower than it is still given up
// at its time, and answers again once it is quick.
TEST(PollingLink, AReplyDueAfterTheTimeOutIsGivenUpAtItsTime)
{
    TickedLink t;
    // Longer than the 4000 ms wait below, so a poller that slept until the reply was due would
    // fail the test. The time-out of 10 steps comes after about 50 ms.
    t.plc.setReplyDelay(std::chrono::milliseconds(5000));
    t.poller.linkInitialize();
    ASSERT_TRUE(waitFor([&] { return t.poller.link().isOpen(); }));
    QElapsedTimer asked;
    asked.start();
    t.poller.communicationsScheme();
    ASSERT_TRUE(waitFor([&] { return t.out.lamp == LampColour::Grey; }, 4000)) << "the read given up";
    EXPECT_GE(asked.elapsed(), 50) << "ten steps of 5 ms";
    EXPECT_LT(asked.elapsed(), 4000);
    // Polling goes on after a read is given up, so a later request gets the quick reply and turns
    // the lamp green without reopening.
    t.plc.setReplyDelay(std::chrono::milliseconds(0));
    EXPECT_TRUE(waitFor([&] { return t.out.lamp == LampColour::Green; })) << "answers again";
    EXPECT_EQ(t.context.words.read(0, 11), 71);
}

} // namespace

// A progress bar driven by a job that holds the event loop: it is painted as the job goes, at a
// gauge's pace, and ends full.
#include "platform/paced_gauge.h"
#include "tests/support/paint_count.h"

#include <QApplication>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

using testing_support::PaintCount;

class PacedGaugeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar_.resize(300, 20);
        bar_.show();
        QApplication::processEvents();
    }
    shell::ProgressPace::Clock::time_point now_{};
    shell::ProgressPace pace() { return shell::ProgressPace([this] { return now_; }); }
    QProgressBar bar_;
};

TEST_F(PacedGaugeTest, AJobOfManyStepsPaintsAFewDozenTimesASecondAndEndsFull)
{
    platform::PacedGauge gauge(&bar_, pace());
    PaintCount count(&bar_);
    gauge.start(100'000);
    EXPECT_EQ(count.paints, 1) << "the empty bar is painted at the start";
    int paintsAtHalf = 0;
    for (uint64_t done = 1; done <= 100'000; ++done) {
        now_ += 10us;   // a job of one second
        gauge.advance(done);
        if (done == 50'000)
            paintsAtHalf = count.paints;
    }
    EXPECT_EQ(bar_.value(), 100'000);
    EXPECT_EQ(bar_.maximum(), 100'000);
    EXPECT_GE(paintsAtHalf, 5) << "the bar moved while the job held the event loop";
    EXPECT_LE(count.paints, 1 + 1s / shell::ProgressPace::kInterval + 2);
}

TEST_F(PacedGaugeTest, TotalsPastIntsRangeAndASecondJob)
{
    platform::PacedGauge gauge(&bar_, pace());
    const uint64_t huge = 10'000'000'000ull;
    gauge.start(huge);
    EXPECT_GT(bar_.maximum(), 0);
    now_ += 1s;
    gauge.advance(huge / 2);
    EXPECT_NEAR(bar_.value(), bar_.maximum() / 2, 2);
    gauge.advance(huge);
    EXPECT_EQ(bar_.value(), bar_.maximum());
    // The next job starts from an empty bar of its own range.
    gauge.start(10);
    EXPECT_EQ(bar_.maximum(), 10);
    EXPECT_EQ(bar_.value(), 0);
    gauge.advance(10);
    EXPECT_EQ(bar_.value(), 10);
}

} // namespace

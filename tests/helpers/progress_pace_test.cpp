// Which steps of a job a progress gauge shows: what changes its face, at most once an interval,
// and the last step always.
#include "shell/helpers/progress_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using shell::GaugeFace;
using shell::gaugeFace;
using shell::ProgressPace;

TEST(GaugeFace, PercentAndFilledPixelsOfAJob)
{
    struct Case {
        const char *name;
        uint64_t done, total;
        uint32_t pixels;
        GaugeFace face;
    } cases[] = {
        {"nothing done", 0, 1000, 200, {0, 0}},
        {"a third, rounded down", 1, 3, 200, {33, 66}},
        {"all done", 1000, 1000, 200, {100, 200}},
        {"past the end is full", 1200, 1000, 200, {100, 200}},
        {"a job of no steps is full", 0, 0, 200, {100, 200}},
        {"a total past 64 bits' product does not wrap", UINT64_MAX / 2, UINT64_MAX, UINT32_MAX, {49, UINT32_MAX / 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gaugeFace(c.done, c.total, c.pixels), c.face) << c.name;
}

class Pace : public ::testing::Test {
protected:
    ProgressPace::Clock::time_point now_{};
    ProgressPace pace_{[this] { return now_; }};

    // The steps 1 .. total shown when each takes `step` of the clock.
    std::vector<uint64_t> run(uint64_t total, uint32_t pixels, std::chrono::microseconds step)
    {
        pace_.start(total, pixels);
        std::vector<uint64_t> shown;
        for (uint64_t done = 1; done <= total; ++done) {
            now_ += step;
            if (pace_.due(done))
                shown.push_back(done);
        }
        return shown;
    }
};

TEST_F(Pace, AFastJobShowsAtMostOnceAnIntervalAndEndsFull)
{
    // 100,000 steps of 10 µs: one second, a face change every 500 steps on a 200-pixel bar.
    const auto shown = run(100'000, 200, 10us);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100'000u) << "the last step is always shown";
    EXPECT_LE(shown.size(), 1s / ProgressPace::kInterval + 2);
    EXPECT_GE(shown.size(), 1s / ProgressPace::kInterval - 2) << "the gauge still moves as the steps go";
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_GE((shown[i] - shown[i - 1]) * 10us, ProgressPace::kInterval) << "between showings " << i;
}

TEST_F(Pace, ASlowJobShowsEachChangeOfItsFaceAndNoOther)
{
    // 50 steps of 100 ms on a 10-pixel bar: the face changes at every step by its percent.
    EXPECT_EQ(run(50, 10, 100'000us).size(), 50u);
    // 1000 steps of 100 ms on a 10-pixel bar: the percent changes every 10 steps.
    const auto shown = run(1000, 10, 100'000us);
    EXPECT_EQ(shown.size(), 100u);
    EXPECT_EQ(shown.front(), 10u);
}

TEST_F(Pace, ALastStepWithinTheIntervalIsShownAndASecondJobStartsEmpty)
{
    pace_.start(4, 100);
    now_ += 1ms;
    EXPECT_FALSE(pace_.due(1)) << "too soon after the start";
    EXPECT_TRUE(pace_.due(4)) << "the last step, however soon";
    EXPECT_FALSE(pace_.due(4)) << "shown already";
    // The next job of the same size begins from its empty face again.
    pace_.start(4, 100);
    now_ += ProgressPace::kInterval;
    EXPECT_TRUE(pace_.due(1));
}

TEST_F(Pace, TheClockIsReadOnceAChangeOfTheFace)
{
    int reads = 0;
    ProgressPace counted([&] {
        ++reads;
        return now_;
    });
    // A million steps on a 100-pixel bar: 100 changes of the face, all too soon to be shown but
    // the last, on a clock that does not move.
    counted.start(1'000'000, 100);
    int shown = 0;
    for (uint64_t done = 1; done <= 1'000'000; ++done)
        shown += counted.due(done);
    EXPECT_EQ(shown, 1);
    EXPECT_LE(reads, 1 + 100);
}

} // namespace

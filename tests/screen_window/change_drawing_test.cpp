// The main window's drawing of what the link's blocks changed: at once after a quiet spell, else
// once its timer runs out, with every change that came meanwhile in one drawing.
#include "screen_runtime/screen_window/change_drawing.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace screen_window_test {
namespace {

using namespace std::chrono_literals;
using Clock = orvex::ChangeDrawing::Clock;

Clock::time_point stepped{std::chrono::hours(1)};
Clock::time_point steppedClock() { return stepped; }

registers::ImageChanged wordChanged(int area, int word)
{
    registers::ImageChanged changed;
    changed.words.add(area, word, word);
    return changed;
}

bool waitUntil(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(ChangeDrawing, TwoNoticesWithinTheSpacingAreOneDrawing)
{
    registers::ImageChanged waiting;   // what the link client holds until the take
    std::vector<registers::ImageChanged> drawings;
    orvex::ChangeDrawing drawing([&] { return std::exchange(waiting, {}); },
                                 [&](const registers::ImageChanged &changed) { drawings.push_back(changed); });
    drawing.setClock(&steppedClock);

    waiting = wordChanged(0, 10);
    drawing.changed();
    ASSERT_EQ(drawings.size(), 1u) << "the first change is drawn at once";
    EXPECT_TRUE(drawings[0].words.touches(0, 10, 1));

    stepped += 5ms;
    waiting = wordChanged(0, 11);
    drawing.changed();
    stepped += 7ms;
    waiting.words.add(3, 4, 4);
    drawing.changed();
    EXPECT_EQ(drawings.size(), 1u) << "15 ms of the spacing are left";
    EXPECT_TRUE(drawing.waiting());
    ASSERT_TRUE(waitUntil([&] { return drawings.size() == 2; }));
    EXPECT_TRUE(drawings[1].words.touches(0, 11, 1));
    EXPECT_TRUE(drawings[1].words.touches(3, 4, 1));
    EXPECT_FALSE(drawings[1].words.touches(0, 10, 1));
    EXPECT_FALSE(drawing.waiting());

    // A notice whose changes another drawing took draws nothing; after a quiet spell the next
    // change is drawn at once again.
    stepped += 100ms;
    drawing.changed();
    EXPECT_EQ(drawings.size(), 2u);
    stepped += 100ms;
    waiting = wordChanged(1, 1);
    drawing.changed();
    EXPECT_EQ(drawings.size(), 3u);
}

} // namespace
} // namespace screen_window_test

// The drawing between passes of what the link's blocks changed: which elements it draws, that it
// leaves the pass's counts alone, and the pace at which it may run.
#include "tests/screen_refresh/pass_fixture.h"

#include "screen_runtime/refresh/drawing_pace.h"

namespace refresh_test {
namespace {

using namespace screen_model;

registers::ImageChanged wordsChanged(int area, int first, int last)
{
    registers::ImageChanged changed;
    changed.words.add(area, first, last);
    return changed;
}

registers::ImageChanged bitsChanged(int area, int first, int last)
{
    registers::ImageChanged changed;
    changed.bits.add(area, first, last);
    return changed;
}

struct MissCase {
    const char *name;
    registers::ImageChanged changed;
    std::vector<int> drawn;
};

// Slot 1 shows word 10 of area 0, slot 2 bit 6 of bit area 0. Both values change before each
// drawing: only the changed cells say which of them it draws; the pass draws the rest.
TEST_F(PassTest, OnlyTheElementsThatReadAChangedCellAreDrawn)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    add(2, {.Kind = ekLamp, .Address = 6, .AreaFormat = 0x20});
    run();
    const MissCase cases[] = {
        {"nothing changed", {}, {}},
        {"the word after the numeric's", wordsChanged(0, 11, 11), {}},
        {"the word before it", wordsChanged(0, 9, 9), {}},
        {"the same word of area 1", wordsChanged(1, 10, 10), {}},
        {"bit 10, not word 10", bitsChanged(0, 10, 10), {}},
        {"word 6, not bit 6", wordsChanged(0, 6, 6), {}},
        {"the numeric's word", wordsChanged(0, 10, 10), {1}},
        {"a span around it", wordsChanged(0, 2, 300), {1}},
        {"the lamp's bit", bitsChanged(0, 6, 6), {2}},
        {"bit 6 of bit area 1", bitsChanged(1, 6, 6), {}},
    };
    uint16_t value = 0;
    for (const MissCase &c : cases) {
        ++value;
        words->write(0, 10, value);
        bits->write(0, 6, value & 1);
        sink.clear();
        drawChanged(c.changed);
        EXPECT_EQ(sink.rendered, c.drawn) << c.name;
        sink.clear();
        run();
        std::vector<int> rest;
        for (int slot : {1, 2}) {
            if (std::ranges::find(c.drawn, slot) == c.drawn.end())
                rest.push_back(slot);
        }
        EXPECT_EQ(sink.rendered, rest) << c.name << ": the pass draws what the drawing left";
    }
}

// The slots read what the last pass saw them read: nothing before the first pass, and the new
// screen's registers once a pass has run over it in the same tables.
TEST_F(PassTest, TheDrawingFollowsWhatTheLastPassRead)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    words->write(0, 10, 1);
    drawChanged(wordsChanged(0, 10, 10));
    EXPECT_TRUE(sink.rendered.empty()) << "no pass has read the slot yet";
    run();
    EXPECT_EQ(sink.rendered, std::vector<int>{1});

    sink.clear();
    words->write(0, 10, 2);
    drawChanged(wordsChanged(0, 10, 10));
    EXPECT_EQ(sink.rendered, std::vector<int>{1});

    // Screen B puts a numeric of word 20 into the slot.
    add(1, {.Kind = ekRegister, .Address = 20});
    run();
    sink.clear();
    words->write(0, 10, 3);
    words->write(0, 20, 3);
    drawChanged(wordsChanged(0, 10, 10));
    EXPECT_TRUE(sink.rendered.empty()) << "word 10 is screen A's";
    drawChanged(wordsChanged(0, 20, 20));
    EXPECT_EQ(sink.rendered, std::vector<int>{1});

    // A slot whose control went is not drawn.
    sink.clear();
    words->write(0, 20, 4);
    controls[1].exists = false;
    drawChanged(wordsChanged(0, 20, 20));
    EXPECT_TRUE(sink.rendered.empty());
}

TEST_F(PassTest, AConditionThatHidesOrShowsTakesEffectBetweenPasses)
{
    // Hidden while bit 5 of bit area 0 is 1.
    add(1, {.Kind = ekRegister, .Address = 10, .Param4 = 5, .Param5 = 0x11});
    words->write(0, 10, 7);
    run();
    sink.clear();
    bits->write(0, 5, 1);
    drawChanged(bitsChanged(0, 5, 5));
    EXPECT_EQ(sink.shown, (std::vector<std::pair<int, bool>>{{1, false}}));
    words->write(0, 10, 8);
    bits->write(0, 5, 0);
    sink.clear();
    drawChanged(bitsChanged(0, 5, 5));
    EXPECT_EQ(sink.shown, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(sink.rendered, std::vector<int>{1});
    EXPECT_EQ(key(1), 8);
}

// What the passes draw and play, and what the kinds count in the element table.
struct Cadence {
    std::vector<std::vector<int>> passes;
    std::vector<int> sounds;
    std::vector<int> drawnBetween;
    uint8_t ticks = 0;
    std::vector<int32_t> counts;
    bool operator==(const Cadence &) const = default;
};

// A blinking lamp, a flow block, the alarm line, a record trend, an arc gauge, a repeating sound
// and a bar, each with its bit set: drawings of everything between every two passes change
// nothing the passes do.
TEST_F(PassTest, TheDrawingMovesNothingThePassCounts)
{
    const auto cadence = [this](bool drawBetween) {
        model = std::make_unique<ScreenModel>();
        controls = {};
        words = std::make_unique<registers::WordImage>();
        bits = std::make_unique<registers::BitImage>();
        pass = {};
        sink.clear();
        add(1, {.Kind = ekLamp, .Address = 10, .Opt3 = 1, .Param4 = 3});
        add(2, {.Kind = ekFlowBlock, .Address = 11, .Param5 = 2});
        add(3, {.Kind = ekAlarmMessage});
        add(4, {.Kind = ekLSTrend});
        add(5, {.Kind = ekFan, .Address = 12});
        add(6, {.Kind = ekSound, .Address = 13, .Opt3 = 1, .Style = 3, .Param4 = 8});
        controls[6].exists = false;
        add(7, {.Kind = ekVirgate, .Address = 14});
        for (int word : {10, 11, 12, 13, 14})
            words->write(0, word, 1);
        Cadence c;
        for (int n = 0; n < 43; ++n) {
            sink.rendered.clear();
            run();
            c.passes.push_back(sink.rendered);
            if (drawBetween) {
                sink.rendered.clear();
                drawChanged(Everything());
                c.drawnBetween.insert(c.drawnBetween.end(), sink.rendered.begin(), sink.rendered.end());
            }
        }
        c.sounds = sink.sounds;
        c.ticks = pass.TickCount;
        const ElementTable &e = table();
        c.counts = {e.Param3[1], e.Opt1[1], e.Param1[2], e.Param2[2], e.Param5[3], e.Param1[6], e.Opt1[6], e.Opt2[6]};
        return c;
    };
    Cadence alone = cadence(false);
    const Cadence between = cadence(true);
    EXPECT_EQ(between.drawnBetween, std::vector<int>(43, 7)) << "only the bar, which follows its range in every drawing";
    alone.drawnBetween = between.drawnBetween;
    EXPECT_EQ(between, alone);
    EXPECT_FALSE(alone.sounds.empty());
}

struct PaceStep {
    const char *name;
    bool drawn;   // the drawing ran at `at`; otherwise changes came then
    int at;       // ms
    std::optional<int> wait;   // ms, when changes came
};

TEST(DrawingPace, AtOnceAfterAQuietSpellElseOnceTheSpacingHasPassed)
{
    const PaceStep steps[] = {
        {"the first change is drawn at once", false, 0, 0},
        {"", true, 0, {}},
        {"a change 5 ms later waits for the spacing", false, 5, 15},
        {"another before it is drawn joins that drawing", false, 12, std::nullopt},
        {"", true, 20, {}},
        {"after a quiet spell, at once", false, 45, 0},
        {"", true, 45, {}},
        {"the spacing exactly", false, 65, 0},
        {"", true, 65, {}},
        {"just inside it", false, 66, 19},
        {"", true, 85, {}},
    };
    screen_refresh::DrawingPace pace;
    const screen_refresh::DrawingPace::Clock::time_point start{std::chrono::hours(1)};
    for (const PaceStep &s : steps) {
        const auto at = start + std::chrono::milliseconds(s.at);
        if (s.drawn) {
            pace.drawn(at);
            EXPECT_FALSE(pace.waiting());
            continue;
        }
        const auto wait = pace.changed(at);
        ASSERT_EQ(wait.has_value(), s.wait.has_value()) << s.name;
        if (wait) {
            EXPECT_EQ(*wait, std::chrono::milliseconds(*s.wait)) << s.name;
        }
        EXPECT_TRUE(pace.waiting()) << s.name;
    }
}

} // namespace
} // namespace refresh_test

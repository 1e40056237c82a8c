// Elements drawn on a cadence rather than on change, the counters some kinds keep in the element
// table, and how a failing slot ends a pass.
#include "tests/screen_refresh/pass_fixture.h"

#include <limits>

namespace refresh_test {
namespace {

using namespace screen_model;

// Returns the numbers, counted from 1, of the passes that drew the slot. The pass comes in as a
// callable because the fixture's run() is protected and out of reach for a free function.
std::vector<int> passesThatDraw(PassTest &test, RecordingSink &sink, int slot, int passes,
                                const std::function<screen_refresh::PassResult()> &run)
{
    std::vector<int> drawn;
    for (int n = 1; n <= passes; ++n) {
        // Without this, a drawing from an earlier pass would count again for each later one.
        sink.clear();
        run();
        if (sink.renders(slot) > 0)
            drawn.push_back(n);
    }
    (void)test;
    return drawn;
}

// No word is written here, so a kind drawn only on change would not reach three drawings.
TEST_F(PassTest, BarsAndArcGaugesAreDrawnInEveryPass)
{
    add(1, {.Kind = ekVirgate});
    add(2, {.Kind = ekFan});
    run();
    run();
    run();
    EXPECT_EQ(sink.renders(1), 3);
    EXPECT_EQ(sink.renders(2), 3);
}

TEST_F(PassTest, AlarmLineMovesEveryFifthPassAndInAPendingPass)
{
    add(1, {.Kind = ekAlarmMessage});
    pass.ReadSchemePending = true;
    // Pass 1 draws because the scheme is pending; from there the drawings come five passes apart,
    // at 6 and 11.
    EXPECT_EQ(passesThatDraw(*this, sink, 1, 11, [this] { return run(); }), (std::vector<int>{1, 6, 11}));
}

TEST_F(PassTest, AlarmLineBoundToTheNewestAlarmHidesWithoutOne)
{
    add(1, {.Kind = ekAlarmMessage, .Opt3 = 1, .Flags = 1, .Param5 = 4});
    run();
    EXPECT_FALSE(controls[1].visible);
    EXPECT_TRUE(sink.rendered.empty());
    newestAlarm = 3;
    // Param5 is where the line counts its passes. At 4 it is one short of five, so the very next
    // pass is due to draw and the test need not run the others.
    table().Param5[1] = 4;
    run();
    EXPECT_TRUE(controls[1].visible);
    EXPECT_EQ(sink.renders(1), 1);
}

TEST_F(PassTest, RecordTrendIsDrawnEveryTwentyFirstPass)
{
    add(1, {.Kind = ekLSTrend});
    // Two full rounds of 21 passes end at 42. The 43rd pass draws nothing, and the flag is down
    // after it.
    EXPECT_EQ(passesThatDraw(*this, sink, 1, 43, [this] { return run(); }), (std::vector<int>{21, 42}));
    EXPECT_FALSE(pass.TrendTick);
}

TEST_F(PassTest, BlinkingLampStaysInEachPhaseForParam4Passes)
{
    add(1, {.Kind = ekLamp, .Address = 10, .Opt3 = 1, .Param4 = 3});
    words->write(0, 10, 1);
    // Pass 1 draws the lamp's first state and already counts, so the first turn comes at pass 3.
    // The later phases last the full three passes: 3 to 5, then 6 to 8.
    EXPECT_EQ(passesThatDraw(*this, sink, 1, 10, [this] { return run(); }), (std::vector<int>{1, 3, 6, 9}));
}

TEST_F(PassTest, FlowBlockStepsThroughThreePhasesWhileItsBitIsSet)
{
    add(1, {.Kind = ekFlowBlock, .Address = 10, .Param5 = 2});
    words->write(0, 10, 1);
    std::vector<int32_t> phases;
    for (int n = 0; n < 8; ++n) {
        run();
        phases.push_back(key(1));
    }
    // With Param5 at 2 each phase lasts two passes, except that the first 0 gives way after one.
    // The steps fall on passes 2, 4, 6 and 8, and phase 2 is followed by 0.
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 1, 2, 2, 0, 0, 1}));
    words->write(0, 10, 0);
    // Two passes are needed to show that the flow stands: with the bit still set, pass 9 would
    // keep phase 1 anyway and pass 10 would go on to 2.
    run();
    run();
    EXPECT_EQ(key(1), 1) << "the flow stands while the bit is clear";
}

// A project can leave the counters anywhere: one at the top of the int32 range has reached its
// limit (once it overflowed there), one below 0 counts up; the cadence goes on from there.
TEST_F(PassTest, CountersLeftAtTheEndsOfTheirRangeKeepTheCadence)
{
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::min();
    const struct {
        const char *name;
        int32_t passes;
        int32_t phase;
        std::vector<int32_t> phases;
    } flows[] = {
        {"passes and phase at the top", top, top, {0, 0, 1, 1, 2}},
        {"passes at the top", top, 1, {2, 2, 0, 0, 1}},
        {"phase at the top", 0, top, {top, 0, 0, 1, 1}},
        {"phase below 0", 1, bottom, {bottom + 1, bottom + 1, bottom + 2, bottom + 2, bottom + 3}},
    };
    for (const auto &c : flows) {
        // Storing the element again overwrites the counters the previous row left, so every row
        // starts from its own values.
        add(1, {.Kind = ekFlowBlock, .Address = 10, .Param1 = c.passes, .Param2 = c.phase, .Param5 = 2});
        words->write(0, 10, 1);
        std::vector<int32_t> phases;
        for (size_t n = 0; n < c.phases.size(); ++n) {
            run();
            phases.push_back(table().Param2[1]);
        }
        EXPECT_EQ(phases, c.phases) << c.name;
    }

    // Pass 1 plays and starts the count over from 0, so with Style 3 the next sound is due three
    // passes later.
    add(2, {.Kind = ekSound, .Address = 11, .Opt3 = 1, .Param1 = top, .Style = 3, .Param4 = 8});
    controls[2].exists = false;
    words->write(0, 11, 1);
    sink.clear();
    for (int n = 0; n < 4; ++n)
        run();
    EXPECT_EQ(std::count(sink.sounds.begin(), sink.sounds.end(), 8), 2) << "pass 1, its count at the top, and pass 4";
}

TEST_F(PassTest, SoundPlaysOnTheRisingEdgeAndRepeatsEveryStylePasses)
{
    add(1, {.Kind = ekSound, .Address = 10, .Style = 3, .Param4 = 7});
    add(2, {.Kind = ekSound, .Address = 11, .Opt3 = 1, .Style = 3, .Param4 = 8});
    controls[1].exists = false;   // the sound element has no control
    controls[2].exists = false;
    words->write(0, 10, 1);
    words->write(0, 11, 1);
    // The first sound has Opt3 at 0 and plays once while its bit stays 1. The second repeats: pass
    // 1 already counts, so the repeats fall on pass 3 and then pass 6.
    for (int n = 0; n < 7; ++n)
        run();
    EXPECT_EQ(std::count(sink.sounds.begin(), sink.sounds.end(), 7), 1);
    EXPECT_EQ(std::count(sink.sounds.begin(), sink.sounds.end(), 8), 3) << "passes 1, 3 and 6";

    sink.clear();
    words->write(0, 10, 0);
    // The 0 needs a pass of its own: a fall and rise between two passes would leave the same value
    // for the next pass to read, and no edge.
    run();
    words->write(0, 10, 1);
    run();
    EXPECT_EQ(std::count(sink.sounds.begin(), sink.sounds.end(), 7), 1) << "re-armed when the bit fell";
}

TEST_F(PassTest, AFailingRendererEndsThePassAndTheNextStartsAtSlotZero)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    add(2, {.Kind = ekRegister, .Address = 11});
    add(3, {.Kind = ekRegister, .Address = 12});
    words->write(0, 10, 1);
    words->write(0, 11, 1);
    words->write(0, 12, 1);
    // The sink throws before it records the slot, so a failed drawing never shows up in its list.
    sink.failingSlot = 2;
    const auto result = runPending();
    EXPECT_EQ(result.endedAt, 2);
    EXPECT_FALSE(result.sendScheme) << "slot 3 would never be polled";
    EXPECT_TRUE(pass.ReadSchemePending);
    EXPECT_EQ(sink.rendered, std::vector<int>{1});

    sink.failingSlot.reset();
    sink.clear();
    // A new value for slot 1 proves where the next pass starts: had it resumed at slot 2 or 3,
    // this slot would be missing from the drawings.
    words->write(0, 10, 2);
    // A plain run is enough, because the failed pass left the scheme pending.
    const auto next = run();
    EXPECT_FALSE(next.endedAt);
    EXPECT_EQ(sink.rendered, (std::vector<int>{1, 3})) << "slot 2 took its key before its renderer failed";
    EXPECT_TRUE(next.sendScheme) << "the whole screen, once a pass has collected it";
    EXPECT_FALSE(pass.ReadSchemePending);
    EXPECT_EQ(pass.scheme.ReadSchemeList1(),
              (std::vector<screen_refresh::ReadSchemeEntry>{{0, 0, 10, 1}, {0, 0, 11, 1}, {0, 0, 12, 1}}));
}

// A register element draws, and its renderer fails, when its value changed: these values change
// before every pass.
TEST_F(PassTest, ASlotThatFailsPassAfterPassIsSkippedOnceSaidSoThatTheSchemeGoesOut)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    add(2, {.Kind = ekRegister, .Address = 11});
    add(3, {.Kind = ekRegister, .Address = 12});
    add(4, {.Kind = ekRegister, .Address = 13});
    uint16_t value = 0;
    // Only slots 2 and 3 get new values. Slots 1 and 4 stay at 0 and serve to show that the scheme
    // also lists elements that were not drawn.
    const auto changed = [&] {
        ++value;
        for (const int address : {11, 12})
            words->write(0, address, value);
    };
    sink.failingSlot = 2;
    const int before = screen_refresh::RefreshPass::kFailedPassesBeforeSkip;
    changed();
    auto result = runPending();
    // Each round checks the previous failure and then causes the next one, so the last failure is
    // left for the checks after the loop. With a limit of 3, the loop checks passes 1 and 2, and
    // pass 3 is checked below.
    for (int n = 1; n < before; ++n) {
        EXPECT_EQ(result.endedAt, 2) << n;
        EXPECT_FALSE(result.skippedSlot) << n;
        EXPECT_FALSE(result.sendScheme) << n;
        changed();
        result = run();
    }
    EXPECT_EQ(result.endedAt, 2);
    EXPECT_EQ(result.skippedSlot, 2) << "the pass that skips it says so";

    changed();
    const auto next = run();
    EXPECT_FALSE(next.endedAt);
    EXPECT_FALSE(next.skippedSlot) << "said once";
    EXPECT_TRUE(next.sendScheme) << "the scheme goes out without the broken slot";
    EXPECT_EQ(pass.scheme.ReadSchemeList1(),
              (std::vector<screen_refresh::ReadSchemeEntry>{{0, 0, 10, 1}, {0, 0, 12, 1}, {0, 0, 13, 1}}));
    sink.clear();
    changed();
    // The sink would still throw for slot 2, so a pass that reaches its end shows that the
    // renderer was not called for it.
    EXPECT_FALSE(run().endedAt);
    EXPECT_EQ(sink.renders(2), 0);
    EXPECT_EQ(sink.renders(3), 1) << "the slots after it are drawn again";
}

TEST_F(PassTest, FailuresAtDifferentSlotsOrWithAGoodPassBetweenSkipNothing)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    add(2, {.Kind = ekRegister, .Address = 11});
    add(3, {.Kind = ekRegister, .Address = 12});
    uint16_t value = 0;
    const auto changed = [&] {
        ++value;
        for (const int address : {11, 12})
            words->write(0, address, value);
    };
    const int before = screen_refresh::RefreshPass::kFailedPassesBeforeSkip;
    sink.failingSlot = 2;
    changed();
    EXPECT_EQ(runPending().endedAt, 2);
    for (int n = 0; n < 2 * before; ++n) {
        // The failure before the loop was at slot 2, so starting with slot 3 means no slot fails
        // twice in a row, although the failures together exceed the limit.
        sink.failingSlot = n % 2 == 0 ? 3 : 2;
        changed();
        const auto result = run();
        EXPECT_EQ(result.endedAt, sink.failingSlot) << n;
        EXPECT_FALSE(result.skippedSlot) << n;
    }
    // The loop ended on a failure at slot 2. Without a good pass here it would add to the first
    // round below, which stops just one failure short of the limit.
    sink.failingSlot.reset();
    changed();
    EXPECT_FALSE(run().endedAt);
    // Were the limit 3, each round would fail twice, four times in all, and only the good pass
    // between the rounds keeps the slot from being skipped.
    for (int round = 0; round < 2; ++round) {
        sink.failingSlot = 2;
        for (int n = 1; n < before; ++n) {
            changed();
            EXPECT_FALSE(run().skippedSlot) << round << " " << n;
        }
        sink.failingSlot.reset();
        changed();
        EXPECT_FALSE(run().endedAt) << round;
    }
    EXPECT_TRUE(pass.skipped.none());
}

TEST_F(PassTest, ASlotWithoutItsControlIsSkippedAndTheRestRefreshed)
{
    add(1, {.Kind = ekRegister, .Address = 10});
    add(2, {.Kind = ekRegister, .Address = 11});
    add(3, {.Kind = ekRegister, .Address = 12});
    add(4, {.Kind = ekRegister, .Address = 13});
    controls[2].exists = false;
    controls[3].exists = false;
    // Word 11 belongs to a slot without a control and word 13 to one behind the gap, so only slot
    // 4 can be drawn.
    words->write(0, 11, 1);
    words->write(0, 13, 1);
    const auto first = runPending();
    EXPECT_FALSE(first.endedAt);
    EXPECT_EQ(first.missingControl, 2) << "the first of the skipped slots is named";
    EXPECT_EQ(pass.scheme.ReadSchemeList1(), (std::vector<screen_refresh::ReadSchemeEntry>{{0, 0, 10, 1}, {0, 0, 13, 1}}));
    EXPECT_EQ(sink.rendered, std::vector<int>{4});

    words->write(0, 10, 5);
    EXPECT_EQ(run().missingControl, 2);
    // The sink was not cleared, so the list runs over both passes: 4 from the first and 1 from the
    // second.
    EXPECT_EQ(sink.rendered, (std::vector<int>{4, 1})) << "later passes go on past the slot too";
    EXPECT_EQ(sink.renders(2), 0);
}

TEST_F(PassTest, HandOffNamesTheSlotBeforeEachStep)
{
    add(200, {.Kind = ekMemo});
    run();
    // Slot 200 is the only one filled, and its number is still in place after the pass. The
    // control names below join a prefix chosen by kind to the plain slot number.
    EXPECT_EQ(model->CurrentSlot, 200);
    EXPECT_EQ(screen_refresh::ControlNameOf(ekMemo, 200), "NewMemo200");
    EXPECT_EQ(screen_refresh::ControlNameOf(ekQRCode, 7), "NewQRCode7");
    EXPECT_EQ(screen_refresh::ControlNameOf(ekRegister, 12), "NImage12");
}

} // namespace
} // namespace refresh_test

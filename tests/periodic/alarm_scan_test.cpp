// The alarm scan: bits that rise one per tick, the active list, the alarm word, the sound.
#include "tests/periodic/periodic_fixture.h"

#include "shell/periodic/alarm_scan.h"

namespace periodic_test {
namespace {

using periodic::ActiveAlarm;
using periodic::AlarmTick;

// The tests drive one scan through tick() and keep their inputs in the fixture. The scan object
// carries the active list and the newest alarm from tick to tick, so the number and order of the
// calls matter.
class AlarmScanTest : public PeriodicTest {
protected:
    void SetUp() override
    {
        // These values make bits 100 to 115 the alarms 1 to 16: an alarm's number is its bit
        // offset plus one. Tests override single fields before their first tick.
        header.alarmMode = 1;
        header.alarmPerBit = 1;
        header.alarmAddress = 100;
        header.alarmCount = 16;
    }

    // The inputs are built anew at each call, so a change to header, bits or words shows at the
    // next tick. The time is 10:20 plus the given second, which the list entries carry after the
    // alarm number.
    AlarmTick tick(uint8_t second = 0, bool activeTable = false)
    {
        const periodic::AlarmInputs in{header, *words, *bits, protocols, textCount, activeTable, {10, 20, second}};
        return scan.Tick(in);
    }

    periodic::AlarmScan scan;
    shell::LinkProtocols protocols{};
    int textCount = 50;
};

TEST_F(AlarmScanTest, TwoBitsRisingInOneTickComeOnePerTickInBitOrder)
{
    // Written in reverse to show that bit order decides: offset 1 is alarm 2 and comes first,
    // offset 4 is alarm 5. Alarm 5 carries second 2, the tick that took it, although its bit was
    // already up at second 1.
    bits->write(0, 100 + 4, 1);
    bits->write(0, 100 + 1, 1);
    EXPECT_EQ(tick(1).append, 2);
    EXPECT_EQ(scan.NewestAlarm, 2);
    EXPECT_EQ(tick(2).append, 5);
    EXPECT_EQ(scan.NewestAlarm, 5);
    EXPECT_FALSE(tick(3).append);
    EXPECT_EQ(scan.ActiveAlarms, (std::vector<ActiveAlarm>{{2, 10, 20, 1}, {5, 10, 20, 2}}));
}

TEST_F(AlarmScanTest, FallingBitLeavesTheListAndTheLastEntryTakesItsPlace)
{
    for (int bit : {0, 3, 7})
        bits->write(0, 100 + bit, 1);
    // Three ticks take alarms 1, 4 and 8 at seconds 0, 1 and 2; the fourth finds nothing new.
    for (int i = 0; i < 4; ++i)
        tick(static_cast<uint8_t>(i));
    // Alarm 1 leaves the first slot and alarm 8 moves there from the end, so the list is not in
    // time order afterwards.
    bits->write(0, 100, 0);
    tick(9);
    EXPECT_EQ(scan.ActiveAlarms, (std::vector<ActiveAlarm>{{8, 10, 20, 2}, {4, 10, 20, 1}}));
    EXPECT_EQ(scan.NewestAlarm, 8) << "the newest stays while an alarm is active";

    // Both bits fall before a single tick, which must remove both: the limit of one per tick holds
    // for rising bits, not for falling ones.
    bits->write(0, 103, 0);
    bits->write(0, 107, 0);
    tick();
    EXPECT_TRUE(scan.ActiveAlarms.empty());
    EXPECT_EQ(scan.NewestAlarm, 0);
}

TEST_F(AlarmScanTest, BitsAreFoundThroughTheBitAddressOfTheAlarmWord)
{
    protocols = {9, 0};   // sixteen bits per word
    header.alarmAddress = 2;
    // Word 2 begins at bit 2 * 16 = 32, so bit 35 is offset 3, alarm 4.
    bits->write(0, 2 * 16 + 3, 1);
    EXPECT_EQ(tick().append, 4);
}

TEST_F(AlarmScanTest, ShownActiveTableGetsTheActiveCountWhenItChanges)
{
    // The field is an optional: an empty one would not equal 0, so this tells a reported count of
    // zero from no report.
    EXPECT_EQ(tick(0, true).activeTableItems, 0) << "the count starts unknown (-1)";
    EXPECT_FALSE(tick(0, true).activeTableItems);
    bits->write(0, 100, 1);
    EXPECT_EQ(tick(0, true).activeTableItems, 1);
    EXPECT_FALSE(tick(0, false).activeTableItems) << "no table shown";
}

TEST_F(AlarmScanTest, CountAbove101IsCutWithOneReport)
{
    header.alarmCount = 200;
    bits->write(0, 100 + 101, 1);   // alarm 102 has no state byte
    bits->write(0, 100 + 100, 1);   // alarm 101 has the last one
    const AlarmTick first = tick();
    EXPECT_EQ(first.clampedFrom, 200);
    EXPECT_EQ(first.append, 101);
    // The second tick shows that alarm 102 was dropped, not merely waiting behind alarm 101.
    const AlarmTick second = tick();
    EXPECT_FALSE(second.clampedFrom);
    EXPECT_FALSE(second.append);
}

TEST_F(AlarmScanTest, BitsPastTheBitImageAreSkipped)
{
    header.alarmAddress = 14990;
    header.alarmCount = 40;
    // The alarms would span bits 14990 to 15029. Bit 15000 is offset 10, alarm 11, and is still
    // found although the range runs on past the image.
    bits->write(0, 15000, 1);
    EXPECT_EQ(tick().append, 11);
    EXPECT_FALSE(tick().append);
}

TEST_F(AlarmScanTest, AlarmWordReportsEachNewValueAndNoneForZero)
{
    // With alarmPerBit at 0 the word at alarmAddress holds the alarm number itself, here 12,
    // instead of one bit per alarm.
    header.alarmPerBit = 0;
    words->write(0, 100, 12);
    EXPECT_EQ(tick().append, 12);
    EXPECT_FALSE(tick().append);
    words->write(0, 100, 0);
    EXPECT_FALSE(tick().append);
    EXPECT_EQ(scan.NewestAlarm, 0);
}

TEST_F(AlarmScanTest, NewAlarmSoundsAtOnceThenEveryIntervalTimesTenPlusOneTicks)
{
    header.alarmMode = 2;
    header.alarmSoundInterval = 1;
    // The sound number is the alarm number modulo textCount + 1, so alarm 7 with 4 texts gives 7 %
    // 5 = 2.
    textCount = 4;
    bits->write(0, 100 + 6, 1);   // alarm 7
    std::vector<int> sounded;
    for (int n = 1; n <= 25; ++n) {
        if (const AlarmTick t = tick(); t.sound) {
            EXPECT_EQ(*t.sound, 7 % 5);
            sounded.push_back(n);
        }
    }
    // Interval 1 gives a gap of 1 * 10 + 1 = 11 ticks: 1, 12, 23. The next would be tick 34, after
    // the loop ends.
    EXPECT_EQ(sounded, (std::vector<int>{1, 12, 23}));
}

TEST_F(AlarmScanTest, ModeZeroScansNothing)
{
    header.alarmMode = 0;
    bits->write(0, 100, 1);
    EXPECT_FALSE(tick().append);
    EXPECT_EQ(scan.NewestAlarm, 0);
}

} // namespace
} // namespace periodic_test

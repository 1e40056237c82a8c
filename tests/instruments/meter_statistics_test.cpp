/*
 * Feeds measured values into MeterStatistics and checks which words of the register image were
 * counted up and which word ranges were broadcast. The table-driven tests on registers build a new
 * StatisticsFixture for each row, so a counter can be compared with 1 or 2 without counts left by
 * an earlier row. In the two histogram tests a row without a bin also checks that the sample count
 * stayed 0. capabilityFigures needs no registers and is judged by its return value alone.
 */
#include "comm_server/instruments/meter_statistics.h"
#include "comm_server/instruments/register_text.h"
#include "recorded_meter_outputs.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace merlo;

// The order of the members matters: statistics is built from words and out, and C++ initialises
// members in the order of their declaration, so it has to stay last.
struct StatisticsFixture {
    registers::WordImage words;
    RecordedMeterOutputs out;
    MeterStatistics statistics{words, out};

    uint16_t word(int address) const { return words.read(kMeterArea, address); }
};

TEST(MeterStatistics, HistogramCountsTheTopBinForOverflowAndRefusesFarOutliers)
{
    struct Case {
        const char *name;
        int type;
        double value;
        std::optional<int> bin;
        int samples;   // the type's sample count word
    };
    // The bins fit one word per 0.0001 from a base of 400 for type 1, 1400 for type 2 and 2400 for
    // type 3: 0.0075 is step 75, word 475. Up to 50 steps past the top still count in the top bin.
    // For type 1 the top is step 80, so step 130 lands in word 480 and step 131 is refused.
    const Case cases[] = {
        {"0.0075 counts word 475", 1, 0.0075, 475, 352},
        {"zero is the first bin", 1, 0.0, 400, 352},
        {"0.0100 overflows into the top bin", 1, 0.0100, 480, 352},
        {"0.0129 still counts in the top bin", 1, 0.0129, 480, 352},
        {"fifty past the top is the last counted", 1, 0.0130, 480, 352},
        {"0.0131 counts nothing", 1, 0.0131, std::nullopt, 352},
        {"negative values would count below the histogram", 1, -0.0001, std::nullopt, 352},
        {"a huge value counts nothing", 1, 1e300, std::nullopt, 352},
        {"AUX2 top", 2, 0.0600, 2000, 1211},
        {"AUX2 inside", 2, 0.05, 1900, 1211},
        {"AUX2 far outlier", 2, 0.0651, std::nullopt, 1211},
        {"AUX3 first steps", 3, 0.0001, 2401, 2211},
    };
    for (const Case &c : cases) {
        StatisticsFixture f;
        EXPECT_EQ(f.statistics.AddHistogramSample(c.type, c.value), c.bin.has_value()) << c.name;
        if (c.bin) {
            EXPECT_EQ(f.word(*c.bin), 1) << c.name;
            EXPECT_EQ(f.word(c.samples), 1) << c.name;
            EXPECT_EQ(f.out.sent, std::vector<std::string>{"1 " + std::to_string(*c.bin)}) << c.name;
        } else {
            EXPECT_EQ(f.word(c.samples), 0) << c.name;
            EXPECT_TRUE(f.out.sent.empty()) << c.name;
        }
    }
    StatisticsFixture f;
    EXPECT_FALSE(f.statistics.AddHistogramSample(4, 0.001));
}

TEST(MeterStatistics, DeviationBinsByPercentOfTheNominal)
{
    struct Case {
        const char *name;
        int kind;
        double nominal;
        double value;
        std::optional<int> coarse;
        int fine;
    };
    // A counter takes two words, and the coarse bins fit 280 plus two words per percent, held
    // within 210 and 350: 97 against 100 gives 280 - 6 = 274. Without a nominal the value lands in
    // word 290, where 5 % above would. The fine bins of kind 3 lie 100 words higher, so 3 % below
    // is 636 instead of 536.
    const Case cases[] = {
        {"3 % below", 1, 100, 97, 274, 536},
        {"3 % above", 1, 100, 103, 286, 558},
        {"on the nominal", 1, 100, 100, 280, 548},
        {"1 % above", 1, 100, 101, 282, 550},
        {"far below: the end bins", 1, 100, 50, 210, 500},
        {"far above: the end bins", 1, 100, 150, 350, 594},
        {"no nominal yet", 1, 0, 1, 290, 566},
        {"a negative nominal does not turn the deviation negative", 1, -100, -97, 286, 558},
        {"a tiny nominal cannot overflow the bin", 1, 1e-300, 1, 350, 594},
        {"kind 3 has fine bins only", 3, 100, 97, std::nullopt, 636},
        {"kind 3 above", 3, 100, 111, std::nullopt, 690},
    };
    for (const Case &c : cases) {
        StatisticsFixture f;
        f.statistics.AddDeviationBin(c.kind, c.nominal, c.value);
        f.statistics.AddDeviationBin(c.kind, c.nominal, c.value);
        if (c.coarse) {
            EXPECT_EQ(f.words.read32(kMeterArea, *c.coarse), 2u) << c.name;
        }
        EXPECT_EQ(f.words.read32(kMeterArea, c.fine), 2u) << c.name;
        EXPECT_EQ(f.out.sent, (std::vector<std::string>(2, "2 " + std::to_string(c.fine)))) << c.name << ": fine bins only are broadcast";
        int counted = 0;
        // A counter that reached 2 adds 2 to this sum because its other half is 0. So 4 means one
        // coarse and one fine counter, and 2 a fine counter alone.
        for (int a = 210; a < 700; ++a)
            counted += f.word(a);
        EXPECT_EQ(counted, c.coarse ? 4 : 2) << c.name << ": nothing else counted";
    }
}

TEST(MeterStatistics, ResistanceHistogramByPrefix)
{
    struct Case {
        const char *text;
        std::optional<int> bin;
    };
    // The bins fit steps of 10 K from 0, 10 M from 100, 1 G from 200 and 10 G from 300: 470.0K is
    // 47, 20.00M is 100 + 2 and 150.0G is 300 + 5. An unknown prefix still counts, in bin 0, while
    // a negative value or a text without a number leaves even the sample count alone.
    const Case cases[] = {
        {"1.500G", 202}, {"99.00G", 299}, {"150.0G", 305}, {"5.000K", 0}, {"470.0K", 47},
        {"20.00M", 102}, {"1.000T", 390}, {"100.0T", 400}, {"120.0T", std::nullopt},
        {"12.00X", 0}, {"-50.0K", std::nullopt}, {"G", std::nullopt}, {"abcG", std::nullopt}, {"", std::nullopt},
    };
    for (const Case &c : cases) {
        StatisticsFixture f;
        EXPECT_EQ(f.statistics.AddResistanceHistogram(c.text), c.bin.has_value()) << c.text;
        EXPECT_EQ(f.word(3211), c.bin ? 1 : 0) << c.text;
        if (c.bin) {
            EXPECT_EQ(f.word(3400 + *c.bin), 1) << c.text;
        }
    }
}

TEST(MeterStatistics, ClearZeroesTheStatisticsRangesOnly)
{
    StatisticsFixture f;
    for (int a = 200; a < 4010; ++a)
        f.words.write(kMeterArea, a, 7);
    f.statistics.ClearMeterStatistics();
    // The addresses sit on the borders of the cleared ranges: 210 and 700 are the ends of the
    // first one, 209 and 701 its neighbours.
    const int kept[] = {209, 701, 1209, 2000, 2209, 3000, 3209, 4000};
    const int cleared[] = {210, 355, 700, 1210, 1999, 2210, 2999, 3210, 3999};
    for (int a : kept)
        EXPECT_EQ(f.word(a), 7) << a;
    for (int a : cleared)
        EXPECT_EQ(f.word(a), 0) << a;
}

TEST(CapabilityFigures, RoundedSignedAndFoldedIntoTheirRange)
{
    struct Case {
        const char *name;
        double mean, nominal, lower, upper;
        std::optional<CapabilityFigures> figures;
    };
    // The figures are 16-bit words, so a negative one wraps: -50 is stored as 65486.
    const auto w = [](int v) { return static_cast<uint16_t>(v); };
    // In the first row the mean is midway between the limits, so the first figure is 0. The second
    // fits the width over six times nominal minus mean, 0.4 / 0.6 or 67 %. The third takes the
    // nearer limit over three times that difference, 0.2 / 0.3, again 67, and is folded to 167.
    // Equal limits or a mean on the nominal would make a divisor zero, hence no figures.
    const Case cases[] = {
        {"centred, capability folded up from 67", 1.0, 1.1, 0.8, 1.2, CapabilityFigures{0, 67, 167}},
        {"mean below the middle, smaller side wins", 0.9, 1.1, 0.8, 1.2, CapabilityFigures{w(-50), 33, 117}},
        {"mean above the nominal: negative figures", 1.0, 0.9, 0.8, 1.2, CapabilityFigures{0, w(-67), 33}},
        {"large capability folded down", 1.0, 1.01, 0.0, 2.0, CapabilityFigures{0, 3333, 233}},
        {"nano nominal, mean 0.5 % above: low 16 bits of -3.3e10", 1.005e-6, 1e-6, -5, 5, CapabilityFigures{0, 45739, 67}},
        {"nano nominal, mean 0.5 % below", 0.995e-6, 1e-6, -5, 5, CapabilityFigures{0, 19797, 200}},
        {"far past 64 bits, the remainders stay exact", 1e-20, 2e-20, -1e10, 1e10, CapabilityFigures{0, 0, 208}},
        {"equal limits have no figures", 1.0, 1.1, 0.0, 0.0, std::nullopt},
        {"a mean on the nominal has no figures", 1.0, 1.0, 0.8, 1.2, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto figures = capabilityFigures(c.mean, c.nominal, c.lower, c.upper);
        ASSERT_EQ(figures.has_value(), c.figures.has_value()) << c.name;
        if (!figures)
            continue;
        EXPECT_EQ(figures->accuracy, c.figures->accuracy) << c.name;
        EXPECT_EQ(figures->precision, c.figures->precision) << c.name;
        EXPECT_EQ(figures->capability, c.figures->capability) << c.name;
    }
}

} // namespace

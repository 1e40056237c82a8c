// State texts kept by what they were made from: strings, QR codes, trend sums and the clock are
// made again only when their source changed, and never miss a change because of an old source.
#include "tests/screen_refresh/pass_fixture.h"

#include <functional>

namespace refresh_test {
namespace {

using namespace screen_model;

constexpr int kSlot = 3;

// Two letters in one word, the first in the low byte.
constexpr uint16_t letters(char first, char second)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(first) | static_cast<uint8_t>(second) << 8);
}

// Each case puts its element's source to one of two values (0 or 1) that make different texts.
struct SourceCase {
    const char *name;
    ElementFields element;
    std::pair<std::string, std::string> texts;
    std::function<void(registers::WordImage &, RecordingSink &, int value)> setSource;
    std::string texts01[2];
};

void PrintTo(const SourceCase &c, std::ostream *os) { *os << c.name; }

const SourceCase kSourceCases[] = {
    {"string", {.Kind = ekChText, .Address = 20, .AreaFormat = 4}, {},
     [](auto &w, auto &, int v) { w.write(0, 20, v ? letters('O', 'N') : letters('N', 'O')); w.write(0, 21, letters('!', '!')); },
     {"NO!!", "ON!!"}},
    {"qrCode", {.Kind = ekQRCode, .Address = 20, .AreaFormat = 1, .Param3 = 2}, {},
     [](auto &w, auto &, int v) { w.write(1, 20, v ? letters('b', 'b') : letters('a', 'a')); }, {"aa", "bb"}},
    {"blockTrendSum", {.Kind = ekSSTrend, .Address = 30}, ParameterTexts({{1, "1"}, {22, "02"}}),
     [](auto &w, auto &, int v) { w.write(0, 30, 5); w.write(0, 31, v ? 0x10 : 0); }, {"00000005", "00000015"}},
    {"xyTrendSum", {.Kind = ekXYTrend, .Address = 30, .Param1 = 1}, ParameterTexts({{1, "1"}}),
     [](auto &w, auto &, int v) { w.write(0, 30, 0x0100); w.write(0, 31, v ? 0xFF00 : 0); }, {"00000100", "00010000"}},
    {"time", {.Kind = ekTime}, {},
     [](auto &, auto &s, int v) { s.second = 1000 + v; s.time = v ? "10:11:13" : "10:11:12"; }, {"10:11:12", "10:11:13"}},
    {"sevenSegmentDate", {.Kind = ekDrawLED, .Param5 = 1}, {},
     [](auto &, auto &s, int v) { s.second = v ? 90000 : 1000; s.date = v ? "2024/1/3" : "2024/1/2"; }, {"2024/1/2", "2024/1/3"}},
};

class SourceCases : public PassTest, public ::testing::WithParamInterface<SourceCase> {
protected:
    void SetUp() override
    {
        const SourceCase &c = GetParam();
        ElementFields element = c.element;
        element.Text1.assign(c.texts.first);
        element.Text2.assign(c.texts.second);
        add(kSlot, element);
    }
    // Sets the source, runs one pass and tells whether it drew the element (a QR code is drawn
    // by being given its code).
    bool passWith(int value)
    {
        GetParam().setSource(*words, sink, value);
        sink.clear();
        run();
        return sink.renders(kSlot) + static_cast<int>(sink.codes.size()) > 0;
    }
};

TEST_P(SourceCases, AValueBackToWhatItWasTwoPassesAgoIsDrawnEachTime)
{
    const SourceCase &c = GetParam();
    EXPECT_TRUE(passWith(0));
    EXPECT_FALSE(passWith(0));
    EXPECT_TRUE(passWith(1));
    EXPECT_EQ(hint(kSlot), c.texts01[1]);
    EXPECT_TRUE(passWith(0));
    EXPECT_EQ(hint(kSlot), c.texts01[0]);
}

TEST_P(SourceCases, AHintWrittenElsewhereIsMadeAgainFromAnUnchangedSource)
{
    const SourceCase &c = GetParam();
    ASSERT_TRUE(passWith(0));
    // A window that reuses the control starts it over with an empty hint.
    controls[kSlot].Hint.clear();
    EXPECT_TRUE(passWith(0));
    EXPECT_EQ(hint(kSlot), c.texts01[0]);
    EXPECT_FALSE(passWith(0));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SourceCases, ::testing::ValuesIn(kSourceCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(PassTest, ScreenBInTheSameTablesIsMadeFromItsOwnSources)
{
    // Screen A: a block trend summing the two words of register 100 (its extra 32-bit register,
    // no points) and a time element.
    add(kSlot, {.Kind = ekSSTrend, .AreaFormat = 0x01});
    const auto [text1, text2] = ParameterTexts({{1, "1"}, {10, "80000064"}});
    table().Text1[kSlot].assign(text1);
    table().Text2[kSlot].assign(text2);
    add(4, {.Kind = ekTime});
    words->write(0, 100, letters('A', 'B'));
    words->write(0, 101, letters('C', 'D'));
    run();
    ASSERT_EQ(hint(kSlot), "44434241");
    ASSERT_EQ(hint(4), "10:11:12");

    // Screen B in the same tables, within the same second: a string of those very words where the
    // sum was, and the date where the time was.
    sink.clear();
    add(kSlot, {.Kind = ekChText, .Address = 100, .AreaFormat = 4});
    add(4, {.Kind = ekDate});
    run();
    EXPECT_EQ(hint(kSlot), "ABCD");
    EXPECT_EQ(hint(4), "2024/1/2");
    EXPECT_EQ(sink.rendered, (std::vector<int>{kSlot, 4}));

    // Screen C: a string elsewhere, which then takes the words screen B's string showed.
    add(kSlot, {.Kind = ekChText, .Address = 200, .AreaFormat = 4});
    words->write(0, 200, letters('W', 'X'));
    run();
    EXPECT_EQ(hint(kSlot), "WX");
    sink.clear();
    words->write(0, 200, letters('A', 'B'));
    words->write(0, 201, letters('C', 'D'));
    run();
    EXPECT_EQ(hint(kSlot), "ABCD");
    EXPECT_EQ(sink.rendered, std::vector<int>{kSlot});
}

TEST_F(PassTest, StringDisabledAndEnabledAgainShowsItsUnchangedWords)
{
    // Param5 $10: shown disabled, as stars, while bit 2 is 1.
    add(1, {.Kind = ekChText, .Address = 10, .AreaFormat = 2, .Param4 = 2, .Param5 = 0x10});
    words->write(0, 10, letters('O', 'K'));
    run();
    bits->write(0, 2, 1);
    run();
    ASSERT_EQ(hint(1), "******");
    bits->write(0, 2, 0);
    run();
    EXPECT_EQ(hint(1), "OK");
    EXPECT_EQ(sink.renders(1), 3);
}

TEST_F(PassTest, ClockTextsAreMadeOncePerSecondForAllItsElements)
{
    add(1, {.Kind = ekDate});
    add(2, {.Kind = ekTime});
    add(3, {.Kind = ekDrawLED, .Param5 = 1});
    add(4, {.Kind = ekDrawLED, .Param5 = 2});
    run();
    run();
    run();
    EXPECT_EQ(sink.clockTexts, 2) << "one date and one time text in three passes of one second";
    EXPECT_EQ(sink.rendered, (std::vector<int>{1, 2, 3, 4}));

    // The next second: both texts are made once more, and only the time changed.
    sink.clear();
    ++sink.second;
    sink.time = "10:11:13";
    run();
    run();
    EXPECT_EQ(sink.clockTexts, 4);
    EXPECT_EQ(sink.rendered, (std::vector<int>{2, 4}));

    // The clock set back to the second shown before.
    sink.clear();
    --sink.second;
    sink.time = "10:11:12";
    run();
    EXPECT_EQ(sink.rendered, (std::vector<int>{2, 4}));
    EXPECT_EQ(hint(4), "10:11:12");
}

} // namespace
} // namespace refresh_test

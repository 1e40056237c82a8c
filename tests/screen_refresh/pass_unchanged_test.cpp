// Passes over a screen that did not change visit only what time moves and the slots whose
// registers, control or drawing changed: whatever changed since, in the images, the element table
// or a control, is still drawn by the next pass, exactly as a pass that visits every slot draws it.
#include "tests/screen_refresh/pass_fixture.h"

#include <sstream>

namespace refresh_test {
namespace {

using namespace screen_model;

// A screen of its own: the images, controls and pass of one run of a script.
struct Screen {
    Screen()
    {
        const ElementFields mix[] = {
            {.Kind = ekRegister, .Address = 10},
            {.Kind = ekRegister, .Address = 11, .Opt3 = 1, .Param1 = 12},   // with an offset word
            {.Kind = ekLamp, .Address = 3, .AreaFormat = 0x20},
            {.Kind = ekLamp, .Address = 4, .AreaFormat = 0x20, .Opt3 = 1, .Param4 = 2},   // blinking
            {.Kind = ekDText, .Address = 13},
            {.Kind = ekChText, .Address = 14, .AreaFormat = 4},
            {.Kind = ekBmp, .Address = 16},
            {.Kind = ekRectangle, .Opt1 = 1, .Param1 = 17},
            {.Kind = ekMonogram, .Address = 18},
            {.Kind = ekDrawLED, .Address = 19},
            {.Kind = ekDrawLED, .Param5 = 2},   // the time
            {.Kind = ekTrackBar, .Address = 20},
            {.Kind = ekDropDownBox, .Address = 21},
            {.Kind = ekBitManipulation, .Address = 5, .AreaFormat = 0x20},
            {.Kind = ekQRCode, .Address = 22, .Param3 = 4},
            {.Kind = ekDate},
            {.Kind = ekTime},
            {.Kind = ekFlowBlock, .Address = 6, .AreaFormat = 0x20, .Param5 = 2},
            {.Kind = ekSSTrend, .Address = 30},
            {.Kind = ekXYTrend, .Address = 40, .Param1 = 2},
            {.Kind = ekRegister, .Address = 25, .Param4 = 7, .Param5 = 0x10},   // disabled by bit 7
        };
        int slot = 0;
        for (ElementFields element : mix) {
            if (element.Kind == ekSSTrend) {
                const auto texts = ParameterTexts({{1, "1"}, {22, "04"}});
                element.Text1.assign(texts.first);
                element.Text2.assign(texts.second);
            } else if (element.Kind == ekXYTrend) {
                element.Text1.assign(ParameterTexts({{1, "1"}}).first);
            }
            StoreSlot(model->ElementTable, slot, element);
            controls[static_cast<size_t>(slot)].exists = true;
            ++slot;
        }
        // Every word a letter pair of its own, so that any other address or length shows otherwise.
        for (int address = 0; address < 64; ++address)
            words->write(0, address, static_cast<uint16_t>(0x4141 + address));
        bits->write(0, 5, 1);
    }

    // One pass; what it asked of the controls, as text.
    std::string run(bool everySlot)
    {
        if (everySlot)
            pass.VisitAll();
        sink.clear();
        screen_refresh::PassInputs in{*model, controls, *words, *bits, {}, 0};
        pass.Timer1Timer(in, sink);
        std::ostringstream out;
        out << "drawn";
        for (int slot : sink.rendered)
            out << ' ' << slot;
        for (const auto &[slot, visible] : sink.shown)
            out << " shown " << slot << '=' << visible;
        for (const auto &[slot, on] : sink.enabled)
            out << " enabled " << slot << '=' << on;
        for (const auto &[slot, code] : sink.codes)
            out << " code " << slot << '=' << code;
        return out.str();
    }

    std::unique_ptr<ScreenModel> model = std::make_unique<ScreenModel>();
    screen_refresh::ControlTable controls{};
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    screen_refresh::RefreshPass pass;
    RecordingSink sink;
};

struct Change {
    const char *name;
    std::function<void(Screen &)> apply;
};

// What may happen between two passes, each one applied to both screens alike.
const Change kChanges[] = {
    {"nothing", [](Screen &) {}},
    {"a shown register written", [](Screen &s) { s.words->write(0, 10, static_cast<uint16_t>(s.words->read(0, 10) + 1)); }},
    {"a register written with the value it holds", [](Screen &s) { s.words->write(0, 10, s.words->read(0, 10)); }},
    {"the offset word written", [](Screen &s) { s.words->write(0, 12, static_cast<uint16_t>(s.words->read(0, 12) + 3)); }},
    {"a block the link brought",
     [](Screen &s) {
         const uint16_t values[] = {static_cast<uint16_t>(s.words->read(0, 14) ^ 0x4141), 0x4242};
         s.words->lockBlocks().writeLinkBlock(0, 14, values);
     }},
    {"a trend's word", [](Screen &s) { s.words->write(0, 31, static_cast<uint16_t>(s.words->read(0, 31) + 5)); }},
    {"the lamp's bit", [](Screen &s) { s.bits->write(0, 3, s.bits->read(0, 3) ^ 1); }},
    {"the blinking lamp's and the flow's bits on", [](Screen &s) { s.bits->write(0, 4, 1), s.bits->write(0, 6, 1); }},
    {"the disabling bit", [](Screen &s) { s.bits->write(0, 7, s.bits->read(0, 7) ^ 1); }},
    {"the clock a second on",
     [](Screen &s) {
         ++s.sink.second;
         s.sink.time = "10:11:" + std::to_string(s.sink.second % 60);
     }},
    {"a string's hint written elsewhere", [](Screen &s) { s.controls[5].Hint = "******"; }},
    {"a register's key written elsewhere", [](Screen &s) { s.controls[0].Tag = 123456; }},
    {"a control hidden elsewhere", [](Screen &s) { s.controls[12].visible = false; }},
    {"an element's address changed", [](Screen &s) { s.model->ElementTable.Address[0] = 23; }},
    {"a trend's parameters stored again",
     [](Screen &s) {
         ElementFields trend = LoadSlot(s.model->ElementTable, 18);
         const auto texts = ParameterTexts({{1, "1"}, {29, "1"}, {22, "04"}});
         trend.Text1.assign(texts.first);
         trend.Text2.assign(texts.second);
         StoreSlot(s.model->ElementTable, 18, trend);
     }},
    {"a trend's parameter text written into the table", [](Screen &s) { s.model->ElementTable.Text1[19].assign("0"); }},
    {"a register off the screen written", [](Screen &s) { s.words->write(0, 5000, static_cast<uint16_t>(s.words->read(0, 5000) + 1)); }},
    {"a register beside a shown one written", [](Screen &s) { s.words->write(0, 63, static_cast<uint16_t>(s.words->read(0, 63) + 1)); }},
    {"a bit off the screen written", [](Screen &s) { s.bits->write(0, 900, s.bits->read(0, 900) ^ 1); }},
    {"a shown register drawn between passes",
     [](Screen &s) {
         s.words->write(0, 13, static_cast<uint16_t>(s.words->read(0, 13) + 1));
         registers::ImageChanged changed;
         changed.words.add(0, 13, 13);
         screen_refresh::PassInputs in{*s.model, s.controls, *s.words, *s.bits, {}, 0};
         s.pass.DrawChanged(in, changed, s.sink);
     }},
    {"a shown register and one off the screen in one block",
     [](Screen &s) {
         auto access = s.words->lockBlocks();
         access.write(0, 20, static_cast<uint16_t>(access.read(0, 20) + 1));
         access.write(0, 4000, static_cast<uint16_t>(access.read(0, 4000) + 1));
     }},
};

// The script walks the changes in an order that repeats none too regularly, with runs of passes
// in which nothing changes between them, so that the lazy screen settles again and again.
TEST(UnchangedPasses, DrawWhatPassesOverEverySlotDrawAfterAnyChange)
{
    Screen lazy;
    Screen every;
    int skipped = 0;
    unsigned walk = 7;
    for (int passNumber = 0; passNumber < 400; ++passNumber) {
        walk = walk * 1103515245u + 12345u;
        const Change &change = (walk >> 16) % 3 == 0 ? kChanges[(walk >> 18) % std::size(kChanges)] : kChanges[0];
        change.apply(lazy);
        change.apply(every);
        const std::string lazyDid = lazy.run(false);
        ASSERT_EQ(lazyDid, every.run(true)) << "pass " << passNumber << " after " << change.name;
        skipped += lazy.pass.lastPassSkipped() ? 1 : 0;
        ASSERT_FALSE(every.pass.lastPassSkipped());
    }
    EXPECT_GT(skipped, 150) << "the script must leave the lazy screen unchanged often";
}

// Each change, made while the screen is settled, is drawn by the very next pass, not only by the
// pass that visits every slot once a second.
TEST(UnchangedPasses, EachChangeIsSeenByTheNextPass)
{
    for (const Change &change : kChanges) {
        SCOPED_TRACE(change.name);
        Screen lazy;
        Screen every;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(lazy.run(false), every.run(true));
        lazy.run(false);
        every.run(true);
        ASSERT_TRUE(lazy.pass.lastPassSkipped()) << "settled before the change";
        change.apply(lazy);
        change.apply(every);
        EXPECT_EQ(lazy.run(false), every.run(true));
    }
}

TEST(UnchangedPasses, PassesThatDoNotSkip)
{
    const struct {
        const char *name;
        std::function<void(Screen &)> before;
    } cases[] = {
        {"the read scheme is being rebuilt", [](Screen &s) { s.pass.ReadSchemePending = true; }},
        {"a caller asked for every slot", [](Screen &s) { s.pass.VisitAll(); }},
        {"an element's field changed", [](Screen &s) { s.model->ElementTable.Address[0] = 23; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.run(false);
        s.run(false);
        s.run(false);
        ASSERT_TRUE(s.pass.lastPassSkipped());
        c.before(s);
        s.run(false);
        EXPECT_FALSE(s.pass.lastPassSkipped());
    }
    Screen s;
    int full = 0;
    for (int i = 0; i < 3 * screen_refresh::RefreshPass::kFullPassEvery; ++i) {
        s.run(false);
        full += s.pass.lastPassSkipped() ? 0 : 1;
    }
    EXPECT_GE(full, 3) << "one pass in kFullPassEvery visits every slot however still the screen";
}

// The slots time moves, in the screen of the script: the blinking lamp, the three clocks, the flow.
constexpr int kTimeMovedSlots = 5;

// A running plant: registers move every pass, off the screen, on it, or both. A pass still visits
// only what time moves and the slots that read what moved, and draws what a pass over every slot
// draws; a slot that drew, between passes too, is stepped again by the next pass.
TEST(UnchangedPasses, WhileRegistersMoveOnlyTheSlotsThatReadThemAreVisited)
{
    const struct {
        const char *name;
        std::function<void(Screen &, int)> move;
        int visited;   // besides the slots time moves
    } cases[] = {
        {"a word off the screen", [](Screen &s, int i) { s.words->write(0, 5000, static_cast<uint16_t>(i)); }, 0},
        {"a bit off the screen", [](Screen &s, int i) { s.bits->write(0, 900, static_cast<uint8_t>(i & 1)); }, 0},
        {"a block off the screen",
         [](Screen &s, int i) {
             const uint16_t block[] = {static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)};
             s.words->lockBlocks().writeLinkBlock(0, 3000, block);
         },
         0},
        // The register's own slot, and the slot it drew in the pass before.
        {"the value of slot 0", [](Screen &s, int i) { s.words->write(0, 10, static_cast<uint16_t>(0x4141 + i)); }, 1},
        {"slot 0's value off and on again",
         [](Screen &s, int i) { s.words->write(0, 10, static_cast<uint16_t>(0x4141 + i % 2)); }, 1},
        {"a word off the screen and the string's words",
         [](Screen &s, int i) {
             s.words->write(0, 6000, static_cast<uint16_t>(i));
             s.words->write(0, 15, static_cast<uint16_t>(0x4141 + i));
         },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Screen lazy;
        Screen every;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(lazy.run(false), every.run(true));
        for (int i = 1; i <= 2 * screen_refresh::RefreshPass::kFullPassEvery; ++i) {
            c.move(lazy, i);
            c.move(every, i);
            ASSERT_EQ(lazy.run(false), every.run(true)) << "pass " << i;
            if (lazy.pass.lastPassSkipped()) {
                EXPECT_EQ(lazy.pass.lastPassVisited(), kTimeMovedSlots + c.visited) << "pass " << i;
            }
        }
    }
}

TEST(UnchangedPasses, ASlotDrawnBetweenPassesIsSteppedAgainByTheNext)
{
    Screen s;
    for (int i = 0; i < 4; ++i)
        s.run(false);
    ASSERT_TRUE(s.pass.lastPassSkipped());
    ASSERT_EQ(s.pass.lastPassVisited(), kTimeMovedSlots);
    s.words->write(0, 13, 999);
    registers::ImageChanged changed;
    changed.words.add(0, 13, 13);
    screen_refresh::PassInputs in{*s.model, s.controls, *s.words, *s.bits, {}, 0};
    s.pass.DrawChanged(in, changed, s.sink);
    ASSERT_EQ(s.sink.rendered, std::vector<int>{4});
    EXPECT_EQ(s.run(false), "drawn");
    EXPECT_TRUE(s.pass.lastPassSkipped());
    EXPECT_EQ(s.pass.lastPassVisited(), kTimeMovedSlots + 1) << "the state text drawn between passes";
    s.run(false);
    EXPECT_EQ(s.pass.lastPassVisited(), kTimeMovedSlots);
}

// A screen whose values all move: each pass draws in most slots, so the next visits them all and
// keeps nothing for skipping; once they stand still, a pass that notes every slot's reads again
// comes before the passes skip again.
TEST(UnchangedPasses, AfterBusyPassesTheScreenSettlesAgain)
{
    // Every slot of the screen drawn in every pass, as the script's screen is too small for it.
    Screen s;
    for (int slot = 0; slot < 100; ++slot) {
        StoreSlot(s.model->ElementTable, slot, ElementFields{.Kind = ekRegister, .Address = static_cast<uint16_t>(100 + slot)});
        s.controls[static_cast<size_t>(slot)].exists = true;
    }
    const auto moveAll = [&](int i) {
        for (int slot = 0; slot < 100; ++slot)
            s.words->write(0, 100 + slot, static_cast<uint16_t>(i));
    };
    for (int i = 1; i <= 3; ++i) {
        moveAll(i);
        s.run(false);
        EXPECT_FALSE(s.pass.lastPassSkipped());
        EXPECT_EQ(s.sink.rendered.size(), 100u);
    }
    EXPECT_FALSE(s.pass.notingReads()) << "a pass after a busy one keeps nothing for skipping";
    s.run(false);
    EXPECT_FALSE(s.pass.lastPassSkipped());
    EXPECT_TRUE(s.pass.notingReads());
    s.run(false);
    EXPECT_FALSE(s.pass.lastPassSkipped()) << "the pass that noted the reads comes first";
    s.run(false);
    EXPECT_TRUE(s.pass.lastPassSkipped());
    s.words->write(0, 150, 77);
    EXPECT_EQ(s.run(false), "drawn 50");
    EXPECT_TRUE(s.pass.lastPassSkipped());
}

// The ranges a slot read stay noted through the passes that skip it, so that the drawing between
// passes still finds the slot; a slot that reads fewer ranges than before forgets the others.
TEST(UnchangedPasses, TheReadRangesOutliveSkippedPassesAndShrinkWithTheSlot)
{
    using screen_refresh::SlotRead;
    Screen s;
    for (int i = 0; i < 4; ++i)
        s.run(false);
    ASSERT_TRUE(s.pass.lastPassSkipped());
    const std::vector<SlotRead> both{{false, 0, 11, 1}, {false, 0, 12, 1}};
    const auto same = [](const std::vector<SlotRead> &a, const std::vector<SlotRead> &b) {
        return std::ranges::equal(a, b, [](const SlotRead &x, const SlotRead &y) {
            return x.isBit == y.isBit && x.area == y.area && x.first == y.first && x.count == y.count;
        });
    };
    EXPECT_TRUE(same(s.pass.reads[1], both)) << "the value and the offset word, noted before the skipping passes";
    s.words->write(0, 10, 4321);
    registers::ImageChanged changed;
    changed.words.add(0, 10, 10);
    screen_refresh::PassInputs in{*s.model, s.controls, *s.words, *s.bits, {}, 0};
    s.sink.clear();
    s.pass.DrawChanged(in, changed, s.sink);
    EXPECT_EQ(s.sink.rendered, std::vector<int>{0}) << "drawn between passes after passes that skipped it";
    s.model->ElementTable.Opt3[1] = 0;   // no offset word any more
    s.run(false);
    EXPECT_TRUE(same(s.pass.reads[1], {both[0]}));
}

TEST(TrendParameters, ParsedFromTheTextsOfTheKind)
{
    const struct {
        const char *name;
        int kind;
        std::initializer_list<std::pair<int, std::string>> fields;
        screen_refresh::TrendParameters parsed;
    } cases[] = {
        {"block trend, pens 1 and 3, 16 points, shown by register 0x1A2B at 0x3C", ekSSTrend,
         {{1, "1"}, {57, "2"}, {22, "10"}, {78, "1"}, {79, "1A2B"}, {83, "3C"}},
         {.pens = 2, .points = 16, .byRegister = true, .showRegister = 0x1A2B, .showValue = 0x3C}},
        {"block trend with an extra register", ekSSTrend, {{1, "1"}, {10, "80000064"}}, {.pens = 1, .extra = 0x80000064u}},
        {"a digit that is no hex digit reads 0", ekSSTrend, {{1, "1"}, {22, "G4"}}, {.pens = 1}},
        {"XY trend: its pens at 1, 26 and 51", ekXYTrend, {{1, "1"}, {26, "1"}, {51, "3"}, {29, "1"}}, {.pens = 3}},
        {"any other kind parses nothing", ekRegister, {{1, "1"}, {22, "10"}}, {}},
    };
    for (const auto &c : cases) {
        const auto [text1, text2] = ParameterTexts(c.fields);
        EXPECT_EQ(screen_refresh::ParseTrendParameters(c.kind, text1, text2), c.parsed) << c.name;
    }
    EXPECT_EQ(screen_refresh::ParseTrendParameters(ekSSTrend, "1000000000000000000000", ""),
              (screen_refresh::TrendParameters{.pens = 1}))
        << "a text cut short reads 0 past its end";
}

} // namespace
} // namespace refresh_test

/*
 * Drives one MeterPoller at a time against a scripted instrument and checks what it sends, stores,
 * logs and broadcasts. A test puts its answers on the port, calls LinkInitialize, then moves on by
 * ticks, commands or answered exchanges. AUX1 starts at step 3 and the resistance tester AUX4 at
 * step 0. A handled reply sets the bit of its step in doneMask; while a bit is missing the whole
 * cycle repeats, and after that only FETC? is sent. Registers lie at a base per instrument: 0,
 * 1000, 2000, 3000, 7000 and 7500 for AUX1 to AUX6.
 */
#include "meter_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace merlo;

// Thirteen set-up commands, steps 3 to 15, followed by two readings. The readings come even when a
// step is still open, and only after them does the cycle start again, so a test needs one command
// more than this list to see which way the poller went.
const std::vector<std::string> kTh2817aCycle{
    "DISP:PAGE MEAS", "COMP:MODE?", "COMP:TOL:BIN1?", "COMP:TOL:BIN2?", "COMP:TOL:BIN3?", "COMP:SLIM?",
    "COMP:TOL:NOM?", "FUNC:IMP?", "FREQ?", "VOLT:LEV?", "FUNC:IMP:RANG:AUTO?", "FUNC:IMP:RANG?", "APER?",
    "FETC?", "FETC?",
};

// An index past the end gives an empty list: with 3 entries and from 5, the start is clamped to 3
// instead of running out of the vector.
std::vector<std::string> tail(const std::vector<std::string> &all, std::size_t from)
{
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

TEST(MeterPoller, OpeningTakesTheAuxSettingsAndClosingGreysTheLamp)
{
    MeterFixture f(1);
    // Both are positions, not values: com 0 is handed to the port as it is but logged as (1), and
    // baud 7 arrives as br115200. They have to be set before LinkInitialize, which takes them
    // over.
    f.context.auxPorts.with([](AuxPorts &p) {
        p.com[1] = 0;
        p.baud[1] = 7;
    });
    f.poller.LinkInitialize();
    ASSERT_TRUE(f.poller.isOpen());
    EXPECT_EQ(f.port.com, 0);
    EXPECT_EQ(f.port.speed, TComPortBaudRate::br115200);
    EXPECT_EQ(f.out.logLines, QStringList{"AUX2.OpenPort (1) Succeed"});
    EXPECT_EQ(f.out.lamps[1], LampColour::Green);
    EXPECT_TRUE(f.context.auxOpen[1]);
    EXPECT_EQ(f.poller.state().step, 3);

    f.ticks(1);
    EXPECT_EQ(f.out.steps[1], "3") << "the label shows the step sent";
    f.poller.LinkInitialize();
    EXPECT_TRUE(f.port.IsOpen()) << "opening an open port closes and opens it again";
    EXPECT_EQ(f.poller.state().step, 3);

    f.poller.ComLinkClose();
    EXPECT_FALSE(f.port.IsOpen());
    EXPECT_FALSE(f.context.auxOpen[1]);
    EXPECT_EQ(f.out.lamps[1], LampColour::Grey);
    EXPECT_EQ(f.out.steps[1], "");
    const auto heard = f.port.heard.size();
    f.ticks(5);
    EXPECT_EQ(f.port.heard.size(), heard) << "a closed poller sends nothing";

    MeterFixture failing(0);
    failing.port.opens = false;
    failing.poller.LinkInitialize();
    EXPECT_FALSE(failing.poller.isOpen());
    EXPECT_FALSE(failing.context.auxOpen[0]);
    EXPECT_EQ(failing.out.logLines, QStringList{"AUX1.OpenPort (3) Fail"});
    // A failed opening leaves the lamp alone; it is not even set to grey.
    EXPECT_TRUE(failing.out.lamps.empty());
}

TEST(MeterPoller, AnInstrumentThatAnswersEverythingIsSoonOnlyRead)
{
    MeterFixture f(0);
    f.poller.LinkInitialize();
    // These 15 + 4 commands hold 2 + 4 = 6 readings, which is the figure expected below in words
    // 355, 475 and 352.
    f.answered(static_cast<int>(kTh2817aCycle.size()) + 4);
    std::vector<std::string> expected = kTh2817aCycle;
    expected.insert(expected.end(), 4, "FETC?");
    EXPECT_EQ(f.port.heard, expected);
    // 0xFFF8 is bits 3 to 15, one for each of the thirteen set-up steps. FETC? has no bit, so
    // readings can go on without changing the mask.
    EXPECT_EQ(f.poller.state().doneMask, 0xFFF8u);
    EXPECT_TRUE(f.out.logLines.contains("AUX1.DISP:PAGE MEAS Succeed！"));
    EXPECT_EQ(f.word(355), 6) << "every reading counted";
    EXPECT_EQ(f.word(475), 6);
    EXPECT_EQ(f.word(352), 6);
    EXPECT_EQ(f.out.inversions, static_cast<int>(expected.size()));
}

TEST(MeterPoller, OneCycleStoresEveryAnswerAsTheScreensShowIt)
{
    MeterFixture f(0);
    f.poller.LinkInitialize();
    f.answered(static_cast<int>(kTh2817aCycle.size()));
    struct Field {
        int address;
        int n;
        const char *text;
    };
    // A tolerance reply names the lower limit first, but the upper one has the lower address: for
    // the first bin 1.0000 is at word 10 and -1.000 at word 20. The second figure is the field's
    // length in characters.
    const Field fields[] = {
        {10, 8, "1.0000"},   {20, 8, "-1.000"},    {30, 8, "2.0000"},     {40, 8, "-2.000"},
        {50, 8, "5.0000"},   {60, 8, "-5.000"},    {70, 8, "0.000000"},   {80, 8, "0.013000"},
        {90, 10, "1.00000u"}, {100, 6, "CPD"},     {110, 6, "1KHz"},      {120, 6, "1.000V"},
        {130, 4, "100"},     {140, 6, "MED"},      {150, 6, "1"},         {160, 10, "1.00500uF"},
        {170, 10, "0.00750"}, {190, 10, "1.00500uF"}, {200, 10, "0.00750"},
    };
    for (const Field &field : fields)
        EXPECT_EQ(f.text(field.address, field.n), field.text) << "word " << field.address;
    EXPECT_EQ(f.word(8), 0) << "PTOL";
    EXPECT_EQ(f.word(9), 0);
    EXPECT_EQ(f.word(180), 1) << "the bin";
    EXPECT_EQ(f.word(355), 2);
    EXPECT_DOUBLE_EQ(f.poller.nominal(), 1e-6);
    // The limits kept are those of the last tolerance reply, the third bin's -5 and 5, not those
    // of the first two bins.
    EXPECT_DOUBLE_EQ(f.poller.lowerLimit(), -5);
    EXPECT_DOUBLE_EQ(f.poller.upperLimit(), 5);
    // The count comes first, then the address. 18 10 covers words 10 to 27 and so sends both
    // limits of a bin together; 200 160 covers 160 to 359, which takes in the reading, the means
    // and the count at 355.
    const char *broadcasts[] = {"1 8", "18 10", "18 30", "18 50", "18 70", "10 90", "6 100", "6 110",
                                "6 120", "1 9", "4 130", "16 140", "200 160", "1 475"};
    for (const char *b : broadcasts)
        EXPECT_NE(std::find(f.out.sent.begin(), f.out.sent.end(), b), f.out.sent.end()) << b;
}

TEST(MeterPoller, AnswersTakeTheirTextForms)
{
    struct Case {
        const char *name;
        int aux;
        std::map<std::string, std::string> answers;
        int address;
        std::optional<std::string> text;   // n = 10, or a word when empty
        std::optional<int> word;
    };
    // Fifteen commands bring two readings, so a count of 2 means both were taken and 0 that both
    // were dropped. The ports differ on a secondary that is no number: AUX3 drops the whole
    // reading, AUX5 counts it and leaves the secondary text empty. The level field has six
    // characters, so 0.5 fills it with digits and has no room for the unit.
    const Case cases[] = {
        {"a mode other than PTOL writes 1", 0, {{"COMP:MODE?", "ABS"}}, 8, std::nullopt, 1},
        {"absolute tolerances take the small prefix", 0, {{"COMP:MODE?", "ABS"}, {"COMP:TOL:BIN1?", "-1.0E-9,2.0E-9"}}, 10, "2.000n", std::nullopt},
        {"frequency below a thousand", 0, {{"FREQ?", "500"}}, 110, "500Hz", std::nullopt},
        {"frequency in kilohertz", 0, {{"FREQ?", "20000"}}, 110, "20KHz", std::nullopt},
        {"frequency that is no number", 0, {{"FREQ?", "abc"}}, 110, "50Hz", std::nullopt},
        {"level in millivolts", 0, {{"VOLT:LEV?", "0.05"}}, 120, "50mV", std::nullopt},
        {"level below a volt is cut to its field", 0, {{"VOLT:LEV?", "0.5"}}, 120, "0.5000", std::nullopt},
        {"level of tens of volts has no form", 0, {{"VOLT:LEV?", "12"}}, 120, "", std::nullopt},
        {"automatic range", 0, {{"FUNC:IMP:RANG:AUTO?", "1"}}, 130, "AUTO", std::nullopt},
        {"range in kiloohm", 0, {{"FUNC:IMP:RANG?", "10000"}}, 130, "10K", std::nullopt},
        {"range that is no number", 0, {{"FUNC:IMP:RANG?", "x"}}, 130, "10", std::nullopt},
        {"aperture count without its blanks", 0, {{"APER?", "FAST,  4"}}, 150, "4", std::nullopt},
        {"aperture without count", 0, {{"APER?", "SLOW"}}, 150, "", std::nullopt},
        {"AUX1 reading past the histogram is dropped", 0, {{"FETC?", "1.0E-6,0.0131,2"}}, 355, std::nullopt, 0},
        {"AUX1 reading at 0.0129 is in the top bin", 0, {{"FETC?", "1.0E-6,0.0129,2"}}, 480, std::nullopt, 2},
        {"AUX1 reading without bin is taken", 0, {{"FETC?", "1.0E-6,0.0075"}}, 355, std::nullopt, 2},
        {"AUX2 reading", 1, {}, 1160, "1.00500uF", std::nullopt},
        {"AUX2 mean of the secondaries", 1, {}, 1200, "0.00750", std::nullopt},
        {"AUX2 count", 1, {}, 1210, std::nullopt, 2},
        {"AUX2 histogram", 1, {}, 1475, std::nullopt, 2},
        {"AUX3 secondary no number: dropped", 2, {{"FETC?", "1.0E-6,OPEN"}}, 2210, std::nullopt, 0},
        {"AUX5 takes a reading without a secondary number", 4, {{"FETC?", "1.0E-6,OPEN"}}, 7210, std::nullopt, 2},
        {"AUX5 secondary text stays empty", 4, {{"FETC?", "1.0E-6,OPEN"}}, 7170, "", std::nullopt},
        {"AUX5 primary no number: dropped", 4, {{"FETC?", "----,0.0075,1"}}, 7210, std::nullopt, 0},
        {"AUX6 counts its deviation in the shared bins", 5, {}, 648, std::nullopt, 2},
        {"AUX6 reading lands at its base", 5, {}, 7660, "1.00500uF", std::nullopt},
    };
    for (const Case &c : cases) {
        MeterFixture f(c.aux);
        // Only the answers a case names are replaced; the other commands keep the fixture's usual
        // ones, so the rest of the cycle still completes.
        for (const auto &[command, payload] : c.answers)
            f.port.answers[command] = payload;
        f.poller.LinkInitialize();
        f.answered(static_cast<int>(kTh2817aCycle.size()));
        const int address = c.address;
        // A case sets either text or word, and the check for the other one is skipped.
        if (c.text) {
            EXPECT_EQ(GetRegisterText(f.context.words, address, 10), *c.text) << c.name;
        }
        if (c.word) {
            EXPECT_EQ(f.word(address), *c.word) << c.name;
        }
    }
}

TEST(MeterPoller, RepliesThatAreNoNumbersEndTheirHandlingAndTheCycleRepeats)
{
    struct Case {
        const char *name;
        int aux;
        std::string command;
        std::string payload;
        int step;
        int field;   // prefilled, must stay
        bool kept;
    };
    const Case cases[] = {
        {"nominal", 0, "COMP:TOL:NOM?", "abc", 9, 90, true},
        {"AUX1 tolerance", 0, "COMP:TOL:BIN2?", "x,1", 6, 30, true},
        {"AUX2 tolerance is stored as far as it goes", 1, "COMP:TOL:BIN2?", "x,1", 6, 1030, false},
    };
    for (const Case &c : cases) {
        MeterFixture f(c.aux);
        f.port.answers[c.command] = c.payload;
        // The marker shows whether the handler wrote its field: a rejected reply leaves it
        // standing, while AUX2 writes over it although x is no number.
        PutRegisterText(f.context.words, "keep", c.field, 8);
        f.poller.LinkInitialize();
        // The sixteenth command tells the outcome: with a step open it is DISP:PAGE MEAS, with the
        // mask complete it is another FETC?.
        f.answered(static_cast<int>(kTh2817aCycle.size()) + 1);
        EXPECT_EQ(GetRegisterText(f.context.words, c.field, 8) == "keep", c.kept) << c.name;
        // Step n owns bit n, so the nominal's step 9 is read by shifting the mask right by 9 and
        // keeping the lowest bit.
        const bool answered = (f.poller.state().doneMask >> c.step & 1) != 0;
        EXPECT_EQ(answered, !c.kept) << c.name;
        EXPECT_EQ(f.port.heard.back(), c.kept ? "DISP:PAGE MEAS" : "FETC?") << c.name;
    }
}

TEST(MeterPoller, ReplyDeliveryAndMatching)
{
    struct Case {
        const char *name;
        std::size_t chunk;
        std::string reply;
        bool handled;
    };
    // A query counts as answered only when its exact echo, a line feed, the payload and a closing
    // line feed have arrived, starting at the first byte. The good reply is 16 bytes long, and
    // pieces of 11 split it right after the echo's line feed.
    const Case cases[] = {
        {"reply fed byte by byte", 1, "COMP:MODE?\nPTOL\n", true},
        {"reply in two pieces", 11, "COMP:MODE?\nPTOL\n", true},
        {"the echo alone does not answer a query", 100, "COMP:MODE?\n", false},
        {"a reply without its last line feed", 100, "COMP:MODE?\nPTOL", false},
        {"another command's echo", 100, "COMP:MODX?\nPTOL\n", false},
        {"noise before the echo", 100, "xCOMP:MODE?\nPTOL\n", false},
    };
    for (const Case &c : cases) {
        MeterFixture f(0);
        f.port.raw["COMP:MODE?"] = c.reply;
        // PTOL stores 0 in this word, so it starts at 7 to tell a handled reply from one that was
        // passed over.
        f.context.words.write(kMeterArea, 8, 7);
        f.poller.LinkInitialize();
        f.answered(1);
        // The piece size changes only after the opening command has been answered, so the wait
        // measured below belongs to COMP:MODE? alone.
        f.port.chunk = c.chunk;
        f.commands(1);
        int waited = 0;
        // The third command marks the end of the wait for the second. The bound of 200 ticks keeps
        // the loop from hanging should it not come.
        while (f.port.heard.size() < 3 && waited < 200) {
            f.ticks(1);
            ++waited;
        }
        EXPECT_EQ(f.word(8), c.handled ? 0 : 7) << c.name;
        EXPECT_EQ((f.poller.state().doneMask >> 4 & 1) != 0, c.handled) << c.name;
        EXPECT_EQ(f.port.heard.back(), "COMP:TOL:BIN1?") << c.name << ": the next query follows either way";
        if (c.handled) {
            EXPECT_LT(waited, MeterPoller::kReplyTicks) << c.name;
        } else {
            EXPECT_EQ(waited, MeterPoller::kReplyTicks + 2) << c.name << ": given up after 60 ticks";
        }
    }
}

TEST(MeterPoller, ASilentInstrumentKeepsTheFullCycleGoing)
{
    MeterFixture f(0);
    f.port.silent = true;
    f.poller.LinkInitialize();
    // Sent commands are counted here, since there are no answers to count. Each step is given up
    // after its wait with its bit left clear, so the sixteenth command opens the cycle again.
    f.commands(static_cast<int>(kTh2817aCycle.size()) + 1);
    std::vector<std::string> expected = kTh2817aCycle;
    expected.push_back("DISP:PAGE MEAS");
    EXPECT_EQ(f.port.heard, expected);
    EXPECT_EQ(f.poller.state().doneMask, 0u);
    EXPECT_EQ(f.word(355), 0);
}

TEST(MeterPoller, ASettingQueuedWhileReadingIsSentAndTheSettingsAreReadBack)
{
    MeterFixture f(0);
    f.poller.LinkInitialize();
    f.answered(static_cast<int>(kTh2817aCycle.size()) + 2);
    const std::size_t before = f.port.heard.size();
    f.queues.add(0, "FREQ 1000");
    // Sixteen commands: the setting, twelve queries and three readings. The setting takes the
    // place of DISP:PAGE MEAS, so the expected list resumes at its second entry, and the queries
    // are sent again although all of them had been answered before.
    f.answered(static_cast<int>(kTh2817aCycle.size()) + 1);
    std::vector<std::string> expected{"FREQ 1000"};
    expected.insert(expected.end(), kTh2817aCycle.begin() + 1, kTh2817aCycle.end());
    expected.push_back("FETC?");
    EXPECT_EQ(tail(f.port.heard, before), expected);
    EXPECT_TRUE(f.out.logLines.contains("AUX1.FREQ 1000 Succeed！"));
    EXPECT_EQ(f.queues.pending(0), 0);
}

TEST(MeterPoller, Aux1CapabilityFiguresFollowTheLatestToleranceReply)
{
    MeterFixture f(0);
    f.port.answers["COMP:TOL:BIN3?"] = "0.8E-6,1.2E-6";
    f.port.answers["COMP:TOL:NOM?"] = "1.1E-6";
    f.port.answers["FETC?"] = "1.0E-6,0.0075,1";
    // A starting value of 9 makes the expected 0 a proof that the word was written. With equal
    // limits below, the same 9 has to survive.
    f.context.words.write(kMeterArea, 356, 9);
    f.poller.LinkInitialize();
    f.answered(static_cast<int>(kTh2817aCycle.size()));
    EXPECT_EQ(f.word(356), 0);
    EXPECT_EQ(f.word(357), 67);
    EXPECT_EQ(f.word(358), 167);

    // Equal limits give no figures: they keep their words, and the reading still counts.
    MeterFixture equal(0);
    equal.port.answers["COMP:TOL:BIN3?"] = "0,0";
    equal.context.words.write(kMeterArea, 356, 9);
    equal.poller.LinkInitialize();
    equal.answered(static_cast<int>(kTh2817aCycle.size()));
    EXPECT_EQ(equal.word(356), 9);
    EXPECT_EQ(equal.word(355), 2);
    EXPECT_EQ(equal.text(200, 10), "0.00750");
    EXPECT_TRUE(equal.out.broadcast(200, 160));
}

TEST(MeterPoller, TheResistanceTesterSettlesItsSettingsAndReadsOnly)
{
    MeterFixture f(3);
    f.poller.LinkInitialize();
    EXPECT_EQ(f.poller.state().step, 0);
    f.answered(1);
    const std::size_t heard = f.port.heard.size();
    // At 25 ms a tick, four ticks are the 100 ms pause, and the fifth sends the next command.
    f.ticks(4);
    EXPECT_EQ(f.port.heard.size(), heard) << "100 ms after a setting before the next command";
    f.ticks(1);
    EXPECT_EQ(f.port.heard.size(), heard + 1);

    // One command answered at the start, one sent by the fifth tick and thirteen here make
    // fifteen: twelve set-up steps, whose bits 0 to 11 give 4095, and three readings.
    f.answered(13);
    const std::vector<std::string> expected{
        "ERR:TIP on", "STAT:CHAR", "ERR:SHAK on", "COMP:BEEP:SET on", "COMP:RES?", "COMP:RES?", "VOLT?", "VOLT?",
        "FUNC:RANG:AUTO?", "FUNC:RANG?", "APER?", "STATe?", "FETC?", "FETC?", "FETC?"};
    EXPECT_EQ(f.port.heard, expected);
    EXPECT_EQ(f.poller.state().doneMask, 4095u);
    EXPECT_TRUE(f.out.logLines.contains("AUX4.ERR:TIP on Succeed！"));
    struct Field {
        int address;
        const char *text;
    };
    const Field fields[] = {
        {3080, "1.500G"}, {3120, "500"}, {3130, "auto"}, {3140, "FAST"}, {3150, "IDLE"},
        {3160, "2.000G"}, {3170, "500.000"}, {3180, "PASS"}, {3200, "2.000G\xA6\xB8"},
    };
    for (const Field &field : fields)
        EXPECT_EQ(GetRegisterText(f.context.words, field.address, 10), field.text) << "word " << field.address;
    EXPECT_EQ(f.word(3009), 1);
    EXPECT_EQ(f.word(3210), 3);
    // The bins start at word 3400, so bin 202 is word 3602, and all three readings fall into it.
    EXPECT_EQ(f.word(3602), 3) << "2 G counts in bin 202";
    EXPECT_EQ(f.word(3211), 3);
    // 56 words from 3160 end at 3215, so the texts of the reading and the counts at 3210 and 3211
    // go out in one block.
    EXPECT_TRUE(f.out.broadcast(56, 3160));
}

TEST(MeterPoller, AResistanceTheHistogramCannotTakeIsDropped)
{
    struct Case {
        const char *name;
        const char *reading;
    };
    const Case cases[] = {
        {"no number", "OVER,500,FAIL"},
        {"past the last bin", "5.0E14,500,FAIL"},
        {"below the prefix table", "0.001,500,FAIL"},
    };
    for (const Case &c : cases) {
        MeterFixture f(3);
        f.port.answers["FETC?"] = c.reading;
        f.poller.LinkInitialize();
        // Twelve set-up steps and one reading. A dropped reading must leave no trace at all: no
        // count, no text and no broadcast.
        f.answered(13);
        EXPECT_EQ(f.word(3210), 0) << c.name;
        EXPECT_EQ(f.word(3211), 0) << c.name;
        EXPECT_EQ(GetRegisterText(f.context.words, 3160, 10), "") << c.name;
        EXPECT_FALSE(f.out.broadcast(56, 3160)) << c.name;
    }
}

} // namespace

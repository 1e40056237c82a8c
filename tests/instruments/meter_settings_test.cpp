/*
 * Checks how register writes turn into instrument commands and how those wait in their queues. A
 * write goes through writeMeterSetting, which stores the words and, with the meters open, queues
 * the command belonging to the address; SendInitialMeterSettings builds commands from what the
 * registers already hold. The tests then empty the queues and compare the contents. Many commands
 * are put together from registers other than the one written, so the fixture's register texts are
 * part of each expected result.
 */
#include "comm_server/instruments/meter_queues.h"
#include "comm_server/instruments/meter_settings.h"
#include "comm_server/instruments/register_text.h"
#include "shell/registers/register_images.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace merlo;

using Queued = std::map<int, std::vector<std::string>>;

// Takes everything out, so a second call finds the queues empty. A queue without commands gets no
// entry in the map, which is why an empty map stands for nothing queued.
Queued drain(MeterCommandQueues &queues)
{
    Queued all;
    for (int q = 0; q < kMeterQueueCount; ++q)
        while (auto command = queues.takeNext(q))
            all[q].push_back(*command);
    return all;
}

// The words a client sends for a text, two characters a word.
std::vector<uint16_t> textWords(const std::string &text)
{
    // The size is rounded up, so a text of odd length ends in a word whose high byte is zero.
    std::vector<uint16_t> words((text.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        words[i / 2] = static_cast<uint16_t>(words[i / 2] | static_cast<uint8_t>(text[i]) << (i % 2 ? 8 : 0));
    return words;
}

// Members are built in the order they are declared, so settings has to stay below the three
// objects it is given.
struct SettingsFixture {
    registers::WordImage words;
    MeterCommandQueues queues;
    std::atomic<bool> metersOpen{true};
    MeterSettings settings{words, queues, metersOpen};

    void text(int address, const std::string &value, int n) { PutRegisterText(words, value, address, n); }
};

TEST(WriteMeterSetting, ClientWritesBecomeTheCommandOfTheirAddress)
{
    struct Case {
        const char *name;
        int area;
        int address;
        std::string written;
        Queued queued;
    };
    // The registers filled below explain the odd results. AUX2's nominal is stored at 1090, yet
    // the command carries the 1.0E-06 of word 90; AUX2's range likewise takes the 100 of word 130.
    // A tolerance write sends the pair, lower limit first: +9 at 2050 joins the -9 at 2060.
    const Case cases[] = {
        {"frequency of AUX1", 1, 110, "1000", {{0, {"FREQ 1000"}}}},
        {"frequency of AUX2", 1, 1110, "1000", {{1, {"FREQ 1000"}}}},
        {"word area 9 names the same registers", 9, 110, "1000", {{0, {"FREQ 1000"}}}},
        {"a PLC area is no setting", 0, 110, "1000", {}},
        {"nominal of AUX2 serves all three meters from word 90", 1, 1090, "9.9E-7",
         {{0, {"COMP:TOL:NOM 1.0E-06"}}, {1, {"COMP:TOL:NOM 1.0E-06"}}, {2, {"COMP:TOL:NOM 1.0E-06"}}}},
        {"tolerance bin pairs lower and upper", 1, 20, "-1.5", {{0, {"COMP:TOL:BIN1 -1.5,+2.5"}}}},
        {"third bin of AUX3", 1, 2050, "+9", {{2, {"COMP:TOL:BIN3 -9,+9"}}}},
        {"limit", 1, 80, "0.013", {{0, {"COMParator:SLIM 0,0.013"}}}},
        {"range of AUX2 is read at word 130", 1, 1130, "1K", {{1, {"FUNC:IMP:RANG 100OHM"}}}},
        {"automatic range", 1, 130, "auto", {{0, {"FUNC:IMP:RANG:AUTO ON"}}}},
        {"aperture", 1, 140, "SLOW", {{0, {"APER SLOW"}}}},
        {"not a setting address", 1, 111, "1000", {}},
        {"resistance limit", 1, 3080, "100M", {{3, {"COMP:RES 100M"}}}},
        {"resistance range auto", 1, 3130, "AUTO", {{3, {"FUNC:RANG:AUTO on"}}}},
        {"resistance range", 1, 3130, "2", {{3, {"FUNC:RANG 2"}}}},
        {"tester state", 1, 3150, "CHAR", {{3, {"STAT:CHAR"}}}},
        {"AUX5 is reached at its own registers", 1, 7110, "100", {{4, {"FREQ 100"}}}},
        {"AUX6 takes its nominal from its own registers", 1, 7590, "2E-6", {{5, {"COMP:TOL:NOM 2E-6"}}}},
        {"no instrument between AUX4 and AUX5", 1, 5110, "100", {}},
    };
    for (const Case &c : cases) {
        SettingsFixture f;
        f.text(90, "1.0E-06", 8);
        f.text(130, "100", 4);
        f.text(10, "+2.5", 6);
        f.text(2060, "-9", 6);
        const auto values = textWords(c.written);
        f.settings.writeMeterSetting(c.area, c.address, values, true);
        EXPECT_EQ(drain(f.queues), c.queued) << c.name;
        // Areas 1 and 9 both give 1 here, as 9 & 7 is 1. The text must be stored even where the
        // address has no command, as at 111 and 5110.
        if ((c.area & 7) == 1) {
            EXPECT_EQ(GetRegisterText(f.words, c.address, static_cast<int>(c.written.size())), c.written) << c.name;
        } else {
            EXPECT_EQ(f.words.read(kMeterArea, c.address), 0) << c.name << ": only its own area changes";
        }
    }
}

TEST(WriteMeterSetting, WithTheMetersClosedAWriteIsOnlyStored)
{
    SettingsFixture f;
    f.metersOpen = false;
    const auto values = textWords("1000");
    f.settings.writeMeterSetting(1, 110, values, true);
    EXPECT_EQ(GetRegisterText(f.words, 110, 6), "1000");
    EXPECT_TRUE(drain(f.queues).empty());

    // The text takes two words and only one is left in the area. Nothing is stored, not even the
    // word that would fit.
    f.settings.writeMeterSetting(1, registers::kWordsPerArea - 1, values, true);
    EXPECT_EQ(f.words.read(kMeterArea, registers::kWordsPerArea - 1), 0) << "a block past the area is refused";
}

TEST(WriteMeterSetting, InitialSettingsQueueWhatTheRegistersHold)
{
    SettingsFixture f;
    f.text(90, "1E-6", 8);
    f.text(110, "1000", 6);
    f.text(1110, "120", 6);
    f.text(3080, "500M", 8);
    f.settings.SendInitialMeterSettings();
    const Queued queued = drain(f.queues);
    const std::string nominal = "COMP:TOL:NOM 1E-6";
    // AUX1, AUX2 and AUX3 are worked through in turn, and each nominal goes to all three queues.
    // AUX1 therefore has its own in fifth place and two more at the end, while AUX2 starts with
    // the one from AUX1. Registers without text still give a command, with nothing after its name.
    EXPECT_EQ(queued.at(0), (std::vector<std::string>{"COMP:TOL:BIN1 ,", "COMP:TOL:BIN2 ,", "COMP:TOL:BIN3 ,",
                                                      "COMParator:SLIM 0,", nominal, "FUNC:IMP ", "FREQ 1000",
                                                      "VOLT ", nominal, nominal}));
    EXPECT_EQ(queued.at(1), (std::vector<std::string>{nominal, "COMParator:SLIM 0,", nominal, "FUNC:IMP ", "FREQ 120",
                                                      "VOLT ", nominal}));
    EXPECT_EQ(queued.at(2).size(), 7u);
    EXPECT_EQ(queued.at(3), (std::vector<std::string>{"ERR:SHAK on", "COMP:RES 500M", "VOLT "}));
    EXPECT_EQ(queued.count(4) + queued.count(5), 0u);
}

TEST(MeterCommandQueues, ThirtySlotsTheLastReplacedAndEmptiedOnceSent)
{
    MeterCommandQueues queues;
    for (int i = 1; i <= 31; ++i)
        queues.add(2, "C" + std::to_string(i));
    // C31 found all thirty slots taken and replaced C30, so the number pending stays at 30.
    EXPECT_EQ(queues.pending(2), 30);
    std::vector<std::string> taken;
    for (int i = 0; i < 10; ++i)
        taken.push_back(*queues.takeNext(2));
    // Taking commands frees no slot until the queue has been emptied. With twenty still waiting,
    // this one again replaces the last slot and does not line up behind it.
    queues.add(2, "late");
    while (auto command = queues.takeNext(2))
        taken.push_back(*command);
    ASSERT_EQ(taken.size(), 30u);
    EXPECT_EQ(taken[28], "C29");
    EXPECT_EQ(taken[29], "late") << "the 31st and the late one both land in slot 30";
    EXPECT_EQ(queues.pending(2), 0);

    queues.add(2, "next");
    EXPECT_EQ(queues.takeNext(2), "next") << "an emptied queue takes commands again";
    // Numbers outside the queues are ignored on adding and give no command on taking.
    queues.add(6, "nowhere");
    queues.add(-1, "nowhere");
    EXPECT_EQ(queues.takeNext(6), std::nullopt);
    EXPECT_EQ(queues.pending(0) + queues.pending(1) + queues.pending(3), 0);
}

} // namespace

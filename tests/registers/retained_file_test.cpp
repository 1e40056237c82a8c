// Link1.Dat and Link2.Dat: the two programs' tables, round trips, foreign and broken files.
#include "shell/registers/retained_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using registers::BitImage;
using registers::WordImage;

// A value that differs for every register of every area, never 0.
uint16_t pattern(int area, int address)
{
    // The cast keeps the low 16 bits of the sum: pattern(8, 0) is 32792 + 1 = 32793, and
    // pattern(8, 65000) is 487793, which wraps to 29041. The area is part of the value so that a
    // section stored from or loaded into the wrong area shows up as a mismatch. Because 7 is odd,
    // two addresses of one area below 65536 give different values, so a shifted section shows up
    // too.
    return static_cast<uint16_t>(area * 4099 + address * 7 + 1);
}

// Fills every area to its last word, beyond the ends of the file's sections. The words a layout
// leaves out therefore hold a pattern in the source, and a zero there after a load shows that they
// did not travel through the file.
std::unique_ptr<WordImage> filledWords()
{
    auto words = std::make_unique<WordImage>();
    for (int area = 0; area < registers::kAreaCount; ++area) {
        for (int address = 0; address < registers::kWordsPerArea; ++address)
            words->write(area, address, pattern(area, address));
    }
    return words;
}

// A path that cannot be opened gives an empty vector rather than an error, so callers check the
// size before they index into the bytes.
std::vector<uint8_t> fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters where one test writes several files under the same name: a short file after a
// long one must have exactly its own length. The stream is flushed and closed on return, so the
// file can be loaded at once.
void writeBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint16_t wordOf(const std::vector<uint8_t> &file, size_t word)
{
    // The low byte comes first in the file: bytes 0x19 0x80 are word 0x8019, which is pattern(8,
    // 0). The index counts 16-bit words from the start of the file, not bytes.
    return static_cast<uint16_t>(file[2 * word] | file[2 * word + 1] << 8);
}

// Whether words [from, to) of the area hold the pattern (or zero when expectPattern is false).
bool areaHolds(const WordImage &words, int area, int from, int to, bool expectPattern)
{
    // An empty range holds trivially, so a case that expects 0 loaded words passes the pattern
    // check and is decided by the zero check over the whole range.
    for (int address = from; address < to; ++address) {
        if (words.read(area, address) != (expectPattern ? pattern(area, address) : 0))
            return false;
    }
    return true;
}

class RetainedFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a path built
    // from an invalid folder.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    // An empty name gives the folder itself, which is how the save test lists what lies in it.
    std::filesystem::path path(const char *name) const { return std::filesystem::path(folder_.path().toStdString()) / name; }

    QTemporaryDir folder_;
};

// The lengths are 94931 and 87523 words of two bytes. They depend neither on the area base nor on
// the bit image: the server layout is encoded here at base 8 with no bits at all and still has its
// full length.
TEST(RetainedLayout, SectionTablesHaveTheirFileLengths)
{
    EXPECT_EQ(registers::orvexLayout().bytes(), 189862u);
    EXPECT_EQ(registers::serverLayout().bytes(), 175046u);
    auto words = std::make_unique<WordImage>();
    EXPECT_EQ(registers::encodeRetained(registers::orvexLayout(), 0, *words, nullptr).size(), 189862u);
    EXPECT_EQ(registers::encodeRetained(registers::serverLayout(), 8, *words, nullptr).size(), 175046u);
}

TEST_F(RetainedFileTest, OrvexFileHoldsItsSectionsAtTheirOffsets)
{
    const auto source = filledWords();
    ASSERT_FALSE(registers::saveRetainedFile(path("Link2.Dat"), registers::orvexLayout(), 8, *source, nullptr));
    const std::vector<uint8_t> file = fileBytes(path("Link2.Dat"));
    ASSERT_EQ(file.size(), 189862u);
    // With base 8, section n comes from area 8 + n - 1. The offsets are running sums of the
    // section lengths: 65001 + 8306 = 73307, + 2048 = 75355, + 2048 = 77403, and zeros fill the
    // rest up to word 94930. Checking the first and last word of a section catches a length that
    // is off by one.
    const struct {
        const char *name;
        size_t word;
        uint16_t expected;
    } cases[] = {
        {"section 1 starts with area 8 word 0", 0, pattern(8, 0)},
        {"section 1 ends with word 65000", 65000, pattern(8, 65000)},
        {"section 2 is area 9 from word 0", 65001, pattern(9, 0)},
        {"section 2 ends with word 8305", 73306, pattern(9, 8305)},
        {"section 3 is area 10", 73307, pattern(10, 0)},
        {"section 4 is area 11", 75355, pattern(11, 0)},
        {"section 4 ends with word 2047", 77402, pattern(11, 2047)},
        {"zero words follow", 77403, 0},
        {"the last word is zero", 94930, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wordOf(file, c.word), c.expected) << c.name;
}

TEST_F(RetainedFileTest, OrvexRoundTripRestoresItsAreasExactly)
{
    const auto source = filledWords();
    ASSERT_FALSE(registers::saveRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *source, nullptr));
    auto loaded = std::make_unique<WordImage>();
    // The target image starts out as zeros, so the words checked below can only have come from the
    // file. The load has to succeed before the areas mean anything, hence the assertion.
    ASSERT_EQ(registers::loadRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *loaded, nullptr),
              registers::RetainedLoad::Loaded);
    EXPECT_TRUE(areaHolds(*loaded, 0, 0, 65001, true));
    EXPECT_TRUE(areaHolds(*loaded, 1, 0, 8306, true));
    EXPECT_TRUE(areaHolds(*loaded, 2, 0, 2048, true));
    EXPECT_TRUE(areaHolds(*loaded, 3, 0, 2048, true));
    // What lies past the sections is not in the file and stays untouched.
    EXPECT_TRUE(areaHolds(*loaded, 0, 65001, 65101, false));
    // These are samples just past the section's end; the source held patterns here, so a section
    // read too long would be seen.
    EXPECT_TRUE(areaHolds(*loaded, 1, 8306, 8400, false));
    EXPECT_TRUE(areaHolds(*loaded, 4, 0, 100, false));
}

TEST_F(RetainedFileTest, ForeignOrBrokenFilesGiveOnlyWhatBothProgramsShare)
{
    const auto source = filledWords();
    // Encoded at the same base from the same source, so sections 1 and 2 are identical to Orvex's
    // and only what follows them differs.
    const std::vector<uint8_t> serverFile = registers::encodeRetained(registers::serverLayout(), 0, *source, nullptr);
    // One extra word makes the file 189864 bytes, the length of neither layout.
    std::vector<uint8_t> overlong = registers::encodeRetained(registers::orvexLayout(), 0, *source, nullptr);
    overlong.push_back(0);
    overlong.push_back(0);
    std::vector<uint8_t> truncated = registers::encodeRetained(registers::orvexLayout(), 0, *source, nullptr);
    // 160000 bytes are 80000 words, more than the 77403 that sections 1 to 4 take. Sections 3 and
    // 4 are thus complete in this file, and yet areas 2 and 3 must stay zero because the length
    // does not show whose file it is.
    truncated.resize(160000);
    const std::vector<uint8_t> tenBytes(serverFile.begin(), serverFile.begin() + 10);

    const struct {
        const char *name;
        std::vector<uint8_t> file;
        registers::RetainedLoad expected;
        // Failed does not mean that nothing was loaded: the shared sections are taken as far as
        // the bytes reach. Ten bytes give five words of area 0 and none of area 1.
        int area0Words;   // words of area 0 loaded
        int area1Words;
    } cases[] = {
        {"server layout: sections 1 and 2", serverFile, registers::RetainedLoad::Loaded, 65001, 8306},
        {"longer than any layout", overlong, registers::RetainedLoad::Failed, 65001, 8306},
        {"truncated Orvex file", truncated, registers::RetainedLoad::Failed, 65001, 8306},
        {"ten bytes", tenBytes, registers::RetainedLoad::Failed, 5, 0},
        {"empty", {}, registers::RetainedLoad::Failed, 0, 0},
    };
    for (const auto &c : cases) {
        writeBytes(path("Link1.Dat"), c.file);
        // A new image for each case, or words left by a longer file would hide what a shorter one
        // failed to load.
        auto loaded = std::make_unique<WordImage>();
        EXPECT_EQ(registers::loadRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *loaded, nullptr), c.expected) << c.name;
        EXPECT_TRUE(areaHolds(*loaded, 0, 0, c.area0Words, true)) << c.name;
        EXPECT_TRUE(areaHolds(*loaded, 0, c.area0Words, 65101, false)) << c.name;
        EXPECT_TRUE(areaHolds(*loaded, 1, 0, c.area1Words, true)) << c.name;
        EXPECT_TRUE(areaHolds(*loaded, 1, c.area1Words, 65101, false)) << c.name;
        // The other program's sections 3 and 4 never land in areas 2 and 3.
        EXPECT_TRUE(areaHolds(*loaded, 2, 0, 2048, false)) << c.name;
        EXPECT_TRUE(areaHolds(*loaded, 3, 0, 2048, false)) << c.name;
    }
    auto untouched = std::make_unique<WordImage>();
    // A file that does not exist is reported apart from one that is there but broken or empty.
    EXPECT_EQ(registers::loadRetainedFile(path("none.Dat"), registers::orvexLayout(), 0, *untouched, nullptr),
              registers::RetainedLoad::Missing);
}

TEST_F(RetainedFileTest, ServerLayoutCarriesTwoBitsPerWord)
{
    auto words = filledWords();
    BitImage bits(registers::kServerBitsPerArea);
    const struct {
        int area;
        // The indexes cover both halves of a word: even ones go into the low byte and odd ones
        // into the high byte.
        int index;
    } set[] = {{8, 0}, {8, 9999}, {9, 1}, {10, 511}, {13, 4095}};
    for (const auto &bit : set)
        bits.write(bit.area, bit.index, 1);
    ASSERT_FALSE(registers::saveRetainedFile(path("Link2.Dat"), registers::serverLayout(), 8, *words, &bits));
    const std::vector<uint8_t> file = fileBytes(path("Link2.Dat"));
    ASSERT_EQ(file.size(), 175046u);
    // The bit areas start after the word sections: 65001 + 8306 + 512 + 256 = 74075. Bit 0 is set
    // and fills the low byte with 1, while bit 1 is clear.
    EXPECT_EQ(wordOf(file, 74075), 0x0001);          // bit area 8, bits 0 and 1
    // Bit 9999 lies in word 9999 / 2 = 4999 of its area and is odd, so the 1 is in the high byte.
    // With 5000 words for the area, the next one starts at 79075.
    EXPECT_EQ(wordOf(file, 74075 + 4999), 0x0100);   // bits 9998 and 9999
    EXPECT_EQ(wordOf(file, 79075), 0x0100);          // bit area 9, bit 1

    auto loadedWords = std::make_unique<WordImage>();
    BitImage loadedBits(registers::kServerBitsPerArea);
    ASSERT_EQ(registers::loadRetainedFile(path("Link2.Dat"), registers::serverLayout(), 8, *loadedWords, &loadedBits),
              registers::RetainedLoad::Loaded);
    EXPECT_TRUE(areaHolds(*loadedWords, 10, 0, 512, true));
    EXPECT_TRUE(areaHolds(*loadedWords, 10, 512, 2048, false));
    EXPECT_TRUE(areaHolds(*loadedWords, 11, 0, 256, true));
    for (const auto &bit : set)
        EXPECT_EQ(loadedBits.read(bit.area, bit.index), 1) << bit.area << ':' << bit.index;
    // The neighbour in the same word as bit 0 stays clear, so the two halves are not mixed up on
    // loading.
    EXPECT_EQ(loadedBits.read(8, 1), 0);
    EXPECT_EQ(loadedBits.read(14, 0), 0);   // bit area base + 6 is not in the file
}

TEST_F(RetainedFileTest, SaveThatCannotFinishLeavesTheOldFileWhole)
{
    const auto source = filledWords();
    ASSERT_FALSE(registers::saveRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *source, nullptr));
    const std::vector<uint8_t> before = fileBytes(path("Link1.Dat"));

    // A file-size limit stops the next save after 4096 bytes, as a full disk or a power cut would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write past the
    // limit fails with an error that the save can return.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, which is what allows the process to
    // raise it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // An image of zeros, so a save that did replace the file would change its bytes.
    auto other = std::make_unique<WordImage>();
    const std::error_code error = registers::saveRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *other, nullptr);
    // The limit and the handler apply to the whole process, so both are put back before the
    // checks, which may themselves write output to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(error);
    EXPECT_EQ(fileBytes(path("Link1.Dat")), before);
    const auto entries = std::distance(std::filesystem::directory_iterator(path("")), std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1);   // no half-written file left beside it
}

// Link1.Dat, Link2.Dat and RECIPE.bin are the user's alone like every other file the programs
// make, whatever the umask; a file the user opened up keeps what they gave it.
TEST_F(RetainedFileTest, ANewFileIsPrivateAndAReplacedOneKeepsItsMode)
{
    namespace fs = std::filesystem;
    const auto words = filledWords();
    // Under mask 022 an ordinarily created file would be readable by group and others, so
    // owner-only permissions below must come from the save itself. The mask is process-wide and is
    // restored before the assertion, which could leave the test early.
    const mode_t savedMask = ::umask(022);
    const std::error_code first = registers::saveRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *words, nullptr);
    ::umask(savedMask);
    ASSERT_FALSE(first);
    EXPECT_EQ(fs::status(path("Link1.Dat")).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Group read is a mode that a new file does not get, so finding it after the second save shows
    // that it was carried over.
    fs::permissions(path("Link1.Dat"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(registers::saveRetainedFile(path("Link1.Dat"), registers::orvexLayout(), 0, *words, nullptr));
    EXPECT_EQ(fs::status(path("Link1.Dat")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RetainedFileTest, BaseThatDoesNotFitIsRefused)
{
    const auto words = filledWords();
    // Four sections from base 13 would need areas 13 to 16. The refusal comes before anything is
    // created on disk.
    EXPECT_EQ(registers::saveRetainedFile(path("Link9.Dat"), registers::orvexLayout(), 13, *words, nullptr),
              std::errc::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path("Link9.Dat")));
    auto loaded = std::make_unique<WordImage>();
    const std::vector<uint8_t> file = registers::encodeRetained(registers::orvexLayout(), 0, *words, nullptr);
    // The bytes are a good file of the right length, so the base alone is the reason for refusing.
    // Area 13 itself exists, and it too must stay untouched: no section is loaded before the whole
    // base is known to fit.
    EXPECT_FALSE(registers::decodeRetained(file, registers::orvexLayout(), 13, *loaded, nullptr));
    EXPECT_TRUE(areaHolds(*loaded, 13, 0, 100, false));
}

} // namespace

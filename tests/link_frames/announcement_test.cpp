// The checks an announced file must pass before anything is created for it.
#include <gtest/gtest.h>

#include <optional>

#include "shell/link_frames/file_announcement.h"

namespace link_frames {
namespace {

using Error = AnnouncementError;

// One row of the file name table. The name field becomes part of the generated test's name, so it
// must be unique and hold only letters, digits and underscores.
struct NameCase {
    const char *name;
    std::string fileName;
    std::optional<Error> error; // nullopt: accepted
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

// An accepted name must come back byte for byte, not cleaned up or shortened. A refused one is
// compared by its exact error, so a name refused for the wrong reason fails too.
TEST_P(FileNames, AcceptOnlyBareNames)
{
    const auto result = checkFileName(GetParam().fileName);
    if (GetParam().error)
        EXPECT_EQ(result.error(), *GetParam().error);
    else
        EXPECT_EQ(result.value(), GetParam().fileName);
}

// The length limit counts bytes: 255 pass and 256 fail. Backslash and drive colon are refused
// along with the slash, whatever system the test runs on. The row with the NUL passes a length of
// 8 (three letters, the NUL, four more characters), because a plain literal would end at "GUI" and
// be accepted.
INSTANTIATE_TEST_SUITE_P(
    Announced, FileNames,
    ::testing::Values(NameCase{"project_archive", "Taverlin.vn6", std::nullopt},
                      NameCase{"retained_registers", "Link1.Dat", std::nullopt},
                      NameCase{"utf8_name_with_blank", "项目 一.vn6", std::nullopt},
                      NameCase{"longest_name", std::string(255, 'n'), std::nullopt},
                      NameCase{"empty", "", Error::NameEmpty},
                      NameCase{"one_byte_too_long", std::string(256, 'n'), Error::NameTooLong},
                      NameCase{"parent_traversal_backslash", "..\\Orvex.exe", Error::NameNotBare},
                      NameCase{"parent_traversal_slash", "../../etc/passwd", Error::NameNotBare},
                      NameCase{"dot_dot_alone", "..", Error::NameNotBare},
                      NameCase{"dot_alone", ".", Error::NameNotBare},
                      NameCase{"sub_folder", "sub\\GUI.bin", Error::NameNotBare},
                      NameCase{"absolute_unix", "/tmp/x", Error::NameNotBare},
                      NameCase{"drive_letter", "C:Taverlin.vn6", Error::NameNotBare},
                      NameCase{"nul_inside", std::string("GUI\0.bin", 8), Error::NameHasControl},
                      NameCase{"cr_inside", "GUI\r.bin", Error::NameHasControl}),
    [](const auto &param) { return std::string(param.param.name); });

// One row of the size table. Rows that expect SizeNotNumber leave the last field out, and the
// field is not looked at when a size is given.
struct SizeCase {
    const char *name;
    std::string text;
    std::optional<uint64_t> size; // nullopt: refused with error
    Error error = Error::SizeNotNumber;
};

class FileSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSizes, AcceptOnlyPlainNumbersWithinTheLimit)
{
    const auto result = parseFileSize(GetParam().text);
    if (GetParam().size)
        EXPECT_EQ(result.value(), *GetParam().size);
    else
        EXPECT_EQ(result.error(), GetParam().error);
}

// The number 18446744073709551617 is 2^64 + 1, which would turn into an acceptable 1 if the parser
// let it wrap. Leading zeros stay decimal, so "0005000" is 5000 and not an octal value. A sign, a
// leading blank or trailing letters are refused, though strtoull would take all three.
INSTANTIATE_TEST_SUITE_P(
    Announced, FileSizes,
    ::testing::Values(SizeCase{"zero", "0", 0},
                      SizeCase{"leading_zeros", "0005000", 5000},
                      SizeCase{"exactly_the_limit", std::to_string(kMaxAnnouncedFileSize), kMaxAnnouncedFileSize},
                      SizeCase{"one_above_the_limit", std::to_string(kMaxAnnouncedFileSize + 1), std::nullopt,
                               Error::SizeTooLarge},
                      SizeCase{"wraps_64_bits", "18446744073709551617", std::nullopt, Error::SizeTooLarge},
                      SizeCase{"empty", "", std::nullopt},
                      SizeCase{"negative", "-1", std::nullopt},
                      SizeCase{"leading_blank", " 5", std::nullopt},
                      SizeCase{"trailing_letters", "12a", std::nullopt}),
    [](const auto &param) { return std::string(param.param.name); });

// The CR has to go before the name is checked, or it would count as a control character. Later
// bars belong to the name, so "7|a|b" gives size 7 and name "a|b". The last line has neither a bar
// nor a usable size, yet reports LineTooLong, so the length is tested first.
TEST(AnnouncementLine, SplitsAtTheFirstBarAndDropsTheCr)
{
    EXPECT_EQ(parseAnnouncementLine("5000|Taverlin.vn6\r").value(), (MsgFileTransfer{5000, "Taverlin.vn6"}));
    EXPECT_EQ(parseAnnouncementLine("5000|Taverlin.vn6").value(), (MsgFileTransfer{5000, "Taverlin.vn6"}));
    EXPECT_EQ(parseAnnouncementLine("7|a|b").value(), (MsgFileTransfer{7, "a|b"}));
    EXPECT_EQ(parseAnnouncementLine("5000Taverlin.vn6").error(), Error::NoBar);
    EXPECT_EQ(parseAnnouncementLine("|Link1.Dat").error(), Error::SizeNotNumber);
    EXPECT_EQ(parseAnnouncementLine("12|").error(), Error::NameEmpty);
    EXPECT_EQ(parseAnnouncementLine("12|..\\..\\Windows\\x.dll").error(), Error::NameNotBare);
    EXPECT_EQ(parseAnnouncementLine(std::string(kMaxAnnouncementLine + 1, '1')).error(), Error::LineTooLong);
}

// The writer applies the same name rule as the reader, so "a/b" is refused here instead of at the
// receiver.
TEST(AnnouncementLine, IsWrittenAsSizeBarNameCrLf)
{
    EXPECT_EQ(announcementLine(1000, "Taverlin.vn6").value(), "1000|Taverlin.vn6\r\n");
    EXPECT_EQ(announcementLine(0, "Link2.Dat").value(), "0|Link2.Dat\r\n");
    EXPECT_EQ(announcementLine(1, "a/b").error(), Error::NameNotBare);
}

// Plays a receiver that gets every chunk in full and collects the lengths it asks for until the
// file is complete.
std::vector<uint16_t> requests(uint64_t size)
{
    std::vector<uint16_t> sent;
    uint64_t received = 0;
    // The body runs before the test, so an empty file still yields its one request of 0. The cap
    // of 1000 ends the loop if nextChunkLength kept returning 0 for an unfinished file.
    do {
        sent.push_back(nextChunkLength(size, received));
        received += sent.back();
    } while (received < size && sent.size() < 1000);
    return sent;
}

// For 5000 bytes the requests are 2048, 2048 and 5000 - 4096 = 904. A size that is an exact
// multiple, such as 4096, gets no extra request of 0 at its end.
TEST(ChunkRequests, Ask2048AtATimeAndOnceForAnEmptyFile)
{
    EXPECT_EQ(requests(5000), (std::vector<uint16_t>{2048, 2048, 904}));
    EXPECT_EQ(requests(4096), (std::vector<uint16_t>{2048, 2048}));
    EXPECT_EQ(requests(1), (std::vector<uint16_t>{1}));
    EXPECT_EQ(requests(0), (std::vector<uint16_t>{0}));
}

} // namespace
} // namespace link_frames

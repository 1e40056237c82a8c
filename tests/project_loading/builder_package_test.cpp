// The builder's other members, byte by byte against their formats, and its archives against 7-Zip's
// own tool and our unpacking.
#include "tests/project_loading/package_folder.h"

#include "shell/archive/seven_zip_extract.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace pb = project_builder;

// Reads n bytes, low byte first, starting from the highest: 0x34, 0x12 gives 0x12, then 0x12 << 8
// | 0x34 = 0x1234. The result holds at most four bytes, and at() throws if the data is too short.
uint32_t le(const std::vector<uint8_t> &b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    return v;
}

TEST(BuilderPackage, ExtendFileFieldsAtTheirBytes)
{
    pb::ExtendFile file;
    // A buffer takes 16 bytes, so index 1 starts at byte 16. Its fields follow each other without
    // padding, which puts two- and four-byte values at odd offsets such as 17 and 23.
    file.buffers[1] = {.enabled = 1, .startAddress = 0x1234, .triggerMode = 2, .triggerBit = 31, .unused = 0x77,
                       .capacity = 100000, .stopWhenFull = 1, .period = 5};
    // 9 is not a plain yes or no: the byte is expected back as given, not reduced to 1.
    file.buffers[11] = {.enabled = 9, .period = 0xA1B2C3D4};
    file.recipes = {.on = 1, .mode = 0x12, .wordsPerRecipe = 40, .recipeCount = 750, .width = 2, .downloadAllowed = 1,
                    .uploadAllowed = 1, .downloadAddress = 0x3000, .uploadAddress = 0x4000};
    file.stations = {{.station = 3, .length = 10, .source = 0x0100, .destination = 0x0200}};
    // Fills the list up to 50 entries, 48 of them with default values, so that the last one can be
    // checked at the very end of the file.
    file.stations.resize(50);
    file.stations[49] = {.station = 7, .length = 2, .source = 0xBEEF, .destination = 0xCAFE};
    const auto b = pb::EncodeExtendFile(file);

    // 208 bytes before the stations plus 50 entries of 6 bytes make 508.
    ASSERT_EQ(b.size(), 508u);
    EXPECT_EQ(b[16], 1);
    EXPECT_EQ(le(b, 17, 2), 0x1234u);
    EXPECT_EQ(b[19], 2);
    EXPECT_EQ(le(b, 20, 2), 31u);
    EXPECT_EQ(b[22], 0x77);
    EXPECT_EQ(le(b, 23, 4), 100000u);
    EXPECT_EQ(b[27], 1);
    EXPECT_EQ(le(b, 28, 4), 5u);
    EXPECT_EQ(b[176], 9) << "buffer 12 starts at 11 x 16";
    EXPECT_EQ(le(b, 188, 4), 0xA1B2C3D4u);
    // The recipe fields start at 192, right after twelve buffers of 16 bytes.
    EXPECT_EQ(b[192], 1);
    EXPECT_EQ(b[193], 0x12);
    EXPECT_EQ(le(b, 194, 2), 40u);
    EXPECT_EQ(le(b, 196, 2), 750u);
    EXPECT_EQ(le(b, 198, 2), 2u);
    EXPECT_EQ(b[200], 1);
    EXPECT_EQ(b[201], 1);
    EXPECT_EQ(le(b, 202, 2), 0x3000u);
    EXPECT_EQ(le(b, 204, 2), 0x4000u);
    EXPECT_EQ(b[206], 50) << "the count of entries in use";
    EXPECT_EQ(b[208], 3);
    EXPECT_EQ(b[209], 10);
    EXPECT_EQ(le(b, 210, 2), 0x0100u);
    EXPECT_EQ(le(b, 212, 2), 0x0200u);
    // The last station starts at 208 + 49 x 6 = 502.
    EXPECT_EQ(b[502], 7);
    EXPECT_EQ(le(b, 504, 2), 0xBEEFu);
    EXPECT_EQ(le(b, 506, 2), 0xCAFEu);
}

struct MacroLength {
    const char *name;
    pb::MacroFile file;
    size_t bytes;
};

TEST(BuilderPackage, MacroFileLengthsFollowTheOperandFormats)
{
    const std::string sixty(60, 't');
    // The expected lengths are written as sums: 16 bytes come before the first instruction, then
    // each instruction adds its own length. Operations 11 and 28 give 16 + 8 + 1 = 25.
    const MacroLength cases[] = {
        {"operations 11 and 28", {.instructions = {{.op = 11}, {.op = 28}}}, 16 + 8 + 1},
        {"three operands", {.instructions = {{.op = 47}}}, 16 + 11},
        {"one operand", {.instructions = {{.op = 43}}}, 16 + 5},
        {"operations 34 and 40 are one byte each", {.instructions = {{.op = 34}, {.op = 40}}}, 16 + 2},
        {"a text of 60 characters is written whole", {.instructions = {{.op = 14, .text = sixty}}}, 16 + 1 + 4 + 1 + 60},
        {"no instructions", {}, 16},
    };
    for (const MacroLength &c : cases)
        EXPECT_EQ(pb::EncodeMacroFile(c.file).size(), c.bytes) << c.name;

    // The declared count differs from the single instruction present, which shows that the encoder
    // writes the given count and does not work it out from the list.
    const auto file = pb::EncodeMacroFile({.instructions = {{.op = 11, .opFlags = 0x51, .code1 = 2, .value1 = 0x1234,
                                                             .code2 = 0, .value2 = 0xABCD}},
                                           .declaredCount = 0x0203});
    EXPECT_EQ(le(file, 4, 2), 0x0203u);
    const std::vector<uint8_t> instruction(file.begin() + 16, file.end());
    // Operation, flags, then a code and a value for each of the two operands, the value with its
    // low byte first: 0x1234 becomes 0x34, 0x12.
    EXPECT_EQ(instruction, (std::vector<uint8_t>{11, 0x51, 2, 0x34, 0x12, 0, 0xCD, 0xAB}));
}

TEST(BuilderPackage, Utf16TextFilesAreLittleEndianAfterTheirMark)
{
    const auto bytes = pb::EncodeTextFile({.lines = {"A", "压"}, .encoding = pb::TextEncoding::Utf16LittleEndianWithMark,
                                           .endsWithLineEnd = false});
    // The mark FF FE comes first, and every character takes two bytes, low byte first: U+538B is
    // 0x8B, 0x53. The line end stands only between the lines, as endsWithLineEnd is false.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFE, 'A', 0, '\r', 0, '\n', 0, 0x8B, 0x53}));
}

// A file that cannot be opened gives a marker instead of empty bytes; otherwise a missing
// empty.txt would pass for a correctly unpacked empty member.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Mixes encoded members with raw ones: 3000 equal bytes, which compress well, and a member with no
// bytes at all, which an archive has to keep by name alone.
std::vector<pb::Member> sampleMembers()
{
    pb::ProjectPackage package = loading_test::oneScreenPackage();
    package.macros[2] = {.instructions = {{.op = 28}}};
    package.alarms = pb::TextFile{.lines = {"温度", "Temperature"}};
    package.extra.push_back({"P1_0.Bmp", std::vector<uint8_t>(3000, 0x42)});
    package.extra.push_back({"empty.txt", {}});
    return pb::Members(package);
}

// Looks for every member under its own name with the same bytes. Files in the folder that are not
// members go unnoticed. `by` only tells in a failure which unpacker was used.
void expectUnpacked(const QString &folder, const std::vector<pb::Member> &members, const char *by)
{
    for (const auto &m : members) {
        const QByteArray expected(reinterpret_cast<const char *>(m.bytes.data()), static_cast<qsizetype>(m.bytes.size()));
        EXPECT_EQ(fileBytes(folder + "/" + QString::fromStdString(m.name)), expected) << by << ": " << m.name;
    }
}

TEST(BuilderPackage, ArchivesUnpackWithOurExtraction)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto members = sampleMembers();
    const QString archive = dir.path() + "/Taverlin.vn6";
    // WriteArchive returns an empty text on success and the reason otherwise, so comparing with ""
    // prints that reason when it fails.
    ASSERT_EQ(pb::WriteArchive(archive.toStdString(), members), "");
    const QString out = dir.path() + "/run";
    QDir().mkpath(out);
    EXPECT_EQ(shell::SevenZipExtract({}, archive, "*.*", out, shell::KeepPaths::Yes, shell::Recurse::Yes), 0);
    expectUnpacked(out, members, "SevenZipExtract");
}

TEST(BuilderPackage, ArchivesAreReal7zArchivesForThe7ZipTool)
{
    const QString tool = QStandardPaths::findExecutable("7zz");
    if (tool.isEmpty())
        GTEST_SKIP() << "7zz is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto members = sampleMembers();
    const QString archive = dir.path() + "/Taverlin.vn6";
    ASSERT_EQ(pb::WriteArchive(archive.toStdString(), members), "");
    QProcess p;
    // Puts error output into the same stream, so that readAll() in the failure message below shows
    // it too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "x" unpacks with the stored paths, "-o" takes its folder without a space, and "-y" answers
    // every question so that the tool does not wait for input.
    p.start(tool, {"x", archive, "-o" + dir.path() + "/out", "-y"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    expectUnpacked(dir.path() + "/out", members, "7zz");
}

TEST(BuilderPackage, AnArchiveThatCannotBeWrittenSaysWhy)
{
    EXPECT_NE(pb::WriteArchive("/nonexistent-folder/x.vn6", sampleMembers()), "");
}

} // namespace

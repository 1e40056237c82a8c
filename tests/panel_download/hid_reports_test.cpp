// The HID panel's reports, replies, pacing and progress, the widget pictures, and the report
// descriptor reader that gives the report lengths.
#include "panel_download/hid_download/hid_reports.h"
#include "panel_download/hid_download/widget_pictures.h"
#include "platform/hid_devices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace hid_download;
using Bytes = std::vector<uint8_t>;

namespace {

// count must not exceed the report's size, as the range is not checked.
Bytes head(const Bytes &report, size_t count) { return Bytes(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(count)); }

bool zerosFrom(const Bytes &report, size_t from)
{
    return std::all_of(report.begin() + static_cast<std::ptrdiff_t>(from), report.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

// The expected bytes are the report ID 0, E9 16, the command C0 twice, two bytes 3F, the payload
// length 9 with its low byte first, then the payload. That payload is a 1 for time sync, 14, 7, 9
// for the time, EA 07 for the year 2026 (0x07EA), month 3, day 4 and weekday 3.
TEST(HidReports, StartCommand)
{
    const LocalTime wednesday{2026, 3, 4, 14, 7, 9, 3};
    const auto timed = hidStartCommand(65, TimeSync::Yes, wednesday);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->size(), 65u);
    EXPECT_EQ(head(*timed, 18), (Bytes{0, 0xE9, 0x16, 0xC0, 0xC0, 0x3F, 0x3F, 9, 0, 1, 14, 7, 9, 0xEA, 0x07, 3, 4, 3}));
    EXPECT_TRUE(zerosFrom(*timed, 18));
    const auto plain = hidStartCommand(65, TimeSync::No, wednesday);
    ASSERT_TRUE(plain);
    // The payload length stays 9 without time sync; it is the payload that turns to zeros.
    EXPECT_EQ(head(*plain, 9), (Bytes{0, 0xE9, 0x16, 0xC0, 0xC0, 0x3F, 0x3F, 9, 0}));
    EXPECT_TRUE(zerosFrom(*plain, 9)) << "without time sync T and the eight time bytes are 0";
}

TEST(HidReports, FileHeaderAndData)
{
    const auto header = hidFileHeader(1025, 2, 7, 3000, "GUI.bin");
    ASSERT_TRUE(header);
    // Index 2 and count 7 take the two places after the command. The length 12 is 4 bytes of file
    // size (3000 = 0x0BB8, low byte first), 1 byte of name length and the 7 characters of the
    // name. The closing 0 is sent but not counted in the length.
    EXPECT_EQ(head(*header, 22), (Bytes{0, 0xE9, 0x16, 0xA0, 0xA0, 2, 7, 12, 0, 0xB8, 0x0B, 0, 0, 7, 'G', 'U', 'I', '.', 'b', 'i', 'n', 0}));
    // 1016 is the 1025 bytes of the report less the 9 before the payload; as a length it reads F8
    // 03 (0x03F8).
    const Bytes full(1016, 0x55);
    const auto data = hidFileData(1025, full);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 1025u) << "1016 payload bytes fill the report";
    EXPECT_EQ(head(*data, 9), (Bytes{0, 0xE9, 0x16, 0xA1, 0xA1, 0, 0, 0xF8, 0x03}));
    // No data is a valid report with length 0, which is how an empty file is sent.
    const auto empty = hidFileData(1025, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(head(*empty, 9), (Bytes{0, 0xE9, 0x16, 0xA1, 0xA1, 0, 0, 0, 0}));

    // The 1017 bytes are refused although a 2000-byte report has room for them, so 1016 is a limit
    // of its own. A 65-byte report has room for 56 bytes, not 100. The length 9 + 5 + 3 holds the
    // bytes before the payload, the size with the name length, and "abc", which leaves no byte for
    // the closing 0.
    struct Refused {
        const char *name;
        std::optional<Bytes> report;
    } refused[] = {
        {"more data than a report carries", hidFileData(2000, Bytes(1017))},
        {"data beyond the device's report length", hidFileData(65, Bytes(100))},
        {"a name longer than 250", hidFileHeader(1025, 1, 1, 1, std::string(251, 'a'))},
        {"an empty name", hidFileHeader(1025, 1, 1, 1, "")},
        {"the trailing 0 of the name does not fit", hidFileHeader(9 + 5 + 3, 1, 1, 1, "abc")},
        {"no report length known", hidStartCommand(0, TimeSync::No, {})},
    };
    for (const Refused &r : refused)
        EXPECT_FALSE(r.report) << r.name;
}

TEST(HidReports, Replies)
{
    // The text starts after the report ID and ends at the first 0 or at the end of the report, so
    // the 'x' behind the 0 is dropped. A mode has to match the whole text: one extra '!' makes it
    // PanelMode::None. An empty report has no ID to skip and must still give an empty text.
    struct Case {
        const char *name;
        Bytes report;
        std::string text;
        PanelMode mode;
    } cases[] = {
        {"mode ON with its 0", {0, '_', 'I', 'n', 'i', 't', 'i', 'a', 'l', 'i', 'z', 'e', '_', '_', 'O', 'N', '_', 0, 'x'}, "_Initialize__ON_", PanelMode::On},
        {"mode OFF up to the end", {0, '_', 'I', 'n', 'i', 't', 'i', 'a', 'l', 'i', 'z', 'e', '_', 'O', 'F', 'F', '_'}, "_Initialize_OFF_", PanelMode::Off},
        {"one character more is no mode", {0, '_', 'I', 'n', 'i', 't', 'i', 'a', 'l', 'i', 'z', 'e', '_', 'O', 'F', 'F', '_', '!'}, "_Initialize_OFF_!", PanelMode::None},
        {"the report ID is not text", {'A', 'O', 'K'}, "OK", PanelMode::None},
        {"an empty report", {}, "", PanelMode::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyText(c.report), c.text);
        EXPECT_EQ(panelMode(replyText(c.report)), c.mode);
    }
}

TEST(HidReports, PacingGrowsWithTheFile)
{
    // 600000 bytes are 40 units of 15000: 2 seconds each make 80, and 16 ticks each make 640.
    EXPECT_EQ(pacingFor(15000 * 40).watchdogSeconds, 80);
    EXPECT_EQ(pacingFor(15000 * 40).ackWaitTicks, 640);
    // 239999 is the last size below 16 units. Its 15 whole units give 30 seconds and 240 ticks,
    // the same values that smaller files, down to size 0, get as their minimum.
    for (uint64_t size : {uint64_t{0}, uint64_t{1}, uint64_t{239999}}) {
        EXPECT_EQ(pacingFor(size).watchdogSeconds, 30) << size;
        EXPECT_EQ(pacingFor(size).ackWaitTicks, 240) << size;
    }
}

TEST(HidReports, ProgressOverTheFiles)
{
    // Position and text are checked as a pair because they can differ: after the second of four
    // files the bar stands at 100 while the text is already back at 0 %. The first half of the
    // files counts as Send, the second as Update.
    std::vector<std::pair<int, std::string>> four;
    for (int k = 1; k <= 4; ++k)
        four.emplace_back(progressFor(k, 4).position, progressFor(k, 4).status());
    EXPECT_EQ(four, (std::vector<std::pair<int, std::string>>{
                        {50, " Send: 50 %"}, {100, " Send: 0 %"}, {49, " Update: 49 %"}, {99, " Update: 99 %"}}));
    // A single file belongs to the Update half at once.
    EXPECT_EQ(progressFor(1, 1).status(), " Update: 99 %");
}

TEST(WidgetPictures, SizesAndFormat)
{
    // The cases are the ends of the size runs: 0 to 8, 9 to 12 and 13 to 17. The second state
    // repeats them 18 higher, so 27 matches 9 and 35 matches 17.
    struct Case {
        int index;
        int width, height;
    } cases[] = {{0, 62, 38}, {8, 62, 38}, {9, 72, 72}, {12, 72, 72}, {13, 62, 58}, {17, 62, 58},
                 {18, 62, 38}, {27, 72, 72}, {35, 62, 58}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const Bytes bmp = widgetPicture(c.index);
        ASSERT_GT(bmp.size(), 66u);
        EXPECT_EQ(bmp[0], 'B');
        // BMP header numbers are stored low byte first: the file size at offset 2, the width at 18
        // and the height at 22.
        const auto u32 = [&](size_t at) { return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24); };
        EXPECT_EQ(u32(2), bmp.size());
        EXPECT_EQ(u32(18), uint32_t(c.width));
        EXPECT_EQ(u32(22), uint32_t(c.height));
        EXPECT_EQ(bmp[28], 16) << "16 bits per pixel";
        // 66 bytes come before the pixels, and rows are padded to a multiple of 4 bytes. For 62 x
        // 38 a row is 124 bytes, which needs no padding, so the file has 66 + 124 * 38 = 4778
        // bytes.
        EXPECT_EQ(bmp.size(), 66u + ((uint32_t(c.width) * 2 + 3) & ~3u) * uint32_t(c.height));
    }
    EXPECT_NE(widgetPicture(0), widgetPicture(18)) << "the two states differ";
    // The valid indexes are 0 to 35; one past the end gives an empty picture, not a failure.
    EXPECT_TRUE(widgetPicture(36).empty());
    EXPECT_EQ(widgetPictureName(35), "K35.bmp");
}

TEST(HidReportDescriptor, ReportLengths)
{
    using platform::ReportLengths;
    // Lengths are in bytes and include one for the report ID, even when the device uses none: 1024
    // bytes give 1025, and 12 bits give 2 + 1 = 3. A direction without a report stays 0. In the
    // case with two IDs the size 8 carries over from the first report, so 64 fields give 65. After
    // the pop the size is 8 again, so 4 fields give 5, where 16 bits would have given 9.
    struct Case {
        const char *name;
        Bytes descriptor;
        std::optional<ReportLengths> lengths;
    } cases[] = {
        {"vendor page, 1024 bytes each way, no report IDs",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,     // usage page, usage, collection
          0x75, 0x08, 0x96, 0x00, 0x04, 0x81, 0x02,     // size 8, count 1024, input
          0x75, 0x08, 0x96, 0x00, 0x04, 0x91, 0x02,     // size 8, count 1024, output
          0xC0},
         ReportLengths{1025, 1025, false}},
        {"two output reports by ID: the longer counts",
         {0x85, 0x01, 0x75, 0x08, 0x95, 0x10, 0x91, 0x02, 0x85, 0x02, 0x95, 0x40, 0x91, 0x02},
         ReportLengths{0, 65, true}},
        {"bits round up to bytes", {0x75, 0x01, 0x95, 0x0C, 0x81, 0x02}, ReportLengths{3, 0, false}},
        {"push and pop restore the size", {0x75, 0x08, 0x95, 0x04, 0xA4, 0x75, 0x10, 0xB4, 0x91, 0x02}, ReportLengths{0, 5, false}},
        {"a long item is skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02}, ReportLengths{3, 0, false}},
        {"an item cut off", {0x75, 0x08, 0x96, 0x00}, std::nullopt},
        {"a long item cut off", {0xFE, 0x09, 0x10, 0x01}, std::nullopt},
        {"pop without push", {0xB4}, std::nullopt},
        {"report ID 0", {0x85, 0x00}, std::nullopt},
        {"a report too long to be real", {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto lengths = platform::reportLengths(c.descriptor);
        // This has to stop the test on a mismatch, as the comparison below reads both values.
        ASSERT_EQ(lengths.has_value(), c.lengths.has_value());
        if (lengths) {
            EXPECT_EQ(*lengths, *c.lengths);
        }
    }
}

TEST(HidDevices, EnumerationReadsProductStringsAndLengthsInNumberOrder)
{
    QTemporaryDir sys;
    // A null product leaves out the product file, and the descriptor is written as given, so a
    // broken one can be listed too.
    const auto device = [&](const char *name, const char *product, const Bytes &descriptor) {
        // sysfs: hidrawN/device is the HID device, the product string two levels above it.
        const QString usb = sys.path() + "/devices/" + name;
        QDir().mkpath(usb + "/interface/hid");
        if (product) {
            QFile file(usb + "/product");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(product) + "\n");
        }
        QFile report(usb + "/interface/hid/report_descriptor");
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write(reinterpret_cast<const char *>(descriptor.data()), static_cast<qint64>(descriptor.size()));
        QDir().mkpath(sys.path() + "/class/" + name);
        ASSERT_TRUE(QFile::link(usb + "/interface/hid", sys.path() + "/class/" + name + "/device"));
    };
    const Bytes out64 = {0x75, 0x08, 0x95, 0x40, 0x91, 0x02};
    // The devices are made out of order, and by text hidraw10 would come before hidraw2, so the
    // result shows whether the numbers are compared. The third has no product string and a
    // descriptor that cannot be read, yet it must still be listed.
    device("hidraw10", "VELNO_HMI_", out64);
    device("hidraw2", "VELNO_HMI_X", out64);
    device("hidraw3", nullptr, {0xB4});
    // These variables point the enumeration at the temporary tree. They are unset before the first
    // check on the result, since a failing assertion leaves the test early and would pass them on
    // to later tests.
    qputenv("ZEMLOR_HIDRAW_SYSFS", (sys.path() + "/class").toUtf8());
    qputenv("ZEMLOR_HIDRAW_DEV", (sys.path() + "/dev").toUtf8());
    const auto devices = platform::enumerateHidDevices();
    qunsetenv("ZEMLOR_HIDRAW_SYSFS");
    qunsetenv("ZEMLOR_HIDRAW_DEV");
    ASSERT_EQ(devices.size(), 3u);
    // No dev folder was made, so the path is put together from the name and the node itself need
    // not exist.
    EXPECT_EQ(devices[0].path, sys.path() + "/dev/hidraw2");
    EXPECT_EQ(devices[0].productString, QStringLiteral("VELNO_HMI_X"));
    EXPECT_EQ(devices[0].lengths.output, 65u);
    EXPECT_EQ(devices[1].productString, QString()) << "no product string anywhere above it";
    EXPECT_EQ(devices[1].lengths.output, 0u) << "a broken descriptor gives no lengths";
    EXPECT_EQ(devices[2].productString, QStringLiteral("VELNO_HMI_"));
}

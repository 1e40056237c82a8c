// Label composition, the print calls as the printer receives them, TSCCtrl.TSC and the poll.
#include "outside/tsclib/tsclib.h"
#include "platform/ini_file.h"
#include "records/label_printing/label_printer.h"
#include "tests/label_printing/tspl_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using labels::LabelPrinter;
using labels::PrintMode;
using labels::PrintOrigin;
using labels::PrintResult;

// Items 2 and 5 share y 50, and items 3, 4 and 7 share y 168, so the expected order holds only
// with a stable sort. A sort free to swap equals could still give rising y values and fail here.
TEST(LabelOrder, ItemsPrintByRisingYAndEqualYKeepTheirOrder)
{
    labels::TTSCOutRecord record;
    const int ys[] = {20, 50, 168, 168, 50, 80, 168};
    // The last field carries the one-based item number, which is how the order after sorting is
    // read back. The y value is cast because brace initialization refuses a narrowing from int.
    for (int i = 0; i < 7; ++i)
        record.items[static_cast<size_t>(i)] = {0, static_cast<uint16_t>(ys[i]), 0, 1, {}, 0, i + 1};
    labels::sortByY(record);
    std::vector<int> order;
    for (const auto &item : record.items)
        order.push_back(item.item);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 5, 6, 3, 4, 7}));
}

// The second argument of serialText counts digits from zero: 5 pads to six digits and 0 asks for
// just one. It is a minimum width, so 1234567 with 2, which asks for three digits, keeps all
// seven.
TEST(LabelTexts, SerialDateAndProductCode)
{
    EXPECT_EQ(labels::serialText(42, 5), QStringLiteral("000042"));
    EXPECT_EQ(labels::serialText(42, 0), QStringLiteral("42"));
    EXPECT_EQ(labels::serialText(1234567, 2), QStringLiteral("1234567")) << "a longer number is not cut";
    EXPECT_EQ(labels::serialText(4294967295u, 9), QStringLiteral("4294967295")) << "32 bits stay unsigned";

    // Month 3 and day 7 are different single digits, so both a lost leading zero and a swapped
    // month and day would show. The array index is the date model.
    const QDate day(2026, 3, 7);
    const char *formats[] = {"260307", "030726", "20260307", "03072026", "26-03-07", "2026-03-07", "26/03/07", "2026/03/07"};
    for (int model = 0; model < 8; ++model)
        EXPECT_EQ(labels::dateText(day, model), QString::fromLatin1(formats[model])) << model;
    EXPECT_EQ(labels::dateText(QDate(2005, 11, 30), 0), QStringLiteral("051130")) << "yy keeps its zero";

    // A code that is not a whole number, or is empty, restarts at 1. Blanks around the number are
    // ignored and negative numbers count upwards. The largest signed 64-bit value also goes to 1
    // instead of overflowing.
    struct Case {
        const char *code;
        const char *next;
    } codes[] = {{"V2.96", "1"}, {"41", "42"}, {"", "1"}, {" 7 ", "8"}, {"-3", "-2"}, {"9223372036854775807", "1"}};
    for (const Case &c : codes)
        EXPECT_EQ(labels::nextProductCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.next)) << c.code;
}

// Connects the label printer to a real library and spooler whose transport writes to a file
// instead of a device, so tests can check the bytes a printer would get. Refused calls are
// collected as texts in refusals_.
class LabelPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        spooler_ = std::make_unique<tsclib::LabelSpooler>(tsclib::fileTransport(out()), nullptr);
        lib_ = std::make_unique<tsclib::Tsclib>(*spooler_, [this](const QString &why) { refusals_ << why; });
    }
    QString out() const { return dir_.filePath(QStringLiteral("job.prn")); }
    // The spooler sends in the background, so the file is read only once it is idle. A file that
    // was never created gives an empty list, which lets a test expect that nothing was printed.
    // The file gathers the jobs of the whole test, so the commands of earlier labels come back
    // too.
    std::vector<labels_test::TsplCommand> printed()
    {
        EXPECT_TRUE(spooler_->waitIdle(10s));
        QFile file(out());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        auto commands = labels_test::readTspl(file.readAll());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The next line therefore has to handle a failed parse itself.
        EXPECT_TRUE(commands) << "the job parses as TSPL";
        return commands ? *commands : std::vector<labels_test::TsplCommand>{};
    }
    // A running total since the start of the test, not the count since the last call.
    int prints()
    {
        int n = 0;
        for (const auto &c : printed())
            n += c.line == QLatin1String("PRINT 1,1") ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order: lib_ goes before the spooler_ it was built on, and
    // the spooler before the refusal list and the directory its transport writes to. Keep this
    // order when adding members.
    QTemporaryDir dir_;
    QStringList refusals_;
    std::unique_ptr<tsclib::LabelSpooler> spooler_;
    std::unique_ptr<tsclib::Tsclib> lib_;
    LabelPrinter printer_;
    registers::WordImage words_;
};

TEST_F(LabelPrint, DesignLabelReachesThePrinterInYOrder)
{
    printer_.settings.formFeed = true;
    ASSERT_EQ(printer_.print(PrintOrigin::Button, QDate(2026, 3, 7), *lib_), PrintResult::Sent);
    const auto commands = printed();
    QStringList lines;
    std::vector<int> bitmapYs;
    // Text leaves as bitmaps whose width depends on the fonts installed, so their headers are
    // reduced to one word. Their y and the presence of ink are checked separately.
    for (const auto &c : commands) {
        if (c.line.startsWith(QLatin1String("BITMAP"))) {
            lines << QStringLiteral("BITMAP");
            bitmapYs.push_back(c.y);
            EXPECT_FALSE(labels_test::inkBox(c.picture).isEmpty()) << "text at " << c.x << "," << c.y << " prints something";
        } else {
            lines << c.line;
        }
    }
    // Design y: company 20, product 50, serial 50, barcode 80, code 168, date 168, barcode text 168.
    EXPECT_EQ(lines, (QStringList{"CLS", "DIRECTION 1", "BITMAP", "BITMAP", "BITMAP",
                                  "BARCODE 5,80,\"128\",80,0,0,2,3,\"12345678\"", "BITMAP", "BITMAP", "BITMAP", "PRINT 1,1",
                                  "FORMFEED"}));
    // Six text items in print order. The seventh item, the barcode at y 80, is a command of its
    // own and falls between the second 50 and the first 168.
    EXPECT_EQ(bitmapYs, (std::vector<int>{20, 50, 50, 168, 168, 168}));
    // The log opens with the item printed first, the company text at y 20: an empty entry, a
    // heading, the position and height, then the text.
    EXPECT_EQ(printer_.info.mid(0, 6), (QStringList{"", "※字符输出", "X:5", "Y:20", "H:30", "velno automatization "}));
    EXPECT_TRUE(printer_.info.contains(QStringLiteral("★条码输出")));
    EXPECT_TRUE(printer_.info.contains(QStringLiteral("000000"))) << "serial 0 with six digits";
    EXPECT_TRUE(printer_.info.contains(QStringLiteral("260307")));
}

// The empty company and product code are filled in although the print itself ends with
// EmptyBarcode. The company text filled in differs from the design text that fresh settings hold.
TEST_F(LabelPrint, EmptyBarcodeSendsNothingAndEmptyFieldsAreFilled)
{
    printer_.settings.barcode.clear();
    printer_.settings.company.clear();
    printer_.settings.productCode.clear();
    EXPECT_EQ(printer_.print(PrintOrigin::Poll, QDate(2026, 3, 7), *lib_), PrintResult::EmptyBarcode);
    EXPECT_FALSE(QFile::exists(out()));
    EXPECT_EQ(printer_.settings.company, QStringLiteral("velno Automation"));
    EXPECT_EQ(printer_.settings.productCode, QStringLiteral("V2.96"));
}

TEST_F(LabelPrint, BarcodeFromRegistersCannotInjectCommands)
{
    printer_.settings.mode = PrintMode::OnBarcodeChange;
    printer_.settings.barSourceId = 1000;
    const char text[] = "1\r\nPRINT 1,99\r\n";
    // Each register holds two characters, the first in the low byte: '1' and the carriage return
    // become 0x0D31. The array has 16 bytes with its closing NUL, so it fills registers 1000 to
    // 1007. Going through uint8_t keeps a negative char from spreading its sign into the other
    // byte.
    for (size_t k = 0; k < sizeof text / 2; ++k)
        words_.write(1, 1000 + static_cast<int>(k),
                     static_cast<uint16_t>(static_cast<uint8_t>(text[2 * k]) | (static_cast<uint8_t>(text[2 * k + 1]) << 8)));
    // The poll accepts the text as a change and does not judge its characters. The refusal comes
    // later, when print hands the barcode to the library.
    ASSERT_TRUE(printer_.poll(words_));
    EXPECT_EQ(printer_.print(PrintOrigin::Poll, QDate(2026, 3, 7), *lib_), PrintResult::Refused);
    EXPECT_EQ(prints(), 0);
    ASSERT_EQ(refusals_.size(), 1);
    EXPECT_TRUE(refusals_[0].contains(QStringLiteral("control character")));
}

TEST_F(LabelPrint, SerialModePrintsOncePerChange)
{
    printer_.settings.mode = PrintMode::OnSerialChange;
    printer_.settings.serialReg = 2000;
    printer_.settings.serialChr = 5;
    words_.write(1, 2000, 7);
    // One cycle as the program would run it: poll reports whether a label is due, and only then is
    // one printed.
    const auto tick = [this] {
        if (printer_.poll(words_))
            printer_.print(PrintOrigin::Poll, QDate(2026, 3, 7), *lib_);
    };
    tick();
    EXPECT_EQ(prints(), 1);
    words_.write(1, 2000, 8);
    tick();
    tick();
    tick();
    EXPECT_EQ(prints(), 2) << "7 to 8 prints once, staying at 8 prints no more";
    EXPECT_TRUE(printer_.info.contains(QStringLiteral("000008")));

    // Back by hand, item 5 still prints the serial the poll saw last.
    printer_.settings.mode = PrintMode::ByHand;
    // In ByHand mode the poll neither asks for a print nor takes over the 9, so the button label
    // below still carries 8.
    words_.write(1, 2000, 9);
    tick();
    EXPECT_EQ(prints(), 2);
    printer_.print(PrintOrigin::Button, QDate(2026, 3, 7), *lib_);
    EXPECT_TRUE(printer_.info.contains(QStringLiteral("000008")));
}

TEST_F(LabelPrint, ThirtyTwoBitSerialReadsLowWordFirstUnsigned)
{
    printer_.settings.mode = PrintMode::OnSerialChange;
    printer_.settings.serial32 = true;
    printer_.settings.serialReg = 8199;   // the last internal register: its high word lies beyond
    // All bits set in both words tells unsigned from signed: a signed reading would give -1.
    words_.write(1, 8199, 0xFFFF);
    words_.write(1, 8200, 0xFFFF);
    ASSERT_TRUE(printer_.poll(words_));
    EXPECT_EQ(printer_.lastSerial(), 4294967295u);
    printer_.settings.serialReg = 10;
    // Low word 1 and high word 2 give 2 * 65536 + 1 = 131073. With the words swapped the result
    // would be 65538.
    words_.write(1, 10, 1);
    words_.write(1, 11, 2);
    ASSERT_TRUE(printer_.poll(words_));
    EXPECT_EQ(printer_.lastSerial(), 131073u);
}

TEST_F(LabelPrint, BarcodeModeTakesTheRegisterTextIntoTheField)
{
    printer_.settings.mode = PrintMode::OnBarcodeChange;
    printer_.settings.barSourceId = 1000;
    printer_.settings.barSourceLn = 1;   // 4 characters
    words_.write(1, 1000, 'A' | ('B' << 8));
    words_.write(1, 1001, 'C' | ('D' << 8));
    words_.write(1, 1002, 'E' | ('F' << 8));   // past the length: not read
    // The poll itself stores the register text in settings.barcode, replacing the design barcode,
    // and print then takes it from there.
    ASSERT_TRUE(printer_.poll(words_));
    EXPECT_EQ(printer_.settings.barcode, QStringLiteral("ABCD"));
    printer_.print(PrintOrigin::Poll, QDate(2026, 3, 7), *lib_);
    EXPECT_FALSE(printer_.poll(words_)) << "the same text prints no more";
    bool found = false;
    for (const auto &c : printed())
        found = found || c.line == QLatin1String("BARCODE 5,80,\"128\",80,0,0,2,3,\"ABCD\"");
    EXPECT_TRUE(found);
}

// The code moves on after the label is made, so the first label carries V2.96. That is not a
// number, so the next code is 1; the second label carries 1 and leaves 2.
TEST_F(LabelPrint, AutoIncrementMovesTheProductCodeAfterEachPrint)
{
    printer_.settings.increment = true;
    printer_.print(PrintOrigin::Button, QDate(2026, 3, 7), *lib_);
    EXPECT_EQ(printer_.settings.productCode, QStringLiteral("1"));
    printer_.print(PrintOrigin::Button, QDate(2026, 3, 7), *lib_);
    EXPECT_EQ(printer_.settings.productCode, QStringLiteral("2"));
    EXPECT_TRUE(printer_.info.contains(QStringLiteral("1"))) << "the second label printed code 1";
}

TEST_F(LabelPrint, SwitchedOffItemsDoNotPrint)
{
    for (auto &item : printer_.settings.items)
        item.use = false;
    // Index 5 is item 6, the barcode. The job's opening commands and its PRINT are sent however
    // few items are switched on.
    printer_.settings.items[5].use = true;
    printer_.print(PrintOrigin::Button, QDate(2026, 3, 7), *lib_);
    QStringList lines;
    for (const auto &c : printed())
        lines << c.line;
    EXPECT_EQ(lines, (QStringList{"CLS", "DIRECTION 1", "BARCODE 5,80,\"128\",80,0,0,2,3,\"12345678\"", "PRINT 1,1"}));
}

// A feed is a job of its own, without the CLS, DIRECTION and PRINT that surround a label.
TEST_F(LabelPrint, FeedSendsOneFormFeed)
{
    ASSERT_TRUE(printer_.feed(*lib_));
    QStringList lines;
    for (const auto &c : printed())
        lines << c.line;
    EXPECT_EQ(lines, QStringList{"FORMFEED"});
}

TEST(LabelSettingsFile, WrittenInItsKeyOrderAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TSCCtrl.TSC"));
    labels::LabelSettings s;
    s.items[2] = {11, 22, 33, false};
    s.printerName = QStringLiteral("Shop floor");
    s.mode = PrintMode::OnBarcodeChange;
    s.serial32 = true;
    s.increment = true;
    platform::IniFile out(path);
    ASSERT_TRUE(labels::writeLabelSettings(out, s));

    // The file is read as raw text because looking values up by key would not show the order they
    // were written in.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList keys;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.contains('='))
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
    EXPECT_EQ(keys.mid(0, 8), (QStringList{"XXV1", "YYV1", "HHV1", "USE1", "XXV2", "YYV2", "HHV2", "USE2"}));
    // The first 28 keys are the seven items with four keys each. After them the sequence goes from
    // BAR_E3 straight to BAR_E5.
    EXPECT_EQ(keys.mid(28), (QStringList{"BAR_E0", "BAR_E1", "BAR_E2", "BAR_E3", "BAR_E5", "DateModel", "SerialREG", "SerialLEN",
                                         "SerialCHR", "BAR_ID", "BAR_LN", "CType", "Narrow", "Wide", "BAR_MO", "Formfeed", "BARINC"}));

    labels::LabelSettings back;
    ASSERT_TRUE(labels::readLabelSettings(platform::IniFile(path), back));
    EXPECT_EQ(back.items[2].x, 11);
    EXPECT_EQ(back.items[2].height, 33);
    EXPECT_FALSE(back.items[2].use);
    EXPECT_EQ(back.printerName, QStringLiteral("Shop floor"));
    EXPECT_EQ(back.mode, PrintMode::OnBarcodeChange);
    EXPECT_TRUE(back.serial32);
    EXPECT_TRUE(back.increment);
}

// A failed read returns false and leaves the caller's settings as they were. In a file that does
// exist, numbers outside their range move to the nearest limit, as 70000 becomes 8199 and -4
// becomes 0.
TEST(LabelSettingsFile, MissingFileReadsNothingAndOutOfRangeValuesAreClamped)
{
    labels::LabelSettings s;
    s.company = QStringLiteral("kept");
    EXPECT_FALSE(labels::readLabelSettings(platform::IniFile(QStringLiteral("/nonexistent/TSCCtrl.TSC")), s));
    EXPECT_EQ(s.company, QStringLiteral("kept"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.TSC"));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("[Configure]\nSerialREG=70000\nBAR_ID=-4\nBAR_LN=99\nXXV1=5000\nHHV1=400\nBAR_MO=7\nCType=1234\n");
    // Closing flushes the buffered text to disk, so that the IniFile below finds it.
    raw.close();
    labels::LabelSettings c;
    ASSERT_TRUE(labels::readLabelSettings(platform::IniFile(path), c));
    EXPECT_EQ(c.serialReg, 8199);
    EXPECT_EQ(c.barSourceId, 0);
    EXPECT_EQ(c.barSourceLn, 24);
    EXPECT_EQ(c.items[0].x, 999);
    EXPECT_EQ(c.items[0].height, 100);
    // An unknown mode is not moved to the nearest valid one: 7 falls back to ByHand, where polling
    // does not start a print.
    EXPECT_EQ(c.mode, PrintMode::ByHand);
    EXPECT_EQ(c.cType, 999);
    EXPECT_FALSE(c.items[1].use) << "a missing use flag reads as off";
    EXPECT_EQ(c.company, QStringLiteral("velno automatization ")) << "a missing field takes its own design text";
}

} // namespace

// The QR code control: what it draws scans back, its grid, turns, pictures, listing and clipboard.

#include "qr_peers.h"
#include "platform/clipboard.h"
#include "platform/code_page.h"
#include "screen_runtime/qr_control/qr_code.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using orvex::TLocation;
using orvex::TNumbering;
using orvex::TPictures;
using orvex::TQRCode;
using orvex::TQRMode;

// One application for the whole run, with a machine root of its own for the shared clipboard.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The directory and the variable come before the application, so whatever looks up the
        // machine root finds this one.
        root_ = std::make_unique<QTemporaryDir>();
        qputenv("ZEMLOR_ROOT", root_->path().toUtf8());
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals of this call.
        static int argc = 1;
        static char name[] = "qr_control_test";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the directory must still exist while the application shuts down.
        app_.reset();
        root_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation, before the tests start. GoogleTest takes ownership and
// deletes the environment; the variable exists only so that the call is made.
[[maybe_unused]] auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::optional<QByteArray> scan(const QImage &image)
{
    // Lives until the decoder has read the file, then removes it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    // A null image cannot be saved, so a control without a symbol gives nullopt here, the same as
    // a picture in which nothing is found.
    if (!dir.isValid() || !image.save(path))
        return std::nullopt;
    return qrtest::zbarDecode(path);
}

// The control as the screen window sets it up for a QR element.
std::unique_ptr<TQRCode> screenControl(int pxmag = 4)
{
    auto control = std::make_unique<TQRCode>();
    control->setPxmag(pxmag);
    control->setMatch(true);
    // With the default level L, version 3 holds 127 digits, 77 alphanumeric characters or 53
    // bytes; the tests below rely on these limits.
    control->setVersion(3);
    return control;
}

// Exactly opaque black. A grey or transparent pixel is not dark here.
bool isDark(const QImage &image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); }

TEST(QRControl, screenWindowSetupDrawsASymbolThatScansBack)
{
    auto control = screenControl();
    control->setCode("ORVEX PANEL 3 TEMP 23.5");
    // 29 modules for version 3, four light ones on either side, 4 pixels each: 148.
    EXPECT_EQ(control->SymbolWidth(), (29 + 8) * 4);
    EXPECT_EQ(control->size(), QSize(148, 148));
    EXPECT_EQ(control->picture().size(), QSize(148, 148));
    EXPECT_TRUE(control->SymbolDisped());
    EXPECT_EQ(scan(control->picture()), QByteArray("ORVEX PANEL 3 TEMP 23.5"));
}

TEST(QRControl, aTextThatDoesNotFitNeverLeavesThePreviousSymbolShown)
{
    auto control = screenControl();
    control->setCode(QByteArray(77, 'A'));   // the alphanumeric capacity of 3-L
    ASSERT_TRUE(control->SymbolDisped());
    ASSERT_EQ(scan(control->picture()), QByteArray(77, 'A'));

    control->setCode(QByteArray(54, 'a'));   // one byte over the byte capacity
    // The code itself is taken over even though no symbol can be made of it.
    EXPECT_EQ(control->Len(), 54);
    EXPECT_FALSE(control->SymbolDisped());
    // The picture is dropped rather than kept, since an old symbol beside a new code would be
    // scanned as the new one.
    EXPECT_TRUE(control->picture().isNull());
    EXPECT_FALSE(scan(control->picture()).has_value());

    // A failure must not stick: the next code that fits is drawn again.
    control->setCode(QByteArray(53, 'a'));
    EXPECT_TRUE(control->SymbolDisped());
    EXPECT_EQ(scan(control->picture()), QByteArray(53, 'a'));
}

TEST(QRControl, projectTextsInGbkScanBackAsTheSameBytesFromByteMode)
{
    auto control = screenControl();
    control->setVersion(5);
    // 温度 and 报警 in GBK: 0xE0-0xEB and 0x81-0x9F leads that the Kanji mode would take.
    const QByteArray gbk = QByteArray::fromStdString(platform::toCodePage(QStringLiteral("温度 23 ℃ 报警 乙烯 啊")));
    // The four added bytes are two pairs inside the Kanji range, placed at the end on purpose:
    // EmodeR reports the class of the last segment, so it would be 3 if pairs were taken as Kanji.
    control->setCode(gbk + QByteArray("\xe0\xa1\x81\x40", 4));
    ASSERT_TRUE(control->SymbolDisped());
    EXPECT_EQ(control->EmodeR(), 2);
    EXPECT_EQ(scan(control->picture()), gbk + QByteArray("\xe0\xa1\x81\x40", 4));
}

struct SettingCase {
    const char *name;
    int version;
    int emode;
    int eclevel;
    int masktype;
    QByteArray code;
};

TEST(QRControl, modesLevelsAndMasksChosenOnTheControlScanBack)
{
    // Between them the rows use the fixed modes 0 to 3 and the levels 0 to 3, which stand for L,
    // M, Q and H.
    const SettingCase cases[] = {
        {"numeric, M, mask 6", 2, 0, 1, 6, "4711081500"},
        {"alphanumeric, Q, automatic mask", 4, 1, 2, -1, "LINE 4 STATION 12: OK"},
        {"byte, H, mask 1", 6, 2, 3, 1, "batch=20240131;lot=7"},
        {"Kanji, L, mask 3", 2, 3, 0, 3, "\x8a\xbf\x8e\x9a\x93\x8c\x8b\x9e"},
    };
    for (const auto &c : cases) {
        // A new control for each case, so no setting is carried over from the one before.
        auto control = screenControl(3);
        control->setVersion(c.version);
        control->setEmode(c.emode);
        control->setEclevel(c.eclevel);
        control->setMasktype(c.masktype);
        control->setCode(c.code);
        ASSERT_TRUE(control->SymbolDisped()) << c.name;
        EXPECT_EQ(control->EmodeR(), c.emode) << c.name;
        // With the automatic mask the number is not known beforehand; that the symbol scans is the
        // check.
        if (c.masktype >= 0) {
            EXPECT_EQ(control->MasktypeR(), c.masktype) << c.name;
        }
        EXPECT_EQ(scan(control->picture()), c.code) << c.name;
    }
}

TEST(QRControl, binaryEscapesBecomeBytesAndAMalformedOneIsTakenAsWritten)
{
    auto control = screenControl();
    control->setBinaryOperation(true);
    // Hex digits between two tildes stand for bytes: A, 0x0D, 0x0A, B and 0x1B make the length 5.
    control->setCode("A~0D0A~B~1B~");
    EXPECT_TRUE(control->BinaryOperation());
    EXPECT_TRUE(control->Binary());
    EXPECT_EQ(control->Len(), 5);
    EXPECT_EQ(scan(control->picture()), QByteArray("A\r\nB\x1b"));

    // Three hex digits do not make whole bytes, so the text stays as its 7 characters. The control
    // also switches BinaryOperation off by itself; it has to be set again before the next escaped
    // code.
    control->setCode("A~0D0~B");
    EXPECT_FALSE(control->BinaryOperation());
    EXPECT_FALSE(control->Binary());
    EXPECT_EQ(control->Len(), 7);
    EXPECT_EQ(scan(control->picture()), QByteArray("A~0D0~B"));
}

TEST(QRControl, countIsClampedByTheModeAndASplitBeyondSixteenIsPlus)
{
    auto control = screenControl(1);
    control->setCount(20);             // set before the code: kept for the first split with data
    control->setMode(TQRMode::qrConnect);
    control->setCode(QByteArray(40, '7'));
    // The append header has four bits for the total, so connected symbols end at 16.
    EXPECT_EQ(control->Count(), 16);
    EXPECT_EQ(control->Mode(), TQRMode::qrConnect);
    // With a code present the count wins over the mode: 20 cannot be connected, so the mode
    // changes to qrPlus instead of the count being cut.
    control->setCount(20);
    EXPECT_EQ(control->Count(), 20);
    EXPECT_EQ(control->Mode(), TQRMode::qrPlus);
    // The code is all digits, so the numeric capacity is the one that counts: 127 * 20 = 2540.
    EXPECT_EQ(control->Capacity(), 127 * 20);   // numeric capacity of 3-L, times Count
    control->setMode(TQRMode::qrSingle);
    EXPECT_EQ(control->Count(), 1);
}

// Symbols 1 and 2 side by side, symbol 3 below symbol 1, each numbered above and below.
TEST(QRControl, gridOfThreeSymbolsInTwoColumnsWithNumbers)
{
    auto control = screenControl(3);
    control->setVersion(2);
    control->setSymbolSpaceUp(24);
    control->setSymbolSpaceDown(24);
    control->setColumn(2);
    control->setCount(3);
    const QByteArray text = "FIRST PIECE 1 SECOND PIECE 2 THIRD PIECE 3";
    control->setCode(text);
    ASSERT_EQ(control->Count(), 3);
    // Not set by the test: asking for three symbols has moved the control from qrSingle to
    // qrConnect.
    ASSERT_EQ(control->Mode(), TQRMode::qrConnect);
    const int cellWidth = control->SymbolWidthS();
    const int cellHeight = control->SymbolHeightS();
    EXPECT_EQ(cellWidth, (25 + 8) * 3);
    // The bands for the numbers, 24 pixels above and 24 below, belong to the cell: 99 + 48 = 147.
    EXPECT_EQ(cellHeight, (25 + 8) * 3 + 48);
    // Three symbols in two columns take two rows, so the last cell stays free: 198 by 294 pixels.
    EXPECT_EQ(control->size(), QSize(2 * cellWidth, 2 * cellHeight));

    const QImage &picture = control->picture();
    EXPECT_EQ(scan(picture), text) << "the Structured Append sequence joins up";
    // Cut out and set side by side in another order, the cells still join up.
    const QPoint cells[] = {{0, 0}, {cellWidth, 0}, {0, cellHeight}};
    // As high as the bare symbols, since the number bands are not copied.
    QImage shuffled(3 * cellWidth, control->SymbolHeight(), QImage::Format_ARGB32);
    shuffled.fill(Qt::white);
    QPainter painter(&shuffled);
    for (int s = 0; s < 3; ++s) {
        // Starts 24 pixels down, past the upper band. The target column 2 - s puts symbol 3 first
        // and symbol 1 last, so the order can only come from the append headers.
        const QImage symbol = picture.copy(QRect(cells[s] + QPoint(0, 24), QSize(cellWidth, control->SymbolHeight())));
        painter.drawImage((2 - s) * cellWidth, 0, symbol);
        // The upper band starts at 0, the lower one at 147 - 24 = 123.
        for (int band : {0, cellHeight - 24}) {
            bool inked = false;
            for (int y = band; y < band + 24; ++y)
                for (int x = 0; x < cellWidth && !inked; ++x)
                    inked = picture.pixelColor(cells[s].x() + x, cells[s].y() + y).lightness() < 128;
            EXPECT_TRUE(inked) << "number of symbol " << s + 1 << " in the band at " << band;
        }
    }
    // The painter must be finished before the image under it is read.
    painter.end();
    EXPECT_EQ(scan(shuffled), text);
    // The fourth cell has neither symbol nor number: it is white in the middle and near the
    // corner.
    const QImage empty = picture.copy(QRect(QPoint(cellWidth, cellHeight), QSize(cellWidth, cellHeight)));
    EXPECT_EQ(empty.pixelColor(cellWidth / 2, cellHeight / 2), QColor(Qt::white));
    EXPECT_EQ(empty.pixelColor(3, 3), QColor(Qt::white));
}

TEST(QRControl, quarterTurnsMapEveryPixelAsWrittenAndSwapTheSize)
{
    auto upright = screenControl(2);
    upright->setSymbolLeft(6);         // an uneven margin makes the turn visible in the size
    upright->setCode("TURN ME 90");
    const QImage base = upright->picture();
    // 74 + 6 by 74 pixels; were it square, a missing swap of width and height would go unnoticed.
    ASSERT_EQ(base.size(), QSize(upright->SymbolWidth() + 6, upright->SymbolHeight()));

    struct TurnCase {
        int angle;
        bool reverse;
    };
    for (const TurnCase c : {TurnCase{90, false}, TurnCase{180, false}, TurnCase{270, false}, TurnCase{0, true},
                             TurnCase{90, true}}) {
        auto control = screenControl(2);
        control->setSymbolLeft(6);
        control->setAngle(c.angle);
        control->setReverse(c.reverse);
        control->setCode("TURN ME 90");
        const QImage turned = control->picture();
        const int w = base.width();
        const int h = base.height();
        const bool quarter = c.angle % 180 != 0;
        ASSERT_EQ(turned.size(), quarter ? QSize(h, w) : QSize(w, h)) << c.angle;
        EXPECT_EQ(control->size(), turned.size()) << c.angle;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Where an upright pixel lands after a clockwise turn. At 90 degrees, with h = 74,
                // the upper left corner (0, 0) goes to (73, 0), the upper right.
                QPoint to = c.angle == 90 ? QPoint(h - 1 - y, x)
                    : c.angle == 180      ? QPoint(w - 1 - x, h - 1 - y)
                    : c.angle == 270      ? QPoint(y, w - 1 - x)
                                          : QPoint(x, y);
                // The mirror comes after the turn and uses the width of the turned picture. With
                // 90 degrees the corner at (73, 0) goes on to (0, 0); in the other order it would
                // end elsewhere.
                if (c.reverse)
                    to.setX(turned.width() - 1 - to.x());
                ASSERT_EQ(turned.pixel(to), base.pixel(x, y)) << c.angle << " " << c.reverse << " at " << x << "," << y;
            }
        // Mirrored symbols are compared pixel by pixel only, not scanned.
        if (!c.reverse) {
            EXPECT_EQ(scan(turned), QByteArray("TURN ME 90")) << c.angle;
        }
    }
}

// Undoing the turn before the mirror would spin the rest of the picture half a turn per paint.
TEST(QRControl, withoutMatchARepaintLeavesThePictureAroundTheGridInPlace)
{
    TQRCode control;
    // Without Match the picture keeps this size, and the symbol of 29 * 2 = 58 pixels covers only
    // part of it.
    control.resize(200, 120);
    control.setVersion(1);
    control.setPxmag(2);
    control.setAngle(90);
    control.setReverse(true);
    control.setCode("KEEP");
    ASSERT_TRUE(control.SymbolDisped());
    const QImage first = control.picture();
    ASSERT_EQ(first.size(), QSize(200, 120));
    control.setCode("KEEP");
    // The whole image is compared, so anything moved outside the grid shows up as well.
    EXPECT_EQ(control.picture(), first);
    control.setCode("CHANGED");
    const QImage changed = control.picture();
    control.setCode("KEEP");
    EXPECT_EQ(control.picture(), first);
    // Guards the comparison above: the other code did draw something different in between.
    EXPECT_NE(changed, first);
}

TEST(QRControl, transparentLeavesTheBackgroundAndGivesUpMatchAndMetafiles)
{
    auto matched = screenControl(2);
    matched->setSymbolPicture(TPictures::picEMF);
    ASSERT_EQ(matched->SymbolPicture(), TPictures::picEMF);
    // Transparent and Match exclude each other, and the one set last wins. Metafiles need Match,
    // so the picture kind falls back to picBMP along with it.
    matched->setTransparent(true);
    EXPECT_FALSE(matched->Match());
    EXPECT_EQ(matched->SymbolPicture(), TPictures::picBMP);
    matched->setMatch(true);
    EXPECT_FALSE(matched->Transparent());

    TQRCode control;
    control.setTransparent(true);
    control.setCode("SEE THROUGH");
    ASSERT_TRUE(control.SymbolDisped());
    // At the default of one pixel per module the quiet zone covers pixels 0 to 3, the finder's
    // dark corner is (4, 4) and its light ring begins at (5, 5).
    EXPECT_EQ(control.picture().pixelColor(1, 1).alpha(), 0) << "quiet zone not painted";
    EXPECT_EQ(control.picture().pixelColor(5, 5).alpha(), 0) << "light ring of the finder not painted";
    EXPECT_TRUE(isDark(control.picture(), 4, 4)) << "finder corner drawn";
}

int countOf(const QByteArray &text, const QByteArray &what)
{
    int n = 0;
    // Goes on one byte after each match, so overlapping matches count too: "aa" is found twice in
    // "aaa".
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1))
        ++n;
    return n;
}

TEST(QRControl, metafilePicturesKeepAVectorPictureOneUnitLarger)
{
    auto control = screenControl(2);
    control->setMatch(false);
    control->setSymbolPicture(TPictures::picEMF);
    // The refused setting is not remembered, so it has to be made again once Match is on.
    EXPECT_EQ(control->SymbolPicture(), TPictures::picBMP) << "only while Match is True";
    control->setMatch(true);
    control->setSymbolPicture(TPictures::picEMF);
    control->setCode("VECTOR");
    ASSERT_TRUE(control->SymbolDisped());
    const QByteArray svg = control->metafile();
    // The symbol is (29 + 8) * 2 = 74 pixels wide, so the vector picture says 75.
    const QByteArray size = QByteArray::number(control->width() + 1);
    EXPECT_TRUE(svg.contains("width=\"" + size + "\" height=\"" + size + "\"")) << svg.left(300).toStdString();
    // More black shapes than the symbol has rows of modules: the modules are drawn as vector
    // shapes, not as one embedded image.
    EXPECT_GT(countOf(svg, "fill=\"#000000\""), 29);
    EXPECT_EQ(scan(control->picture()), QByteArray("VECTOR"));

    control->CopyToClipboard();
    EXPECT_EQ(platform::clipboardData(QStringLiteral("image/svg+xml")), svg);
    control->setSymbolPicture(TPictures::picWMF);
    control->CopyToClipboard();
    // For picWMF the size in the copied picture is given in millimetres.
    EXPECT_TRUE(platform::clipboardData(QStringLiteral("image/svg+xml")).contains("mm\" height=\""));
    control->setSymbolPicture(TPictures::picBMP);
    control->CopyToClipboard();
    // Converted first, as the clipboard may hand the image back in another pixel format and QImage
    // compares unlike formats as different.
    EXPECT_EQ(platform::clipboardImage().convertToFormat(QImage::Format_ARGB32), control->picture());
}

TEST(QRControl, bitmapListingShowsTheSameModulesAsThePicture)
{
    auto control = screenControl(2);
    control->setCode("LISTED");
    const QStringList pbm = control->PBM();
    const int w = control->SymbolWidth();
    // Three header lines, two more lines and one line per pixel row: 5 + 74 = 79. Asserted before
    // the lines are indexed below.
    ASSERT_EQ(pbm.size(), 3 + 2 + w);
    EXPECT_EQ(pbm[0], QStringLiteral("P1"));
    EXPECT_EQ(pbm[1], QStringLiteral("Single Mode (Count = 1)"));
    EXPECT_EQ(pbm[2], QStringLiteral("%1 %1").arg(w));
    const QImage &picture = control->picture();
    for (int y = 0; y < w; ++y) {
        // The pixel rows start at index 5. An entry stands for a pixel, not a module, so a dark
        // module shows as 2 by 2 ones here.
        const QStringList items = pbm[5 + y].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(items.size(), w) << "line " << y;
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(items[x] == QLatin1String("1"), isDark(picture, x, y)) << x << "," << y;
    }
}

TEST(QRControl, eventsComeInOrderAndNotWhileDisabled)
{
    auto control = screenControl(2);
    QStringList order;
    QObject::connect(control.get(), &TQRCode::OnChangeCode, [&](bool) { order << "change:" + control->Code(); });
    QObject::connect(control.get(), &TQRCode::OnPaintSymbol, [&](bool) { order << QStringLiteral("paint"); });
    QObject::connect(control.get(), &TQRCode::OnPaintedSymbol, [&](bool) { order << QStringLiteral("painted"); });
    QObject::connect(control.get(), &TQRCode::OnChangedCode, [&](bool) { order << "changed:" + control->Code(); });
    control->setCode("OLD");
    // Drops the events of the first code, which is needed only so that there is an old value to
    // see.
    order.clear();
    control->setCode("NEW");
    // OnChangeCode comes while Code() still returns the old text; OnChangedCode comes after the
    // painting, with the new one.
    EXPECT_EQ(order, (QStringList{"change:OLD", "paint", "painted", "changed:NEW"}));

    order.clear();
    control->setSymbolEnabled(false);
    control->setCode("QUIET");
    EXPECT_TRUE(order.isEmpty());
    control->setSymbolEnabled(true);
    // The code set while disabled is drawn now. Its change events are not made up for, only the
    // painting is reported.
    EXPECT_EQ(order, (QStringList{"paint", "painted"}));
    EXPECT_EQ(scan(control->picture()), QByteArray("QUIET"));
}

TEST(QRControl, pasteAndTheClipboardWatchTakeTheTextAsCode)
{
    auto control = screenControl(2);
    platform::setClipboardText(QStringLiteral("粘贴 PASTE"));
    control->PasteFromClipboard();
    EXPECT_EQ(control->Code(), QByteArray::fromStdString(platform::toCodePage(QStringLiteral("粘贴 PASTE"))));

    // Created after the paste, so that its event is not counted.
    QSignalSpy changed(control.get(), &TQRCode::OnChangedCode);
    control->setClipWatch(true);
    platform::setClipboardText(QStringLiteral("WATCHED 1"));
    ASSERT_TRUE(changed.wait(10000));
    // The argument tells where the code came from: true for the clipboard watch, false for
    // setCode.
    EXPECT_EQ(changed.takeFirst().at(0).toBool(), true);
    EXPECT_EQ(control->Code(), QByteArray("WATCHED 1"));
    EXPECT_EQ(scan(control->picture()), QByteArray("WATCHED 1"));
    control->setCode("BY HAND");
    // No wait is needed, since setCode emits before it returns. Taking the entry out of the spy
    // also empties it for the last part.
    EXPECT_EQ(changed.takeFirst().at(0).toBool(), false);

    control->setClipWatch(false);
    platform::setClipboardText(QStringLiteral("NOT WATCHED"));
    // Here the wait is meant to run out: a full second without an event shows that the watch has
    // stopped.
    EXPECT_FALSE(changed.wait(1000));
    EXPECT_EQ(control->Code(), QByteArray("BY HAND"));
}

TEST(QRControl, clearOptionClearsAtOnceWhileNoSymbolIsShown)
{
    TQRCode control;
    control.setSymbolEnabled(false);
    control.setCode("HIDDEN");
    control.setSymbolEnabled(true);
    ASSERT_TRUE(control.SymbolDisped());
    control.setSymbolDebug(true);
    control.setCode("DEBUG");
    EXPECT_TRUE(control.SymbolDisped()) << "encoded counts as painted";
    control.setSymbolDebug(false);
    // Takes the control to the state in the test's name, with no symbol shown. Setting ClearOption
    // must then empty the picture itself, without waiting for another paint.
    control.ClearSymbol();
    control.setClearOption(true);
    EXPECT_TRUE(control.picture().isNull());
}

TEST(QRControl, valuesOutOfRangeAreIgnored)
{
    // A new control, so the values expected at the end are its defaults. Most of the calls try the
    // first value past an end of the range, such as 0 and 41 for the version; a setter that
    // clamped instead of ignoring would leave 40, not 1.
    TQRCode control;
    control.setVersion(0);
    control.setVersion(41);
    control.setPxmag(0);
    control.setPxmag(11);
    control.setAngle(45);
    control.setEmode(4);
    control.setEmode(-2);
    control.setEclevel(4);
    control.setMasktype(8);
    control.setCount(0);
    control.setCount(1025);
    control.setColumn(0);
    control.setNumbering(static_cast<TNumbering>(4));
    EXPECT_EQ(control.Version(), 1);
    EXPECT_EQ(control.Pxmag(), 1);
    EXPECT_EQ(control.Angle(), 0);
    EXPECT_EQ(control.Emode(), -1);
    EXPECT_EQ(control.Eclevel(), 0);
    EXPECT_EQ(control.Masktype(), -1);
    EXPECT_EQ(control.Count(), 1);
    EXPECT_EQ(control.Column(), 16);
    EXPECT_EQ(control.Numbering(), TNumbering::nbrIfVoid);
}

} // namespace

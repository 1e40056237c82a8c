// The automatic mode against libqrencode's own choice of version: wherever libqrencode's segments
// fit a version, ours fit it too, and a symbol cut anew to fit scans back with zbarimg.

#include "qr_peers.h"
#include "texts_from_parts.h"
#include "screen_runtime/qr/qr_tables.h"
#include "screen_runtime/qr/segment_cost.h"
#include "screen_runtime/qr/segmenter.h"
#include "screen_runtime/qr/symbol_encoder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qr::ErrorLevel;

std::vector<uint8_t> bytes(const std::string &text) { return {text.begin(), text.end()}; }

// The smallest version libqrencode makes for the text in its own automatic mode; 0 for none.
int libqrencodeVersion(const std::string &text, ErrorLevel level)
{
    static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, kLevels[static_cast<int>(level)], QR_MODE_8, 1), &QRcode_free);
    return code ? code->version : 0;
}

int smallestVersion(qr::SymbolEncoder &encoder, const std::vector<uint8_t> &piece, ErrorLevel level)
{
    for (int version = qr::kMinVersion; version <= qr::kMaxVersion; ++version)
        if (encoder.encode(piece, {version, level, qr::kAutomaticMode, 0}))
            return version;
    return 0;
}

// Whether the one-neighbour weighing alone would have needed more than the version holds.
bool cutAnewAt(const std::vector<uint8_t> &piece, int version, ErrorLevel level)
{
    qr::AutoSegmenter segments(piece, version, qr::AutoKanji::ShiftJisPairs);
    int bits = 0;
    while (!segments.done()) {
        const qr::Segment s = segments.next();
        bits += qr::segmentBits(s.cls, s.length, version);
    }
    bits = std::min(bits, qr::segmentBits(qr::CharClass::Byte, static_cast<int>(piece.size()), version));
    return bits > 8 * qr::dataCodewords(version, level);
}

// Texts of labels, lot numbers, readings and addresses: runs of digits, capitals and lower case.
std::vector<std::string> mixedTexts()
{
    const char *parts[] = {"LOT ", "4711", " weight=", "12.5", "kg ", "SN:", "20241217", "A1B2", "/", "http://",
                           "EXAMPLE.COM/", "station", " 7 ", "OK", "-", "00042", "PANEL LINE ", "temp", "=23.5C;",
                           "ID", "998877665544", "x", "QTY 120 PCS ", "batch", "#", "0001"};
    std::vector<std::string> texts;
    uint32_t seed = 20241217;
    for (int t = 0; t < 240; ++t)
        texts.push_back(qrtest::textFromParts(parts, 16 + static_cast<size_t>(t) % 185, seed));
    return texts;
}

TEST(SmallestVersion, noLargerThanLibqrencodesAndTheSymbolsCutAnewScanBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qr::SymbolEncoder encoder;
    int cutAnew = 0;
    int scanned = 0;
    for (const std::string &text : mixedTexts()) {
        const auto piece = bytes(text);
        for (const ErrorLevel level : {ErrorLevel::L, ErrorLevel::M, ErrorLevel::Q, ErrorLevel::H}) {
            const int theirs = libqrencodeVersion(text, level);
            ASSERT_GT(theirs, 0) << text;
            const int ours = smallestVersion(encoder, piece, level);
            ASSERT_GT(ours, 0) << text;
            EXPECT_LE(ours, theirs) << text << " at level " << static_cast<int>(level);
            if (!cutAnewAt(piece, ours, level))
                continue;
            ++cutAnew;
            if (scanned >= 6)
                continue;
            ASSERT_TRUE(encoder.encode(piece, {ours, level, qr::kAutomaticMode, qr::kAutomaticMask}));
            const QString path = dir.filePath(QStringLiteral("symbol%1.pgm").arg(scanned++));
            ASSERT_TRUE(qrtest::writePgm(encoder.matrix(), path));
            const auto decoded = qrtest::zbarDecode(path);
            ASSERT_TRUE(decoded.has_value()) << "zbarimg found no symbol for " << text;
            EXPECT_EQ(decoded->toStdString(), text);
        }
    }
    EXPECT_GT(cutAnew, 0) << "no text needed its segments cut anew: the table does not reach the case";
    EXPECT_EQ(scanned, std::min(cutAnew, 6));
}

// A 120-byte label at level H: more than version 10 holds as bytes (119), and more than the
// one-neighbour weighing fits into version 9; cut over the whole label it fits version 9, as
// libqrencode's does.
TEST(SmallestVersion, aLabelOf120BytesAtLevelHTakesTheVersionLibqrencodeTakes)
{
    std::string text;
    while (text.size() < 120)
        text += "LOT 4711 SN:20241217998877 weight=12.5kg ";
    text.resize(120);
    ASSERT_GT(static_cast<int>(text.size()), qr::characterCapacity(10, ErrorLevel::H, qr::CharClass::Byte));
    ASSERT_TRUE(cutAnewAt(bytes(text), 9, ErrorLevel::H));
    qr::SymbolEncoder encoder;
    EXPECT_EQ(smallestVersion(encoder, bytes(text), ErrorLevel::H), 9);
    EXPECT_EQ(libqrencodeVersion(text, ErrorLevel::H), 9);
}

} // namespace

// For a fixed version, level, mode and mask the matrix must equal the one python3-qrcode makes.

#include "qr_peers.h"
#include "screen_runtime/qr/symbol_encoder.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Reads "version level mask mode hexdata" lines, prints each matrix as rows of 0/1 and a blank line.
const char *const kReferenceScript = R"(
import sys, qrcode, qrcode.util as u
levels = [qrcode.constants.ERROR_CORRECT_L, qrcode.constants.ERROR_CORRECT_M,
          qrcode.constants.ERROR_CORRECT_Q, qrcode.constants.ERROR_CORRECT_H]
modes = [u.MODE_NUMBER, u.MODE_ALPHA_NUM, u.MODE_8BIT_BYTE]
for line in sys.stdin:
    v, l, m, mode, data = line.split(' ')
    q = qrcode.QRCode(version=int(v), error_correction=levels[int(l)], mask_pattern=int(m), border=0)
    q.add_data(u.QRData(bytes.fromhex(data.strip()), mode=modes[int(mode)]))
    q.make(fit=False)
    for row in q.get_matrix():
        print(''.join('1' if x else '0' for x in row))
    print()
)";

// One line of the script's input plus a name for the failure trace. The numeric values of level
// and mode index the script's lists, so the enums must keep the order L, M, Q, H and numeric,
// alphanumeric, byte.
struct ReferenceCase {
    std::string name;
    int version;
    qr::ErrorLevel level;
    int mask;
    qr::CharClass mode;
    std::vector<uint8_t> data;
};

// Draws characters the mode can hold from a 32-bit xorshift generator, so the same mode, length
// and seed give the same data on each run. The state must not be zero, since xorshift would then
// stay there; the seeds used here, at most 163, keep it clear of that.
std::vector<uint8_t> sampleData(qr::CharClass mode, int length, int seed)
{
    static const char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::vector<uint8_t> data;
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
    for (int i = 0; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        switch (mode) {
        case qr::CharClass::Numeric: data.push_back(static_cast<uint8_t>('0' + x % 10)); break;
        // 45 is the character count without the closing NUL, which is no QR alphanumeric
        // character.
        case qr::CharClass::Alphanumeric: data.push_back(static_cast<uint8_t>(kAlphanumeric[x % 45])); break;
        default: data.push_back(static_cast<uint8_t>(x)); break;
        }
    }
    return data;
}

std::vector<ReferenceCase> referenceCases()
{
    static const char *const kLevel = "LMQH";
    static const char *const kMode[] = {"numeric", "alphanumeric", "byte"};
    std::vector<ReferenceCase> cases;
    // Every version and level in byte mode, filled to the last byte or nearly, all eight masks.
    for (int v = 1; v <= 40; ++v)
        for (int l = 0; l < 4; ++l) {
            const auto level = static_cast<qr::ErrorLevel>(l);
            // Successive levels take successive masks: version 4 gets 4 to 7, version 5 gets 5, 6,
            // 7 and 0.
            const int mask = (v + l) % 8;
            // Leaves zero, one or two bytes free: 1-L holds 17 bytes, and (1 + 0) % 3 leaves one,
            // so the data is 16 long.
            const int length = qr::characterCapacity(v, level, qr::CharClass::Byte) - (v + l) % 3;
            cases.push_back({"v" + std::to_string(v) + "-" + kLevel[l] + " byte mask " + std::to_string(mask), v,
                             level, mask, qr::CharClass::Byte, sampleData(qr::CharClass::Byte, length, v * 4 + l)});
        }
    // The other two modes python3-qrcode offers, at each count-indicator width and with all
    // three lengths of a last numeric group and both of a last alphanumeric one.
    for (int v : {1, 9, 10, 26, 27, 40})
        for (int m = 0; m < 2; ++m) {
            const auto mode = static_cast<qr::CharClass>(m);
            const auto level = static_cast<qr::ErrorLevel>(v % 4);
            const int length = qr::characterCapacity(v, level, mode) - v % 3;
            const int mask = (v + m) % 8;
            cases.push_back({"v" + std::to_string(v) + "-" + kLevel[v % 4] + " " + kMode[m] + " length "
                                 + std::to_string(length),
                             v, level, mask, mode, sampleData(mode, length, v + m)});
        }
    return cases;
}

TEST(ReferenceEncoder, fixedChoicesGiveTheSameMatrixAsPythonQrcode)
{
    const auto cases = referenceCases();
    QByteArray input;
    for (const auto &c : cases) {
        // Hex keeps spaces and newlines in the data from breaking the script's split into lines
        // and five fields.
        QByteArray hex = QByteArray(reinterpret_cast<const char *>(c.data.data()), static_cast<qsizetype>(c.data.size())).toHex();
        input += QByteArray::number(c.version) + ' ' + QByteArray::number(static_cast<int>(c.level)) + ' '
            + QByteArray::number(c.mask) + ' ' + QByteArray::number(static_cast<int>(c.mode)) + ' ' + hex + '\n';
    }
    // One interpreter handles the whole batch, so an exception in any one case, or a missing
    // qrcode module, fails the run for all.
    const auto output = qrtest::runPython(QString::fromLatin1(kReferenceScript), input);
    ASSERT_TRUE(output.has_value()) << "python3-qrcode did not run";
    // Trimming drops the blank line after the last matrix; those between matrices stay and divide
    // the blocks.
    const QList<QByteArray> blocks = output->trimmed().split('\n');
    qsizetype line = 0;
    qr::SymbolEncoder encoder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings take the mode before the mask, while the script's line has the mask first.
        const auto encoded = encoder.encode(c.data, {c.version, c.level, static_cast<int>(c.mode), c.mask});
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ(encoded->masktypeR, c.mask);
        const auto ours = qrtest::matrixRows(encoder.matrix());
        std::vector<std::string> theirs;
        // Collects rows up to the blank line, which is then stepped over. If the output ends
        // early, theirs stays short and the size check stops the test.
        for (; line < blocks.size() && !blocks[line].isEmpty(); ++line)
            theirs.push_back(blocks[line].toStdString());
        ++line;
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t r = 0; r < ours.size(); ++r)
            ASSERT_EQ(ours[r], theirs[r]) << "row " << r;
    }
}

} // namespace

// The fixed facts of QR Code symbols: sizes, codeword counts, block structure, capacities.
#pragma once

#include <cstdint>
#include <span>

namespace qr {

inline constexpr int kMinVersion = 1;
inline constexpr int kMaxVersion = 40;
inline constexpr int kMaxModules = 177;          // version 40
inline constexpr int kMaxCodewords = 3706;       // version 40
inline constexpr int kMaxDataCodewords = 2956;   // version 40-L
inline constexpr int kMaxEcCodewords = 2430;     // version 40-H: 81 blocks of 30
inline constexpr int kMaxPieceBytes = 7089;      // the numeric capacity of 40-L

enum class ErrorLevel : int { L = 0, M = 1, Q = 2, H = 3 };

// Ordered from the most compact to the least; the automatic segmentation relies on the order.
enum class CharClass : int { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3 };

struct BlockGroup {
    int blocks = 0;
    int dataPerBlock = 0;
};

// One version and level: every block carries ecPerBlock error-correction codewords.
struct LevelLayout {
    int ecPerBlock = 0;
    BlockGroup first;
    BlockGroup second;     // blocks == 0 when the version has one block size only

    constexpr int blockCount() const { return first.blocks + second.blocks; }
    constexpr int dataCodewords() const
    {
        return first.blocks * first.dataPerBlock + second.blocks * second.dataPerBlock;
    }
    constexpr int ecCodewords() const { return blockCount() * ecPerBlock; }
};

constexpr bool validVersion(int version) { return version >= kMinVersion && version <= kMaxVersion; }

constexpr int modulesPerSide(int version) { return 17 + 4 * version; }

int totalCodewords(int version);
int remainderBits(int version);
std::span<const uint8_t> alignmentCentres(int version);
const LevelLayout &levelLayout(int version, ErrorLevel level);
int dataCodewords(int version, ErrorLevel level);

// Length of the character count indicator of a class at a version.
int countIndicatorBits(int version, CharClass cls);

// Characters (Kanji: double-byte characters) one symbol holds in a single segment of the class.
int characterCapacity(int version, ErrorLevel level, CharClass cls);

} // namespace qr

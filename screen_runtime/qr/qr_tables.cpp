/*
 * Holds the numbers that fix each QR Code version and level, and checks them against each other at
 * compile time. dataModules counts the modules left for codewords by subtracting the fixed
 * patterns from the square, and the static assertions compare that count with the block table, so
 * an entry that breaks a sum stops the build. The table lookups index with version - 1 unchecked,
 * so callers must pass a version from 1 to 40. characterCapacity combines the tables with
 * segmentBits to find how many characters fit.
 */
#include "screen_runtime/qr/qr_tables.h"

#include "screen_runtime/qr/segment_cost.h"

#include <array>

namespace qr {

namespace {

// Per version, per level L, M, Q, H: error-correction codewords per block, then blocks and data
// codewords per block of the first group and of the second group.
struct Row {
    // Indexed by the numeric value of ErrorLevel, so the order has to follow that enum.
    LevelLayout levels[4];
};

// Leaving out the last two arguments gives an empty second group, which adds nothing to the sums
// in LevelLayout.
constexpr LevelLayout lay(int ec, int b1, int d1, int b2 = 0, int d2 = 0)
{
    return LevelLayout{ec, {b1, d1}, {b2, d2}};
}

// Entry v - 1 belongs to version v. Version 5 at level Q, for example, has 2 blocks of 15 and 2 of
// 16 data codewords, 62 in all, plus 4 * 18 = 72 for error correction, which makes 134.
constexpr std::array<Row, kMaxVersion> kLayouts = {{
    {{lay(7, 1, 19), lay(10, 1, 16), lay(13, 1, 13), lay(17, 1, 9)}},
    {{lay(10, 1, 34), lay(16, 1, 28), lay(22, 1, 22), lay(28, 1, 16)}},
    {{lay(15, 1, 55), lay(26, 1, 44), lay(18, 2, 17), lay(22, 2, 13)}},
    {{lay(20, 1, 80), lay(18, 2, 32), lay(26, 2, 24), lay(16, 4, 9)}},
    {{lay(26, 1, 108), lay(24, 2, 43), lay(18, 2, 15, 2, 16), lay(22, 2, 11, 2, 12)}},
    {{lay(18, 2, 68), lay(16, 4, 27), lay(24, 4, 19), lay(28, 4, 15)}},
    {{lay(20, 2, 78), lay(18, 4, 31), lay(18, 2, 14, 4, 15), lay(26, 4, 13, 1, 14)}},
    {{lay(24, 2, 97), lay(22, 2, 38, 2, 39), lay(22, 4, 18, 2, 19), lay(26, 4, 14, 2, 15)}},
    {{lay(30, 2, 116), lay(22, 3, 36, 2, 37), lay(20, 4, 16, 4, 17), lay(24, 4, 12, 4, 13)}},
    {{lay(18, 2, 68, 2, 69), lay(26, 4, 43, 1, 44), lay(24, 6, 19, 2, 20), lay(28, 6, 15, 2, 16)}},
    {{lay(20, 4, 81), lay(30, 1, 50, 4, 51), lay(28, 4, 22, 4, 23), lay(24, 3, 12, 8, 13)}},
    {{lay(24, 2, 92, 2, 93), lay(22, 6, 36, 2, 37), lay(26, 4, 20, 6, 21), lay(28, 7, 14, 4, 15)}},
    {{lay(26, 4, 107), lay(22, 8, 37, 1, 38), lay(24, 8, 20, 4, 21), lay(22, 12, 11, 4, 12)}},
    {{lay(30, 3, 115, 1, 116), lay(24, 4, 40, 5, 41), lay(20, 11, 16, 5, 17), lay(24, 11, 12, 5, 13)}},
    {{lay(22, 5, 87, 1, 88), lay(24, 5, 41, 5, 42), lay(30, 5, 24, 7, 25), lay(24, 11, 12, 7, 13)}},
    {{lay(24, 5, 98, 1, 99), lay(28, 7, 45, 3, 46), lay(24, 15, 19, 2, 20), lay(30, 3, 15, 13, 16)}},
    {{lay(28, 1, 107, 5, 108), lay(28, 10, 46, 1, 47), lay(28, 1, 22, 15, 23), lay(28, 2, 14, 17, 15)}},
    {{lay(30, 5, 120, 1, 121), lay(26, 9, 43, 4, 44), lay(28, 17, 22, 1, 23), lay(28, 2, 14, 19, 15)}},
    {{lay(28, 3, 113, 4, 114), lay(26, 3, 44, 11, 45), lay(26, 17, 21, 4, 22), lay(26, 9, 13, 16, 14)}},
    {{lay(28, 3, 107, 5, 108), lay(26, 3, 41, 13, 42), lay(30, 15, 24, 5, 25), lay(28, 15, 15, 10, 16)}},
    {{lay(28, 4, 116, 4, 117), lay(26, 17, 42), lay(28, 17, 22, 6, 23), lay(30, 19, 16, 6, 17)}},
    {{lay(28, 2, 111, 7, 112), lay(28, 17, 46), lay(30, 7, 24, 16, 25), lay(24, 34, 13)}},
    {{lay(30, 4, 121, 5, 122), lay(28, 4, 47, 14, 48), lay(30, 11, 24, 14, 25), lay(30, 16, 15, 14, 16)}},
    {{lay(30, 6, 117, 4, 118), lay(28, 6, 45, 14, 46), lay(30, 11, 24, 16, 25), lay(30, 30, 16, 2, 17)}},
    {{lay(26, 8, 106, 4, 107), lay(28, 8, 47, 13, 48), lay(30, 7, 24, 22, 25), lay(30, 22, 15, 13, 16)}},
    {{lay(28, 10, 114, 2, 115), lay(28, 19, 46, 4, 47), lay(28, 28, 22, 6, 23), lay(30, 33, 16, 4, 17)}},
    {{lay(30, 8, 122, 4, 123), lay(28, 22, 45, 3, 46), lay(30, 8, 23, 26, 24), lay(30, 12, 15, 28, 16)}},
    {{lay(30, 3, 117, 10, 118), lay(28, 3, 45, 23, 46), lay(30, 4, 24, 31, 25), lay(30, 11, 15, 31, 16)}},
    {{lay(30, 7, 116, 7, 117), lay(28, 21, 45, 7, 46), lay(30, 1, 23, 37, 24), lay(30, 19, 15, 26, 16)}},
    {{lay(30, 5, 115, 10, 116), lay(28, 19, 47, 10, 48), lay(30, 15, 24, 25, 25), lay(30, 23, 15, 25, 16)}},
    {{lay(30, 13, 115, 3, 116), lay(28, 2, 46, 29, 47), lay(30, 42, 24, 1, 25), lay(30, 23, 15, 28, 16)}},
    {{lay(30, 17, 115), lay(28, 10, 46, 23, 47), lay(30, 10, 24, 35, 25), lay(30, 19, 15, 35, 16)}},
    {{lay(30, 17, 115, 1, 116), lay(28, 14, 46, 21, 47), lay(30, 29, 24, 19, 25), lay(30, 11, 15, 46, 16)}},
    {{lay(30, 13, 115, 6, 116), lay(28, 14, 46, 23, 47), lay(30, 44, 24, 7, 25), lay(30, 59, 16, 1, 17)}},
    {{lay(30, 12, 121, 7, 122), lay(28, 12, 47, 26, 48), lay(30, 39, 24, 14, 25), lay(30, 22, 15, 41, 16)}},
    {{lay(30, 6, 121, 14, 122), lay(28, 6, 47, 34, 48), lay(30, 46, 24, 10, 25), lay(30, 2, 15, 64, 16)}},
    {{lay(30, 17, 122, 4, 123), lay(28, 29, 46, 14, 47), lay(30, 49, 24, 10, 25), lay(30, 24, 15, 46, 16)}},
    {{lay(30, 4, 122, 18, 123), lay(28, 13, 46, 32, 47), lay(30, 48, 24, 14, 25), lay(30, 42, 15, 32, 16)}},
    {{lay(30, 20, 117, 4, 118), lay(28, 40, 47, 7, 48), lay(30, 43, 24, 22, 25), lay(30, 10, 15, 67, 16)}},
    {{lay(30, 19, 118, 6, 119), lay(28, 18, 47, 31, 48), lay(30, 34, 24, 34, 25), lay(30, 20, 15, 61, 16)}},
}};

// Alignment pattern centre coordinates per version, used on both axes; 0 ends a list.
constexpr uint8_t kAlignment[kMaxVersion][8] = {
    {},
    {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34},
    {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50}, {6, 30, 54}, {6, 32, 58}, {6, 34, 62},
    {6, 26, 46, 66}, {6, 26, 48, 70}, {6, 26, 50, 74}, {6, 30, 54, 78}, {6, 30, 56, 82},
    {6, 30, 58, 86}, {6, 34, 62, 90},
    {6, 28, 50, 72, 94}, {6, 26, 50, 74, 98}, {6, 30, 54, 78, 102}, {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110}, {6, 30, 58, 86, 114}, {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122}, {6, 30, 54, 78, 102, 126}, {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134}, {6, 34, 60, 86, 112, 138}, {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150}, {6, 24, 50, 76, 102, 128, 154}, {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162}, {6, 26, 54, 82, 110, 138, 166}, {6, 30, 58, 86, 114, 142, 170},
};

// The longest lists have seven entries, so a zero ends every scan; version 1 has an empty list and
// yields 0.
constexpr int alignmentCount(int version)
{
    int n = 0;
    while (n < 8 && kAlignment[version - 1][n] != 0)
        ++n;
    return n;
}

// Modules left for codewords once every function pattern and information area is taken.
constexpr int dataModules(int version)
{
    // For version 7 the side is 45: 2025 - 192 - 58 - 31 = 1744, and taking off 140 for alignment
    // and 36 for the version copies leaves 1568 modules, exactly 196 codewords.
    const int side = modulesPerSide(version);
    int modules = side * side;
    modules -= 3 * 64;                      // finders with their separators
    modules -= 2 * (side - 16);             // timing patterns between the separators
    modules -= 31;                          // both format copies and the dark module
    // The a * a grid loses the three centres that fall on finders. Along row 6 and column 6, a - 2
    // patterns each cover 5 timing modules that were already subtracted, so these are given back.
    // With a = 3 that is 6 * 25 - 10 = 140.
    const int a = alignmentCount(version);
    if (a > 0)
        modules -= (a * a - 3) * 25 - 2 * (a - 2) * 5;   // patterns, less their overlap with timing
    if (version >= 7)
        modules -= 36;                      // both version copies
    return modules;
}

// Each row must use up its version's whole codewords exactly, and a second group, where there is
// one, must hold one data codeword more per block than the first.
constexpr bool layoutsAddUp()
{
    for (int v = kMinVersion; v <= kMaxVersion; ++v)
        for (const LevelLayout &level : kLayouts[v - 1].levels) {
            const int blocks = level.blockCount();
            if (level.dataCodewords() + blocks * level.ecPerBlock != dataModules(v) / 8)
                return false;
            if (level.second.blocks != 0 && level.second.dataPerBlock != level.first.dataPerBlock + 1)
                return false;
        }
    return true;
}

// Ties the module count to both ends of the range: version 1 has 441 - 192 - 10 - 31 = 208
// modules, which is 26 codewords.
static_assert(dataModules(1) / 8 == 26 && dataModules(40) / 8 == kMaxCodewords);
static_assert(layoutsAddUp(), "a block row does not add up to the version's codewords");
// Index 39 is version 40 and level index 0 is L: 19 * 118 + 6 * 119 = 2956.
static_assert(kLayouts[39].levels[0].dataCodewords() == kMaxDataCodewords);
static_assert(kLayouts[39].levels[3].ecCodewords() == kMaxEcCodewords);

// The columns follow the numeric order of CharClass. Versions within one row share the same header
// length, so a segment costs the same number of bits in each of them.
constexpr int kCountBits[3][4] = {
    {10, 9, 8, 8},      // versions 1 to 9
    {12, 11, 16, 10},   // versions 10 to 26
    {14, 13, 16, 12},   // versions 27 to 40
};

} // namespace

int totalCodewords(int version) { return dataModules(version) / 8; }

// Modules that do not fill a whole codeword: version 2 has 359, so 44 codewords and 7 bits over.
int remainderBits(int version) { return dataModules(version) % 8; }

// The span points into the constant table, so it stays valid for the whole run. For version 1 it
// is empty and placeAlignment draws nothing.
std::span<const uint8_t> alignmentCentres(int version)
{
    return {kAlignment[version - 1], static_cast<size_t>(alignmentCount(version))};
}

const LevelLayout &levelLayout(int version, ErrorLevel level)
{
    return kLayouts[version - 1].levels[static_cast<int>(level)];
}

int dataCodewords(int version, ErrorLevel level) { return levelLayout(version, level).dataCodewords(); }

int countIndicatorBits(int version, CharClass cls)
{
    const int range = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    return kCountBits[range][static_cast<int>(cls)];
}

// Counts up until one more character would not fit, which works because segmentBits never falls as
// the length grows. Version 1 at L has 19 * 8 = 152 bits; 41 digits cost 4 + 10 + 137 = 151 and 42
// cost 154, so the result is 41.
int characterCapacity(int version, ErrorLevel level, CharClass cls)
{
    const int bits = dataCodewords(version, level) * 8;
    const int unit = cls == CharClass::Kanji ? 2 : 1;   // Kanji costs are counted in bytes
    int chars = 0;
    while (segmentBits(cls, (chars + 1) * unit, version) <= bits)
        ++chars;
    return chars;
}

} // namespace qr

/*
 * Builds the module grid of one symbol in stages that share a ModuleMatrix, whose cells hold a
 * data bit, a colour bit and a function flag. placeFunctionPatterns clears the grid and flags the
 * fixed areas, placeCodewords puts data bits into the unflagged cells, and applyMask derives the
 * colours of those cells from them. The format and version writers fill areas that were only
 * reserved before, so they must run after placeFunctionPatterns, which would wipe their result.
 */
#include "screen_runtime/qr/module_matrix.h"

#include <algorithm>
#include <cstdlib>

namespace qr {

namespace {

void placeFinder(ModuleMatrix &m, int top, int left)
{
    // The 7x7 finder with its light separator: rings at distance 2 and 4 from the centre are light.
    for (int dr = -1; dr <= 7; ++dr)
        for (int dc = -1; dc <= 7; ++dc) {
            const int r = top + dr;
            const int c = left + dc;
            if (r < 0 || c < 0 || r >= m.size() || c >= m.size())
                continue;
            const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));
            m.setFunction(r, c, ring != 2 && ring != 4);
        }
}

void placeTiming(ModuleMatrix &m)
{
    // Runs only between the separators. As every version has an odd size, the line is dark at both
    // ends, 8 and size - 9.
    for (int i = 8; i < m.size() - 8; ++i) {
        m.setFunction(6, i, i % 2 == 0);
        m.setFunction(i, 6, i % 2 == 0);
    }
}

// The bottom-right corner has no finder and is not tested. At size 25 a centre at (6, 18) reaches
// column 20, past the limit of 17, and is dropped, while (18, 18) stays.
bool overlapsFinder(int size, int row, int col)
{
    // A finder with its separator covers 8x8 modules in its corner.
    const auto inCorner = [size](int lo, int hi, bool low) { return low ? lo <= 7 : hi >= size - 8; };
    const int top = row - 2, bottom = row + 2, left = col - 2, right = col + 2;
    return (inCorner(top, bottom, true) && inCorner(left, right, true))
        || (inCorner(top, bottom, true) && inCorner(left, right, false))
        || (inCorner(top, bottom, false) && inCorner(left, right, true));
}

void placeAlignment(ModuleMatrix &m, int version)
{
    const auto centres = alignmentCentres(version);
    for (uint8_t row : centres)
        for (uint8_t col : centres) {
            if (overlapsFinder(m.size(), row, col))
                continue;
            // Patterns centred on row or column 6 cover part of a timing line. Their centres have
            // even coordinates, so dark centre, light ring and dark border repeat the colours
            // already there.
            for (int dr = -2; dr <= 2; ++dr)
                for (int dc = -2; dc <= 2; ++dc)
                    m.setFunction(row + dr, col + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
        }
}

void reserveFormatAreas(ModuleMatrix &m)
{
    const int n = m.size();
    for (int i = 0; i <= 8; ++i) {
        // Modules (8, 6) and (6, 8) belong to the timing patterns and must stay dark.
        if (i != 6) {
            m.setFunction(8, i, false);
            m.setFunction(i, 8, false);
        }
    }
    for (int i = 0; i < 8; ++i) {
        m.setFunction(8, n - 1 - i, false);
        m.setFunction(n - 1 - i, 8, false);
    }
    m.setFunction(n - 8, 8, false);      // the dark module, written with the format information
}

void reserveVersionAreas(ModuleMatrix &m)
{
    const int n = m.size();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            m.setFunction(i, n - 11 + j, false);
            m.setFunction(n - 11 + j, i, false);
        }
}

} // namespace

void ModuleMatrix::reset(int size)
{
    // Cells are addressed with a fixed stride, so those outside the new square keep their old
    // contents. Zeroing the square matters because setDataBit can only add a bit.
    size_ = size;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            cell(r, c) = 0;
}

void placeFunctionPatterns(ModuleMatrix &matrix, int version)
{
    const int n = modulesPerSide(version);
    matrix.reset(n);
    placeFinder(matrix, 0, 0);
    placeFinder(matrix, 0, n - 7);
    placeFinder(matrix, n - 7, 0);
    placeTiming(matrix);
    placeAlignment(matrix, version);
    reserveFormatAreas(matrix);
    if (version >= 7)
        reserveVersionAreas(matrix);
}

void placeCodewords(ModuleMatrix &matrix, std::span<const uint8_t> codewords)
{
    const int n = matrix.size();
    const size_t totalBits = codewords.size() * 8;
    size_t bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;                   // the vertical timing pattern takes a column of its own
        // Halving absorbs the shift past column 6: for n = 21 the pair at 8 gives 6, upward, and
        // the pair at 5 gives 15 / 2 = 7, downward.
        const bool upward = ((n - 1 - right) / 2) % 2 == 0;
        for (int step = 0; step < n; ++step) {
            const int row = upward ? n - 1 - step : step;
            for (int col = right; col >= right - 1; --col) {
                if (matrix.isFunction(row, col))
                    continue;
                // Modules left over after the last codeword keep a zero data bit, yet applyMask
                // still colours them.
                if (bit < totalBits && ((codewords[bit / 8] >> (7 - bit % 8)) & 1))
                    matrix.setDataBit(row, col);
                ++bit;
            }
        }
    }
}

// The formulas must match those repeated in applyMask. For a mask outside 0 to 7 this returns
// false, while applyMask leaves the matrix untouched.
bool maskCondition(int mask, int i, int j)
{
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default: return false;
    }
}

namespace {

template <typename Condition>
void applyCondition(ModuleMatrix &matrix, Condition condition)
{
    const int n = matrix.size();
    for (int r = 0; r < n; ++r) {
        uint8_t *row = matrix.rowData(r);
        for (int c = 0; c < n; ++c) {
            if (row[c] & ModuleMatrix::kFunctionBit)
                continue;
            // The outer != acts as an exclusive or. The old colour plays no part, so one mask can
            // be applied straight over another.
            const bool isDark = ((row[c] & ModuleMatrix::kDataBit) != 0) != condition(r, c);
            row[c] = static_cast<uint8_t>((row[c] & ~ModuleMatrix::kDarkBit) | (isDark ? ModuleMatrix::kDarkBit : 0));
        }
    }
}

} // namespace

// One loop per mask, so that the condition is not chosen again for every module.
void applyMask(ModuleMatrix &matrix, int mask)
{
    switch (mask) {
    case 0: applyCondition(matrix, [](int i, int j) { return (i + j) % 2 == 0; }); break;
    case 1: applyCondition(matrix, [](int i, int) { return i % 2 == 0; }); break;
    case 2: applyCondition(matrix, [](int, int j) { return j % 3 == 0; }); break;
    case 3: applyCondition(matrix, [](int i, int j) { return (i + j) % 3 == 0; }); break;
    case 4: applyCondition(matrix, [](int i, int j) { return (i / 2 + j / 3) % 2 == 0; }); break;
    case 5: applyCondition(matrix, [](int i, int j) { return (i * j) % 2 + (i * j) % 3 == 0; }); break;
    case 6: applyCondition(matrix, [](int i, int j) { return ((i * j) % 2 + (i * j) % 3) % 2 == 0; }); break;
    case 7: applyCondition(matrix, [](int i, int j) { return ((i + j) % 2 + (i * j) % 3) % 2 == 0; }); break;
    default: break;
    }
}

uint32_t formatBits(ErrorLevel level, int mask)
{
    // Flipping the lowest bit turns L, M, Q, H from 0, 1, 2, 3 into 1, 0, 3, 2, the level codes of
    // the format information.
    const uint32_t data = (static_cast<uint32_t>(static_cast<int>(level) ^ 1) << 3) | static_cast<uint32_t>(mask);
    uint32_t rem = data << 10;
    // Polynomial division that leaves a 10-bit remainder. M with mask 5 gives data 5 and remainder
    // 0x0DC, joined to 0x14DC, and the final exclusive or makes it 0x40CE.
    for (int i = 14; i >= 10; --i)
        if (rem & (1u << i))
            rem ^= 0x537u << (i - 10);
    return ((data << 10) | rem) ^ 0x5412u;
}

uint32_t versionBits(int version)
{
    const auto data = static_cast<uint32_t>(version);
    // The same division with 12 check bits and no final exclusive or: version 7 gives 0x7C94.
    uint32_t rem = data << 12;
    for (int i = 17; i >= 12; --i)
        if (rem & (1u << i))
            rem ^= 0x1F25u << (i - 12);
    return (data << 12) | rem;
}

void writeFormatInformation(ModuleMatrix &matrix, ErrorLevel level, int mask)
{
    const int n = matrix.size();
    const uint32_t bits = formatBits(level, mask);
    const auto bitAt = [bits](int i) { return ((bits >> i) & 1u) != 0; };
    // First copy around the top-left finder: bits 0..7 down column 8 past the timing row, bits
    // 8..14 leftwards along row 8.
    for (int i = 0; i <= 5; ++i)
        matrix.setFunction(i, 8, bitAt(i));
    // Bits 6 to 8 turn the corner, stepping over row 6 and column 6, where the timing patterns
    // run.
    matrix.setFunction(7, 8, bitAt(6));
    matrix.setFunction(8, 8, bitAt(7));
    matrix.setFunction(8, 7, bitAt(8));
    for (int i = 9; i < 15; ++i)
        matrix.setFunction(8, 14 - i, bitAt(i));
    // Second copy: bits 0..7 along row 8 from the right edge, bits 8..14 up to the bottom edge.
    for (int i = 0; i < 8; ++i)
        matrix.setFunction(8, n - 1 - i, bitAt(i));
    for (int i = 8; i < 15; ++i)
        matrix.setFunction(n - 15 + i, 8, bitAt(i));
    matrix.setFunction(n - 8, 8, true);
}

void writeVersionInformation(ModuleMatrix &matrix, int version)
{
    if (version < 7)
        return;
    const int n = matrix.size();
    const uint32_t bits = versionBits(version);
    for (int i = 0; i < 18; ++i) {
        const bool isDark = ((bits >> i) & 1u) != 0;
        // Bit 0 lands at (0, n - 11) and bit 17 at (5, n - 9); the other copy swaps row and
        // column.
        const int a = n - 11 + i % 3;
        const int b = i / 3;
        matrix.setFunction(b, a, isDark);
        matrix.setFunction(a, b, isDark);
    }
}

} // namespace qr

// The module matrix of one symbol, its function patterns, codeword placement and masks.
#pragma once

#include "screen_runtime/qr/qr_tables.h"

#include <array>
#include <cstdint>
#include <span>

namespace qr {

class ModuleMatrix {
public:
    static constexpr uint8_t kDataBit = 1;       // the codeword bit placed here
    static constexpr uint8_t kDarkBit = 2;       // the final colour, 1 = dark
    static constexpr uint8_t kFunctionBit = 4;   // finder, separator, timing, alignment, information

    // Clears the top-left size x size modules (1 .. kMaxModules) and uses only them from now on.
    void reset(int size);
    int size() const { return size_; }

    bool dark(int row, int col) const { return cell(row, col) & kDarkBit; }
    bool isFunction(int row, int col) const { return cell(row, col) & kFunctionBit; }
    bool dataBit(int row, int col) const { return cell(row, col) & kDataBit; }

    void setFunction(int row, int col, bool isDark) { cell(row, col) = kFunctionBit | (isDark ? kDarkBit : 0); }
    void setDark(int row, int col, bool isDark)
    {
        uint8_t &c = cell(row, col);
        c = static_cast<uint8_t>(isDark ? (c | kDarkBit) : (c & ~kDarkBit));
    }
    void setDataBit(int row, int col) { cell(row, col) |= kDataBit; }

    // Raw access for the scans that score masks: module (r, c) is rowData(r)[c], and the next
    // row of a column lies kStride cells further on.
    static constexpr int kStride = kMaxModules;
    const uint8_t *rowData(int row) const { return &cells_[static_cast<size_t>(row * kStride)]; }
    uint8_t *rowData(int row) { return &cells_[static_cast<size_t>(row * kStride)]; }

private:
    uint8_t &cell(int row, int col) { return cells_[static_cast<size_t>(row * kMaxModules + col)]; }
    uint8_t cell(int row, int col) const { return cells_[static_cast<size_t>(row * kMaxModules + col)]; }

    int size_ = 0;
    std::array<uint8_t, kMaxModules * kMaxModules> cells_{};
};

// Clears the matrix for the version, places finders with separators, timing and alignment
// patterns, and reserves the format and version areas (light while the masks are scored).
void placeFunctionPatterns(ModuleMatrix &matrix, int version);

// The final codeword sequence, most significant bit first, in the two-module zigzag.
void placeCodewords(ModuleMatrix &matrix, std::span<const uint8_t> codewords);

bool maskCondition(int mask, int row, int col);

// Sets every non-function module's colour to its data bit, inverted where the mask's condition
// holds.
void applyMask(ModuleMatrix &matrix, int mask);

// Both copies of the format information and the dark module; from version 7 the version codes.
void writeFormatInformation(ModuleMatrix &matrix, ErrorLevel level, int mask);
void writeVersionInformation(ModuleMatrix &matrix, int version);

// The 15-bit format code and the 18-bit version code as they are placed.
uint32_t formatBits(ErrorLevel level, int mask);
uint32_t versionBits(int version);

} // namespace qr

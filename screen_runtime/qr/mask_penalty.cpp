#include "screen_runtime/qr/mask_penalty.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace qr {

namespace {

// light, dark, light, dark, dark, dark, light, dark, light: the finder-like pattern with the
// light module (or the edge) before and after it, oldest bit highest.
constexpr unsigned kFinderLikeWindow = 0b010111010;
constexpr unsigned kWindowMask = 0x1FF;

// The state of one line (a row, or a column as the rows go by): the run of one colour so far
// and the last nine modules, those before the edge counting as light.
struct LineState {
    int run = 0;
    unsigned window = 0;

    void step(uint8_t dark, bool sameAsBefore, PenaltyParts &parts)
    {
        if (sameAsBefore) {
            ++run;
        } else {
            if (run >= 5)
                parts.runs += run - 2;
            run = 1;
        }
        window = ((window << 1) | dark) & kWindowMask;
        if (window == kFinderLikeWindow)
            parts.finderLike += 40;
    }
    // The module after the edge counts as light too.
    void end(PenaltyParts &parts) const
    {
        if (run >= 5)
            parts.runs += run - 2;
        if (((window << 1) & kWindowMask) == kFinderLikeWindow)
            parts.finderLike += 40;
    }
};

// Every rule in one pass over the rows: each row is scored as it is read, and each column keeps
// its state from row to row, so that no module is visited twice and no column is walked with a
// stride. colour(row, cell, column) gives 1 for a dark module.
template <typename Colour>
PenaltyParts scoreMatrix(const ModuleMatrix &m, Colour colour)
{
    const int n = m.size();
    PenaltyParts parts;
    std::array<LineState, kMaxModules> columns{};
    std::array<uint8_t, kMaxModules> above{};
    std::array<uint8_t, kMaxModules> here{};
    int darkCount = 0;
    for (int r = 0; r < n; ++r) {
        const uint8_t *cells = m.rowData(r);
        for (int c = 0; c < n; ++c)
            here[static_cast<size_t>(c)] = colour(r, cells[c], c);
        LineState row;
        for (int c = 0; c < n; ++c) {
            const auto k = static_cast<size_t>(c);
            const uint8_t dark = here[k];
            darkCount += dark;
            const bool sameLeft = c > 0 && dark == here[k - 1];
            row.step(dark, sameLeft, parts);
            columns[k].step(dark, r > 0 && dark == above[k], parts);
            if (r > 0 && sameLeft && dark == above[k] && dark == above[k - 1])
                parts.blocks += 3;
        }
        row.end(parts);
        std::swap(above, here);
    }
    for (int c = 0; c < n; ++c)
        columns[static_cast<size_t>(c)].end(parts);
    const int k = std::abs(darkCount * 100 / (n * n) - 50);
    parts.balance = k / 5 * 10;
    return parts;
}

uint8_t storedColour(int, uint8_t cell, int) { return (cell & ModuleMatrix::kDarkBit) != 0 ? 1 : 0; }

// The colour a mask would give, without writing it: function modules keep theirs.
template <typename Condition>
PenaltyParts scoreMasked(const ModuleMatrix &m, Condition condition)
{
    return scoreMatrix(m, [condition](int r, uint8_t cell, int c) -> uint8_t {
        if (cell & ModuleMatrix::kFunctionBit)
            return (cell & ModuleMatrix::kDarkBit) != 0 ? 1 : 0;
        return static_cast<uint8_t>(((cell & ModuleMatrix::kDataBit) != 0) != condition(r, c));
    });
}

} // namespace

PenaltyParts maskPenaltyParts(const ModuleMatrix &matrix) { return scoreMatrix(matrix, storedColour); }

int maskPenalty(const ModuleMatrix &matrix) { return maskPenaltyParts(matrix).total(); }

int maskedPenalty(const ModuleMatrix &matrix, int mask)
{
    switch (mask) {
    case 0: return scoreMasked(matrix, [](int i, int j) { return (i + j) % 2 == 0; }).total();
    case 1: return scoreMasked(matrix, [](int i, int) { return i % 2 == 0; }).total();
    case 2: return scoreMasked(matrix, [](int, int j) { return j % 3 == 0; }).total();
    case 3: return scoreMasked(matrix, [](int i, int j) { return (i + j) % 3 == 0; }).total();
    case 4: return scoreMasked(matrix, [](int i, int j) { return (i / 2 + j / 3) % 2 == 0; }).total();
    case 5: return scoreMasked(matrix, [](int i, int j) { return (i * j) % 2 + (i * j) % 3 == 0; }).total();
    case 6: return scoreMasked(matrix, [](int i, int j) { return ((i * j) % 2 + (i * j) % 3) % 2 == 0; }).total();
    case 7: return scoreMasked(matrix, [](int i, int j) { return ((i + j) % 2 + (i * j) % 3) % 2 == 0; }).total();
    default: return maskPenalty(matrix);
    }
}

} // namespace qr

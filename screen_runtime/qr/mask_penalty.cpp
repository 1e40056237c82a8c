#include "screen_runtime/qr/mask_penalty.h"

#include <cstdlib>

namespace qr {

namespace {

// light, dark, light, dark, dark, dark, light, dark, light: the finder-like pattern with the
// light module (or the edge) before and after it, oldest bit highest.
constexpr unsigned kFinderLikeWindow = 0b010111010;
constexpr unsigned kWindowMask = 0x1FF;

struct LineScore {
    int runs = 0;
    int finderLike = 0;
};

// One row or column: stride 1 walks a row, ModuleMatrix::kStride a column.
LineScore scoreLine(const uint8_t *first, int stride, int n)
{
    LineScore score;
    unsigned window = 0;          // the modules before the edge count as light
    int run = 0;
    bool previous = false;
    for (int i = 0; i < n; ++i) {
        const bool dark = (first[i * stride] & ModuleMatrix::kDarkBit) != 0;
        if (i > 0 && dark == previous) {
            ++run;
        } else {
            if (run >= 5)
                score.runs += run - 2;
            run = 1;
        }
        previous = dark;
        window = ((window << 1) | (dark ? 1u : 0u)) & kWindowMask;
        if (window == kFinderLikeWindow)
            score.finderLike += 40;
    }
    if (run >= 5)
        score.runs += run - 2;
    window = (window << 1) & kWindowMask;   // and so does the one after it
    if (window == kFinderLikeWindow)
        score.finderLike += 40;
    return score;
}

int blockPenalty(const ModuleMatrix &m)
{
    int score = 0;
    for (int r = 0; r + 1 < m.size(); ++r) {
        const uint8_t *top = m.rowData(r);
        const uint8_t *bottom = m.rowData(r + 1);
        for (int c = 0; c + 1 < m.size(); ++c) {
            const unsigned differs = (top[c] ^ top[c + 1]) | (top[c] ^ bottom[c]) | (top[c] ^ bottom[c + 1]);
            if ((differs & ModuleMatrix::kDarkBit) == 0)
                score += 3;
        }
    }
    return score;
}

int balancePenalty(const ModuleMatrix &m)
{
    const int n = m.size();
    int darkCount = 0;
    for (int r = 0; r < n; ++r) {
        const uint8_t *row = m.rowData(r);
        for (int c = 0; c < n; ++c)
            darkCount += (row[c] & ModuleMatrix::kDarkBit) != 0 ? 1 : 0;
    }
    const int k = std::abs(darkCount * 100 / (n * n) - 50);
    return k / 5 * 10;
}

} // namespace

PenaltyParts maskPenaltyParts(const ModuleMatrix &matrix)
{
    const int n = matrix.size();
    PenaltyParts parts;
    parts.blocks = blockPenalty(matrix);
    parts.balance = balancePenalty(matrix);
    for (int i = 0; i < n; ++i) {
        const LineScore row = scoreLine(matrix.rowData(i), 1, n);
        const LineScore column = scoreLine(matrix.rowData(0) + i, ModuleMatrix::kStride, n);
        parts.runs += row.runs + column.runs;
        parts.finderLike += row.finderLike + column.finderLike;
    }
    return parts;
}

int maskPenalty(const ModuleMatrix &matrix) { return maskPenaltyParts(matrix).total(); }

} // namespace qr

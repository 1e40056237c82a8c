#include "screen_runtime/qr/mask_penalty.h"

#include <cstdlib>

namespace qr {

namespace {

constexpr bool kFinderLike[7] = {true, false, true, true, true, false, true};

// One row (byRow) or one column of the matrix as a line of colours.
struct Line {
    const ModuleMatrix &m;
    int index;
    bool byRow;
    bool operator[](int i) const { return byRow ? m.dark(index, i) : m.dark(i, index); }
};

int runPenalty(const Line &line, int n)
{
    int score = 0;
    int run = 1;
    for (int i = 1; i <= n; ++i) {
        if (i < n && line[i] == line[i - 1]) {
            ++run;
            continue;
        }
        if (run >= 5)
            score += run - 2;
        run = 1;
    }
    return score;
}

int finderLikePenalty(const Line &line, int n)
{
    int score = 0;
    for (int start = 0; start + 7 <= n; ++start) {
        bool match = (start == 0 || !line[start - 1]) && (start + 7 == n || !line[start + 7]);
        for (int k = 0; match && k < 7; ++k)
            match = line[start + k] == kFinderLike[k];
        if (match)
            score += 40;
    }
    return score;
}

int blockPenalty(const ModuleMatrix &m)
{
    int score = 0;
    for (int r = 0; r + 1 < m.size(); ++r)
        for (int c = 0; c + 1 < m.size(); ++c) {
            const bool d = m.dark(r, c);
            if (m.dark(r, c + 1) == d && m.dark(r + 1, c) == d && m.dark(r + 1, c + 1) == d)
                score += 3;
        }
    return score;
}

int balancePenalty(const ModuleMatrix &m)
{
    const int n = m.size();
    int darkCount = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            darkCount += m.dark(r, c) ? 1 : 0;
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
    for (int i = 0; i < n; ++i)
        for (bool byRow : {true, false}) {
            const Line line{matrix, i, byRow};
            parts.runs += runPenalty(line, n);
            parts.finderLike += finderLikePenalty(line, n);
        }
    return parts;
}

int maskPenalty(const ModuleMatrix &matrix) { return maskPenaltyParts(matrix).total(); }

} // namespace qr

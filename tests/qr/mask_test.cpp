// The penalty rules and the automatic choice of mask.

#include "screen_runtime/qr/mask_penalty.h"
#include "screen_runtime/qr/symbol_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A square matrix from rows of '#' (dark) and '.' (light).
qr::ModuleMatrix fromRows(const std::vector<std::string> &rows)
{
    qr::ModuleMatrix m;
    // The number of rows sets the side, so each row must have that many characters.
    m.reset(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            m.setDark(static_cast<int>(r), static_cast<int>(c), rows[r][c] == '#');
    return m;
}

struct PenaltyCase {
    const char *name;
    std::vector<std::string> rows;
    qr::PenaltyParts expected;
};

TEST(MaskPenalty, eachRuleScoresAsWritten)
{
    // A run of n modules, five or more, scores n - 2; each 2 by 2 square of one colour scores 3,
    // overlapping ones included. The all-light 5 by 5 matrix thus has 4 * 4 = 16 squares. In the
    // third matrix 22 of 36 modules are dark, 61 %, which is 11 points from the middle: two whole
    // steps of five, 20.
    const PenaltyCase cases[] = {
        {"checkerboard scores nothing",
         {"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"}, {0, 0, 0, 0}},
        {"all light: 5 runs of 5 each way, 16 squares, 0 % dark",
         {".....", ".....", ".....", ".....", "....."}, {10 * 3, 16 * 3, 0, 100}},
        {"a run of six scores four, a run of four nothing; 61 % dark",
         {"######", ".#.#.#", "#.#.#.", ".####.", "#.#.#.", ".#.#.#"}, {4, 0, 0, 20}},
        {"finder-like row between the edges",
         {"#.###.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#"}, {0, 0, 40, 0}},
        {"finder-like row needs one light module each side, not four",
         {"#.#.#.#.#", ".#.#.#.#.", ".#.###.#.", ".#.#.#.#.", "#.#.#.#.#", ".#.#.#.#.", "#.#.#.#.#",
          ".#.#.#.#.", "#.#.#.#.#"},
         {0, 0, 40, 0}},
        {"a dark module right after spoils it",
         {"#.#.#.#.#", ".#.#.#.#.", ".#.###.##", ".#.#.#.#.", "#.#.#.#.#", ".#.#.#.#.", "#.#.#.#.#",
          ".#.#.#.#.", "#.#.#.#.#"},
         {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const auto parts = qr::maskPenaltyParts(fromRows(c.rows));
        EXPECT_EQ(parts.runs, c.expected.runs) << c.name;
        EXPECT_EQ(parts.blocks, c.expected.blocks) << c.name;
        EXPECT_EQ(parts.finderLike, c.expected.finderLike) << c.name;
        EXPECT_EQ(parts.balance, c.expected.balance) << c.name;
    }
}

TEST(MaskPenalty, balanceCountsWholeFivePercentSteps)
{
    // The distance from 50 % is divided by five and rounded down, then multiplied by ten: 46 gives
    // 4 / 5 = 0, 44 gives 6 / 5 = 1 step, 39 gives 11 / 5 = 2.
    const std::pair<int, int> cases[] = {{50, 0}, {46, 0}, {45, 10}, {55, 10}, {44, 10}, {39, 20}, {0, 100}};
    for (const auto &[darkCount, score] : cases) {
        qr::ModuleMatrix m;
        m.reset(10);
        for (int i = 0; i < darkCount; ++i)
            m.setDark(i / 10, i % 10, true);
        // Only the balance is compared, as filling the matrix row by row also creates runs and
        // squares that score.
        EXPECT_EQ(qr::maskPenaltyParts(m).balance, score) << darkCount << " dark of 100";
    }
}

// The format and version areas and the dark module, light as they are while the masks are scored.
void blankInformation(qr::ModuleMatrix &m, int version)
{
    const int n = m.size();
    // Index 6 is left out because the timing patterns cross row 8 and column 8 there, and they do
    // count in the score.
    for (int i = 0; i <= 8; ++i)
        if (i != 6) {
            m.setDark(8, i, false);
            m.setDark(i, 8, false);
        }
    // Runs to 8 for both arms; in column 8 the last step, n - 8, is the dark module.
    for (int i = 1; i <= 8; ++i) {
        m.setDark(8, n - i, false);
        m.setDark(n - i, 8, false);
    }
    // From version 7 on there are two version areas, 6 by 3 modules and its mirror image, next to
    // the finders at columns and rows n - 11 to n - 9.
    if (version >= 7)
        for (int i = 0; i < 6; ++i)
            for (int j = n - 11; j < n - 8; ++j) {
                m.setDark(i, j, false);
                m.setDark(j, i, false);
            }
}

struct MaskCase {
    const char *name;
    std::string text;
    int version;
    int expectedMask;   // -1: only the rule is checked
};

TEST(MaskChoice, automaticMaskIsTheFirstWithTheLowestScore)
{
    // The side is 4 * version + 17, so the rows grow from 21 modules in version 1 to 77, 133 and
    // 177 in the last three cases.
    const MaskCase cases[] = {
        {"masks 0 and 1 tie, 0 wins", "TIE 41", 1, 0},
        {"masks 2 and 4 tie, 2 wins", "TIE 116", 1, 2},
        {"masks 2 and 7 tie, 2 wins", "TIE 237", 1, 2},
        {"a version with version information", "VERSION SEVEN HAS TWO VERSION AREAS 0123456789", 7, -1},
        {"a larger symbol", std::string(300, 'z'), 15, -1},
        {"rows wider than two machine words", std::string(1000, 'q'), 29, -1},
        {"the widest symbol", std::string(2900, 'w'), 40, -1},
    };
    qr::SymbolEncoder encoder;
    for (const auto &c : cases) {
        const std::vector<uint8_t> data(c.text.begin(), c.text.end());
        int best = 0;
        int bestScore = 0;
        for (int mask = 0; mask < 8; ++mask) {
            ASSERT_TRUE(encoder.encode(data, {c.version, qr::ErrorLevel::L, -1, mask}).has_value()) << c.name;
            // A copy, because the areas are blanked for scoring and the encoder's own matrix
            // should stay as it was.
            qr::ModuleMatrix m = encoder.matrix();
            blankInformation(m, c.version);
            const int score = qr::maskPenalty(m);
            // Strictly less, so the lowest mask number keeps a tie, as the encoder must do it.
            if (mask == 0 || score < bestScore) {
                best = mask;
                bestScore = score;
            }
        }
        const auto chosen = encoder.encode(data, {c.version, qr::ErrorLevel::L, -1, -1});
        ASSERT_TRUE(chosen.has_value()) << c.name;
        // Compares the choice with the scores worked out above, which also covers the cases that
        // have no fixed mask number.
        EXPECT_EQ(chosen->masktypeR, best) << c.name;
        if (c.expectedMask >= 0) {
            EXPECT_EQ(chosen->masktypeR, c.expectedMask) << c.name;
        }
    }
}

} // namespace

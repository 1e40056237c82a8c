// The score by which the automatic mask choice compares the eight masks; lower is better.
#pragma once

#include "screen_runtime/qr/module_matrix.h"

#include <array>

namespace qr {

// Sum of: runs of five or more modules of one colour in a row or column (length - 2 each);
// 2x2 squares of one colour (3 each, overlapping squares counted); dark-light-dark-dark-dark-
// light-dark with a light module or the edge directly before and after (40 each, rows and
// columns); and 10 for every full 5 percent the dark share lies away from one half.
int maskPenalty(const ModuleMatrix &matrix);

// The scores of the matrix as applyMask would leave it for each of the eight masks, computed
// without changing the matrix.
std::array<int, 8> maskPenalties(const ModuleMatrix &matrix);

struct PenaltyParts {
    int runs = 0;
    int blocks = 0;
    int finderLike = 0;
    int balance = 0;

    int total() const { return runs + blocks + finderLike + balance; }
};

PenaltyParts maskPenaltyParts(const ModuleMatrix &matrix);

} // namespace qr

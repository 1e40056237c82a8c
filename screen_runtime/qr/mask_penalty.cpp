#include "screen_runtime/qr/mask_penalty.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qr {

namespace {

// The bits of a word counted in its own register: built for the baseline processor, std::popcount
// becomes a call into the compiler's library for every word, which cost the small symbols more
// than the scoring itself.
constexpr int bitCount(uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

static_assert(bitCount(0) == 0 && bitCount(~uint64_t{0}) == 64 && bitCount(0x8000000000000001u) == 2);

// One row of modules as bits, column c at bit c % 64 of word c / 64, so that each rule tests 64
// modules at a time. Bits past the row's end stay 0 (light), as the rules want the edge. A small
// symbol is scored in as few words as its row and the module past its edge take.
inline constexpr int kMaxWords = (kMaxModules + 1 + 63) / 64;

template <int kWords>
struct BitsOf {
    std::array<uint64_t, kWords> w{};
    using Bits = BitsOf;

    friend Bits operator&(const Bits &a, const Bits &b)
    {
        Bits r;
        for (int i = 0; i < kWords; ++i)
            r.w[i] = a.w[i] & b.w[i];
        return r;
    }
    friend Bits operator|(const Bits &a, const Bits &b)
    {
        Bits r;
        for (int i = 0; i < kWords; ++i)
            r.w[i] = a.w[i] | b.w[i];
        return r;
    }
    friend Bits operator^(const Bits &a, const Bits &b)
    {
        Bits r;
        for (int i = 0; i < kWords; ++i)
            r.w[i] = a.w[i] ^ b.w[i];
        return r;
    }
    // a & ~b
    friend Bits andNot(const Bits &a, const Bits &b)
    {
        Bits r;
        for (int i = 0; i < kWords; ++i)
            r.w[i] = a.w[i] & ~b.w[i];
        return r;
    }
    // Bit c becomes bit c - k: each module sees the one k columns to its left (light past the edge).
    Bits fromLeft(int k) const
    {
        Bits r;
        for (int i = kWords - 1; i >= 0; --i)
            r.w[i] = (w[i] << k) | (i > 0 ? w[i - 1] >> (64 - k) : 0);
        return r;
    }
    int count() const
    {
        int n = 0;
        for (const uint64_t word : w)
            n += bitCount(word);
        return n;
    }
    void set(int c) { w[static_cast<size_t>(c / 64)] |= uint64_t{1} << (c % 64); }
    // The first words of a wider row; the rest of it lies past this symbol's edge.
    template <int kWider>
    static Bits from(const BitsOf<kWider> &wide)
    {
        Bits b;
        std::copy_n(wide.w.begin(), kWords, b.w.begin());
        return b;
    }
};

template <class Bits>
Bits firstBits(int n)
{
    Bits b;
    for (int c = 0; c < n; ++c)
        b.set(c);
    return b;
}

// The finder-like window ending at each bit: light, dark, light, dark, dark, dark, light, dark,
// light, from eight columns to the left up to the bit itself.
template <class Bits>
Bits finderLikeEnds(const Bits &x)
{
    const Bits dark = x.fromLeft(7) & x.fromLeft(5) & x.fromLeft(4) & x.fromLeft(3) & x.fromLeft(1);
    const Bits light = x.fromLeft(8) | x.fromLeft(6) | x.fromLeft(2) | x;
    return andNot(dark, light);
}

// Runs of five or more: a bit of fourSame marks a module equal to the four before it, so a run
// of length L >= 5 holds L - 4 of them and one start; its L - 2 is their count plus two per start.
template <class Bits>
int runScore(const Bits &fourSame, const Bits &fourSameBefore)
{
    return fourSame.count() + 2 * andNot(fourSame, fourSameBefore).count();
}

// Every rule over the rows as they come, each column keeping its state from row to row, so the
// matrix is read once per score and no column is walked with a stride.
template <class Bits>
class Scorer {
public:
    explicit Scorer(int n)
        : inside_(firstBits<Bits>(n)), insideFrom1_(andNot(inside_, firstBits<Bits>(1))), throughEdge_(firstBits<Bits>(n + 1)),
          n_(n)
    {
    }

    void row(const Bits &x)
    {
        dark_ += x.count();
        const Bits sameLeft = andNot(insideFrom1_, x ^ x.fromLeft(1));
        const Bits four = sameLeft & sameLeft.fromLeft(1) & sameLeft.fromLeft(2) & sameLeft.fromLeft(3);
        parts_.runs += runScore(four, four.fromLeft(1));
        parts_.finderLike += 40 * (finderLikeEnds(x) & throughEdge_).count();

        const Bits &above = recent_[static_cast<size_t>((rows_ + 8) % 9)];
        const Bits sameAbove = rows_ > 0 ? andNot(inside_, x ^ above) : Bits{};
        parts_.blocks += 3 * (sameAbove & sameAbove.fromLeft(1) & sameLeft).count();
        const Bits columnFour = sameAbove & sameAbove1_ & sameAbove2_ & sameAbove3_;
        parts_.runs += runScore(columnFour, columnFourBefore_);
        columnFourBefore_ = columnFour;
        sameAbove3_ = sameAbove2_;
        sameAbove2_ = sameAbove1_;
        sameAbove1_ = sameAbove;
        columnFinder(x);
        recent_[static_cast<size_t>(rows_ % 9)] = x;
        ++rows_;
    }

    PenaltyParts finish()
    {
        columnFinder(Bits{});   // the light row past the bottom edge
        const int k = std::abs(dark_ * 100 / (n_ * n_) - 50);
        parts_.balance = k / 5 * 10;
        return parts_;
    }

private:
    // The column windows ending at this row; rows above the top edge are light.
    void columnFinder(const Bits &x)
    {
        auto back = [this](int k) -> const Bits & {
            static const Bits light;
            return rows_ >= k ? recent_[static_cast<size_t>((rows_ - k) % 9)] : light;
        };
        const Bits dark = back(7) & back(5) & back(4) & back(3) & back(1);
        const Bits light = back(8) | back(6) | back(2) | x;
        parts_.finderLike += 40 * andNot(dark & inside_, light).count();
    }

    Bits inside_;
    Bits insideFrom1_;
    Bits throughEdge_;
    int n_;
    int rows_ = 0;
    int dark_ = 0;
    std::array<Bits, 9> recent_{};
    Bits sameAbove1_, sameAbove2_, sameAbove3_, columnFourBefore_;
    PenaltyParts parts_;
};

// Mask patterns repeat every 12 rows (periods 2, 3, 4 and 6) across the widest matrix.
using WideBits = BitsOf<kMaxWords>;
using MaskRows = std::array<std::array<WideBits, 12>, 8>;

const MaskRows &maskRows()
{
    static const MaskRows rows = [] {
        MaskRows table{};
        for (int mask = 0; mask < 8; ++mask)
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < kMaxModules; ++c)
                    if (maskCondition(mask, r, c))
                        table[static_cast<size_t>(mask)][static_cast<size_t>(r)].set(c);
        return table;
    }();
    return rows;
}

template <class Bits>
struct RowPlanes {
    Bits function;   // function modules
    Bits dark;       // their colour
    Bits data;       // the data bit elsewhere
};

template <class Bits>
PenaltyParts scoreMatrix(const ModuleMatrix &matrix)
{
    const int n = matrix.size();
    Scorer<Bits> scorer(n);
    for (int r = 0; r < n; ++r) {
        const uint8_t *cells = matrix.rowData(r);
        Bits x;
        for (int c = 0; c < n; ++c)
            if (cells[c] & ModuleMatrix::kDarkBit)
                x.set(c);
        scorer.row(x);
    }
    return scorer.finish();
}

template <class Bits>
std::array<int, 8> scoreMasks(const ModuleMatrix &matrix)
{
    const int n = matrix.size();
    std::array<RowPlanes<Bits>, kMaxModules> planes{};
    for (int r = 0; r < n; ++r) {
        const uint8_t *cells = matrix.rowData(r);
        RowPlanes<Bits> &p = planes[static_cast<size_t>(r)];
        for (int c = 0; c < n; ++c) {
            if (cells[c] & ModuleMatrix::kFunctionBit) {
                p.function.set(c);
                if (cells[c] & ModuleMatrix::kDarkBit)
                    p.dark.set(c);
            } else if (cells[c] & ModuleMatrix::kDataBit) {
                p.data.set(c);
            }
        }
    }
    const Bits inside = firstBits<Bits>(n);
    std::array<int, 8> scores{};
    for (int mask = 0; mask < 8; ++mask) {
        std::array<Bits, 12> pattern;
        for (size_t r = 0; r < pattern.size(); ++r)
            pattern[r] = Bits::from(maskRows()[static_cast<size_t>(mask)][r]);
        Scorer<Bits> scorer(n);
        for (int r = 0; r < n; ++r) {
            const RowPlanes<Bits> &p = planes[static_cast<size_t>(r)];
            const Bits masked = (p.data ^ pattern[static_cast<size_t>(r % 12)]) & inside;
            scorer.row(p.dark | andNot(masked, p.function));
        }
        scores[static_cast<size_t>(mask)] = scorer.finish().total();
    }
    return scores;
}

// The fewest words that hold a row of n modules and the light one past its edge.
int wordsFor(int n) { return (n + 1 + 63) / 64; }

} // namespace

PenaltyParts maskPenaltyParts(const ModuleMatrix &matrix)
{
    switch (wordsFor(matrix.size())) {
    case 1: return scoreMatrix<BitsOf<1>>(matrix);
    case 2: return scoreMatrix<BitsOf<2>>(matrix);
    default: return scoreMatrix<WideBits>(matrix);
    }
}

int maskPenalty(const ModuleMatrix &matrix) { return maskPenaltyParts(matrix).total(); }

std::array<int, 8> maskPenalties(const ModuleMatrix &matrix)
{
    switch (wordsFor(matrix.size())) {
    case 1: return scoreMasks<BitsOf<1>>(matrix);
    case 2: return scoreMasks<BitsOf<2>>(matrix);
    default: return scoreMasks<WideBits>(matrix);
    }
}

} // namespace qr

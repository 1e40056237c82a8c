/*
 * Splits bytes into segments of one character class each, in two ways. AutoSegmenter::next is
 * greedy: each call returns one segment starting at position_, moves position_ to its end, and
 * decides by bit cost whether a neighbouring run is merged. cheapestSegments instead fills a cost
 * table over the whole piece and traces the cheapest stream back from the end. Both price segments
 * for one version, since the count field's length depends on it.
 */
#include "screen_runtime/qr/segmenter.h"

#include "screen_runtime/qr/segment_cost.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qr {

// The values 0 to 44 make 45 * 45 = 2025 possible pairs, which fit the 11 bits that dataBits
// charges for two characters. Other bytes, lower-case letters among them, give -1.
int alphanumericValue(uint8_t b)
{
    if (isDigit(b))
        return b - '0';
    if (b >= 'A' && b <= 'Z')
        return b - 'A' + 10;
    switch (b) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
    }
}

// The most compact class is tested first, so a digit is Numeric although it is alphanumeric too. A
// lead byte at the very end has no partner and falls to Byte. pos must lie inside data.
CharClass classAt(std::span<const uint8_t> data, size_t pos, AutoKanji kanji)
{
    const uint8_t b = data[pos];
    if (isDigit(b))
        return CharClass::Numeric;
    if (alphanumericValue(b) >= 0)
        return CharClass::Alphanumeric;
    if (kanji == AutoKanji::ShiftJisPairs && pos + 1 < data.size() && isKanjiPair(b, data[pos + 1]))
        return CharClass::Kanji;
    return CharClass::Byte;
}

size_t AutoSegmenter::runEnd(size_t pos, CharClass cls) const
{
    const size_t step = cls == CharClass::Kanji ? 2 : 1;
    while (pos < piece_.size() && at(pos) == cls)
        pos += step;
    return pos;
}

int AutoSegmenter::bits(CharClass cls, size_t n) const
{
    return segmentBits(cls, static_cast<int>(n), version_);
}

Segment AutoSegmenter::next()
{
    const size_t start = position_;
    const CharClass k = at(start);
    size_t end = start;
    CharClass chosen = k;
    for (;;) {
        end = runEnd(end, k);
        if (end >= piece_.size() || k == CharClass::Kanji || at(end) == CharClass::Kanji)
            break;
        const CharClass n = at(end);
        const size_t runAfter = runEnd(end, n);
        const size_t r = end - start;
        const size_t s = runAfter - end;
        // Class k can also hold the more compact run, so it may be absorbed; splitting pays for a
        // second header if k resumes. In versions 1 to 9, five digits between byte runs cost 14 +
        // 17 + 12 = 43 bits against 40 and are merged, while six cost 46 against 48 and are split
        // off.
        if (n < k) {
            int split = bits(k, r) + bits(n, s);
            if (runAfter < piece_.size() && at(runAfter) == k)
                split += bits(k, 0);
            if (split < bits(k, r + s))
                break;
            end = runAfter;             // merged: go on extending the segment of class k
            continue;
        }
        // The next run needs a wider class, so merging means recoding the segment in that class.
        // In versions 1 to 9, three digits before bytes cost 24 bits either way and join them;
        // four cost 28 against 32 and stay apart.
        if (bits(k, r) + bits(n, s) >= bits(n, r + s)) {
            chosen = n;
            end = runAfter;
        }
        break;
    }
    position_ = end;
    return Segment{chosen, static_cast<int>(start), static_cast<int>(end - start)};
}

std::vector<Segment> cheapestSegments(std::span<const uint8_t> piece, int version, AutoKanji kanji)
{
    // One pass keeps, for every byte position and class, the cheapest stream that ends there
    // inside a segment of that class. Costs count sixths of a bit, so that digits (10 bits for 3)
    // and letters (11 bits for 2) add up exactly; a segment's cost is rounded up to whole bits
    // where the next one begins, which is what its last short group costs.
    constexpr int kClasses = 4;
    constexpr std::array<int, kClasses> kSixthsPerCharacter = {20, 33, 48, 78};
    constexpr int kNone = std::numeric_limits<int>::max() / 2;
    constexpr int8_t kStart = -1;
    // Two digits cost 40 sixths, rounded up to 42, the 7 bits that dataBits gives.
    const auto roundedUp = [](int sixths) { return (sixths + 5) / 6 * 6; };
    std::array<int, kClasses> headerSixths{};
    for (int c = 0; c < kClasses; ++c)
        headerSixths[static_cast<size_t>(c)] = 6 * (kModeIndicatorBits + countIndicatorBits(version, static_cast<CharClass>(c)));

    const size_t n = piece.size();
    std::vector<std::array<int, kClasses>> cost(n + 1);
    std::vector<std::array<int8_t, kClasses>> before(n + 1);   // the class the step came from
    for (auto &c : cost)
        c.fill(kNone);
    for (size_t i = 0; i < n; ++i) {
        int cheapestEnd = i == 0 ? 0 : kNone;
        int8_t cheapestClass = kStart;
        for (int c = 0; i > 0 && c < kClasses; ++c) {
            const int ended = cost[i][static_cast<size_t>(c)];
            if (ended < kNone && roundedUp(ended) < cheapestEnd) {
                cheapestEnd = roundedUp(ended);
                cheapestClass = static_cast<int8_t>(c);
            }
        }
        if (cheapestEnd >= kNone)
            continue;   // the second byte of a Kanji pair: no segment ends inside it
        const CharClass here = classAt(piece, i, kanji);
        for (int c = 0; c < kClasses; ++c) {
            const auto cls = static_cast<CharClass>(c);
            // Byte accepts every byte, so some stream always reaches the end.
            const bool takes = cls == CharClass::Byte || (cls == CharClass::Kanji ? here == CharClass::Kanji
                                                          : cls == CharClass::Alphanumeric ? alphanumericValue(piece[i]) >= 0
                                                                                           : isDigit(piece[i]));
            if (!takes)
                continue;
            const size_t next = i + (cls == CharClass::Kanji ? 2 : 1);
            const auto k = static_cast<size_t>(c);
            const int carried = cost[i][k] < kNone ? cost[i][k] + kSixthsPerCharacter[k] : kNone;
            // Continuing a class is cheaper than starting it afresh, so before differs from the
            // class exactly where a segment begins.
            const int begun = cheapestEnd + headerSixths[k] + kSixthsPerCharacter[k];
            const int best = std::min(carried, begun);
            if (best < cost[next][k]) {
                cost[next][k] = best;
                before[next][k] = carried <= begun ? static_cast<int8_t>(c) : cheapestClass;
            }
        }
    }

    std::vector<Segment> segments;
    if (n == 0)
        return segments;
    int cls = 0;
    for (int c = 1; c < kClasses; ++c)
        if (roundedUp(cost[n][static_cast<size_t>(c)]) < roundedUp(cost[n][static_cast<size_t>(cls)]))
            cls = c;
    size_t end = n;
    size_t position = n;
    // Each change of class closes a segment, found last to first. The first segment's origin is
    // kStart, but position is 0 by then, so the loop ends before that value is used as an index.
    while (position > 0) {
        const int8_t from = before[position][static_cast<size_t>(cls)];
        position -= cls == static_cast<int>(CharClass::Kanji) ? 2 : 1;
        if (from != cls) {
            segments.push_back(Segment{static_cast<CharClass>(cls), static_cast<int>(position), static_cast<int>(end - position)});
            end = position;
            cls = from;
        }
    }
    std::ranges::reverse(segments);
    return segments;
}

} // namespace qr

#include "screen_runtime/qr/segmenter.h"

#include "screen_runtime/qr/segment_cost.h"

namespace qr {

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
        if (n < k) {
            int split = bits(k, r) + bits(n, s);
            if (runAfter < piece_.size() && at(runAfter) == k)
                split += bits(k, 0);
            if (split < bits(k, r + s))
                break;
            end = runAfter;             // merged: go on extending the segment of class k
            continue;
        }
        if (bits(k, r) + bits(n, s) >= bits(n, r + s)) {
            chosen = n;
            end = runAfter;
        }
        break;
    }
    position_ = end;
    return Segment{chosen, static_cast<int>(start), static_cast<int>(end - start)};
}

} // namespace qr

/*
 * Divides the data into contiguous pieces, one per symbol, described by ascending offsets.
 * splitCode derives the offsets from the wished count, moving boundaries off double-byte
 * characters, and then settles the real count and mode. checkSplit tests a layout from the plain
 * fields to the offsets and reports the first field that fails, computing the parity only after
 * all tests have passed.
 */
#include "screen_runtime/qr/code_split.h"

#include <algorithm>

namespace qr {

namespace {

constexpr bool isCodePageLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool isCodePageTrail(uint8_t b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Walks the data character by character; asked about positions that never go backwards.
class CharacterWalk {
public:
    explicit CharacterWalk(std::span<const uint8_t> data) : data_(data) {}

    // Only a walk from the start can tell lead from trail, because their byte ranges overlap. The
    // position must lie inside the data and must not be lower than in the previous call, since the
    // walk cannot go back.
    bool isSecondByte(size_t pos)
    {
        while (next_ <= pos) {
            start_ = next_;
            const bool pair = isCodePageLead(data_[start_]) && start_ + 1 < data_.size()
                && isCodePageTrail(data_[start_ + 1]);
            next_ = start_ + (pair ? 2 : 1);
        }
        // start_ is now the first byte of the character that covers pos, so any other position is
        // its second byte.
        return start_ != pos;
    }

private:
    std::span<const uint8_t> data_;
    size_t start_ = 0;
    size_t next_ = 0;
};

int pieceLength(int len, int count)
{
    int p = len / count;
    // Rounds up only if the last piece still gets something. For 10 bytes in 4 pieces, 3 * 3 = 9
    // leaves 1, so p is 3; for 5 bytes in 4 pieces, 2 * 3 = 6 is too much, so p stays 1 and the
    // last piece takes 2.
    if (p * count < len && (p + 1) * (count - 1) < len)
        ++p;
    return p;
}

std::expected<void, SplitError> fail(std::string what, int value)
{
    return std::unexpected(SplitError{std::move(what), value});
}

std::string offsetName(int k) { return "Offset[" + std::to_string(k) + "]"; }

std::expected<void, SplitError> checkWithData(const SplitLayout &l)
{
    const auto mode = l.qrMode();
    if (l.len < l.count || (mode == TQRMode::qrSingle && l.count != 1)
        || (mode == TQRMode::qrConnect && (l.count < 2 || l.count > kMaxConnectSymbols))
        || (mode == TQRMode::qrPlus && (l.count < 2 || l.count > kMaxSymbols)))
        return fail("Count", l.count);
    // The size must be tested before offsets[count] is read below.
    if (static_cast<int>(l.offsets.size()) != l.count + 1)
        return fail(offsetName(l.count), l.count);
    if (l.offsets[0] != 0)
        return fail(offsetName(0), l.offsets[0]);
    if (l.offsets[static_cast<size_t>(l.count)] != l.len)
        return fail(offsetName(l.count), l.offsets[static_cast<size_t>(l.count)]);
    // Strictly rising offsets guarantee that no symbol is empty.
    for (int k = 1; k <= l.count; ++k)
        if (l.offsets[static_cast<size_t>(k)] <= l.offsets[static_cast<size_t>(k - 1)])
            return fail(offsetName(k), l.offsets[static_cast<size_t>(k)]);
    return {};
}

std::expected<void, SplitError> checkWithoutData(const SplitLayout &l)
{
    if (l.count != 1)
        return fail("Count", l.count);
    if (l.qrMode() != TQRMode::qrSingle)
        return fail("Mode", l.mode);
    if (l.offsets.size() < 2)
        return fail(offsetName(1), 0);
    if (l.offsets[0] != 0)
        return fail(offsetName(0), l.offsets[0]);
    if (l.offsets[1] != 0)
        return fail(offsetName(1), l.offsets[1]);
    return {};
}

} // namespace

void splitCode(std::span<const uint8_t> data, SplitLayout &layout)
{
    const int len = static_cast<int>(data.size());
    // Empty data still gives one piece, with offsets 0 and 0, which is the form checkWithoutData
    // accepts.
    const int count = std::clamp(std::min(layout.count, len), 1, kMaxSymbols);
    const int p = pieceLength(len, count);
    CharacterWalk walk(data);
    std::vector<int> offsets{0};
    while (static_cast<int>(offsets.size()) < count) {
        int boundary = offsets.back() + p;
        if (boundary >= len)
            break;
        // Stepping back hands the whole character to the next piece. If that would leave this
        // piece empty, the boundary steps forward instead, and the loop ends when nothing remains
        // behind it. A single two-byte character wished as two pieces thus ends up as one.
        if (walk.isSecondByte(static_cast<size_t>(boundary))) {
            if (boundary - 1 > offsets.back())
                --boundary;
            else if (++boundary >= len)
                break;
        }
        offsets.push_back(boundary);
    }
    offsets.push_back(len);
    layout.len = len;
    // The count is taken from the offsets because the loop may stop early; the mode below must
    // follow this count and not the wish.
    layout.count = static_cast<int>(offsets.size()) - 1;
    layout.offsets = std::move(offsets);
    if (layout.count == 1)
        layout.mode = static_cast<int>(TQRMode::qrSingle);
    else if (layout.count > kMaxConnectSymbols)
        layout.mode = static_cast<int>(TQRMode::qrPlus);
    else if (layout.qrMode() == TQRMode::qrSingle)
        layout.mode = static_cast<int>(TQRMode::qrConnect);
}

std::expected<void, SplitError> checkSplit(std::span<const uint8_t> data, SplitLayout &layout)
{
    if (layout.len < 0)
        return fail("Len", layout.len);
    if (layout.count < 1 || layout.count > kMaxSymbols)
        return fail("Count", layout.count);
    if (layout.mode < 0 || layout.mode > 2)
        return fail("Mode", layout.mode);
    if (layout.column < 1 || layout.column > kMaxSymbols)
        return fail("Column", layout.column);
    auto checked = layout.len > 0 ? checkWithData(layout) : checkWithoutData(layout);
    if (!checked)
        return checked;
    if (layout.qrMode() == TQRMode::qrConnect && layout.len / layout.count <= 7089) {
        uint8_t parity = 0;
        // The parity covers the data of all symbols together, not one piece. The min keeps first()
        // within the data when the layout claims a greater length.
        for (uint8_t b : data.first(std::min(data.size(), static_cast<size_t>(layout.len))))
            parity ^= b;
        layout.parity = parity;
    }
    return {};
}

} // namespace qr

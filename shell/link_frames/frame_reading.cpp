/*
 * Measures, cuts out and decodes frames for the parsers. wholeFrame asks a parser's length rule
 * how long the frame at the head of the stream is and yields it once all its bytes are there.
 * decodeBlock turns a block frame into values or a drop, judged against the limits that wordBounds
 * or bitBounds picks out; it must get a whole frame, as WordReader asserts when the words run out.
 */
#include "shell/link_frames/frame_reading.h"

#include "shell/link_frames/frame_words.h"

#include <algorithm>

namespace link_frames {

std::string_view describe(DropReason reason)
{
    switch (reason) {
    case DropReason::BadCheck: return "check word does not match";
    case DropReason::UnknownCode: return "unknown code word";
    case DropReason::TooManyValues: return "more block values than the receive buffer takes";
    case DropReason::AreaOutside: return "area outside the register images";
    case DropReason::AddressOutside: return "address and count run past the register image";
    case DropReason::PayloadTooLong: return "payload larger than the receive buffer";
    }
    return "frame dropped";
}

namespace detail {

namespace {

constexpr size_t kBlockHead = 8; // code, area, count, first address

} // namespace

size_t blockLength(std::span<const uint8_t> available)
{
    if (available.size() < kBlockHead)
        return kBlockHead;
    // The last 2 bytes are the check word: a count of 3 gives 8 + 6 + 2 = 16.
    return kBlockHead + 2 * size_t{wordAt(available, 4)} + 2;
}

std::expected<DecodedBlock, DroppedFrame> decodeBlock(std::span<const uint8_t> frame, uint64_t offset,
                                                      const AreaBounds &bounds)
{
    WordReader in(frame);
    const uint16_t frameCode = in.word();
    DecodedBlock block;
    block.area = in.word();
    const uint16_t count = in.word();
    block.first = in.word();
    block.values.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
        block.values.push_back(in.word());
    const bool checkOk = in.checkMatches();

    DroppedFrame drop{offset, 0, frameCode, DropReason::BadCheck, BlockHead{block.area, count, block.first}};
    if (!checkOk)
        return std::unexpected(drop);
    // The first rule broken names the drop. A block may end exactly at areaSize: with 65101 words,
    // address 65100 takes one value, while two are AddressOutside.
    if (count > bounds.maxValues)
        drop.reason = DropReason::TooManyValues;
    else if (block.area >= bounds.areas)
        drop.reason = DropReason::AreaOutside;
    else if (uint32_t{block.first} + count > bounds.areaSize)
        drop.reason = DropReason::AddressOutside;
    else
        return block;
    return std::unexpected(drop);
}

std::optional<WholeFrame> wholeFrame(std::span<const uint8_t> available, size_t &needed, FrameLength frameLength)
{
    // The code word must be there before frameLength can be asked.
    if (available.size() < std::max<size_t>(needed, 2))
        return std::nullopt;
    const uint16_t frameCode = wordAt(available, 0);
    const size_t length = frameLength(frameCode, available);
    if (available.size() < length) {
        // This may be the head's length only; once that much is in, the next call measures again
        // and gets the full length.
        needed = length;
        return std::nullopt;
    }
    needed = 0;
    return WholeFrame{frameCode, available.first(length)};
}

AreaBounds wordBounds(const ReceiveLimits &limits)
{
    return {limits.wordAreas, limits.wordsPerArea, limits.maxBlockValues};
}

AreaBounds bitBounds(const ReceiveLimits &limits)
{
    return {limits.bitAreas, limits.bitsPerArea, limits.maxBlockValues};
}

} // namespace detail

} // namespace link_frames

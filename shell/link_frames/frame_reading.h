// Reading rules both parsers share: finding a whole frame, the register and bit blocks, and how a
// frame is dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "shell/link_frames/frame_parser.h"

namespace link_frames::detail {

// The bytes a frame needs, learnt from what has arrived: the head's length while the head is
// incomplete, the whole frame's once the head tells it.
size_t blockLength(std::span<const uint8_t> available);

struct AreaBounds {
    uint16_t areas = 0;
    uint32_t areaSize = 0;
    uint32_t maxValues = 0;
};

struct DecodedBlock {
    uint16_t area = 0;
    uint16_t first = 0;
    std::vector<uint16_t> values;
};

// A whole block frame (blockLength bytes) that starts at offset in the stream. The check is
// judged first: a block that fails it says nothing trustworthy about its bounds.
std::expected<DecodedBlock, DroppedFrame> decodeBlock(std::span<const uint8_t> frame, uint64_t offset,
                                                      const AreaBounds &bounds);

AreaBounds wordBounds(const ReceiveLimits &limits);
AreaBounds bitBounds(const ReceiveLimits &limits);

// The register or bit block frame as its message, or as its drop.
template <class Item>
Item registerBlock(std::span<const uint8_t> frame, uint64_t offset, const ReceiveLimits &limits)
{
    auto block = decodeBlock(frame, offset, wordBounds(limits));
    if (!block)
        return block.error();
    return MsgRegisterBlock{block->area, block->first, std::move(block->values)};
}

template <class Item>
Item bitBlock(std::span<const uint8_t> frame, uint64_t offset, const ReceiveLimits &limits)
{
    auto block = decodeBlock(frame, offset, bitBounds(limits));
    if (!block)
        return block.error();
    return MsgBitBlock{block->area, block->first, std::move(block->values)};
}

// A parser's table of frame lengths: what the frame with that code needs, learnt from what has
// arrived of it.
using FrameLength = size_t (*)(uint16_t frameCode, std::span<const uint8_t> available);

struct WholeFrame {
    uint16_t code = 0;
    std::span<const uint8_t> bytes;
};

// The frame at the head of what is available, once all of it has arrived. needed keeps the length
// a head has announced until then, so a long frame fed in small pieces is not measured again
// with every piece.
std::optional<WholeFrame> wholeFrame(std::span<const uint8_t> available, size_t &needed, FrameLength frameLength);

// The parser fills in the length, which it alone knows.
inline DroppedFrame dropped(uint64_t offset, uint16_t code, DropReason reason)
{
    return DroppedFrame{offset, 0, code, reason, std::nullopt};
}

// Hands a decoded frame on; a drop gets its length, and an unknown code word joins the run.
template <class Item>
void deliver(std::vector<Item> &out, Item item, size_t length, UnknownRun &unknownRun)
{
    if (auto *drop = std::get_if<DroppedFrame>(&item)) {
        drop->length = length;
        if (unknownRun.extend(*drop))
            return;
    }
    unknownRun.endInto(out);
    out.push_back(std::move(item));
}

} // namespace link_frames::detail

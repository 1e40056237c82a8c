#include "shell/link_client/image_blocks.h"

#include "shell/registers/system_registers.h"

#include <algorithm>
#include <vector>

namespace link_client {

namespace {

using registers::kFreeReceiveBlock;
using registers::kFreeReceiveBlockWords;
using registers::kFreeReceiveQueue;
using registers::kFreeReceiveQueueSize;
using registers::kInternalArea;

// Word 20000 counts the words of the received block, itself included; words 20001 .. on are its
// data. The count is taken only as far as the block's registers reach, so a count word of 65535
// reads no further than word 20119. The queue is a ring of 256 words from 25001 with its write
// position in word 25000.
void appendToFreeReceiveQueue(registers::WordImage::BlockAccess &access)
{
    const int count = std::min<int>(access.read(kInternalArea, kFreeReceiveBlock), kFreeReceiveBlockWords);
    int position = access.read(kInternalArea, kFreeReceiveQueue) & 0xFF;
    for (int i = 1; i < count; ++i) {
        access.write(kInternalArea, kFreeReceiveQueue + 1 + position, access.read(kInternalArea, kFreeReceiveBlock + i));
        position = (position + 1) % kFreeReceiveQueueSize;
    }
    access.write(kInternalArea, kFreeReceiveQueue, static_cast<uint16_t>(position));
}

} // namespace

std::optional<registers::ChangedCells> copyRegisterBlock(registers::WordImage &image,
                                                         const link_frames::MsgRegisterBlock &block)
{
    auto access = image.lockBlocks();
    if (!access.writeLinkBlock(block.area, block.address, block.values))
        return std::nullopt;
    if (block.area == kInternalArea && block.address == kFreeReceiveBlock)
        appendToFreeReceiveQueue(access);
    return access.changed();
}

std::optional<registers::ChangedCells> copyBitBlock(registers::BitImage &image, const link_frames::MsgBitBlock &block)
{
    std::vector<uint8_t> bits(block.values.size());
    std::ranges::transform(block.values, bits.begin(), [](uint16_t word) { return uint8_t{(word & 0xFF) != 0}; });
    auto access = image.lockBlocks();
    if (!access.writeLinkBlock(block.area, block.firstIndex, bits))
        return std::nullopt;
    return access.changed();
}

} // namespace link_client

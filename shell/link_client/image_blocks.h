// What the receiver does with a register or bit block that passed its check: the copy into the
// images under the image's one lock, and the free-protocol receive queue behind it.
#pragma once

#include "shell/link_frames/frames.h"
#include "shell/registers/register_images.h"

#include <optional>

namespace link_client {

// Copies the values into their word area from the address on, except where a write of this side
// holds a register until the link brings its value back (WordImage::holdBlock). A block at the free-protocol
// receive block of word area 1 then appends that block's data words to the receive queue.
// The cells whose value changed, queue included; nothing, and nothing changes, for a block
// outside the image.
std::optional<registers::ChangedCells> copyRegisterBlock(registers::WordImage &image,
                                                         const link_frames::MsgRegisterBlock &block);

// Bit i goes to first index + i as 1 when the low byte of its word is nonzero, else 0.
std::optional<registers::ChangedCells> copyBitBlock(registers::BitImage &image, const link_frames::MsgBitBlock &block);

} // namespace link_client

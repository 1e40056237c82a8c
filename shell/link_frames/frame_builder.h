// Builders for every link frame, in both directions: one encode per frame, bytes as they go on
// the wire. Frames whose length follows from their content refuse what a 16-bit count can't say.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "shell/link_frames/file_announcement.h"
#include "shell/link_frames/frames.h"

namespace link_frames {

using Bytes = std::vector<uint8_t>;

enum class BuildError : uint8_t {
    TooManyValues,   // more values or entries than the frame's count word can carry
    TextTooLong,     // a memo text longer than its 16-bit byte length
    BadFileName,     // a name the receiver would refuse (see checkFileName)
};

// Both directions.
std::expected<Bytes, BuildError> encode(const MsgRegisterBlock &frame);
std::expected<Bytes, BuildError> encode(const MsgBitBlock &frame);

// The bytes of a register or bit block frame of n values: 10 + 2n.
constexpr std::size_t blockFrameBytes(std::size_t values) { return 10 + 2 * values; }
// Writes the register (code 3) or bit (code 4) block frame {code, area, n, first, values, check}
// into `into`, which holds blockFrameBytes(values.size()) bytes at least, with no allocation:
// the broadcasts build one per block read. The values go as they are, 0 or 1 for bits.
void writeBlockFrame(uint16_t code, uint16_t area, uint16_t first, std::span<const uint16_t> values, std::span<uint8_t> into);

// Orvex to the link server.
Bytes encode(const MsgScreenReport &frame);
Bytes encode(const MsgSendMessageID &frame);
Bytes encode(const MsgTimePulse &frame);
std::expected<Bytes, BuildError> encode(const MsgMemoText &frame);
Bytes encode(const MsgExtendSettings &frame);
std::expected<Bytes, BuildError> encode(const MsgReadScheme &frame);
Bytes encode(const MsgProjectHeader &frame);
Bytes encode(const MsgStartTransfer &frame);
Bytes encode(const MsgChunkRequest &frame);
Bytes encode(const MsgRemoteReady &frame);

// The link server to Orvex. A file transfer is the code word and the announcement line; the
// file's bytes go out raw, chunk by chunk, as the receiver asks for them.
std::expected<Bytes, BuildError> encode(const MsgFileTransfer &frame);
Bytes encode(const MsgTransferDone &frame);
Bytes encode(const MsgSwitchScreen &frame);
Bytes encode(const MsgPortOpenFailed &frame);
Bytes encode(const MsgWriteGivenUp &frame);

// The header frame from the whole 128-byte project header and the two port box indexes.
MsgProjectHeader projectHeaderFrame(std::span<const uint8_t, 128> header, uint16_t link1Port,
                                    uint16_t link2Port);

} // namespace link_frames

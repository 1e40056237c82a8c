// Incremental parsers for the link frames: bytes in as they arrive (one byte, two frames at once),
// frames and drop events out. No sockets here; a parser never looks past what it was fed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/link_frames/file_announcement.h"
#include "shell/link_frames/frames.h"
#include "shell/link_frames/stream_buffer.h"

namespace link_frames {

// What a receiver's images and buffers can take. A block that does not fit is consumed whole
// and dropped, so the frames after it still land.
struct ReceiveLimits {
    uint16_t wordAreas = 16;
    uint32_t wordsPerArea = 65101;
    uint16_t bitAreas = 16;
    uint32_t bitsPerArea = 15001;
    uint32_t maxBlockValues = 2000;
    // Memo text bytes and read scheme entry bytes.
    uint32_t maxPayloadBytes = 10004;
};

// Orvex: 16 x 65101 words, 16 x 15001 bits, a receive buffer of 2000 values.
inline constexpr ReceiveLimits kOrvexLimits{16, 65101, 16, 15001, 2000, 10004};
// Merlo_Server: 10001 bits per area, 127 values per write, 10004 payload bytes.
inline constexpr ReceiveLimits kServerLimits{16, 65101, 16, 10001, 127, 10004};

enum class DropReason : uint8_t {
    BadCheck,        // the check word, or the repeated code word, does not match
    UnknownCode,     // each word was tried as a code and skipped alone; a run is one event
    TooManyValues,   // more block values than the receiver's buffer takes
    AreaOutside,     // a block's area is not one of the images' areas
    AddressOutside,  // a block's first address plus count runs past its area
    PayloadTooLong,  // a memo text or read scheme larger than the receive buffer
};

std::string_view describe(DropReason reason);

// The head of a dropped register or bit block, for the log.
struct BlockHead {
    uint16_t area = 0;
    uint16_t count = 0;
    uint16_t address = 0;
    bool operator==(const BlockHead &) const = default;
};

// A frame the parser consumed and threw away: length bytes from offset, counted from the start of
// the stream. Consecutive unknown code words come as one event with the first one's code, once a
// known code word ends the run.
struct DroppedFrame {
    uint64_t offset = 0;
    uint64_t length = 0;
    uint16_t code = 0;
    DropReason reason = DropReason::BadCheck;
    std::optional<BlockHead> block;
    bool operator==(const DroppedFrame &) const = default;
};

// An announcement that failed the name or size checks: no file is to be created and no chunk
// requested. line holds the announcement without its CR LF, at most kMaxAnnouncementLine + 1
// bytes of it.
struct RefusedFile {
    uint64_t offset = 0;
    AnnouncementError reason = AnnouncementError::NoBar;
    std::string line;
    bool operator==(const RefusedFile &) const = default;
};

// Bytes of the file being received, at offset within the file.
struct FileData {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const FileData &) const = default;
};

// The announced size has arrived (at once for an empty file).
struct FileComplete {
    uint64_t size = 0;
    bool operator==(const FileComplete &) const = default;
};

using FromServer = std::variant<MsgRegisterBlock, MsgBitBlock, MsgFileTransfer, FileData, FileComplete,
                                MsgTransferDone, MsgSwitchScreen, MsgPortOpenFailed, MsgWriteGivenUp, DroppedFrame,
                                RefusedFile>;

using FromClient = std::variant<MsgScreenReport, MsgSendMessageID, MsgTimePulse, MsgRegisterBlock,
                                MsgBitBlock, MsgMemoText, MsgExtendSettings, MsgReadScheme,
                                MsgProjectHeader, MsgStartTransfer, MsgChunkRequest, DroppedFrame>;

namespace detail {

// Gathers consecutive unknown code words into one event.
class UnknownRun {
public:
    // True when the drop was an unknown code word and has joined the run.
    bool extend(const DroppedFrame &drop)
    {
        if (drop.reason != DropReason::UnknownCode)
            return false;
        if (run_)
            run_->length += drop.length;
        else
            run_ = drop;
        return true;
    }

    // The run so far, ended by a known code word, goes out before that word's frame.
    template <class Item>
    void endInto(std::vector<Item> &out)
    {
        if (run_)
            out.push_back(*run_);
        run_.reset();
    }

private:
    std::optional<DroppedFrame> run_;
};

} // namespace detail

// Orvex's side: the frames the link server sends. After an accepted announcement the next
// `size` bytes of the stream are the file, handed out as FileData as they arrive.
class FromServerParser {
public:
    explicit FromServerParser(ReceiveLimits limits = kOrvexLimits) : limits_(limits) {}

    std::vector<FromServer> feed(std::span<const uint8_t> bytes);

    bool receivingFile() const { return state_ == State::FileBody; }
    // The receiver gave up the file (it could not be written) and asks for no more chunks, so
    // what comes next is frames again.
    void endFile();

private:
    enum class State : uint8_t { Frame, Announcement, FileBody };

    bool step(std::vector<FromServer> &out);
    bool stepFrame(std::vector<FromServer> &out);
    bool stepAnnouncement(std::vector<FromServer> &out);
    bool stepFileBody(std::vector<FromServer> &out);
    void refuse(std::vector<FromServer> &out, AnnouncementError reason, std::string_view line);

    ReceiveLimits limits_;
    detail::StreamBuffer stream_;
    detail::UnknownRun unknownRun_;
    State state_ = State::Frame;
    size_t needed_ = 0;
    size_t lineScanned_ = 0;
    uint64_t announcementOffset_ = 0;
    uint64_t fileSize_ = 0;
    uint64_t fileReceived_ = 0;
};

// Merlo_Server's side: the frames a client sends.
class FromClientParser {
public:
    explicit FromClientParser(ReceiveLimits limits = kServerLimits) : limits_(limits) {}

    std::vector<FromClient> feed(std::span<const uint8_t> bytes);

private:
    bool stepFrame(std::vector<FromClient> &out);

    ReceiveLimits limits_;
    detail::StreamBuffer stream_;
    detail::UnknownRun unknownRun_;
    size_t needed_ = 0;
};

} // namespace link_frames

/*
 * Turns message structs into the bytes of link frames. Each encode starts with the code word, adds
 * the fields in a fixed order and, in the frames that carry one, a check word. The two block
 * frames go through encodeBlock to writeBlockFrame, which works out its own check and fills a
 * buffer its caller supplies; the others append to a WordWriter created with the frame's length in
 * bytes. The overloads that return expected refuse what a 16-bit count or the announcement line
 * can't hold.
 */
#include "shell/link_frames/frame_builder.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "shell/link_frames/frame_words.h"

namespace link_frames {

using detail::WordWriter;

namespace {

constexpr size_t kMaxCount = std::numeric_limits<uint16_t>::max();

// {code, area, n, first, n values, check}: the register and bit blocks share their layout.
std::expected<Bytes, BuildError> encodeBlock(uint16_t code, uint16_t area, uint16_t first,
                                             std::span<const uint16_t> values)
{
    // The count travels in one 16-bit word, so 65535 values is the most a frame can state.
    if (values.size() > kMaxCount)
        return std::unexpected(BuildError::TooManyValues);
    Bytes bytes(blockFrameBytes(values.size()));
    writeBlockFrame(code, area, first, values, bytes);
    return bytes;
}

// Two-word frames whose second word repeats the code.
Bytes repeatedCode(uint16_t code)
{
    WordWriter out(4);
    out.word(code);
    out.word(code);
    return out.take();
}

// {code, value, check}: with one value the check is value XOR code.
Bytes checkedValue(uint16_t code, uint16_t value)
{
    WordWriter out(6);
    out.word(code);
    out.word(value);
    out.check();
    return out.take();
}

void writeEntries(WordWriter &out, const std::vector<SchemeEntry> &entries)
{
    for (const SchemeEntry &entry : entries) {
        out.word(entry.kind);
        out.word(entry.area);
        out.word(entry.first);
        out.word(entry.count);
    }
}

} // namespace

// The caller provides the room and keeps the count within 16 bits; encodeBlock ensures both before
// calling.
void writeBlockFrame(uint16_t code, uint16_t area, uint16_t first, std::span<const uint16_t> values, std::span<uint8_t> into)
{
    assert(values.size() <= kMaxCount && into.size() >= blockFrameBytes(values.size()));
    const auto count = static_cast<uint16_t>(values.size());
    const uint16_t head[] = {code, area, count, first};
    // The check is the XOR of the four head words and every value, so XORing a whole frame, check
    // included, gives 0. Without values it covers the head alone.
    uint16_t check = code ^ area ^ count ^ first;
    for (const uint16_t value : values)
        check ^= value;
    // putWords returns the position after what it wrote, so head, values and check follow each
    // other without offsets.
    uint8_t *at = detail::putWords(into.data(), head);
    at = detail::putWords(at, values);
    detail::putWords(at, std::span<const uint16_t>(&check, 1));
}

std::expected<Bytes, BuildError> encode(const MsgRegisterBlock &frame)
{
    return encodeBlock(code::RegisterBlock, frame.area, frame.address, frame.values);
}

std::expected<Bytes, BuildError> encode(const MsgBitBlock &frame)
{
    return encodeBlock(code::BitBlock, frame.area, frame.firstIndex, frame.values);
}

Bytes encode(const MsgScreenReport &frame) { return checkedValue(code::ScreenReport, frame.screen); }

Bytes encode(const MsgSendMessageID &frame)
{
    WordWriter out(8);
    out.word(code::SendMessageID);
    out.word(frame.screen);
    out.word(frame.messageId);
    out.check();
    return out.take();
}

Bytes encode(const MsgTimePulse &frame)
{
    WordWriter out(10);
    out.word(code::TimePulse);
    out.word(frame.screenItem);
    out.word(frame.value1);
    out.word(frame.value2);
    out.check();
    return out.take();
}

std::expected<Bytes, BuildError> encode(const MsgMemoText &frame)
{
    if (frame.text.size() > kMaxCount)
        return std::unexpected(BuildError::TextTooLong);
    // Four words, 8 bytes, come before the text. The check is written ahead of the text and covers
    // only the words before it.
    WordWriter out(8 + frame.text.size());
    out.word(code::MemoText);
    out.word(frame.memo);
    out.word(static_cast<uint16_t>(frame.text.size()));
    out.check();
    out.raw(detail::asBytes(frame.text));
    return out.take();
}

Bytes encode(const MsgExtendSettings &frame)
{
    WordWriter out(320);
    out.word(code::ExtendSettings);
    // Bytes are paired low byte first: 0x34, 0x12 become 0x1234. The loop reads i + 1, so the
    // array's length must be even.
    for (size_t i = 0; i < frame.bytes.size(); i += 2)
        out.word(static_cast<uint16_t>(frame.bytes[i] | frame.bytes[i + 1] << 8));
    out.check();
    return out.take();
}

std::expected<Bytes, BuildError> encode(const MsgReadScheme &frame)
{
    // w1 and w2 count words, four per entry.
    if (frame.link1.size() > kMaxCount / 4 || frame.link2.size() > kMaxCount / 4)
        return std::unexpected(BuildError::TooManyValues);
    // Five fixed words make 10 bytes and each entry adds four words: with two entries and one, 10
    // + 8 * 3 = 34.
    WordWriter out(10 + 8 * (frame.link1.size() + frame.link2.size()));
    out.word(code::ReadScheme);
    out.word(0);
    // The limit above is 16383 entries, so this is at most 65532; 16384 would give 65536, which
    // the cast turns into 0.
    out.word(static_cast<uint16_t>(4 * frame.link1.size()));
    out.word(static_cast<uint16_t>(4 * frame.link2.size()));
    // The link1 entries must come first: their word count is what tells where those of link2
    // begin.
    writeEntries(out, frame.link1);
    writeEntries(out, frame.link2);
    out.check();
    return out.take();
}

Bytes encode(const MsgProjectHeader &frame)
{
    // The code word takes 2 bytes, the header 126, the two ports 4 and the check 2: 134.
    WordWriter out(134);
    out.word(code::ProjectHeader);
    for (size_t i = 0; i < frame.header.size(); i += 2)
        out.word(static_cast<uint16_t>(frame.header[i] | frame.header[i + 1] << 8));
    out.word(frame.link1Port);
    out.word(frame.link2Port);
    out.check();
    return out.take();
}

Bytes encode(const MsgStartTransfer &) { return repeatedCode(code::StartTransfer); }

Bytes encode(const MsgChunkRequest &frame)
{
    WordWriter out(4);
    out.word(code::ChunkRequest);
    out.word(frame.length);
    return out.take();
}

Bytes encode(const MsgRemoteReady &) { return repeatedCode(code::RemoteReady); }

std::expected<Bytes, BuildError> encode(const MsgFileTransfer &frame)
{
    // announcementLine fails only on the name, so a single error value is enough here.
    const auto line = announcementLine(frame.size, frame.name);
    if (!line)
        return std::unexpected(BuildError::BadFileName);
    // No check word follows the text. Size 5 and name "a.txt" give a 9-byte line with its CR LF,
    // so an 11-byte frame.
    WordWriter out(2 + line->size());
    out.word(code::FileTransfer);
    out.raw(detail::asBytes(*line));
    return out.take();
}

Bytes encode(const MsgTransferDone &) { return repeatedCode(code::TransferDone); }

Bytes encode(const MsgSwitchScreen &frame) { return checkedValue(code::SwitchScreen, frame.screen); }

Bytes encode(const MsgPortOpenFailed &frame) { return checkedValue(code::PortOpenFailed, frame.port); }

Bytes encode(const MsgWriteGivenUp &frame)
{
    WordWriter out(14);
    out.word(code::WriteGivenUp);
    out.word(frame.kind);
    out.word(frame.area);
    out.word(frame.address);
    out.word(frame.count);
    out.word(frame.outcome);
    out.check();
    return out.take();
}

// Keeps 126 of the 128 bytes; encode puts the code word in front, so every kept byte stays at its
// original offset in the frame.
MsgProjectHeader projectHeaderFrame(std::span<const uint8_t, 128> header, uint16_t link1Port,
                                    uint16_t link2Port)
{
    MsgProjectHeader frame;
    // Bytes 0..1 of the header give way to the code word.
    std::copy(header.begin() + 2, header.end(), frame.header.begin());
    frame.link1Port = link1Port;
    frame.link2Port = link2Port;
    return frame;
}

} // namespace link_frames

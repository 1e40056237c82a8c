// Merlo_Server's parser of what a client sends. A frame that fails its check is read whole and
// then dropped, with no reply.

#include "shell/link_frames/frame_parser.h"
#include "shell/link_frames/frame_reading.h"
#include "shell/link_frames/frame_words.h"

namespace link_frames {

using detail::dropped;
using detail::WordReader;
using detail::wordAt;

namespace {

// Four words open both the memo text and the read scheme. Until they are in, 8 is the answer, and
// wholeFrame measures again once it has them.
constexpr size_t kVariableHead = 8;

// {5, memo, L, check} and then L text bytes.
size_t memoLength(std::span<const uint8_t> available)
{
    if (available.size() < kVariableHead)
        return kVariableHead;
    // L counts bytes, so it is not doubled and may be odd; the next frame then starts in the
    // middle of what would be a word.
    return kVariableHead + size_t{wordAt(available, 4)};
}

// {20, 0, w1, w2, w1 + w2 entry words, check}
size_t schemeLength(std::span<const uint8_t> available)
{
    if (available.size() < kVariableHead)
        return kVariableHead;
    // w1 = 8 and w2 = 4 give 8 + 24 + 2 = 34 bytes.
    return kVariableHead + 2 * (size_t{wordAt(available, 4)} + size_t{wordAt(available, 6)}) + 2;
}

// Has to agree with decodeFrame and its decoders: a length shorter than what a decoder reads trips
// WordReader's assert, and a longer one swallows the start of the next frame. The fixed lengths
// include the code word, so a time pulse is code, three values and check, 10 bytes.
size_t frameLength(uint16_t frameCode, std::span<const uint8_t> available)
{
    switch (frameCode) {
    case code::ScreenReport: return 6;
    case code::SendMessageID: return 8;
    case code::TimePulse: return 10;
    case code::RegisterBlock:
    case code::BitBlock: return detail::blockLength(available);
    case code::MemoText: return memoLength(available);
    // Code 2, settings 316, check 2.
    case code::ExtendSettings: return 320;
    case code::ReadScheme: return schemeLength(available);
    // Code 2, header 126, two port words 4, check 2.
    case code::ProjectHeader: return 134;
    case code::StartTransfer:
    case code::ChunkRequest: return 4;
    default: return 2; // unknown codes, MsgRemoteReady among them: the code word alone
    }
}

FromClient screenReport(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    // Already known from the dispatch, but it has to pass through the reader, because the check
    // covers the code word too.
    in.word();
    const uint16_t screen = in.word();
    // With code 0 the check word equals the screen: {0, 7, 7} passes.
    if (!in.checkMatches())
        return dropped(offset, code::ScreenReport, DropReason::BadCheck);
    return MsgScreenReport{screen};
}

FromClient sendMessageId(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    in.word();
    MsgSendMessageID message;
    message.screen = in.word();
    message.messageId = in.word();
    // {1, 2, 5, 6} passes, since 1 ^ 2 ^ 5 = 6.
    if (!in.checkMatches())
        return dropped(offset, code::SendMessageID, DropReason::BadCheck);
    return message;
}

FromClient timePulse(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    in.word();
    MsgTimePulse pulse;
    pulse.screenItem = in.word();
    pulse.value1 = in.word();
    pulse.value2 = in.word();
    if (!in.checkMatches())
        return dropped(offset, code::TimePulse, DropReason::BadCheck);
    return pulse;
}

FromClient memoText(std::span<const uint8_t> frame, uint64_t offset, const ReceiveLimits &limits)
{
    WordReader in(frame);
    in.word();
    MsgMemoText memo;
    memo.memo = in.word();
    const uint16_t length = in.word();
    // Must come before the text is read: the check word sits between the head and the text, and
    // checkMatches takes whatever word is next. {5, 2, 3, 4} and three text bytes pass, since 5 ^
    // 2 ^ 3 = 4.
    const bool checkOk = in.checkMatches();
    const auto text = in.raw(length);
    if (!checkOk)
        return dropped(offset, code::MemoText, DropReason::BadCheck);
    if (length > limits.maxPayloadBytes)
        return dropped(offset, code::MemoText, DropReason::PayloadTooLong);
    // Copied out, because text only views the frame's bytes.
    memo.text.assign(text.begin(), text.end());
    return memo;
}

FromClient extendSettings(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    in.word();
    MsgExtendSettings settings;
    // Read word by word rather than with raw, which would leave these bytes out of the running
    // XOR. Splitting low byte first restores the order they had on the wire.
    for (size_t i = 0; i < settings.bytes.size(); i += 2) {
        const uint16_t word = in.word();
        settings.bytes[i] = static_cast<uint8_t>(word & 0xFF);
        settings.bytes[i + 1] = static_cast<uint8_t>(word >> 8);
    }
    if (!in.checkMatches())
        return dropped(offset, code::ExtendSettings, DropReason::BadCheck);
    return settings;
}

// words / 4 entries; words left over after the last whole entry belong to no entry.
std::vector<SchemeEntry> schemeEntries(WordReader &in, uint16_t words)
{
    // 10 words make two entries and leave two words over.
    std::vector<SchemeEntry> entries(words / 4);
    for (SchemeEntry &entry : entries) {
        entry.kind = in.word();
        entry.area = in.word();
        entry.first = in.word();
        entry.count = in.word();
    }
    // The leftovers still have to be read: the check covers them, and link 2's entries or the
    // check word come right after.
    for (uint16_t i = 0; i < words % 4; ++i)
        in.word();
    return entries;
}

FromClient readScheme(std::span<const uint8_t> frame, uint64_t offset, const ReceiveLimits &limits)
{
    WordReader in(frame);
    in.word();
    in.word(); // always 0, not looked at
    const uint16_t link1Words = in.word();
    const uint16_t link2Words = in.word();
    MsgReadScheme scheme;
    // Link 1's entries must be read first, as both lists come from the same reader in wire order.
    scheme.link1 = schemeEntries(in, link1Words);
    scheme.link2 = schemeEntries(in, link2Words);
    if (!in.checkMatches())
        return dropped(offset, code::ReadScheme, DropReason::BadCheck);
    // Both links share one limit: with 10004 bytes, 5002 entry words together still pass. Only the
    // entries count, not the head or the check.
    if (2 * (size_t{link1Words} + link2Words) > limits.maxPayloadBytes)
        return dropped(offset, code::ReadScheme, DropReason::PayloadTooLong);
    return scheme;
}

FromClient projectHeader(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    in.word();
    MsgProjectHeader header;
    // Index 0 here is byte 2 of the project header, as the frame leaves out the first two.
    for (size_t i = 0; i < header.header.size(); i += 2) {
        const uint16_t word = in.word();
        header.header[i] = static_cast<uint8_t>(word & 0xFF);
        header.header[i + 1] = static_cast<uint8_t>(word >> 8);
    }
    header.link1Port = in.word();
    header.link2Port = in.word();
    if (!in.checkMatches())
        return dropped(offset, code::ProjectHeader, DropReason::BadCheck);
    return header;
}

FromClient startTransfer(std::span<const uint8_t> frame, uint64_t offset)
{
    // No XOR here: the second word must repeat the code.
    if (wordAt(frame, 2) != code::StartTransfer)
        return dropped(offset, code::StartTransfer, DropReason::BadCheck);
    return MsgStartTransfer{};
}

// There is no check word to fail, so this frame is never dropped and the length goes on as it
// came.
FromClient chunkRequest(std::span<const uint8_t> frame) { return MsgChunkRequest{wordAt(frame, 2)}; }

FromClient decodeFrame(uint16_t frameCode, std::span<const uint8_t> frame, uint64_t offset,
                       const ReceiveLimits &limits)
{
    switch (frameCode) {
    case code::ScreenReport: return screenReport(frame, offset);
    case code::SendMessageID: return sendMessageId(frame, offset);
    case code::TimePulse: return timePulse(frame, offset);
    case code::RegisterBlock: return detail::registerBlock<FromClient>(frame, offset, limits);
    case code::BitBlock: return detail::bitBlock<FromClient>(frame, offset, limits);
    case code::MemoText: return memoText(frame, offset, limits);
    case code::ExtendSettings: return extendSettings(frame, offset);
    case code::ReadScheme: return readScheme(frame, offset, limits);
    case code::ProjectHeader: return projectHeader(frame, offset);
    case code::StartTransfer: return startTransfer(frame, offset);
    case code::ChunkRequest: return chunkRequest(frame);
    default: return dropped(offset, frameCode, DropReason::UnknownCode);
    }
}

} // namespace

// Takes out every frame that is complete and keeps an unfinished one, with its needed_ length, for
// the next call. The result can be empty even after whole words came in, since a run of unknown
// codes is held until a known code ends it.
std::vector<FromClient> FromClientParser::feed(std::span<const uint8_t> bytes)
{
    stream_.append(bytes);
    std::vector<FromClient> out;
    while (stepFrame(out)) {
    }
    return out;
}

bool FromClientParser::stepFrame(std::vector<FromClient> &out)
{
    const auto frame = detail::wholeFrame(stream_.available(), needed_, frameLength);
    if (!frame)
        return false;
    // The offset is read before consume, so it is the frame's first byte. An unknown code goes in
    // with length 2 and joins the run.
    detail::deliver(out, decodeFrame(frame->code, frame->bytes, stream_.offset(), limits_), frame->bytes.size(),
                    unknownRun_);
    // Only after decoding, because frame->bytes views the stream's own buffer; the decoded
    // messages hold copies.
    stream_.consume(frame->bytes.size());
    return true;
}

} // namespace link_frames

// Orvex's parser of what the link server sends: blocks, the project download and the two
// notices of a remote link server.
#include <algorithm>

#include "shell/link_frames/frame_parser.h"
#include "shell/link_frames/frame_reading.h"
#include "shell/link_frames/frame_words.h"

namespace link_frames {

using detail::dropped;
using detail::WordReader;
using detail::wordAt;

namespace {

// Gives the full size of a frame in bytes, code word included, so that stepFrame can wait until
// all of it has arrived. A block's size depends on its own content, hence the look at the
// available bytes; the others are fixed, as 14 for WriteGivenUp: seven words of two bytes. An
// unknown code takes only its own word, so the next two bytes are tried as a code again.
size_t frameLength(uint16_t frameCode, std::span<const uint8_t> available)
{
    switch (frameCode) {
    case code::RegisterBlock:
    case code::BitBlock: return detail::blockLength(available);
    case code::TransferDone: return 4;
    case code::SwitchScreen:
    case code::PortOpenFailed: return 6;
    case code::WriteGivenUp: return 14;
    default: return 2; // code 1 and unknown codes: the code word alone
    }
}

FromServer transferDone(std::span<const uint8_t> frame, uint64_t offset)
{
    // This frame has no value, so its check is the code itself: a good frame is the code word
    // twice.
    if (wordAt(frame, 2) != code::TransferDone)
        return dropped(offset, code::TransferDone, DropReason::BadCheck);
    return MsgTransferDone{};
}

// {code, value, value XOR code}
FromServer switchScreen(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    // The code is read and dropped, but the read must stay: it moves the reader on to the screen
    // number, and the check covers the code.
    in.word();
    const uint16_t screen = in.word();
    if (!in.checkMatches())
        return dropped(offset, code::SwitchScreen, DropReason::BadCheck);
    return MsgSwitchScreen{screen};
}

FromServer portOpenFailed(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    in.word();
    const uint16_t port = in.word();
    if (!in.checkMatches())
        return dropped(offset, code::PortOpenFailed, DropReason::BadCheck);
    return MsgPortOpenFailed{port};
}

// Seven words: the code, five values and the check. Each read takes the next word, so the order of
// these statements is the layout of the frame.
FromServer writeGivenUp(std::span<const uint8_t> frame, uint64_t offset)
{
    WordReader in(frame);
    in.word();
    MsgWriteGivenUp given;
    given.kind = in.word();
    given.area = in.word();
    given.address = in.word();
    given.count = in.word();
    given.outcome = in.word();
    if (!in.checkMatches())
        return dropped(offset, code::WriteGivenUp, DropReason::BadCheck);
    return given;
}

FromServer decodeFrame(uint16_t frameCode, std::span<const uint8_t> frame, uint64_t offset,
                       const ReceiveLimits &limits)
{
    switch (frameCode) {
    case code::RegisterBlock: return detail::registerBlock<FromServer>(frame, offset, limits);
    case code::BitBlock: return detail::bitBlock<FromServer>(frame, offset, limits);
    case code::TransferDone: return transferDone(frame, offset);
    case code::SwitchScreen: return switchScreen(frame, offset);
    case code::PortOpenFailed: return portOpenFailed(frame, offset);
    case code::WriteGivenUp: return writeGivenUp(frame, offset);
    // FileTransfer would end here too, but stepFrame takes it out before calling this.
    default: return dropped(offset, frameCode, DropReason::UnknownCode);
    }
}

std::string_view asText(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

} // namespace

// Appends the new bytes once, then steps until a step can do no more. One call may yield several
// messages or none: a frame cut off at the end stays in stream_, and state_ carries a half-read
// announcement or file over to the next call.
std::vector<FromServer> FromServerParser::feed(std::span<const uint8_t> bytes)
{
    stream_.append(bytes);
    std::vector<FromServer> out;
    while (step(out)) {
    }
    return out;
}

// Gives up the rest of a file body without a FileComplete; the next bytes fed are read as frames.
// In the other states it changes nothing.
void FromServerParser::endFile()
{
    if (state_ == State::FileBody)
        state_ = State::Frame;
}

bool FromServerParser::step(std::vector<FromServer> &out)
{
    switch (state_) {
    case State::Frame: return stepFrame(out);
    case State::Announcement: return stepAnnouncement(out);
    case State::FileBody: return stepFileBody(out);
    }
    return false;
}

bool FromServerParser::stepFrame(std::vector<FromServer> &out)
{
    const auto frame = detail::wholeFrame(stream_.available(), needed_, frameLength);
    if (!frame)
        return false;
    if (frame->code == code::FileTransfer) {
        // This branch bypasses deliver, which otherwise looks after unknownRun_, so the run is
        // ended here, ahead of what the announcement yields.
        unknownRun_.endInto(out);
        state_ = State::Announcement;
        lineScanned_ = 0;
        // Taken before the consume below, so a refusal reports the position of the code word, not
        // of the text line after it.
        announcementOffset_ = stream_.offset();
    } else {
        detail::deliver(out, decodeFrame(frame->code, frame->bytes, stream_.offset(), limits_), frame->bytes.size(),
                        unknownRun_);
    }
    // Only now, because the frame's bytes are a view into the stream and decoding needs the offset
    // of its start.
    stream_.consume(frame->bytes.size());
    return true;
}

bool FromServerParser::stepAnnouncement(std::vector<FromServer> &out)
{
    const auto available = stream_.available();
    // A valid line ends within kMaxAnnouncementLine bytes; the search never goes further, so a
    // stream without LF costs no more than that.
    const auto searched = available.first(std::min(available.size(), kMaxAnnouncementLine + 1));
    const auto lf = std::find(searched.begin() + static_cast<std::ptrdiff_t>(lineScanned_), searched.end(),
                              uint8_t{'\n'});
    if (lf == searched.end()) {
        // The next call resumes the search here instead of at the start of the line. The index
        // stays valid because nothing is consumed while the line is incomplete.
        lineScanned_ = searched.size();
        if (searched.size() <= kMaxAnnouncementLine)
            return false;
        // One byte past the limit and still no LF. The bytes searched are dropped, and whatever
        // follows them is read as frames.
        refuse(out, AnnouncementError::LineTooLong, asText(searched));
        stream_.consume(searched.size());
        return true;
    }
    const size_t lineLength = static_cast<size_t>(lf - searched.begin());
    const std::string_view line = asText(searched.first(lineLength));
    auto announced = parseAnnouncementLine(line);
    if (!announced) {
        refuse(out, announced.error(), line);
    } else {
        // The size is copied out before the announcement is moved into the output.
        fileSize_ = announced->size;
        fileReceived_ = 0;
        out.push_back(std::move(*announced));
        state_ = State::FileBody;
        // An empty file completes at once. In FileBody it would wait for a byte that belongs to
        // the next frame.
        if (fileSize_ == 0) {
            out.push_back(FileComplete{0});
            state_ = State::Frame;
        }
    }
    stream_.consume(lineLength + 1);
    return true;
}

bool FromServerParser::stepFileBody(std::vector<FromServer> &out)
{
    const auto available = stream_.available();
    if (available.empty())
        return false;
    // Takes no more than the file still lacks. With a size of 10 and 4 bytes received, 9 available
    // bytes give 6 to the file, which completes it, and the other 3 are read as frames.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(available.size(), fileSize_ - fileReceived_));
    out.push_back(FileData{fileReceived_, {available.begin(), available.begin() + static_cast<std::ptrdiff_t>(count)}});
    stream_.consume(count);
    fileReceived_ += count;
    if (fileReceived_ == fileSize_) {
        out.push_back(FileComplete{fileSize_});
        state_ = State::Frame;
    }
    return true;
}

// After a refusal the receiver creates nothing and requests nothing, so the sender sends no file
// bytes: what follows is frames again.
void FromServerParser::refuse(std::vector<FromServer> &out, AnnouncementError reason, std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // The line is a view into the stream buffer, so the message gets its own copy before the
    // caller consumes those bytes.
    out.push_back(RefusedFile{announcementOffset_, reason, std::string(line)});
    state_ = State::Frame;
}

} // namespace link_frames

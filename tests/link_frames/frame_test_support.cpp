/*
 * Turns parsed link frames into one line of text each, so that a failed comparison in a test names
 * the frames. The two stream operators at the end visit the variant and pick a print overload by
 * the frame it holds. The PrintTo functions in the header lead gtest to these operators, which sit
 * in a nested namespace where it would not look. Some overloads print only a size or a name, so
 * two unequal frames can give the same text.
 */
#include "frame_test_support.h"

namespace link_frames::testing {

namespace {

// Nine ones come out as "[1 1 1 1 1 1 1 1 ...] n=9" and an empty list as "[] n=0".
void values(std::ostream &os, const std::vector<uint16_t> &v)
{
    os << "[";
    for (size_t i = 0; i < v.size() && i < 8; ++i)
        os << (i ? " " : "") << v[i];
    os << (v.size() > 8 ? " ...]" : "]") << " n=" << v.size();
}

void print(std::ostream &os, const MsgRegisterBlock &f) { os << "RegisterBlock area " << f.area << " @" << f.address << " "; values(os, f.values); }
void print(std::ostream &os, const MsgBitBlock &f) { os << "BitBlock area " << f.area << " @" << f.firstIndex << " "; values(os, f.values); }
void print(std::ostream &os, const MsgFileTransfer &f) { os << "FileTransfer " << f.size << " '" << f.name << "'"; }
void print(std::ostream &os, const FileData &f) { os << "FileData @" << f.offset << " n=" << f.bytes.size(); }
void print(std::ostream &os, const FileComplete &f) { os << "FileComplete " << f.size; }
void print(std::ostream &os, const MsgTransferDone &) { os << "TransferDone"; }
void print(std::ostream &os, const MsgSwitchScreen &f) { os << "SwitchScreen " << f.screen; }
void print(std::ostream &os, const MsgPortOpenFailed &f) { os << "PortOpenFailed " << f.port; }
void print(std::ostream &os, const MsgWriteGivenUp &f)
{
    os << "WriteGivenUp " << f.kind << " " << f.area << " " << f.address << " " << f.count << " " << f.outcome;
}
void print(std::ostream &os, const DroppedFrame &f)
{
    // The numbers are decimal: code 0xCCCC reads 52428 in a message.
    os << "Dropped @" << f.offset << "+" << f.length << " code " << f.code << ": " << describe(f.reason);
    // The head is optional: a dropped screen report, for one, is expected without it.
    if (f.block)
        os << " (area " << f.block->area << " count " << f.block->count << " @" << f.block->address << ")";
}
void print(std::ostream &os, const RefusedFile &f) { os << "RefusedFile @" << f.offset << ": " << describe(f.reason) << " '" << f.line << "'"; }
void print(std::ostream &os, const MsgScreenReport &f) { os << "ScreenReport " << f.screen; }
void print(std::ostream &os, const MsgSendMessageID &f) { os << "SendMessageID " << f.screen << " " << f.messageId; }
void print(std::ostream &os, const MsgTimePulse &f) { os << "TimePulse " << f.screenItem << " " << f.value1 << " " << f.value2; }
void print(std::ostream &os, const MsgMemoText &f) { os << "MemoText " << f.memo << " '" << f.text << "'"; }
void print(std::ostream &os, const MsgExtendSettings &) { os << "ExtendSettings"; }
void print(std::ostream &os, const MsgReadScheme &f) { os << "ReadScheme " << f.link1.size() << "+" << f.link2.size(); }
void print(std::ostream &os, const MsgProjectHeader &f) { os << "ProjectHeader ports " << f.link1Port << " " << f.link2Port; }
void print(std::ostream &os, const MsgStartTransfer &) { os << "StartTransfer"; }
void print(std::ostream &os, const MsgChunkRequest &f) { os << "ChunkRequest " << f.length; }

} // namespace

std::ostream &operator<<(std::ostream &os, const FromServer &item)
{
    // The lambda is compiled for each alternative of the variant, so a new frame type needs a
    // print overload above this point or the build breaks.
    std::visit([&](const auto &f) { print(os, f); }, item);
    return os;
}

std::ostream &operator<<(std::ostream &os, const FromClient &item)
{
    std::visit([&](const auto &f) { print(os, f); }, item);
    return os;
}

} // namespace link_frames::testing

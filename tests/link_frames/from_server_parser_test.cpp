// Orvex's parser of the link server's frames: every case must come out the same however the
// bytes are cut on their way.
#include <gtest/gtest.h>

#include "frame_test_support.h"

namespace link_frames {
namespace {

using testing::cat;
using testing::checked;
using testing::dropped;
using testing::frame;
using testing::text;
using testing::words;

Bytes block(uint16_t area, uint16_t address, std::vector<uint16_t> values)
{
    // Throws if the builder refuses the frame, so a mistaken case stops the test instead of
    // feeding an empty stream.
    return frame(encode(MsgRegisterBlock{area, address, std::move(values)}));
}

Bytes withBadCheck(Bytes bytes)
{
    // The last byte is the high half of the little-endian check word. For area 0, address 100 and
    // value 1234 the check is 0x04B4, sent as B4 04, and becomes B4 05, while the words before it
    // stay intact. The frame must not be empty.
    bytes.back() ^= 0x01;
    return bytes;
}

// Builds only the announcement. The caller has to append exactly that many file bytes, or the
// parser takes the frames behind them for file content.
Bytes fileTransfer(uint64_t size, const std::string &name) { return frame(encode(MsgFileTransfer{size, name})); }

using StreamCase = testing::StreamCase<FromServer>;
using testing::Feeding;

class FromServerStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(FromServerStreams, FedWhole) { testing::expectFed<FromServerParser>(Feeding::Whole, GetParam()); }
// A file arrives here in many FileData pieces. The helper joins neighbouring ones before
// comparing, so the expected lists can hold a single piece for each file.
TEST_P(FromServerStreams, FedByteByByte) { testing::expectFed<FromServerParser>(Feeding::ByteByByte, GetParam()); }
TEST_P(FromServerStreams, FedInTwoPiecesCutAnywhere)
{
    testing::expectFed<FromServerParser>(Feeding::InTwoPiecesCutAnywhere, GetParam());
}

// Put behind damaged or refused input to show that the parser is back in step. It is 6 words, 12
// bytes long, and its check is 3^0^1^101^5 = 98.
const Bytes kGoodBlock = block(0, 101, {5});
const MsgRegisterBlock kGoodBlockFrame{0, 101, {5}};

// The limits are tested from both sides: two words from 65099 end on the last word, 65100, and
// pass, while two from 65100 do not. 2001 values make 8 + 4002 + 2 = 4012 bytes, all consumed
// before the next frame. For screen 7 the check is 0xCBCB^7, so a plain 7 in its place is dropped.
// Unknown words are collected into one report that carries the first word's code. A refused
// announcement is followed by no file bytes: the next frame starts right after its line, or after
// the character that made the line too long.
INSTANTIATE_TEST_SUITE_P(
    Frames, FromServerStreams,
    ::testing::Values(
        StreamCase{"register_block_lands", block(3, 100, {1234, 7}), {MsgRegisterBlock{3, 100, {1234, 7}}}},
        StreamCase{"bad_check_dropped_next_frame_kept", cat({withBadCheck(block(0, 100, {1234})), kGoodBlock}),
                   {dropped(0, 12, 3, DropReason::BadCheck, BlockHead{0, 1, 100}), kGoodBlockFrame}},
        StreamCase{"area_16_outside_the_images_dropped", cat({checked({3, 16, 1, 0, 9}), kGoodBlock}),
                   {dropped(0, 12, 3, DropReason::AreaOutside, BlockHead{16, 1, 0}), kGoodBlockFrame}},
        StreamCase{"block_past_word_65100_dropped_last_word_kept",
                   cat({checked({3, 0, 2, 65100, 1, 2}), checked({3, 0, 2, 65099, 1, 2})}),
                   {dropped(0, 14, 3, DropReason::AddressOutside, BlockHead{0, 2, 65100}),
                    MsgRegisterBlock{0, 65099, {1, 2}}}},
        StreamCase{"bits_past_15000_dropped_last_bit_kept",
                   cat({checked({4, 5, 2, 15000, 1, 1}), checked({4, 5, 1, 15000, 1})}),
                   {dropped(0, 14, 4, DropReason::AddressOutside, BlockHead{5, 2, 15000}), MsgBitBlock{5, 15000, {1}}}},
        StreamCase{"block_over_2000_values_consumed_whole_and_dropped",
                   cat({block(0, 0, std::vector<uint16_t>(2001, 3)), kGoodBlock}),
                   {dropped(0, 4012, 3, DropReason::TooManyValues, BlockHead{0, 2001, 0}), kGoodBlockFrame}},
        StreamCase{"unknown_code_words_skipped_one_by_one_reported_as_one_run", cat({words({7, 0xCCCC}), kGoodBlock}),
                   {dropped(0, 4, 7, DropReason::UnknownCode),
                    kGoodBlockFrame}},
        StreamCase{"unknown_run_reported_before_the_announcement_that_ends_it",
                   cat({words({9}), fileTransfer(0, "Link2.Dat")}),
                   {dropped(0, 2, 9, DropReason::UnknownCode), MsgFileTransfer{0, "Link2.Dat"}, FileComplete{0}}},
        StreamCase{"transfer_done_only_with_its_second_word",
                   cat({words({0xCACA, 0}), frame(encode(MsgTransferDone{}))}),
                   {dropped(0, 4, 0xCACA, DropReason::BadCheck), MsgTransferDone{}}},
        StreamCase{"write_given_up_read_whole_a_bad_check_dropped_and_the_next_frame_kept",
                   cat({encode(MsgWriteGivenUp{1, 3, 20, 1, MsgWriteGivenUp::NotCarriedOut}),
                        words({0xDCDC, 0, 0, 300, 1, 1, 0}), kGoodBlock}),
                   {MsgWriteGivenUp{1, 3, 20, 1, MsgWriteGivenUp::NotCarriedOut},
                    dropped(14, 14, 0xDCDC, DropReason::BadCheck), kGoodBlockFrame}},
        StreamCase{"switch_screen_and_port_failure_checked_against_their_code",
                   cat({encode(MsgSwitchScreen{7}), words({0xCBCB, 7, 7}), encode(MsgPortOpenFailed{2}),
                        words({0xDBDB, 2, 2})}),
                   {MsgSwitchScreen{7}, dropped(6, 6, 0xCBCB, DropReason::BadCheck), MsgPortOpenFailed{2},
                    dropped(18, 6, 0xDBDB, DropReason::BadCheck)}},
        StreamCase{"file_its_bytes_and_the_frame_after", cat({fileTransfer(5, "Link1.Dat"), text("hello"), kGoodBlock}),
                   {MsgFileTransfer{5, "Link1.Dat"}, FileData{0, text("hello")}, FileComplete{5}, kGoodBlockFrame}},
        StreamCase{"file_bytes_that_look_like_frames_stay_file_bytes",
                   cat({fileTransfer(4, "a.bin"), encode(MsgTransferDone{}), encode(MsgTransferDone{})}),
                   {MsgFileTransfer{4, "a.bin"}, FileData{0, {0xCA, 0xCA, 0xCA, 0xCA}}, FileComplete{4},
                    MsgTransferDone{}}},
        StreamCase{"empty_file_completes_at_once", cat({fileTransfer(0, "Link2.Dat"), encode(MsgTransferDone{})}),
                   {MsgFileTransfer{0, "Link2.Dat"}, FileComplete{0}, MsgTransferDone{}}},
        StreamCase{"announcement_without_cr_accepted", cat({words({1}), text("3|GUI.bin\n"), text("abc")}),
                   {MsgFileTransfer{3, "GUI.bin"}, FileData{0, text("abc")}, FileComplete{3}}},
        StreamCase{"traversal_name_refused_next_frame_kept",
                   cat({words({1}), text("5|..\\Orvex.exe\r\n"), kGoodBlock}),
                   {RefusedFile{0, AnnouncementError::NameNotBare, "5|..\\Orvex.exe"}, kGoodBlockFrame}},
        StreamCase{"size_above_the_limit_refused",
                   cat({kGoodBlock, words({1}), text("300000000|GUI.vn6\r\n"), encode(MsgTransferDone{})}),
                   {kGoodBlockFrame, RefusedFile{12, AnnouncementError::SizeTooLarge, "300000000|GUI.vn6"},
                    MsgTransferDone{}}},
        StreamCase{"line_without_lf_refused_at_its_limit",
                   cat({words({1}), Bytes(kMaxAnnouncementLine + 1, 'a'), kGoodBlock}),
                   {RefusedFile{0, AnnouncementError::LineTooLong, std::string(kMaxAnnouncementLine + 1, 'a')},
                    kGoodBlockFrame}}),
    [](const auto &param) { return std::string(param.param.name); });

// A whole project download and the broadcasts after it, cut into three pieces at every pair of
// places.
TEST(FromServerParserSplits, EveryThreeWayCutOfADownloadGivesTheSameFrames)
{
    // The damaged block starts at byte 72. The first announcement takes 19 bytes (2 for the code,
    // 17 for "10|Taverlin.vn6" with CR LF), its file 10, the second announcement 15, the done
    // frame 4, the block of four values 18 and the screen switch 6.
    const Bytes stream = cat({fileTransfer(10, "Taverlin.vn6"), text("0123456789"), fileTransfer(0, "Link1.Dat"),
                              encode(MsgTransferDone{}), block(1, 20000, {4, 9, 8, 7}), encode(MsgSwitchScreen{3}),
                              withBadCheck(block(2, 5, {1})), frame(encode(MsgBitBlock{0, 12, {1}}))});
    // The empty file gives no FileData, only its announcement and its completion.
    const std::vector<FromServer> expected{
        MsgFileTransfer{10, "Taverlin.vn6"}, FileData{0, text("0123456789")}, FileComplete{10},
        MsgFileTransfer{0, "Link1.Dat"}, FileComplete{0}, MsgTransferDone{},
        MsgRegisterBlock{1, 20000, {4, 9, 8, 7}}, MsgSwitchScreen{3},
        dropped(72, 12, 3, DropReason::BadCheck, BlockHead{2, 1, 5}), MsgBitBlock{0, 12, {1}}};

    // The 96 bytes give 4560 pairs of cuts, each with a new parser. The two cuts may coincide, so
    // an empty piece in the middle must change nothing either.
    testing::expectEveryThreeWayCut<FromServerParser>(stream, expected);
}

TEST(FromServerParserFiles, ReportsTheFileOffsetOfEveryPiece)
{
    FromServerParser parser;
    // The announcement alone puts the parser into file mode, with 6 bytes still to come.
    parser.feed(fileTransfer(6, "x.bin"));
    EXPECT_TRUE(parser.receivingFile());
    EXPECT_EQ(parser.feed(text("ab")), (std::vector<FromServer>{FileData{0, text("ab")}}));
    // Two bytes came before, so this piece starts at offset 2 and its four bytes complete the 6.
    // The rest of the same feed must be read as a frame again. The pieces are compared unmerged
    // here, as merging would hide their offsets.
    EXPECT_EQ(parser.feed(cat({text("cdef"), kGoodBlock})),
              (std::vector<FromServer>{FileData{2, text("cdef")}, FileComplete{6}, kGoodBlockFrame}));
    EXPECT_FALSE(parser.receivingFile());
}

TEST(FromServerParserFiles, AFileGivenUpLetsTheFollowingBytesBeFramesAgain)
{
    FromServerParser parser;
    // Leaves the file open with 2 of its 5000 bytes received.
    parser.feed(cat({fileTransfer(5000, "Taverlin.vn6"), text("PK")}));
    // Without this call the 12 bytes of the next block would be swallowed as file content.
    parser.endFile();
    EXPECT_FALSE(parser.receivingFile());
    // The block is all that comes back: a file given up is not reported as complete.
    EXPECT_EQ(parser.feed(kGoodBlock), (std::vector<FromServer>{kGoodBlockFrame}));
}

TEST(FromServerParserLimits, TheReceiversOwnBoundsDecide)
{
    ReceiveLimits small = kOrvexLimits;
    // Leaves addresses 0 to 99. One value at 99 just fits and one at 100 does not, though the
    // unchanged limits would take both.
    small.wordsPerArea = 100;
    FromServerParser parser(small);
    EXPECT_EQ(parser.feed(cat({block(0, 99, {1}), block(0, 100, {1})})),
              (std::vector<FromServer>{MsgRegisterBlock{0, 99, {1}},
                                       dropped(12, 12, 3, DropReason::AddressOutside, BlockHead{0, 1, 100})}));
}

} // namespace
} // namespace link_frames

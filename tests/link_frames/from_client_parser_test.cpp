// Merlo_Server's parser of its clients' frames, under the server's receive limits.
#include <gtest/gtest.h>

#include <numeric>

#include "frame_test_support.h"

namespace link_frames {
namespace {

using testing::cat;
using testing::checked;
using testing::dropped;
using testing::frame;
using testing::text;
using testing::words;

// The count alone decides whether the server takes this block. The frame has 8 bytes of head, 2
// for each value and 2 of check, so 128 values make the 266 bytes expected below.
Bytes registerBlock(uint16_t count) { return frame(encode(MsgRegisterBlock{0, 10, std::vector<uint16_t>(count, 1)})); }

MsgProjectHeader sampleHeader()
{
    std::array<uint8_t, 128> header{};
    // Each byte holds its own position, so a shifted or swapped byte makes the comparison fail.
    std::iota(header.begin(), header.end(), uint8_t{0});
    return projectHeaderFrame(header, 1, 7);
}

MsgExtendSettings sampleSettings()
{
    MsgExtendSettings settings;
    // Starting at 0x80 keeps each byte different from the header's byte at the same position, so
    // neither payload can pass for the other.
    std::iota(settings.bytes.begin(), settings.bytes.end(), uint8_t{0x80});
    return settings;
}

using StreamCase = testing::StreamCase<FromClient>;
using testing::Feeding;

// Holds no state of its own. The three tests below differ only in how they cut the stream and must
// all arrive at the case's one expected list.
class FromClientStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(FromClientStreams, FedWhole) { testing::expectFed<FromClientParser>(Feeding::Whole, GetParam()); }
// Even a two-byte word is split here, so the parser has to carry half a word from one feed to the
// next.
TEST_P(FromClientStreams, FedByteByByte) { testing::expectFed<FromClientParser>(Feeding::ByteByByte, GetParam()); }
TEST_P(FromClientStreams, FedInTwoPiecesCutAnywhere)
{
    testing::expectFed<FromClientParser>(Feeding::InTwoPiecesCutAnywhere, GetParam());
}

// Two entries here against one for link 2, so that mixing up the links or their counts shows. An
// entry travels as four words, which makes the lists 8 and 4 words long.
const std::vector<SchemeEntry> kScheme1{{0, 1, 100, 10}, {1, 0, 0, 64}};
const std::vector<SchemeEntry> kScheme2{{0, 2, 500, 20}};

// A dropped frame must still be consumed to its exact length, or the good frame after it would be
// lost. The memo with the wrong head check has 8 bytes of head and 3 of text, hence 11. 1250
// scheme entries of 8 bytes fill 10000 bytes and pass; 1251 make 10008 and are dropped, with 10
// bytes of head and check, as 10018. In the spare-word case link 1 announces 5 words: four form an
// entry and 99 is passed over. The names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, FromClientStreams,
    ::testing::Values(
        StreamCase{"screen_report", encode(MsgScreenReport{5}), {MsgScreenReport{5}}},
        StreamCase{"bad_check_dropped_next_frame_kept", cat({words({0, 5, 6}), encode(MsgScreenReport{6})}),
                   {dropped(0, 6, 0, DropReason::BadCheck), MsgScreenReport{6}}},
        StreamCase{"message_id_and_time_pulse",
                   cat({encode(MsgSendMessageID{3, 0xFFFA}), encode(MsgTimePulse{0x0102, 7, 8})}),
                   {MsgSendMessageID{3, 0xFFFA}, MsgTimePulse{0x0102, 7, 8}}},
        StreamCase{"128_values_dropped_whole_127_kept", cat({registerBlock(128), registerBlock(127)}),
                   {dropped(0, 266, 3, DropReason::TooManyValues, BlockHead{0, 128, 10}),
                    MsgRegisterBlock{0, 10, std::vector<uint16_t>(127, 1)}}},
        StreamCase{"server_bit_areas_end_at_bit_10000",
                   cat({checked({4, 0, 1, 10000, 1}), checked({4, 0, 1, 10001, 1}), checked({4, 16, 1, 0, 1})}),
                   {MsgBitBlock{0, 10000, {1}}, dropped(12, 12, 4, DropReason::AddressOutside, BlockHead{0, 1, 10001}),
                    dropped(24, 12, 4, DropReason::AreaOutside, BlockHead{16, 1, 0})}},
        StreamCase{"memo_text_lands", frame(encode(MsgMemoText{2, "记事 note"})), {MsgMemoText{2, "记事 note"}}},
        StreamCase{"memo_with_bad_head_check_read_whole_and_dropped",
                   cat({words({5, 1, 3, 0}), text("abc"), encode(MsgScreenReport{9})}),
                   {dropped(0, 11, 5, DropReason::BadCheck), MsgScreenReport{9}}},
        StreamCase{"memo_above_the_payload_buffer_dropped",
                   cat({frame(encode(MsgMemoText{0, std::string(10005, 'x')})), encode(MsgScreenReport{9})}),
                   {dropped(0, 10013, 5, DropReason::PayloadTooLong), MsgScreenReport{9}}},
        StreamCase{"read_scheme_for_both_links", frame(encode(MsgReadScheme{kScheme1, kScheme2})),
                   {MsgReadScheme{kScheme1, kScheme2}}},
        StreamCase{"link_1_count_not_a_multiple_of_four_leaves_a_spare_word",
                   checked({20, 0, 5, 4, 0, 1, 100, 10, 99, 1, 0, 5, 3}),
                   {MsgReadScheme{{{0, 1, 100, 10}}, {{1, 0, 5, 3}}}}},
        StreamCase{"read_scheme_beyond_the_payload_buffer_dropped",
                   cat({frame(encode(MsgReadScheme{std::vector<SchemeEntry>(1251), {}})),
                        frame(encode(MsgReadScheme{std::vector<SchemeEntry>(1250), {}}))}),
                   {dropped(0, 10018, 20, DropReason::PayloadTooLong),
                    MsgReadScheme{std::vector<SchemeEntry>(1250), {}}}},
        StreamCase{"project_header_and_extend_settings",
                   cat({encode(sampleHeader()), encode(sampleSettings())}), {sampleHeader(), sampleSettings()}},
        StreamCase{"project_header_with_bad_check_dropped", cat({[] {
                                                                    Bytes b = encode(sampleHeader());
                                                                    // Flips the top bit of the last of 134 bytes. The
                                                                    // length stays right, so the parser must read the
                                                                    // whole frame before it can drop it.
                                                                    b[133] ^= 0x80;
                                                                    return b;
                                                                }(),
                                                                encode(MsgScreenReport{1})}),
                   {dropped(0, 134, 21, DropReason::BadCheck), MsgScreenReport{1}}},
        StreamCase{"start_transfer_needs_its_second_word",
                   cat({words({0xC8C8, 0}), encode(MsgStartTransfer{}), encode(MsgChunkRequest{904})}),
                   {dropped(0, 4, 0xC8C8, DropReason::BadCheck), MsgStartTransfer{}, MsgChunkRequest{904}}},
        StreamCase{"remote_ready_is_not_read_by_the_server", cat({encode(MsgRemoteReady{}), encode(MsgScreenReport{2})}),
                   {dropped(0, 4, 0xCCCC, DropReason::UnknownCode),
                    MsgScreenReport{2}}}),
    [](const auto &param) { return std::string(param.param.name); });

// What a panel-mode Orvex sends after a load, cut into three pieces at every pair of places.
TEST(FromClientParserSplits, EveryThreeWayCutOfALoadGivesTheSameFrames)
{
    // The block written by hand carries check 0 where 3^0^1^7^8 gives 13. It starts at byte 52: 4
    // for the start, 4 for each of the two chunk requests, 34 for the scheme (4 head words, 12
    // entry words, 1 check word) and 6 for the screen report. Changing a frame ahead of it moves
    // the offset expected below.
    const Bytes stream = cat({encode(MsgStartTransfer{}), encode(MsgChunkRequest{2048}), encode(MsgChunkRequest{0}),
                              frame(encode(MsgReadScheme{kScheme1, kScheme2})), encode(MsgScreenReport{4}),
                              words({3, 0, 1, 7, 8, 0}), frame(encode(MsgMemoText{1, "ok"})),
                              frame(encode(MsgBitBlock{1, 9, {1}}))});
    const std::vector<FromClient> expected{
        MsgStartTransfer{}, MsgChunkRequest{2048}, MsgChunkRequest{0}, MsgReadScheme{kScheme1, kScheme2},
        MsgScreenReport{4}, dropped(52, 12, 3, DropReason::BadCheck, BlockHead{0, 1, 7}), MsgMemoText{1, "ok"},
        MsgBitBlock{1, 9, {1}}};

    testing::expectEveryThreeWayCut<FromClientParser>(stream, expected);
}

} // namespace
} // namespace link_frames

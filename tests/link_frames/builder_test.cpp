// The builders against bytes written out by hand: the peer reads exactly these.
#include <gtest/gtest.h>

#include <numeric>

#include "frame_test_support.h"

namespace link_frames {
namespace {

using testing::checked;
using testing::frame;
using testing::words;

// One row pairs a builder's output with the bytes expected on the wire. Both are built when the
// table is set up, before the test body runs, so the body only compares them.
struct BuiltCase {
    const char *name;
    Bytes built;
    Bytes expected;
};

class BuilderBytes : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuilderBytes, MatchesTheWire)
{
    EXPECT_EQ(GetParam().built, GetParam().expected);
}

// Words travel low byte first, and where a frame has a check it is the XOR of the words it covers.
// For the register block that is 3 ^ 0 ^ 1 ^ 100 ^ 1234 = 0x04B4, sent as B4 04. For the memo only
// the head counts, 5 ^ 3 ^ 2 = 4, so its text can change without changing the check. Builders that
// can refuse their input return a result and pass through frame(); the others yield the bytes
// directly.
INSTANTIATE_TEST_SUITE_P(
    Frames, BuilderBytes,
    ::testing::Values(
        BuiltCase{"screen_report_check_equals_screen", encode(MsgScreenReport{5}),
                  {0x00, 0x00, 0x05, 0x00, 0x05, 0x00}},
        BuiltCase{"register_block_1234_to_word_100",
                  frame(encode(MsgRegisterBlock{0, 100, {1234}})),
                  {0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x64, 0x00, 0xD2, 0x04, 0xB4, 0x04}},
        BuiltCase{"bit_block_of_one_bit", frame(encode(MsgBitBlock{2, 777, {1}})),
                  checked({4, 2, 1, 777, 1})},
        BuiltCase{"empty_register_block_is_head_and_check", frame(encode(MsgRegisterBlock{9, 20000, {}})),
                  checked({3, 9, 0, 20000})},
        BuiltCase{"send_message_id", encode(MsgSendMessageID{12, 65529}), checked({1, 12, 65529})},
        BuiltCase{"time_pulse", encode(MsgTimePulse{0x0305, 7, 8}), checked({2, 0x0305, 7, 8})},
        BuiltCase{"memo_check_covers_only_the_head", frame(encode(MsgMemoText{3, "hi"})),
                  {0x05, 0x00, 0x03, 0x00, 0x02, 0x00, 0x04, 0x00, 'h', 'i'}},
        BuiltCase{"read_scheme_counts_words_four_per_entry",
                  frame(encode(MsgReadScheme{{{0, 1, 100, 10}}, {{1, 0, 5, 3}}})),
                  checked({20, 0, 4, 4, 0, 1, 100, 10, 1, 0, 5, 3})},
        BuiltCase{"start_transfer", encode(MsgStartTransfer{}), {0xC8, 0xC8, 0xC8, 0xC8}},
        BuiltCase{"chunk_request_has_no_check", encode(MsgChunkRequest{2048}), {0xCE, 0xCE, 0x00, 0x08}},
        BuiltCase{"remote_ready", encode(MsgRemoteReady{}), {0xCC, 0xCC, 0xCC, 0xCC}},
        BuiltCase{"transfer_done", encode(MsgTransferDone{}), {0xCA, 0xCA, 0xCA, 0xCA}},
        BuiltCase{"switch_screen_check_is_screen_xor_code", encode(MsgSwitchScreen{7}),
                  {0xCB, 0xCB, 0x07, 0x00, 0xCC, 0xCB}},
        BuiltCase{"port_open_failed", encode(MsgPortOpenFailed{2}), {0xDB, 0xDB, 0x02, 0x00, 0xD9, 0xDB}},
        BuiltCase{"write_given_up_kind_area_address_count_outcome_and_the_check",
                  encode(MsgWriteGivenUp{0, 8, 300, 2, MsgWriteGivenUp::Unknown}), checked({0xDCDC, 0, 8, 300, 2, 1})},
        BuiltCase{"file_transfer_is_code_1_and_the_line",
                  frame(encode(MsgFileTransfer{5000, "Taverlin.vn6"})),
                  testing::cat({words({1}), testing::text("5000|Taverlin.vn6\r\n")})}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ProjectHeaderFrame, CarriesHeaderBytes2To127ThenThePortsAndTheCheck)
{
    std::array<uint8_t, 128> header{};
    // The 128 values from 0x40 to 0xBF are all different, so a byte that is shifted, lost or
    // repeated shows up in the comparison.
    std::iota(header.begin(), header.end(), uint8_t{0x40});
    const Bytes bytes = encode(projectHeaderFrame(header, 3, 6));

    // The length is 2 bytes of code, 126 of header, 4 for the two ports and 2 for the check.
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 2), words({21})); // code in place of bytes 0..1
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 128), Bytes(header.begin() + 2, header.end()));
    EXPECT_EQ(Bytes(bytes.begin() + 128, bytes.begin() + 132), words({3, 6}));
    // The check is worked out here by hand over the 66 words before it, ports included, so the
    // test does not lean on the builder's own sum.
    uint16_t check = 0;
    for (size_t i = 0; i < 132; i += 2)
        check ^= static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    EXPECT_EQ(Bytes(bytes.begin() + 132, bytes.end()), words({check}));
}

TEST(ExtendSettingsFrame, CarriesThe316BytesUnchangedAndTheCheck)
{
    MsgExtendSettings settings;
    // The fill runs from 1 to 255, wraps to 0 and goes on to 60, so high bytes and zeros both have
    // to pass through unchanged.
    std::iota(settings.bytes.begin(), settings.bytes.end(), uint8_t{1});
    const Bytes bytes = encode(settings);

    // That is 2 bytes of code, the 316 of settings and 2 of check, which covers everything before
    // it.
    ASSERT_EQ(bytes.size(), 320u);
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 318), Bytes(settings.bytes.begin(), settings.bytes.end()));
    uint16_t check = 0;
    for (size_t i = 0; i < 318; i += 2)
        check ^= static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    EXPECT_EQ(Bytes(bytes.begin() + 318, bytes.end()), words({check}));
}

// Counts are sent as 16-bit words, so 65535 is the largest and 65536 would be written as 0. The
// read scheme counts words, four per entry: 16383 entries make 65532 and fit, while 16384 make
// 65536 and do not. The builder has to refuse rather than send a frame whose count disagrees with
// its content.
TEST(BuilderRefuses, WhatTheCountWordsCannotSay)
{
    EXPECT_EQ(encode(MsgRegisterBlock{0, 0, std::vector<uint16_t>(65536)}).error(), BuildError::TooManyValues);
    EXPECT_EQ(encode(MsgBitBlock{0, 0, std::vector<uint16_t>(65536)}).error(), BuildError::TooManyValues);
    EXPECT_TRUE(encode(MsgRegisterBlock{0, 0, std::vector<uint16_t>(65535)}).has_value());
    EXPECT_EQ(encode(MsgMemoText{0, std::string(65536, 'x')}).error(), BuildError::TextTooLong);
    EXPECT_EQ(encode(MsgReadScheme{std::vector<SchemeEntry>(16384), {}}).error(), BuildError::TooManyValues);
    EXPECT_TRUE(encode(MsgReadScheme{std::vector<SchemeEntry>(16383), {}}).has_value());
}

// The line ends at CR LF, so the second name would be sent as "10|a" followed by a separate line
// "99|b", a second announcement. Whatever is wrong with the name, the builder reports the single
// error BadFileName.
TEST(BuilderRefuses, ANameTheReceiverWouldRefuseOrThatBreaksTheLine)
{
    EXPECT_EQ(encode(MsgFileTransfer{10, "..\\Orvex.ini"}).error(), BuildError::BadFileName);
    EXPECT_EQ(encode(MsgFileTransfer{10, "a\r\n99|b"}).error(), BuildError::BadFileName);
    EXPECT_EQ(encode(MsgFileTransfer{10, ""}).error(), BuildError::BadFileName);
}

} // namespace
} // namespace link_frames

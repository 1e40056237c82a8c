// The frames of the server link between Orvex and its link server, as plain values: the builders
// encode them and the parsers yield them. Every frame is little-endian 16-bit words, code first;
// most end in a check word, the XOR of every word before it, the code included.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace link_frames {

// Code words. Codes 1, 3 and 4 exist in both directions; 1 means a different frame in each.
namespace code {
inline constexpr uint16_t ScreenReport = 0;
inline constexpr uint16_t SendMessageID = 1;
inline constexpr uint16_t FileTransfer = 1;
inline constexpr uint16_t TimePulse = 2;
inline constexpr uint16_t RegisterBlock = 3;
inline constexpr uint16_t BitBlock = 4;
inline constexpr uint16_t MemoText = 5;
inline constexpr uint16_t ExtendSettings = 18;
inline constexpr uint16_t ReadScheme = 20;
inline constexpr uint16_t ProjectHeader = 21;
inline constexpr uint16_t StartTransfer = 0xC8C8;
inline constexpr uint16_t TransferDone = 0xCACA;
inline constexpr uint16_t SwitchScreen = 0xCBCB;
inline constexpr uint16_t RemoteReady = 0xCCCC;
inline constexpr uint16_t ChunkRequest = 0xCECE;
inline constexpr uint16_t PortOpenFailed = 0xDBDB;
inline constexpr uint16_t WriteGivenUp = 0xDCDC;
} // namespace code

// ---- Frames in both directions ----------------------------------------------------------------

// Word registers of one word area, from a first address on.
struct MsgRegisterBlock {
    uint16_t area = 0;
    uint16_t address = 0;
    std::vector<uint16_t> values;
    bool operator==(const MsgRegisterBlock &) const = default;
};

// Bits of one bit area, one word per bit. Orvex sends 0 or 1 and takes a bit as set when the
// low byte of its word is nonzero; the words are kept as they came.
struct MsgBitBlock {
    uint16_t area = 0;
    uint16_t firstIndex = 0;
    std::vector<uint16_t> values;
    bool operator==(const MsgBitBlock &) const = default;
};

// ---- Frames from Orvex to the link server -----------------------------------------------------

struct MsgScreenReport {
    uint16_t screen = 0;
    bool operator==(const MsgScreenReport &) const = default;
};

struct MsgSendMessageID {
    uint16_t screen = 0;
    uint16_t messageId = 0;
    bool operator==(const MsgSendMessageID &) const = default;
};

// screenItem is screen x 256 + item.
struct MsgTimePulse {
    uint16_t screenItem = 0;
    uint16_t value1 = 0;
    uint16_t value2 = 0;
    bool operator==(const MsgTimePulse &) const = default;
};

// The check covers only the three head words; the text bytes follow it unchecked.
struct MsgMemoText {
    uint16_t memo = 0;
    std::string text; // UTF-8 bytes as they travel
    bool operator==(const MsgMemoText &) const = default;
};

// Extend.bin bytes 192..507: recipe settings and the station read list.
struct MsgExtendSettings {
    std::array<uint8_t, 316> bytes{};
    bool operator==(const MsgExtendSettings &) const = default;
};

// One read scheme entry, words as they travel: the server reads the low bytes of kind
// (0 word block, 1 bit block) and area (0..7 within the link).
struct SchemeEntry {
    uint16_t kind = 0;
    uint16_t area = 0;
    uint16_t first = 0;
    uint16_t count = 0;
    bool operator==(const SchemeEntry &) const = default;
};

struct MsgReadScheme {
    std::vector<SchemeEntry> link1;
    std::vector<SchemeEntry> link2; // areas 8..15 written as 0..7
    bool operator==(const MsgReadScheme &) const = default;
};

// Project header bytes 2..127 unchanged, then the item indexes (0..7 for COM1..COM8) of the two
// link port boxes. The server keeps all of it as header bytes 2..131.
struct MsgProjectHeader {
    std::array<uint8_t, 126> header{};
    uint16_t link1Port = 0;
    uint16_t link2Port = 0;
    bool operator==(const MsgProjectHeader &) const = default;
};

struct MsgStartTransfer {
    bool operator==(const MsgStartTransfer &) const = default;
};

// n bytes of the current file, 1..2048, or 0 once for an empty file.
struct MsgChunkRequest {
    uint16_t length = 0;
    bool operator==(const MsgChunkRequest &) const = default;
};

// Sent after a client-mode load; nothing in this system reads it.
struct MsgRemoteReady {
    bool operator==(const MsgRemoteReady &) const = default;
};

// ---- Frames from the link server to Orvex -----------------------------------------------------

// Code 1 and the announcement line "size|name" CR LF; the file's bytes follow as answers to
// chunk requests.
struct MsgFileTransfer {
    uint64_t size = 0;
    std::string name;
    bool operator==(const MsgFileTransfer &) const = default;
};

struct MsgTransferDone {
    bool operator==(const MsgTransferDone &) const = default;
};

struct MsgSwitchScreen {
    uint16_t screen = 0;
    bool operator==(const MsgSwitchScreen &) const = default;
};

// The 1-based serial port of a PLC link that failed to open.
struct MsgPortOpenFailed {
    uint16_t port = 0;
    bool operator==(const MsgPortOpenFailed &) const = default;
};

// A write the server gave up: the PLC did not take it (busy to the end, refused, the line without
// its device), or no reply proved it ran. The server reads the block back and broadcasts what the
// PLC holds. {code, kind, area, address, count, outcome, check}.
struct MsgWriteGivenUp {
    enum Outcome : uint16_t { NotCarriedOut = 0, Unknown = 1 };
    uint16_t kind = 0;   // 0 word registers, 1 bits
    uint16_t area = 0;   // image area 0..15: link 1's are 0..7, link 2's 8..15
    uint16_t address = 0;
    uint16_t count = 0;
    uint16_t outcome = NotCarriedOut;
    bool operator==(const MsgWriteGivenUp &) const = default;
};

} // namespace link_frames

// The read and write codes the server passes, and the PLC area of the link each one names.
#pragma once

#include <cstdint>
#include <optional>

namespace outside {

enum class RegisterKind { Word, Bit };

struct CodeTarget {
    RegisterKind kind;
    int area;   // area within the link: word areas 0, 2, 3; bit areas 0..4
};

// Reads 3, 4, 101 and 1, 2, 105, 106, 107.
std::optional<CodeTarget> readCodeTarget(uint8_t code);
// Writes 16, 102, 103 and 5, 108, 109, 110, 111.
std::optional<CodeTarget> writeCodeTarget(uint8_t code);

// Write code 170 answers a request from a ModBus master; its address is the function number.
inline constexpr uint8_t kMasterAnswerCode = 170;

// Protocols whose PLC sends data unasked rather than answering reads.
inline constexpr int kFreeProtocol = 8;
inline constexpr int kModbusRtuMaster = 13;
inline constexpr int kFixedBlockProtocol = 20;
inline constexpr int kStationRecordProtocol = 22;
inline constexpr int kProtocolCount = 26;

bool sendsUnasked(int protocol);

} // namespace outside

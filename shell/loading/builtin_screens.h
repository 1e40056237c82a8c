// The built-in screens Orvex appends behind GUI.bin at every load: 251 user configuration,
// 253 Ethernet and CAN configuration, 255 system menu. Their settings live in word area 1, in
// registers no other part of the program uses and that the retained-register file keeps.
#pragma once

#include <cstdint>
#include <span>

namespace project::builtin {

inline constexpr int kUserScreen = 251;
inline constexpr int kNetworkScreen = 253;
inline constexpr int kSystemMenuScreen = 255;

// Screen 251: the password of user levels 0..5, a 32-bit value (low word first) each.
inline constexpr int kLevelPasswords = 8100;
inline constexpr int kLevelCount = 6;

// Screen 253.
inline constexpr int kEthernetFunction = 8120;   // 0 off, 1 on
inline constexpr int kIpAddress = 8121;          // four octets, one per register
inline constexpr int kSubnetMask = 8125;
inline constexpr int kGateway = 8129;
inline constexpr int kStations = 8133;           // five stations of three registers: ID, check, self ID
inline constexpr int kStationCount = 5;
inline constexpr int kCanBaud = 8148;
inline constexpr int kCanId = 8149;

// Screen 255.
inline constexpr int kHardware = 8160;           // shown, not entered
inline constexpr int kBuzzerFunction = 8161;
inline constexpr int kBuzzerLength = 8162;       // in 10 ms
inline constexpr int kAlarmBuzzer = 8163;
inline constexpr int kSystemLanguage = 8164;
inline constexpr int kLanguageSwitching = 8165;
inline constexpr int kBacklightTime = 8166;      // minutes
inline constexpr int kComInterval = 8167;        // ms
inline constexpr int kSlaveId = 8168;

inline constexpr int kFirstRegister = 8100;
inline constexpr int kLastRegister = 8168;

// The three screen records, in the screen-record format, laid out for an 800 x 480 screen.
std::span<const uint8_t> BuiltinScreenRecords();

} // namespace project::builtin

// The internal registers that Orvex's shell reads and writes: word area 1, "$N" is its word N.
#pragma once

namespace registers {

inline constexpr int kInternalArea = 1;

inline constexpr int kRecipeNumber = 6000;
inline constexpr int kRecipeValues = 6001;        // words per recipe, doubled for 32-bit recipes
inline constexpr int kRecipeControl = 8001;       // bit 0 download request, bit 1 upload request
inline constexpr int kRecipeName = 8002;          // 50 characters, two per register, low byte first
inline constexpr int kRecipeNameWords = 25;
inline constexpr int kRecipeSaveTime = 8027;      // hour, minute, second, year, month, day
inline constexpr int kProjectLanguage = 8200;     // 0..3
inline constexpr int kLocalTime = 8237;           // hour, minute, second, year, month, day, weekday
inline constexpr int kLocalTimeWords = 7;         // weekday 1 Sunday .. 7 Saturday
inline constexpr int kRandomNumbers = 8250;       // two numbers 0..9999
inline constexpr int kRemoteShutdown = 8255;
inline constexpr int kSpeechVolume = 8260;        // 0..100
inline constexpr int kFreeReceiveBlock = 20000;   // word 20000 = n, the words of the block including itself
inline constexpr int kFreeReceiveBlockWords = 120;
inline constexpr int kFreeReceiveQueue = 25000;   // the queued count 0..255; the data from 25001
inline constexpr int kFreeReceiveQueueSize = 256;

} // namespace registers

// What a released function key does to the registers and the screen numbers, apart from the
// questions and windows of its system functions.
#pragma once

#include "screen_model/element_table.h"
#include "shell/helpers/helpers.h"
#include "shell/periodic/link_port.h"
#include "shell/registers/register_images.h"

#include <cstdint>

namespace periodic {

// The fields of a function key element that the shell reads.
struct FunctionKey {
    uint8_t AreaFormat = 0;    // high nibble: the register's area code
    int32_t Param1 = 0;        // low word the function number, div 65536 the register address
    int32_t Param2 = 0;        // div 65536 the value or bit operation, low word the target screen
    uint16_t Param4 = 0;       // system function code
    uint16_t Style = 0;        // low nibble: required access level, or 6 for the controller state
    uint16_t Flags = 0;

    static FunctionKey FromSlot(const screen_model::ElementTable &table, int slot);

    bool checksAccess() const { return (Flags & 0x02) != 0; }
    bool writesAndSwitches() const { return (Flags & 0x04) != 0; }
    bool systemFunction() const { return (Flags & 0x08) != 0; }
    bool writesOnPress() const { return (Flags & 0x10) != 0; }
    bool logsOut() const { return (Flags & 0x20) != 0; }
    // The high words are unsigned 16-bit numbers: a signed division would lose registers from
    // 32768 up and write a value of $8000 or more one too high when a target screen is set.
    int32_t registerAddress() const { return static_cast<int32_t>(static_cast<uint32_t>(Param1) >> 16); }
    int32_t writeValue() const { return static_cast<int32_t>(static_cast<uint32_t>(Param2) >> 16); }
    int32_t targetScreen() const { return static_cast<int16_t>(Param2 & 0xFFFF); }
};

enum class Access { Granted, ControllerStateRefuses, LevelTooLow };

struct KeyRegisters {
    registers::WordImage &words;
    registers::BitImage &bits;
    shell::LinkProtocols protocols;
};

// The check of a key whose Flags bit 1 is set, outside simulation mode. The controller-state
// condition is the register after the key's; 255 (nobody logged in) counts as level -1.
Access CheckAccess(const FunctionKey &key, int startMode, uint8_t currentAccessLevel, const KeyRegisters &regs);

// The write of a key with Flags bits 2 and 4, made only while the link is connected: a bit set,
// cleared or inverted, or a word stored, and then sent. A register outside the images is left.
void WriteOnPress(const FunctionKey &key, const KeyRegisters &regs, LinkPort &link);

} // namespace periodic

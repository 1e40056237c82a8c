/*
 * Translates the server's one-byte codes into a register kind and an area, and tells which
 * protocols send on their own. The functions are plain look-ups without state. Read and write
 * codes do not overlap, and both tables reach the same areas, so a new area needs an entry in
 * each.
 */
#include "outside/plc_driver/driver_codes.h"

namespace outside {

std::optional<CodeTarget> readCodeTarget(uint8_t code)
{
    switch (code) {
    case 3: return CodeTarget{RegisterKind::Word, 0};
    case 4: return CodeTarget{RegisterKind::Word, 2};
    case 101: return CodeTarget{RegisterKind::Word, 3};
    case 1: return CodeTarget{RegisterKind::Bit, 0};
    case 2: return CodeTarget{RegisterKind::Bit, 1};
    case 105: return CodeTarget{RegisterKind::Bit, 2};
    case 106: return CodeTarget{RegisterKind::Bit, 3};
    case 107: return CodeTarget{RegisterKind::Bit, 4};
    default: return std::nullopt;
    }
}

std::optional<CodeTarget> writeCodeTarget(uint8_t code)
{
    switch (code) {
    case 16: return CodeTarget{RegisterKind::Word, 0};
    case 102: return CodeTarget{RegisterKind::Word, 2};
    case 103: return CodeTarget{RegisterKind::Word, 3};
    case 5: return CodeTarget{RegisterKind::Bit, 0};
    case 108: return CodeTarget{RegisterKind::Bit, 1};
    case 109: return CodeTarget{RegisterKind::Bit, 2};
    case 110: return CodeTarget{RegisterKind::Bit, 3};
    case 111: return CodeTarget{RegisterKind::Bit, 4};
    // kMasterAnswerCode names no area and also ends here, so an empty result does not by itself
    // mean an unknown code.
    default: return std::nullopt;
    }
}

bool sendsUnasked(int protocol)
{
    return protocol == kFreeProtocol || protocol == kModbusRtuMaster || protocol == kFixedBlockProtocol
        || protocol == kStationRecordProtocol;
}

} // namespace outside

/*
 * Decides whether a function key may act and carries out its register write. FromSlot copies the
 * key's fields out of the element table, and the other two functions work on that copy. Both take
 * the area code from the high nibble of AreaFormat and the address from Param1, then branch into
 * word or bit access. The caller has to ask CheckAccess first, because WriteOnPress does not check
 * access itself.
 */
#include "shell/periodic/function_key.h"

#include "shell/link_frames/frame_builder.h"

namespace periodic {

namespace {

bool insideWords(int64_t address) { return address >= 0 && address < registers::kWordsPerArea; }

} // namespace

// The slot is used as an index without a range check, so it must be valid for all six columns.
FunctionKey FunctionKey::FromSlot(const screen_model::ElementTable &table, int slot)
{
    const auto s = static_cast<size_t>(slot);
    return {table.AreaFormat[s], table.Param1[s], table.Param2[s], table.Param4[s], table.Style[s], table.Flags[s]};
}

Access CheckAccess(const FunctionKey &key, int startMode, uint8_t currentAccessLevel, const KeyRegisters &regs)
{
    if (startMode == 0 || !key.checksAccess())
        return Access::Granted;
    const int level = key.Style & 15;
    if (level == 6) {
        const int h = key.AreaFormat >> 4;
        const int32_t address = key.registerAddress();
        bool allowed = false;
        if (shell::IsWordCode(h)) {
            allowed = insideWords(int64_t{address} + 1) && regs.words.read(h, address + 1) != 0;
        } else {
            // The sum is made in 64 bits so that adding 1 cannot overflow before the range test.
            const int64_t index = int64_t{shell::BitAddress(regs.protocols, static_cast<uint8_t>(h - 2), address, 0)} + 1;
            allowed = index >= 0 && index < regs.bits.perArea() && regs.bits.read(h - 2, static_cast<int>(index)) != 0;
        }
        return allowed ? Access::Granted : Access::ControllerStateRefuses;
    }
    // The signed cast turns 255 into -1, which is below even level 0, so a checked key needs a
    // login at any level.
    return static_cast<int8_t>(currentAccessLevel) < level ? Access::LevelTooLow : Access::Granted;
}

void WriteOnPress(const FunctionKey &key, const KeyRegisters &regs, LinkPort &link)
{
    if (!key.writesOnPress() || !link.connected())
        return;
    const int h = key.AreaFormat >> 4;
    const int32_t address = key.registerAddress();
    if (shell::IsWordCode(h)) {
        if (!insideWords(address))
            return;
        const auto value = static_cast<uint16_t>(key.writeValue());
        // The image changes before the frame is built, so it keeps the new value even if encoding
        // yields no frame.
        regs.words.write(h, address, value);
        if (const auto frame = link_frames::encode(link_frames::MsgRegisterBlock{
                static_cast<uint16_t>(h), static_cast<uint16_t>(address), {value}}))
            link.send(*frame);
        return;
    }
    const int area = h - 2;
    const int32_t index = shell::BitIndexInArea(
        shell::BitAddress(regs.protocols, static_cast<uint8_t>(area), address, 0), static_cast<size_t>(regs.bits.perArea()));
    if (index < 0)
        return;
    uint8_t bit = regs.bits.read(area, index);
    // Operation 0 sets, 1 clears and 2 inverts; another value leaves the bit as read, yet it is
    // still written back and sent.
    switch (key.writeValue()) {
    case 0: bit = 1; break;
    case 1: bit = 0; break;
    case 2: bit = bit != 0 ? 0 : 1; break;
    default: break;
    }
    regs.bits.write(area, index, bit);
    if (const auto frame = link_frames::encode(link_frames::MsgBitBlock{
            static_cast<uint16_t>(area), static_cast<uint16_t>(index), {bit}}))
        link.send(*frame);
}

} // namespace periodic

// Any bytes as a macro file: loaded into a slot of every kind and run against fresh images with a
// small instruction budget, so that loops end and every operand reaches the checked accessors.
#include "screen_model/macro/macro_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

class SilentHost final : public macro::MacroHost {
public:
    bool linkSends() const override { return true; }
    void send(std::span<const uint8_t>) override {}
    macro::LocalTime now() const override { return {99999, 12, 31, 23, 59, 59}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto words = std::make_unique<registers::WordImage>();
    static const auto bits = std::make_unique<registers::BitImage>();
    static macro::MacroSlots macros;
    const std::span<const uint8_t> file(data, size);
    // The same file as the Initial macro and as sub-macros 1 and 2, so that calls reach code too.
    for (const int slot : {0, 2, 3})
        macro::LoadMacro(file, macros[static_cast<size_t>(slot)]);
    SilentHost host;
    // The first byte picks the PLC protocol, which changes the bit areas.
    const uint8_t protocol = size > 0 ? static_cast<uint8_t>(data[0] % 32) : 0;
    macro::MacroContext context{*words, *bits, host, shell::LinkProtocols{protocol, 0}, static_cast<uint32_t>(size)};
    macro::RunMacro(macros, 0, context, 20000);
    return 0;
}

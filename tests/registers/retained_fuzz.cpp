// Any bytes as a retained-register file, read with both programs' tables at both area bases.
#include "shell/registers/retained_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto words = std::make_unique<registers::WordImage>();
    static const auto bits = std::make_unique<registers::BitImage>(registers::kServerBitsPerArea);
    const std::span<const uint8_t> file(data, size);
    for (const int base : {registers::kLink1Base, registers::kLink2Base, 13}) {
        registers::decodeRetained(file, registers::orvexLayout(), base, *words, nullptr);
        registers::decodeRetained(file, registers::serverLayout(), base, *words, bits.get());
    }
    return 0;
}

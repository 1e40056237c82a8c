// Any bytes as a retained-register file, read with both programs' tables at an area base. A whole
// file of either program is longer than the fuzzer's inputs, so the first byte says which base (of
// the two links' and one that does not fit) and whether the rest is a file as it stands or the
// start of a whole Orvex or server file, the remainder zero:
// Orvex's own whole file is then written back from what it read, word sections as they were and
// its zero sections as zeros.
#include "shell/registers/retained_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto words = std::make_unique<registers::WordImage>();
    static const auto bits = std::make_unique<registers::BitImage>(registers::kServerBitsPerArea);
    if (size == 0)
        return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    const registers::RetainedLayout *whole = nullptr;
    if (data[0] % 3 == 1)
        whole = &registers::orvexLayout();
    else if (data[0] % 3 == 2)
        whole = &registers::serverLayout();
    if (whole != nullptr)
        file.resize(std::max(file.size(), whole->bytes()), 0);
    // The base only moves the areas: one per input, from the same first byte, keeps every
    // input to a few whole passes over the file.
    constexpr int kBases[] = {registers::kLink1Base, registers::kLink2Base, 13};
    const int base = kBases[data[0] / 3 % 3];
    registers::decodeRetained(file, registers::orvexLayout(), base, *words, nullptr);
    registers::decodeRetained(file, registers::serverLayout(), base, *words, bits.get());
    if (whole == &registers::orvexLayout() && file.size() == whole->bytes()) {
        if (!registers::decodeRetained(file, *whole, registers::kLink2Base, *words, nullptr))
            __builtin_trap();
        std::vector<uint8_t> expected = file;
        size_t at = 0;
        for (const registers::Section &section : whole->sections) {
            const size_t bytes = 2 * static_cast<size_t>(section.words);
            if (section.kind == registers::SectionKind::Zeros)
                std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(at), bytes, 0);
            at += bytes;
        }
        if (registers::encodeRetained(*whole, registers::kLink2Base, *words, nullptr) != expected)
            __builtin_trap();
    }
    return 0;
}

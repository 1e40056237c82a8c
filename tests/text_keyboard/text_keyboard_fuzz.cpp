// Fuzz entry point for the text keyboard over what reaches it from outside: the pinyin library's
// candidate bytes, the string and letter-mask registers, and any key sequence on them.
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_runtime/text_keyboard/element_entry.h"
#include "screen_runtime/text_keyboard/keyboard_state.h"
#include "shell/helpers/byte_reader.h"
#include "shell/registers/register_images.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Feeds one input along the keyboard's path from registers to registers. A short head describes an
// element, the bytes after it serve both as the element's text and as the pinyin candidates, and
// the rest are key steps, after which the entry is stored. No result is compared: what counts is
// that the run ends without a crash or a sanitizer report. The two limits bound the work of a
// single input.
constexpr size_t kMaxSteps = 200;
constexpr size_t kMaxCandidates = 160;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once and reused by later inputs, so the registers keep what earlier runs wrote.
    static auto words = std::make_unique<registers::WordImage>();
    static auto table = std::make_unique<screen_model::ElementTable>();
    shell::ByteReader in(std::span<const uint8_t>(data, size));
    // The head takes 1 + 1 + 2 + 2 + 1 = 7 bytes; a shorter input ends here.
    const auto head = in.u8();
    const auto format = in.u8();
    const auto address = in.u16();
    const auto flags = in.u16();
    const auto candidateLength = in.u8();
    if (!head || !format || !address || !flags || !candidateLength)
        return 0;
    constexpr int slot = 140;
    // Bit 0 picks the kind, and the bits above it pick the start page further down, 0 to 4.
    table->Kind[slot] = (*head & 1) != 0 ? screen_model::ekMonogram : screen_model::ekChText;
    table->AreaFormat[slot] = *format;
    table->Address[slot] = *address;
    table->Flags[slot] = *flags;
    std::string candidates;
    for (size_t i = 0; i < std::min<size_t>(*candidateLength, kMaxCandidates); ++i) {
        const auto byte = in.u8();
        if (!byte)
            break;
        candidates += static_cast<char>(*byte);
    }
    table->Text1[slot].assign(candidates);
    // Puts the text's length into both bytes, so 65 gives 0x4141. The largest, 160 * 0x0101 =
    // 41120, still fits in a word.
    words->write(*flags >> 2 & 0xFF, *address, static_cast<uint16_t>(candidates.size() * 0x0101));

    text_keyboard::Keyboard keyboard([&candidates](std::string_view) { return text_keyboard::SplitCharacters(candidates); });
    const auto entry = text_keyboard::EntryOf(*table, slot, *words);
    // Without an entry the key steps still run, on a keyboard that was not started for an element.
    if (entry)
        keyboard.startElement(entry->text, entry->maxLength, (*head >> 1) % 5);
    for (size_t step = 0; step < kMaxSteps; ++step) {
        const auto key = in.u8();
        if (!key)
            break;
        switch (*key % 46) {
        case 39: keyboard.pressSpace(); break;
        case 40: keyboard.pressDelete(); break;
        case 41: keyboard.pressClear(); break;
        case 42: keyboard.pressNext(); break;
        // Reached by 43, 89, 135, 181 and 227, so the caret is asked to go to -157, -111, -65, -19
        // and 27.
        case 43: keyboard.setCaret(*key - 200); break;
        case 44: keyboard.editEntry(QString::fromLatin1(candidates.data(), static_cast<qsizetype>(candidates.size())), *key); break;
        case 45: keyboard.touchEntry(); break;
        default: keyboard.pressKey(*key % 46); break;
        }
        // The captions are thrown away; asking for them runs the caption code on whatever state
        // the step left.
        for (int n = 1; n <= 8; ++n)
            keyboard.candidateCaption(n);
    }
    text_keyboard::StoreEntry(*words, *table, slot, keyboard.entry());
    return 0;
}

/*
 * Links the text keyboard to the element table and the word image. EntryOf supplies the text and
 * limits the keyboard opens with, and StoreEntry takes the confirmed text back, using FieldOf to
 * find the registers and FieldInside to check them before anything is written. AreaFormat means
 * different things for the two kinds: for ekMonogram it sets the number of letters and words, for
 * ekChText it is the length in bytes.
 */
#include "screen_runtime/text_keyboard/element_entry.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_runtime/text_keyboard/key_pages.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <vector>

namespace text_keyboard {

namespace {

using screen_model::ekChText;
using screen_model::ekMonogram;

bool inTable(int slot) { return slot >= 0 && slot < screen_model::kSlotCount; }

// Two bytes share a word and an odd length rounds up: 5 bytes need 3 words, 0 bytes need none.
size_t wordsOfString(uint8_t maxLength) { return (static_cast<size_t>(maxLength) + 1) / 2; }

std::vector<uint16_t> readWords(const registers::WordImage &words, int area, int address, size_t count)
{
    std::vector<uint16_t> copy(count);
    for (size_t i = 0; i < count; ++i)
        copy[i] = words.read(area, address + static_cast<int>(i));
    return copy;
}

// Sent only once the keyboard has closed: a block read before the PLC has the text must not put
// the old text back in the image the frame is built from.
void writeWords(registers::WordImage &words, int area, int address, const std::vector<uint16_t> &values)
{
    words.holdBlock(area, address, values);
    for (size_t i = 0; i < values.size(); ++i)
        words.write(area, address + static_cast<int>(i), values[i]);
}

} // namespace

// Takes bits 2..9 of Flags, so a value of 14 gives area 3. The slot is not checked here: EntryOf
// and FieldOf test it first, and any other caller has to do the same.
int EntryArea(const screen_model::ElementTable &table, int slot)
{
    return (table.Flags[static_cast<size_t>(slot)] >> 2) & 0xFF;
}

std::optional<ElementEntry> EntryOf(const screen_model::ElementTable &table, int slot, const registers::WordImage &words)
{
    if (!inTable(slot))
        return std::nullopt;
    const auto s = static_cast<size_t>(slot);
    const uint8_t format = table.AreaFormat[s];
    switch (table.Kind[s]) {
    case ekMonogram:
        // A letter mask opens with the element's Text1, not with its registers. Each mask word
        // holds 16 letters, so format 0 allows 16 and format 1 allows 32.
        return ElementEntry{platform::fromCodePage(table.Text1[s].view()), (format + 1) * 16, kUpperCase, true};
    case ekChText: {
        const auto copy = readWords(words, EntryArea(table, slot), table.Address[s], wordsOfString(format));
        // The copy is rounded up to whole words, so the exact byte length is passed along as well.
        const std::string text = shell::WordsToString(copy, 0, format);
        return ElementEntry{platform::fromCodePage(text), format, kLowerCase, false};
    }
    default:
        return std::nullopt;
    }
}

std::optional<EntryField> FieldOf(const screen_model::ElementTable &table, int slot)
{
    if (!inTable(slot))
        return std::nullopt;
    const auto s = static_cast<size_t>(slot);
    const int first = table.Address[s];
    const uint8_t format = table.AreaFormat[s];
    switch (table.Kind[s]) {
    case ekMonogram:
        // Only format 1 takes a second word: at address 100 it covers 100..101, any other format
        // just 100.
        return EntryField{EntryArea(table, slot), first, first + (format == 1 ? 1 : 0)};
    case ekChText:
        // A 5-byte string at address 100 covers 100..102. Length 0 gives a last register one below
        // the first, which StoreEntry turns into zero words.
        return EntryField{EntryArea(table, slot), first, first + static_cast<int>(wordsOfString(format)) - 1};
    default:
        return std::nullopt;
    }
}

bool FieldInside(const registers::WordImage &words, const EntryField &field)
{
    // EntryArea can yield any number up to 255, so the area needs checking as well as the
    // registers.
    return field.area >= 0 && field.area < registers::kAreaCount && field.first >= 0 && field.last < words.perArea();
}

bool StoreEntry(registers::WordImage &words, const screen_model::ElementTable &table, int slot, const QString &entry)
{
    const auto field = FieldOf(table, slot);
    // Both checks come before any conversion or write, so a refused entry leaves the image
    // untouched.
    if (!field || !FieldInside(words, *field))
        return false;
    const auto s = static_cast<size_t>(slot);
    const std::string bytes = platform::toCodePage(entry);
    std::vector<uint16_t> values(static_cast<size_t>(field->last - field->first + 1));
    if (table.Kind[s] == ekMonogram) {
        const uint32_t mask = shell::LettersToMask(bytes);
        // The low half goes into the first word: mask 0x00010002 is stored as 0x0002, then 0x0001.
        // With a one-word field the upper 16 bits are not stored.
        values[0] = static_cast<uint16_t>(mask & 0xFFFF);
        if (values.size() > 1)
            values[1] = static_cast<uint16_t>(mask >> 16);
    } else {
        shell::StringToWords(values, bytes, 0, table.AreaFormat[s]);
    }
    writeWords(words, field->area, field->first, values);
    return true;
}

} // namespace text_keyboard

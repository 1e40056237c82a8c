// What the text keyboard reads from and writes to an element: the text a string or letter-mask
// element opens with, its limit and page, and the store of the confirmed entry into the word image.
#pragma once

#include <QString>

#include <optional>

namespace registers {
class WordImage;
}
namespace screen_model {
struct ElementTable;
}

namespace text_keyboard {

struct ElementEntry {
    QString text;
    int maxLength = 0;     // code-page bytes
    int page = 1;
    // A letter mask takes letters only: the space, the page key and buttons 1..12 are off.
    bool lettersOnly = false;
};

// The entry for the element in the slot; none for a slot out of range or a kind the keyboard
// does not enter.
std::optional<ElementEntry> EntryOf(const screen_model::ElementTable &table, int slot,
                                    const registers::WordImage &words);

// Stores the confirmed entry; registers past the end of the area are left alone. False when the
// slot holds no such element.
bool StoreEntry(registers::WordImage &words, const screen_model::ElementTable &table, int slot, const QString &entry);

// The area of a string or letter-mask element: Flags >> 2.
int EntryArea(const screen_model::ElementTable &table, int slot);

} // namespace text_keyboard

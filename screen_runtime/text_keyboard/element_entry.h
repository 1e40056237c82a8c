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

// The registers an element's entry is stored in: first .. last of the area.
struct EntryField {
    int area = 0;
    int first = 0;
    int last = 0;
};
// None for a slot that holds no such element.
std::optional<EntryField> FieldOf(const screen_model::ElementTable &table, int slot);
// True when the field lies within its area, so that the entry can be stored and sent whole.
bool FieldInside(const registers::WordImage &words, const EntryField &field);

// Stores the confirmed entry. False, with nothing written, when the slot holds no such element or
// its field runs past the end of its area: the text would be cut, and no frame could carry it.
bool StoreEntry(registers::WordImage &words, const screen_model::ElementTable &table, int slot, const QString &entry);

// The area of a string or letter-mask element: Flags >> 2.
int EntryArea(const screen_model::ElementTable &table, int slot);

} // namespace text_keyboard

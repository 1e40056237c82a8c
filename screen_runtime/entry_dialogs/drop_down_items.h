// The drop-down list's items without the form: the element's item texts in the text table, by the
// project language, or the lines of the language-3 and language-4 lists they name.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

namespace screen_model {
struct TextTable;
}

namespace drop_down {

struct ItemSource {
    const screen_model::TextTable &table;
    int slot = 0;
    int count = 0;              // AreaFormat
    int language = 0;           // $8200
    QStringList memo;           // Language3 for language 2, Language4 for language 3
    // Turns an item's bytes into text on the path of the language (code page or UTF-8).
    std::function<QString(std::string_view)> decode;
};

// One entry per item, in order, so that a row is the item's number. An item the slot's region
// does not hold, a memo line past the list's end or a language outside 0..3 is listed empty.
QStringList DropDownItems(const ItemSource &source);

} // namespace drop_down

// The memo lines of project languages 3 and 4 (the Language3 and Language4 lists): a text item,
// a state text, a drop-down item or a button caption names its line by four hexadecimal digits.
// Kept here, below both the screen window and the drop-down list, so that they read one rule.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace memo_lines {

// The line named by the item's last four characters in hexadecimal; 0 when the item is shorter
// or they are no number.
int SuffixLine(std::string_view item);

// The line by its number from 1, an item without a number (0) naming the first, as the panel
// reads it; none past the last line or for a negative number.
std::optional<QString> LineOrFirst(const QStringList &memo, int line);

} // namespace memo_lines

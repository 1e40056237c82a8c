/*
 * Finds the memo line that an item's hexadecimal suffix names.
 */
#include "screen_runtime/entry_dialogs/memo_lines.h"

#include "shell/helpers/helpers.h"

namespace memo_lines {

namespace {
constexpr size_t kSuffix = 4;
}

int SuffixLine(std::string_view item)
{
    if (item.size() < kSuffix)
        return 0;
    // The start position counts from 1: ten characters give 7, the first of the last four.
    return shell::HexFieldToInt(item, static_cast<int>(item.size() - kSuffix) + 1, static_cast<int>(kSuffix));
}

std::optional<QString> LineOrFirst(const QStringList &memo, int line)
{
    if (line == 0)
        line = 1;
    // An empty memo has no first line either, so 0 also ends here.
    if (line < 1 || line > memo.size())
        return std::nullopt;
    return memo[line - 1];
}

} // namespace memo_lines

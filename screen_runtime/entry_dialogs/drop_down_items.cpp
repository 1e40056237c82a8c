#include "screen_runtime/entry_dialogs/drop_down_items.h"

#include "screen_model/text_table.h"
#include "screen_runtime/entry_dialogs/memo_lines.h"
#include "shell/helpers/helpers.h"

#include <optional>

namespace drop_down {

namespace {

constexpr size_t kSuffix = 4;   // the memo line number, in hexadecimal, at the end of each item

// Item i (from 0) of project language 1 (0) or 2 (1); none past the region's items.
std::optional<std::string_view> itemText(const screen_model::TextTable &table, int slot, int language, int item)
{
    const screen_model::RegionPlace place = screen_model::RegionOf(slot);
    if (place.size == 0 || item >= place.perLanguage)
        return std::nullopt;
    return table[place.first + language * place.perLanguage + item].view();
}

std::string_view withoutSuffix(std::string_view text)
{
    return text.size() > kSuffix ? text.substr(0, text.size() - kSuffix) : std::string_view();
}

QString itemOf(const ItemSource &source, int item)
{
    if (source.language < 0 || source.language > 3)
        return QString();
    const int textLanguage = source.language % 2;
    const auto text = itemText(source.table, source.slot, textLanguage, item);
    if (!text)
        return QString();
    if (source.language < 2)
        return source.decode ? source.decode(withoutSuffix(*text)) : QString();
    // 0 and anything that is no hexadecimal number name line 1.
    return memo_lines::LineOrFirst(source.memo, memo_lines::SuffixLine(*text)).value_or(QString());
}

} // namespace

QStringList DropDownItems(const ItemSource &source)
{
    QStringList items;
    for (int i = 0; i < source.count; ++i)
        items << itemOf(source, i);
    return items;
}

} // namespace drop_down

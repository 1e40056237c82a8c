// Any bytes as the .xls reader program's answer, taken as Orvex takes it: the cells come out
// within their bounds or the answer is refused, and what is taken says itself again the same way.
#include "records/lookup_table/workbook_sheet.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto sheet = lookup::decodeSheet(std::span(data, size), lookup::Language::English);
    if (!sheet)
        return 0;
    size_t cells = 0;
    for (const auto &row : sheet->rows)
        cells += row.second.size();
    if (cells > lookup::kMaxCells)
        __builtin_trap();
    const auto again = lookup::encodeSheet(*sheet, lookup::Language::English);
    if (!again)
        __builtin_trap();   // what was taken within the bounds is within them said again
    const auto back = lookup::decodeSheet(std::span(reinterpret_cast<const uint8_t *>(again->constData()), static_cast<size_t>(again->size())),
                                          lookup::Language::English);
    if (!back || back->rows != sheet->rows)
        __builtin_trap();
    return 0;
}

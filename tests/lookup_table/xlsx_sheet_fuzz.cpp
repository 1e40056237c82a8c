// Any bytes as an .xlsx package: unpacking bounds, the XML readers and cell references.
#include "records/lookup_table/workbook_sheet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)lookup::readXlsxSheet(std::span(data, size), lookup::Language::Chinese);
    return 0;
}

// The columns of a list job as the request describes them, for the page and the workbook.
#pragma once

#include "records/export_request/export_request_parse.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace folivo {

struct ListColumn {
    QString caption;
    int32_t width = 0;   // units of 0.254 mm
    int32_t color = 0;   // platform colour value
};

// Columns 1 .. ColumnCount, at most 15: the descriptions beyond 15 are ignored, and a column the
// request has no lines for has no caption, width 0 and colour 0.
std::vector<ListColumn> listColumns(const records::ParsedExportRequest &request);

} // namespace folivo

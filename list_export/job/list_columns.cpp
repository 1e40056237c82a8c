/*
 * Turns the request's column descriptions into a vector whose length follows the clamped column
 * count.
 */
#include "list_export/job/list_columns.h"

#include <algorithm>

namespace folivo {

std::vector<ListColumn> listColumns(const records::ParsedExportRequest &request)
{
    const int count = std::clamp(request.columnCount, 0, records::kMaxExportColumns);
    std::vector<ListColumn> columns(static_cast<size_t>(count));
    // With a count of 5 but 3 entries described, the last two keep their defaults.
    for (size_t i = 0; i < columns.size() && i < request.columns.size(); ++i)
        columns[i] = {request.columns[i].caption, request.columns[i].width, request.columns[i].color};
    return columns;
}

} // namespace folivo

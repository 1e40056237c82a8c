// The text of one record value in a record-table data column.
#pragma once

#include "screen_runtime/tables/table_layout.h"

#include <array>
#include <cstdint>
#include <string>

namespace screen_tables {

// The record values as Buffer_GetDispInfo gives them: elements 2..11 hold values 1..10.
using RecordValues = std::array<int32_t, 12>;

// Value index 2..11 names the value (a 32-bit column takes the next one as its high word, 0 past
// the last); any other index shows nothing.
std::string RecordValueText(const ValueColumn &column, const RecordValues &values, int valueIndex);

} // namespace screen_tables

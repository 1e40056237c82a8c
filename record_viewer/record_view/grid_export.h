// The record grid into a new workbook: titles, cells without the record number, borders,
// centring and the data font.
#pragma once

#include "record_viewer/record_view/record_grid.h"
#include "record_viewer/record_view/record_viewer.h"
#include "record_viewer/record_view/workbook_writer.h"

#include <functional>
#include <optional>

namespace dabrin {

inline constexpr int kLineContinuous = 1;
inline constexpr int kAlignCentre = -4108;
inline constexpr int kDarkGreen = 32768;

// The sheet's column letter of the grid's last column (grid column 0 is not exported).
QString lastColumnLetter(int gridColumns);

// The box that tells where a workbook lies that the desktop could not open.
ViewerMessage unopenedBox(Language language, const QString &file);

// Told r = 1..n before row r is written.
using ExportProgress = std::function<void(int row, int rows)>;

// nullopt when the export went through; otherwise the box to show. The grid's rows beyond the
// records it holds are exported as the window shows them.
std::optional<ViewerMessage> exportGrid(const RecordGrid &grid, Language language, const WorkbookOpener &open,
                                        const ExportProgress &progress = {});

} // namespace dabrin

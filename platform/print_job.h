// A print job of several pages: every page in one job, as a print to a file keeps only the last
// page of a job per page.
#pragma once

#include "platform/interface_language.h"

#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPrinter;

namespace platform {

// Starts the job, asks for a new page before each page after the first and paints it; the failure
// names what refused (the printer, a page, the finished job) in the language given, nothing when
// the job went through.
std::optional<QString> printPages(QPrinter &printer, int pages, const std::function<void(QPainter &, int page)> &paint,
                                  Language language);

} // namespace platform

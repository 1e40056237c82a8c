#include "platform/print_job.h"

#include <QPainter>
#include <QPrinter>

namespace platform {

std::optional<QString> printPages(QPrinter &printer, int pages, const std::function<void(QPainter &, int page)> &paint)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return printer.outputFileName().isEmpty() ? QStringLiteral("the printer cannot start a job")
                                                  : QStringLiteral("cannot write ") + printer.outputFileName();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return QStringLiteral("the printer refused page %1").arg(page + 1);
        }
        paint(painter, page);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("the print job failed");
    return std::nullopt;
}

} // namespace platform

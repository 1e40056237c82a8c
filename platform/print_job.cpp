/*
 * Runs one painter over the whole job and reports the first failure as a text for the user.
 */
#include "platform/print_job.h"

#include <QPainter>
#include <QPrinter>

namespace platform {

std::optional<QString> printPages(QPrinter &printer, int pages, const std::function<void(QPainter &, int page)> &paint,
                                  Language language)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return printer.outputFileName().isEmpty() ? zhEn(language, "打印机无法开始打印任务", "the printer cannot start a job")
                                                  : zhEn(language, "无法写入 ", "cannot write ") + printer.outputFileName();
    for (int page = 0; page < pages; ++page) {
        // begin() already provides the first page, so newPage() is asked only from the second on.
        // Pages count from 0 for paint and from 1 in the message.
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return zhEn(language, "打印机拒绝了第 %1 页", "the printer refused page %1").arg(page + 1);
        }
        paint(painter, page);
    }
    // Some failures show only when the job is closed, so both the result of end() and the
    // printer's state are checked.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return zhEn(language, "打印任务失败", "the print job failed");
    return std::nullopt;
}

} // namespace platform

/*
 * Collects the calls for one label into job_, which holds a value only between openport and
 * closeport. A refused call does not end the job: later calls still append and may answer 1, and
 * closeport then drops the whole label. No lock guards the members, so calls must not overlap.
 */
#include "outside/tsclib/tsclib.h"

#include "platform/code_page.h"

#include <QStringList>

namespace tsclib {

namespace {

std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Inside a job the reason waits for closeport, so several bad calls make one report; without a job
// it is reported at once.
int Tsclib::refuse(const QString &why)
{
    if (job_)
        job_->refuse(why);
    else if (reportRefused_)
        reportRefused_(why);
    return 0;
}

int Tsclib::openport(const QString &printerName)
{
    printer_ = printerName;
    job_.emplace();
    return 1;
}

int Tsclib::clearbuffer() { return open() && job_->command("CLS") ? 1 : refuse(QStringLiteral("clearbuffer without openport")); }

int Tsclib::sendcommand(const QString &command)
{
    if (!open())
        return refuse(QStringLiteral("sendcommand without openport"));
    // The job records its own reason when it refuses a line, so a plain 0 is enough here.
    return job_->command(platform::toCodePage(command)) ? 1 : 0;
}

int Tsclib::windowsfont(int x, int y, int fontHeight, int rotation, int fontStyle, int fontUnderline,
                        const QString &faceName, const QString &content)
{
    if (!open())
        return refuse(QStringLiteral("windowsfont without openport"));
    if (rotation != 0 || fontUnderline != 0)
        return refuse(QStringLiteral("windowsfont: only unrotated text without underline is drawn"));
    const bool bold = fontStyle == 2 || fontStyle == 3;
    // Empty content or a height of 0 gives a null image, which bitmap skips: the call answers 1
    // and adds nothing.
    job_->bitmap(x, y, renderText(faceName, fontHeight, bold, content));
    return 1;
}

int Tsclib::barcode(const QString &x, const QString &y, const QString &type, const QString &height,
                    const QString &readable, const QString &rotation, const QString &narrow, const QString &wide,
                    const QString &code)
{
    if (!open())
        return refuse(QStringLiteral("barcode without openport"));
    const auto nx = number(x), ny = number(y), nh = number(height), nr = number(readable), nrot = number(rotation),
               nn = number(narrow), nw = number(wide);
    // Empty text is no number either, so "" refuses the barcode while " 40 " passes as 40.
    if (!nx || !ny || !nh || !nr || !nrot || !nn || !nw)
        return refuse(QStringLiteral("barcode: a position, size or width is not a number"));
    return job_->barcode(*nx, *ny, platform::toCodePage(type), *nh, *nr, *nrot, *nn, *nw, platform::toCodePage(code)) ? 1 : 0;
}

int Tsclib::printlabel(const QString &sets, const QString &copies)
{
    if (!open())
        return refuse(QStringLiteral("printlabel without openport"));
    const auto s = number(sets), c = number(copies);
    if (!s || !c || *s < 1 || *c < 1)
        return refuse(QStringLiteral("printlabel: sets and copies must be 1 or more"));
    return job_->command(QStringLiteral("PRINT %1,%2").arg(*s).arg(*c).toStdString()) ? 1 : 0;
}

int Tsclib::formfeed() { return open() && job_->command("FORMFEED") ? 1 : refuse(QStringLiteral("formfeed without openport")); }

int Tsclib::closeport()
{
    if (!open())
        return refuse(QStringLiteral("closeport without openport"));
    // Emptying job_ first closes the port whether or not the label failed.
    TsplJob job = std::move(*job_);
    job_.reset();
    if (job.failed()) {
        if (reportRefused_)
            reportRefused_(QStringLiteral("label not printed: ") + job.error());
        return 0;
    }
    // The 1 means queued, not printed: a full queue or failed send reaches only the spooler's
    // report.
    spooler_.submit(printer_, job.bytes());
    return 1;
}

} // namespace tsclib

// The label printer library's calls as Orvex makes them: openport starts a job, the drawing
// calls add TSPL commands, closeport hands the job to the spooler. Results are 1 for a call
// that was taken and 0 for one refused; a job with a refused call is reported and never sent.
#pragma once

#include "outside/tsclib/label_spooler.h"
#include "outside/tsclib/tspl_job.h"

#include <optional>

namespace tsclib {

class Tsclib {
public:
    // reportRefused gets the reason of a job that was refused before it reached the spooler.
    explicit Tsclib(LabelSpooler &spooler, std::function<void(const QString &)> reportRefused = {})
        : spooler_(spooler), reportRefused_(std::move(reportRefused))
    {
    }

    int openport(const QString &printerName);
    int clearbuffer();
    int sendcommand(const QString &command);
    // Rotation 0 only; style 2 is bold, as in the calls Orvex makes.
    int windowsfont(int x, int y, int fontHeight, int rotation, int fontStyle, int fontUnderline, const QString &faceName,
                    const QString &content);
    int barcode(const QString &x, const QString &y, const QString &type, const QString &height, const QString &readable,
                const QString &rotation, const QString &narrow, const QString &wide, const QString &code);
    int printlabel(const QString &sets, const QString &copies);
    int formfeed();
    int closeport();

private:
    bool open() const { return job_.has_value(); }
    int refuse(const QString &why);

    LabelSpooler &spooler_;
    std::function<void(const QString &)> reportRefused_;
    QString printer_;
    std::optional<TsplJob> job_;
};

} // namespace tsclib

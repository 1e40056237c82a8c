// Handing a print or export job to Folivo: the export request on the clipboard, the screen image
// for a screen print, then Folivo started by name.
#pragma once

#include <QImage>
#include <QString>

namespace orvex {

// AlreadyOpen: a Folivo is still open with an earlier job; it is brought forward instead.
enum class HandOver { Started, Refused, NotStarted, AlreadyOpen };

// A list request must name a record file inside the data folder: Folivo copies that file and
// deletes the copy. A refused request goes neither to the clipboard nor to Folivo.
HandOver handOverExportRequest(const QString &request);

// The screen-print branch of the print command: OPTemp.Bmp, then a "B" request whose title is
// screen property 0 in project language 0 and property 8 otherwise.
HandOver printScreenImage(const QImage &screenImage, int projectLanguage, const QString &titleLanguage1,
                          const QString &titleLanguage2, int width, int height);

} // namespace orvex

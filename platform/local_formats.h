// The dates and times the programs show: the short date and long time formats of a Chinese
// Windows, the system's home, whatever the desktop's locale says.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace platform {

QString shortDateText(const QDate &date);          // "2026/12/16"; month and day without a leading zero
QString longTimeText(const QTime &time);           // "9:05:07"; the hour without a leading zero
QString shortDateTimeText(const QDateTime &at);    // the two with one blank between

} // namespace platform

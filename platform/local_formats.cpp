/*
 * Formats dates and times by fixed patterns; an invalid one gives empty text, which leaves
 * shortDateTimeText with only its blank.
 */
#include "platform/local_formats.h"

namespace platform {

QString shortDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/M/d"));
}

QString longTimeText(const QTime &time)
{
    return time.toString(QStringLiteral("H:mm:ss"));
}

QString shortDateTimeText(const QDateTime &at)
{
    return shortDateText(at.date()) + QLatin1Char(' ') + longTimeText(at.time());
}

} // namespace platform

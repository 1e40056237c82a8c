// The dates and times the programs show, whatever the desktop's locale: never Qt's "16 Dec 2026".
#include "platform/local_formats.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LocalFormats, ChineseWindowsShortDateAndLongTime)
{
    struct Case {
        const char *name;
        QDateTime at;
        const char *date;
        const char *time;
        const char *both;
    };
    const Case cases[] = {
        {"single-digit month, day and hour", QDateTime(QDate(2026, 1, 5), QTime(9, 5, 7)), "2026/1/5", "9:05:07", "2026/1/5 9:05:07"},
        {"two-digit fields", QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)), "2026/12/16", "23:59:59", "2026/12/16 23:59:59"},
        {"midnight", QDateTime(QDate(2027, 2, 28), QTime(0, 0, 0)), "2027/2/28", "0:00:00", "2027/2/28 0:00:00"},
    };
    const QLocale saved;
    // The desktop's locale takes no part, neither an English nor a German one.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        for (const Case &c : cases) {
            EXPECT_EQ(shortDateText(c.at.date()).toStdString(), c.date) << c.name;
            EXPECT_EQ(longTimeText(c.at.time()).toStdString(), c.time) << c.name;
            EXPECT_EQ(shortDateTimeText(c.at).toStdString(), c.both) << c.name;
        }
    }
    QLocale::setDefault(saved);
}

} // namespace
} // namespace platform

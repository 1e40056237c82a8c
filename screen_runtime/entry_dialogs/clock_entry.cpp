/*
 * Works out what a date or time entry shows, which moment its confirmation stands for, and what is
 * reported afterwards. ClockKindOf picks the kind, FieldsFor turns a clock reading into three
 * bounded fields, and ConfirmedTime merges the edited numbers back into that same reading. Nothing
 * is kept between calls, so the caller must hold on to the kind and the reading. The two text
 * functions only word the outcome; the clock itself is set elsewhere.
 */
#include "screen_runtime/entry_dialogs/clock_entry.h"

#include "screen_model/element_kinds.h"

#include <algorithm>

namespace clock_entry {

std::optional<ClockKind> ClockKindOf(uint8_t kind)
{
    switch (kind) {
    case screen_model::ekDate:
        return ClockKind::Date;
    case screen_model::ekTime:
        return ClockKind::Time;
    default:
        return std::nullopt;
    }
}

std::array<Field, 3> FieldsFor(ClockKind kind, const platform::LocalDateTime &now, bool chineseUI)
{
    const auto label = [chineseUI](const char *chinese, const char *english) {
        return chineseUI ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
    };
    // With a clock at 1899 the year runs from 1899 to 2099, so the spin box does not clamp the
    // value shown. The day limit is 31 whatever the month, so a date such as 31 February can reach
    // the clock request.
    if (kind == ClockKind::Date)
        return {Field{label("年", "Year"), std::min(1901, now.year), std::max(2099, now.year), now.year}, Field{label("月", "Mon."), 1, 12, now.month},
                Field{label("日", "Day "), 1, 31, now.day}};
    return {Field{label("时", "Hour"), 0, 23, now.hour}, Field{label("分", "Min."), 0, 59, now.minute},
            Field{label("秒", "Sec."), 0, 59, now.second}};
}

platform::LocalDateTime ConfirmedTime(ClockKind kind, const platform::LocalDateTime &readOnShow,
                                      const std::array<int, 3> &fields)
{
    // Starting from the reading keeps the half that was not edited. The numbers must come in the
    // order FieldsFor gave them: year, month, day or hour, minute, second.
    platform::LocalDateTime t = readOnShow;
    if (kind == ClockKind::Date) {
        t.year = fields[0];
        t.month = fields[1];
        t.day = fields[2];
    } else {
        t.hour = fields[0];
        t.minute = fields[1];
        t.second = fields[2];
    }
    t.millisecond = 0;
    return t;
}

QString ClockFailureText(const platform::ClockFailure &failure, bool chineseUI)
{
    switch (failure.refusal) {
    case platform::ClockRefusal::NoSuchMoment:
        return chineseUI ? QStringLiteral("设置时间失败: 该日期时间不存在") : QStringLiteral("The time was not set: no such date and time");
    case platform::ClockRefusal::Unreachable:
        return (chineseUI ? QStringLiteral("设置时间失败: 无法联系系统时间服务 (timedated) ")
                          : QStringLiteral("The time was not set: the system time service (timedated) cannot be reached "))
               + failure.detail;
    // Leaves the switch for the return below, which adds the system's own detail to the message.
    case platform::ClockRefusal::Refused:
        break;
    }
    return (chineseUI ? QStringLiteral("设置时间失败: 系统拒绝 ") : QStringLiteral("The time was not set: the system refused "))
           + failure.detail;
}

QString SetAfterCloseText(const platform::LocalDateTime &time, bool chineseUI)
{
    // All parts but the year are padded to two digits, as in 2024/03/05 07:08:09.
    const QString when = QStringLiteral("%1/%2/%3 %4:%5:%6")
                             .arg(time.year)
                             .arg(time.month, 2, 10, QLatin1Char('0'))
                             .arg(time.day, 2, 10, QLatin1Char('0'))
                             .arg(time.hour, 2, 10, QLatin1Char('0'))
                             .arg(time.minute, 2, 10, QLatin1Char('0'))
                             .arg(time.second, 2, 10, QLatin1Char('0'));
    return (chineseUI ? QStringLiteral("时间输入已关闭, 但系统随后设置了时间: ")
                      : QStringLiteral("The date and time entry was closed, but the system set the clock afterwards: "))
           + when;
}

} // namespace clock_entry

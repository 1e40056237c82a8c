/*
 * Turns the raw bytes of a text list into lines and works out how many alarms a number of lines
 * stands for. ReadTextList decodes the whole file first and then cuts the text at its line ends.
 */
#include "shell/loading/text_lists.h"

#include "platform/code_page.h"

#include <QStringDecoder>

namespace project {

namespace {

QString decodeText(const QByteArray &file)
{
    if (file.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(file.sliced(2));
    if (file.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(file.sliced(2));
    if (file.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(file.sliced(3));
    // Stateless makes a sequence broken off at the end of the file count as an error, so such a
    // file goes to the code page as well.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(file);
    if (!utf8.hasError())
        return text;
    return platform::fromCodePage(file);
}

} // namespace

QStringList ReadTextList(const QByteArray &file, qsizetype maxLines, bool *cut)
{
    const QString text = decodeText(file);
    QStringList lines;
    qsizetype start = 0;
    if (cut)
        *cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (lines.size() >= maxLines) {
            if (cut)
                *cut = true;
            return lines;
        }
        lines << text.sliced(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size()) {
        if (lines.size() < maxLines)
            lines << text.sliced(start);
        else if (cut)
            *cut = true;
    }
    return lines;
}

int AlarmTextCount(qsizetype lineCount, int extraLanguageCount)
{
    if (lineCount <= 0)
        return 0;
    // With one extra language an alarm takes 3 lines: 6 lines give 5 / 3 + 1 = 2 alarms, 7 lines
    // give 3.
    const qsizetype perAlarm = 2 + extraLanguageCount;
    return static_cast<int>((lineCount - 1) / perAlarm + 1);
}

} // namespace project

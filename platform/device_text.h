// Texts a device gives about itself (USB product strings), made fit to show and to write.
#pragma once

#include <QList>
#include <QString>

namespace platform {

// A device names itself with whatever bytes it likes: a line break in a product string once made
// a report line of its own. Control and format characters and line and paragraph separators are
// dropped, runs of blanks fold into one, and the ends are trimmed.
inline QString deviceText(const QString &said)
{
    QString text;
    text.reserve(said.size());
    for (const char32_t c : said.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
            text += QLatin1Char(' ');
            continue;
        default:
            text += QString::fromUcs4(&c, 1);
        }
    }
    return text.simplified();
}

} // namespace platform

#include "comm_server/log_pane.h"

#include <QFile>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>

namespace merlo {

LogPane::LogPane(const char *objectName, const char *mirrorVariable, QWidget *parent)
    : QPlainTextEdit(parent), mirrorPath_(qEnvironmentVariable(mirrorVariable))
{
    setObjectName(QLatin1String(objectName));
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
}

void LogPane::addLine(const QString &line)
{
    mirror(line);
    appendPlainText(line);
    ++lines_;
    if (lines_ > kLineLimit)
        clearLines();
}

void LogPane::clearLines()
{
    clear();
    lines_ = 0;
}

QStringList LogPane::lines() const
{
    if (lines_ == 0)
        return {};
    return toPlainText().split(QLatin1Char('\n'));
}

bool LogPane::saveTo(const QString &path) const
{
    QByteArray bytes;
    if (path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive)) {
        bytes = rtfDocument(lines());
    } else {
        for (const QString &line : lines())
            bytes += line.toUtf8() + "\r\n";
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray rtfDocument(const QStringList &lines)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Monospace;}}\\uc1\\f0\\fs20\r\n";
    for (const QString &line : lines) {
        for (const QChar c : line) {
            const char16_t unit = c.unicode();
            if (unit == u'\\' || unit == u'{' || unit == u'}') {
                out += '\\';
                out += static_cast<char>(unit);
            } else if (unit == u'\t') {
                out += "\\tab ";
            } else if (unit >= 0x20 && unit < 0x80) {
                out += static_cast<char>(unit);
            } else if (unit >= 0x80) {
                // Signed 16 bits, as readers of \u take it; "?" stands in for readers without it.
                out += "\\u" + QByteArray::number(static_cast<int16_t>(unit)) + '?';
            }
        }
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

void LogPane::mirror(const QString &line) const
{
    if (mirrorPath_.isEmpty())
        return;
    QFile file(mirrorPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // A run of days, or a peer that keeps the log busy, would otherwise fill the disk: past the
    // limit the file becomes the one older file kept beside it, and a new one begins.
    if (file.size() >= kMirrorLimit) {
        file.close();
        const QString older = mirrorPath_ + QStringLiteral(".1");
        QFile::remove(older);
        // Where it cannot be renamed the file grows on rather than lose what it holds.
        QFile::rename(mirrorPath_, older);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    file.write(line.toUtf8() + '\n');
}

} // namespace merlo

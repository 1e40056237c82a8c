#include "comm_server/log_pane.h"

#include <QFile>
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString &line : lines())
        file.write(line.toUtf8() + "\r\n");
    return file.flush();
}

void LogPane::mirror(const QString &line) const
{
    if (mirrorPath_.isEmpty())
        return;
    QFile file(mirrorPath_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

} // namespace merlo

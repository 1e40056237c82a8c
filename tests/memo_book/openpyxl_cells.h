// A workbook as python3-openpyxl reads it: one line per cell that holds something,
// "row,column,type,size:value" with line breaks in values shown as "|".
#pragma once

#include <QProcess>
#include <QString>

namespace memo_test {

inline QString openpyxlCells(const QString &file)
{
    // Opened as a file object: openpyxl refuses a path ending in ".xls" by its name alone.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is not None:\n"
        "            print('%d,%d,%s,%d:%s' % (c.row, c.column, c.data_type, c.font.sz, str(c.value).replace('\\n', '|')))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace memo_test

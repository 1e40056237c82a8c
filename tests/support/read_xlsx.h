// A workbook file as Python's own zip and XML readers see it (read_xlsx.py beside this file): its
// cells with value and style, row heights, column widths and merges, so that a test checks what
// a spreadsheet program would show, not the writer's own model.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

inline QJsonObject readXlsx(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/support/read_xlsx.py"), path});
    EXPECT_TRUE(python.waitForFinished(20000)) << "reader of " << path.toStdString();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace testing_support

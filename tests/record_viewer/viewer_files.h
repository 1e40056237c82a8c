// Record files written for the viewer's tests: binary ones by the record-file encoder, SQLite
// ones by the sqlite3 program, so that our own reader does not decide how the fixtures look.
#pragma once

#include "record_viewer/record_view/record_grid.h"
#include "records/record_file/record_format.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace dabrin::testing {

// A grid of the rows given, row 0 the titles.
inline RecordGrid gridOf(const std::vector<QStringList> &rows)
{
    RecordGrid grid;
    grid.resize(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setCell(c, static_cast<int>(r), rows[r][c]);
    return grid;
}

inline records::BufferRecord bufferRecord(uint32_t sequence, std::initializer_list<uint16_t> values)
{
    records::BufferRecord r{sequence, {2024, 1, 31, 8, 5, 9}, {}};
    std::copy(values.begin(), values.end(), r.values.begin());
    return r;
}

inline std::vector<uint8_t> bufferFileBytes(const std::vector<records::BufferRecord> &rows, size_t tailBytes = 0)
{
    auto bytes = records::headerRecord(records::RecordKind::Buffer);
    for (const auto &row : rows) {
        const auto one = records::encodeBufferRecord(row);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    bytes.insert(bytes.end(), tailBytes, 0x5A);
    return bytes;
}

inline std::vector<uint8_t> alarmFileBytes(const std::vector<records::AlarmRecord> &rows)
{
    auto bytes = records::headerRecord(records::RecordKind::Alarm);
    for (const auto &row : rows) {
        const auto one = records::encodeAlarmRecord(row);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

class ViewerFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString write(const QString &name, const std::vector<uint8_t> &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // Runs the statements through the sqlite3 program into a new database file.
    QString sqlite(const QString &name, const QString &statements)
    {
        const QString path = dir_.filePath(name);
        QFile::remove(path);
        QProcess sqlite3;
        sqlite3.start(QStringLiteral("sqlite3"), {path});
        EXPECT_TRUE(sqlite3.waitForStarted(10000)) << "sqlite3 is not installed";
        sqlite3.write(statements.toUtf8());
        sqlite3.closeWriteChannel();
        EXPECT_TRUE(sqlite3.waitForFinished(10000));
        EXPECT_EQ(sqlite3.exitCode(), 0) << sqlite3.readAllStandardError().toStdString();
        return path;
    }

    QTemporaryDir dir_;
};

} // namespace dabrin::testing

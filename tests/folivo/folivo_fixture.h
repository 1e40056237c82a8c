// A machine root of the test's own and record files written into it, for Folivo's job tests.
#pragma once

#include "records/record_file/record_format.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace folivo {

// Gives a test a temporary directory as its ZEMLOR_ROOT and builds the record files to put there.
// SetUp points the variable at the directory and TearDown unsets it, while the files go when the
// QTemporaryDir is destroyed with the fixture. The two byte builders stand apart from the class:
// each starts with the header record of its kind and appends encoded records numbered from 0, and
// a test hands the result to writeFile.
class FolivoRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }

    QString path(const QString &name) const { return root_.filePath(name); }
    // Replaces a file of that name, since WriteOnly truncates, and closes it on leaving, so the
    // caller can open the returned path at once.
    QString writeFile(const QString &name, const std::vector<uint8_t> &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path(name);
    }

    QTemporaryDir root_;
};

// A buffer file: its header, then records whose values are base + 0 .. base + 9.
inline std::vector<uint8_t> bufferFileBytes(std::initializer_list<uint16_t> bases)
{
    auto bytes = records::headerRecord(records::RecordKind::Buffer);
    uint32_t sequence = 0;
    for (const uint16_t base : bases) {
        records::BufferRecord record{sequence++, {2024, 3, 7, 9, 5, 0}, {}};
        // The sum is cut to 16 bits: base 65530 gives 65530 to 65535, then 0 to 3.
        for (size_t i = 0; i < record.values.size(); ++i)
            record.values[i] = static_cast<uint16_t>(base + i);
        const auto encoded = records::encodeBufferRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

inline std::vector<uint8_t> alarmFileBytes(const std::vector<std::pair<uint8_t, std::u16string>> &alarms)
{
    auto bytes = records::headerRecord(records::RecordKind::Alarm);
    uint32_t sequence = 0;
    for (const auto &[number, text] : alarms) {
        const records::AlarmRecord record{sequence++, {2025, 12, 31, 23, 59, 58}, number, records::alarmTextUnits(text)};
        const auto encoded = records::encodeAlarmRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

} // namespace folivo

// Whole member files under a limit: every byte up to it, and a refusal past it also when the
// file's size does not say how much it holds.
#include "shell/loading/bounded_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace {

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(BoundedFile, ReadsUpToTheLimitAndRefusesPastIt)
{
    const struct {
        qsizetype size;
        qint64 limit;
        bool read;
    } cases[] = {
        {0, 10000, true},     {1, 10000, true},      {4096, 10000, true}, {4097, 10000, true},
        {10000, 10000, true}, {10001, 10000, false}, {100, 100, true},    {101, 100, false},
        {0, 0, true},         {1, 0, false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto &c : cases) {
        const QString path = folder.filePath(QStringLiteral("member.bin"));
        const QByteArray bytes = patterned(c.size);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const auto got = project::ReadWholeFile(path, c.limit, platform::Language::English);
        ASSERT_EQ(got.has_value(), c.read) << c.size << " bytes under a limit of " << c.limit;
        if (c.read)
            EXPECT_EQ(*got, bytes) << c.size << " bytes under a limit of " << c.limit;
        else
            EXPECT_EQ(got.error().kind, project::FileError::TooLarge) << c.size << " bytes";
    }
    const auto missing = project::ReadWholeFile(folder.filePath(QStringLiteral("none.bin")), 100, platform::Language::English);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, project::FileError::Unreadable);
}

// A pipe says it holds nothing: what it brings is still read whole, and refused past the limit.
TEST(BoundedFile, AFileWhoseSizeSaysNothingIsReadToItsEnd)
{
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto &[size, limit, read] : {std::tuple{9000, qint64{10000}, true}, std::tuple{10001, qint64{10000}, false}}) {
        const QString path = folder.filePath(QStringLiteral("pipe-%1").arg(size));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QByteArray bytes = patterned(size);
        // Under the pipe's own buffer, so that the whole write lands before the reader stops.
        std::thread writer([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            if (fd >= 0) {
                (void)!::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
                ::close(fd);
            }
        });
        const auto got = project::ReadWholeFile(path, limit, platform::Language::English);
        writer.join();
        ASSERT_EQ(got.has_value(), read) << size << " bytes";
        if (read)
            EXPECT_EQ(*got, bytes);
        else
            EXPECT_EQ(got.error().kind, project::FileError::TooLarge);
    }
}

} // namespace

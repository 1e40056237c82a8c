#include "machine_root_fixture.h"
#include "platform/bounded_read.h"

#include <QBuffer>
#include <QFile>

namespace {

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 251) & 0xFF);
    return bytes;
}

// expected is what the file system said before the read; a file may have grown or shrunk since.
TEST(BoundedReadTest, ReadsToTheEndOrOnePastTheLimit)
{
    const struct {
        const char *name;
        qsizetype size;
        qint64 expected;
        qint64 limit;
        qsizetype read;
    } cases[] = {
        {"empty", 0, 0, 10, 0},
        {"as measured", 5, 5, 10, 5},
        {"grew a little since measured", 5, 2, 10, 5},
        {"grew by several steps since measured", 300000, 0, 1 << 20, 300000},
        {"shrank since measured", 3, 9, 10, 3},
        {"exactly the limit", 10, 10, 10, 10},
        {"one past the limit", 11, 11, 10, 11},
        {"far past the limit, measured small", 5000, 4, 10, 11},
        {"far past the limit, measured large", 5000, 5000, 10, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray source = patterned(c.size);
        QBuffer device(&source);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const auto got = platform::readAtMost(device, c.expected, c.limit);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, source.first(c.read));
    }
}

// A few bytes read under a limit of hundreds of megabytes hold a few bytes: the server keeps each
// offered file in memory, and a buffer the size of the limit for each took the network thread a
// tenth of a second to get in a sanitizer build, for every download of a changed file.
class BoundedFileReadTest : public MachineRootTest {};

TEST_F(BoundedFileReadTest, ASmallFileUnderALargeLimitHoldsNoMoreThanItself)
{
    const QString path = root() + "/small.bin";
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write("eleven byte"), 11);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto got = platform::readAtMost(file, file.size(), qint64{256} << 20);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, QByteArray("eleven byte"));
    EXPECT_LT(got->capacity(), 4096);
}

TEST_F(BoundedFileReadTest, AReadThatFailsIsNoEmptyFile)
{
    QFile file(root() + "/never-opened.bin");
    EXPECT_FALSE(platform::readAtMost(file, 0, 10).has_value());
}

} // namespace

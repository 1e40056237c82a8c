#include "comm_server/server_core/shared_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The limit is the largest archive a receiver takes. An offered file of a few bytes read into a
// buffer of that size held it for as long as it stayed offered, and getting it cost the server's
// network thread a tenth of a second in a sanitizer build, every client and broadcast waiting.
// Read again after a change, the copy is the new one and as small.
TEST(SharedFilesTest, AFileIsHeldAtItsOwnSizeAndReadAgainOnceChanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Link1.Dat");
    merlo::SharedFiles shared;
    const qint64 limit = qint64{256} << 20;
    for (const QByteArray &content : {QByteArray("eleven byte"), QByteArray(), QByteArray(3000, 'x')}) {
        SCOPED_TRACE(content.size());
        QFile::remove(path);
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(content), content.size());
        }
        const QByteArray got = shared.bytes(path, limit);
        EXPECT_EQ(got, content);
        EXPECT_LT(got.capacity(), content.size() + 4096);
        EXPECT_EQ(shared.bytes(path, limit), content) << "from the copy kept";
    }
}

} // namespace

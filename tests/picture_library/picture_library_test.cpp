/*
 * Checks how a picture library in a database file becomes an array of images. The first test
 * writes rows with encoded pictures, closes the database and loads the file by its path. Rows of
 * another folder are passed over, while a picture that cannot be decoded ends the loading and
 * leaves the later slots null. A missing file gives null images throughout.
 */
#include "platform/access_database.h"
#include "shell/orvex/picture_library.h"

#include <QBuffer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// QBuffer writes straight into bytes, so the picture is encoded in memory without a temporary
// file.
QByteArray encoded(const QColor &colour, const char *format)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The ASSERT macros need a void function, and a failure returns from this helper only; the calling
// test goes on.
void addRow(platform::AccessDatabase &db, int id, int folder, const QByteArray &pic, const QString &ext)
{
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.prepare("INSERT INTO PData (ID, Folder, pic, Ext) VALUES (?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(folder);
    q.addBindValue(pic);
    q.addBindValue(ext);
    ASSERT_TRUE(q.exec());
}

TEST(PictureLibrary, LoadsBmpAndJpegRowsAndStopsAtTheFirstFailure)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Vostrel.Dat";
    {
        // The block ends the life of db before the loader opens the same file.
        auto db = platform::AccessDatabase::open(path, platform::pictureLibrarySchema());
        ASSERT_TRUE(db);
        addRow(*db, 0, 0, encoded(Qt::red, "BMP"), ".BMP");
        addRow(*db, 1, 0, encoded(Qt::blue, "JPEG"), ".jpg");
        addRow(*db, 2, 1, encoded(Qt::green, "BMP"), ".bmp"); // in another folder: skipped, not a failure
        addRow(*db, 3, 0, QByteArray("not a picture"), ".bmp");
        addRow(*db, 4, 0, encoded(Qt::red, "BMP"), ".bmp");
    }
    const auto pictures = orvex::loadLibraryPictures(path);
    ASSERT_FALSE(pictures[0].isNull());
    EXPECT_EQ(pictures[0].pixelColor(1, 1), QColor(Qt::red));
    ASSERT_FALSE(pictures[1].isNull());
    // JPEG is lossy, so the blue may be off by a few steps; the BMP row above is compared exactly.
    EXPECT_NEAR(pictures[1].pixelColor(1, 1).blue(), 255, 8);
    EXPECT_TRUE(pictures[2].isNull());
    EXPECT_TRUE(pictures[3].isNull());
    EXPECT_TRUE(pictures[4].isNull()) << "the broken row ended the loading";
}

TEST(PictureLibrary, MissingLibraryGivesEmptyPictures)
{
    QTemporaryDir dir;
    const auto pictures = orvex::loadLibraryPictures(dir.path() + "/Vostrel.Dat");
    for (const QImage &p : pictures)
        EXPECT_TRUE(p.isNull());
}

} // namespace

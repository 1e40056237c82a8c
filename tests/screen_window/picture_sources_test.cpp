// Picture files of the run folder by bare name only, the halves of a library picture and the band
// of a language picture.
#include "screen_runtime/screen_window/picture_sources.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Format_RGB32 has no alpha of its own, so pixel() reads back opaque and can be compared directly
// with qRgb().
QImage filled(int w, int h, QColor colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

TEST(PictureSources, NamesOfThePictureFiles)
{
    EXPECT_EQ(orvex::NumberedPictureName(12), QStringLiteral("12.Bmp"));
    EXPECT_EQ(orvex::LanguagePictureName(3, 40), QStringLiteral("P3_40.Bmp"));
}

// The saved pictures differ in size, 4 x 3 against 2 x 2, so the size alone tells which file was
// loaded; a null image is the answer to a refused, missing or empty name.
TEST(PictureSources, OnlyBareNamesOfTheRunFolderAreLoaded)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("run")));
    const QString run = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(filled(4, 3, Qt::red).save(run + QStringLiteral("/5.Bmp"), "BMP"));
    // A real picture one level above the run folder: a null result for "../outside.Bmp" then means
    // the name was refused, not that there was no file to read.
    ASSERT_TRUE(filled(4, 3, Qt::red).save(root.filePath(QStringLiteral("outside.Bmp")), "BMP"));
    // A PNG under a .Bmp name still loads: the platform's loader goes by the contents.
    ASSERT_TRUE(filled(2, 2, Qt::blue).save(run + QStringLiteral("/6.Bmp"), "PNG"));

    EXPECT_EQ(orvex::LoadRunFolderPicture(run, "5.Bmp").size(), QSize(4, 3));
    EXPECT_EQ(orvex::LoadRunFolderPicture(run, "6.Bmp").size(), QSize(2, 2));
    EXPECT_TRUE(orvex::LoadRunFolderPicture(run, "../outside.Bmp").isNull());
    EXPECT_TRUE(orvex::LoadRunFolderPicture(run, "7.Bmp").isNull());
    EXPECT_TRUE(orvex::LoadRunFolderPicture(run, "").isNull());
}

// The archives come from Windows, where "5.bmp" and "5.Bmp" are one file.
TEST(PictureSources, RunFolderPicturesAreFoundByAnySpelling)
{
    // Where file names are case-sensitive, these two load only if the lookup itself ignores case,
    // as the names asked for end in ".Bmp".
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    ASSERT_TRUE(filled(4, 3, Qt::red).save(run.filePath(QStringLiteral("5.bmp")), "BMP"));
    ASSERT_TRUE(filled(2, 2, Qt::red).save(run.filePath(QStringLiteral("P3_40.BMP")), "BMP"));
    EXPECT_EQ(orvex::LoadRunFolderPicture(run.path(), "5.Bmp").size(), QSize(4, 3));
    EXPECT_EQ(orvex::LoadRunFolderPicture(run.path(), orvex::LanguagePictureName(3, 40).toStdString()).size(),
              QSize(2, 2));
}

TEST(PictureSources, LibraryPictureHoldsOffLeftAndOnRight)
{
    QImage picture = filled(10, 4, Qt::black);
    // Columns 0..4 stay black and 5..9 turn white, so the cut falls between 4 and 5.
    for (int y = 0; y < 4; ++y)
        for (int x = 5; x < 10; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    const QImage off = orvex::LibraryPictureHalf(picture, false);
    const QImage on = orvex::LibraryPictureHalf(picture, true);
    EXPECT_EQ(off.size(), QSize(5, 4));
    // The last column of the left half and, below, the first of the right one: a cut off by one
    // column to either side fails one of the two checks.
    EXPECT_EQ(off.pixel(4, 3), qRgb(0, 0, 0));
    EXPECT_EQ(on.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(orvex::LibraryPictureHalf(QImage(), true).isNull()) << "a picture that failed to load";
}

TEST(PictureSources, LanguageBandIsCutToWhatThePictureHas)
{
    QImage picture = filled(8, 10, Qt::red);   // bands of 4 rows: 0..3, 4..7 and a short one 8..9
    // Band 0 stays red and everything from row 4 down is blue, so a copy from the wrong band start
    // shows as red.
    for (int y = 4; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    // The target's height sets the band height: band 1 starts at row 1 * 4 = 4, and target row 3
    // comes from row 7.
    QImage target = filled(6, 4, Qt::white);
    ASSERT_TRUE(orvex::CopyLanguageBand(target, picture, 1));
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 3), qRgb(0, 0, 255));

    // White again, or the blue left by band 1 would hide which rows the short band writes.
    target = filled(6, 4, Qt::white);
    // Band 2 starts at row 8, so only rows 8 and 9 land in target rows 0 and 1; a partial copy
    // still returns true.
    ASSERT_TRUE(orvex::CopyLanguageBand(target, picture, 2));
    EXPECT_EQ(target.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(0, 2), qRgb(255, 255, 255)) << "rows the picture lacks stay";

    // Band 3 would start at row 12 of a picture with 10 rows, so there is nothing to copy.
    EXPECT_FALSE(orvex::CopyLanguageBand(target, picture, 3));
    EXPECT_FALSE(orvex::CopyLanguageBand(target, picture, -1));
    EXPECT_FALSE(orvex::CopyLanguageBand(target, picture, 65535)) << "a register value far past the bands";
}

} // namespace

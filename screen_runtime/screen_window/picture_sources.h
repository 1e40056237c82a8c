// Where the renderers' pictures come from: picture files of the run folder, the halves of the
// library pictures and the bands of a language picture.
#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <string_view>

namespace orvex {

// "n.Bmp": the picture file n of the run folder.
QString NumberedPictureName(int64_t number);
// "P" + screen + "_" + n + ".Bmp": the language picture of a screen.
QString LanguagePictureName(int screen, int64_t number);

// The most pixels a run folder picture may have (4096 x 4096): a larger one would take hundreds
// of megabytes, and seconds, to decode for an element on one screen.
inline constexpr qint64 kMaxPicturePixels = qint64{4096} * 4096;

// The picture file of that name in the run folder, loaded by its contents whatever its
// extension says; a null image when the name is not a bare file name or nothing could be read.
// A picture of more than kMaxPicturePixels is not decoded: null, with its size in tooLarge.
QImage LoadRunFolderPicture(const QString &runFolder, std::string_view name, QSize *tooLarge = nullptr);

// A library picture holds the off picture in its left half and the on picture in its right half.
QImage LibraryPictureHalf(const QImage &picture, bool on);

// Copies the band of the language (rows H x language .. H x language + H - 1, columns 0 .. W - 1,
// W x H being the target's size) to the target's top left. Rows or columns that the picture does
// not have leave the target as it was. False when the picture has none of the band.
bool CopyLanguageBand(QImage &target, const QImage &picture, int language);

} // namespace orvex

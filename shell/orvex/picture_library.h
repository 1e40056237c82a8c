// The built-in pictures 0..20 of the picture library Vostrel.Dat.
#pragma once

#include <QImage>
#include <QString>
#include <array>

namespace orvex {

// Reads rows ID 0..20 of table PData: a row in folder 0 gives its blob as a BMP or, for any other
// extension, a JPEG picture. The first failure ends the loading; the pictures not loaded stay empty.
std::array<QImage, 21> loadLibraryPictures(const QString &libraryPath);

} // namespace orvex

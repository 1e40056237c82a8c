// OPTemp.Bmp, the screen image of a screen print: Orvex saves it just before it starts Folivo,
// Folivo loads it and deletes it. Both use the program folder, which both know.
#pragma once

#include <QImage>
#include <QString>

namespace records {

QString screenImagePath();

// Written whole or not at all, so that Folivo never loads half a picture.
bool saveScreenImage(const QImage &image);

// Loads the picture and deletes the file; a null image when there is none or it is no picture.
QImage takeScreenImage();

} // namespace records

/*
 * Builds the names of picture files, loads them from the run folder within a pixel limit, and cuts
 * out the part of a picture that an element needs. Failure to load or cut comes back as a null
 * image or false, so callers have to test the result.
 */
#include "screen_runtime/screen_window/picture_sources.h"

#include "screen_model/picture_names.h"
#include "shell/archive/member_lookup.h"

#include <QImageReader>
#include <QPainter>

namespace orvex {

QString NumberedPictureName(int64_t number)
{
    return QString::number(number) + QStringLiteral(".Bmp");
}

QString LanguagePictureName(int screen, int64_t number)
{
    return QStringLiteral("P") + QString::number(screen) + QLatin1Char('_') + QString::number(number) +
           QStringLiteral(".Bmp");
}

QImage LoadRunFolderPicture(const QString &runFolder, std::string_view name, QSize *tooLarge)
{
    const auto bare = screen_model::BarePictureName(name);
    if (!bare)
        return {};
    QImageReader reader(shell::MemberPath(runFolder, QString::fromStdString(*bare)));
    // The size comes from the file's header, before anything is decoded.
    const QSize size = reader.size();
    // The product is taken in 64 bits, so huge header sizes cannot overflow. A file whose size is
    // unknown passes this test and is left to read().
    if (size.isValid() && qint64{size.width()} * size.height() > kMaxPicturePixels) {
        if (tooLarge)
            *tooLarge = size;
        return {};
    }
    QImage picture;
    if (!reader.read(&picture))
        return {};
    return picture;
}

QImage LibraryPictureHalf(const QImage &picture, bool on)
{
    // With an odd width the last column belongs to neither half: 5 columns give 0..1 for off and
    // 2..3 for on.
    const int half = picture.width() / 2;
    if (half == 0)
        return {};
    return picture.copy(on ? half : 0, 0, half, picture.height());
}

bool CopyLanguageBand(QImage &target, const QImage &picture, int language)
{
    const int W = target.width();
    const int H = target.height();
    const int64_t top = static_cast<int64_t>(H) * language;
    if (language < 0 || top >= picture.height())
        return false;
    // The last band may be short: with H = 100, language 2 and 250 picture rows, rows 200..249 are
    // copied and target rows 50..99 stay.
    const QRect band = QRect(0, static_cast<int>(top), W, H).intersected(picture.rect());
    if (band.isEmpty())
        return false;
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), picture, band);
    return true;
}

} // namespace orvex

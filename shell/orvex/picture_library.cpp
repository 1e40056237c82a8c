/*
 * Reads the built-in pictures from the library database, one prepared query run per ID, into an
 * array indexed by that ID. A library that does not open or a query that cannot be prepared gives
 * 21 empty pictures.
 */
#include "shell/orvex/picture_library.h"

#include "platform/access_database.h"

#include <QSqlQuery>
#include <QVariant>

namespace orvex {

std::array<QImage, 21> loadLibraryPictures(const QString &libraryPath)
{
    std::array<QImage, 21> pictures;
    auto db = platform::AccessDatabase::open(libraryPath, platform::pictureLibrarySchema());
    if (!db)
        return pictures;
    QSqlQuery query(db->database());
    if (!query.prepare(QStringLiteral("SELECT Folder, pic, Ext FROM PData WHERE ID = ?")))
        return pictures;
    for (int id = 0; id < 21; ++id) {
        query.bindValue(0, id);
        // A missing row also ends the loading, so the IDs must run without a gap.
        if (!query.exec() || !query.next())
            break;
        // A row in another folder only leaves its own slot empty; the loop goes on.
        if (query.value(0).toInt() != 0)
            continue;
        const QByteArray blob = query.value(1).toByteArray();
        const QString ext = query.value(2).toString().trimmed().toLower();
        QImage picture;
        if (!picture.loadFromData(blob, ext == QStringLiteral(".bmp") ? "BMP" : "JPEG"))
            break;
        pictures[static_cast<size_t>(id)] = picture.convertToFormat(QImage::Format_RGB32);
    }
    return pictures;
}

} // namespace orvex

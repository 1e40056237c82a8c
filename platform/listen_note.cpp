#include "platform/listen_note.h"

#include "platform/machine_root.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

namespace {

// A reason is one line; more than this is not a note the server wrote.
constexpr qint64 kMaxNoteBytes = 1024;

QString notePath() { return runtimeFolder() + QStringLiteral("Merlo_Server.listen"); }

} // namespace

bool noteListenFailure(const QString &reason)
{
    QSaveFile file(notePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = reason.toUtf8().left(kMaxNoteBytes);
    return file.write(bytes) == bytes.size() && file.commit();
}

void clearListenFailure() { QFile::remove(notePath()); }

std::optional<QString> listenFailure()
{
    QFile file(notePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(kMaxNoteBytes)).simplified();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace platform

#include "shell/archive/member_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace shell {

namespace {

QString findPart(const QString &folder, const QString &part)
{
    const QString exact = folder + QLatin1Char('/') + part;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                     QDir::Name);
    for (const QString &name : names) {
        if (name.compare(part, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + name;
    }
    return {};
}

} // namespace

QString FindMember(const QString &folder, const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return {};
    QString found = folder;
    bool any = false;
    for (const QString &part : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part == QLatin1String("."))
            continue;
        found = findPart(found, part);
        if (found.isEmpty())
            return {};
        any = true;
    }
    return any ? found : QString();
}

} // namespace shell

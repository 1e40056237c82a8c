/*
 * Resolves a member name one path step at a time, each step searched in the folder the previous
 * one found, so a differing case in any folder name is bridged too. The first step without a match
 * ends the search.
 */
#include "shell/archive/member_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace shell {

namespace {

QString findStep(const QString &folder, const QString &step)
{
    const QString exact = folder + QLatin1Char('/') + step;
    if (QFileInfo::exists(exact))
        return exact;
    // Listed only after the exact name misses; the sorted order makes the choice among several
    // spellings repeatable.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                     QDir::Name);
    for (const QString &name : names) {
        if (name.compare(step, Qt::CaseInsensitive) == 0)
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
    // A name that is empty or only "." takes no step, and must yield nothing rather than the
    // folder itself.
    bool any = false;
    for (const QString &step : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String(".."))
            return {};
        if (step == QLatin1String("."))
            continue;
        found = findStep(found, step);
        if (found.isEmpty())
            return {};
        any = true;
    }
    return any ? found : QString();
}

QString MemberPath(const QString &folder, const QString &name)
{
    const QString found = FindMember(folder, name);
    return found.isEmpty() ? folder + QLatin1Char('/') + name : found;
}

} // namespace shell

/*
 * Lists the design sources packed as ".bin" members in a run folder and copies them out under
 * their plain names. A scan offers a source name and a default target, which come back in the
 * extraction request. Extraction then runs its checks in a fixed order (source name, password,
 * target, folder creation) and stops at the first failure, so nothing is written to disk before
 * the first three have passed. The acceptance test and the extraction resolve the typed target
 * through the same helper and therefore judge the same path.
 */
#include "shell/source_extraction/source_extraction.h"

#include "platform/code_page.h"
#include "platform/machine_root.h"
#include "shell/archive/member_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace source_extraction {

namespace {

// The name with its last extension replaced, or the extension appended when it has none.
QString withExtension(const QString &name, const QString &extension)
{
    // A dot counts only after the last separator: in "a.b/Proj" the dot at 1 lies before the slash
    // at 3, so the extension is appended and the folder name stays whole. With neither present
    // both are -1 and the name is also kept.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? name.left(dot) : name) + extension;
}

} // namespace

SourceScan scanRunFolder(const QString &runFolder)
{
    SourceScan scan;
    const QStringList names = QDir(runFolder).entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Archive members keep the spelling they were packed with; Windows never minded their case.
    const QString kinds[] = {QStringLiteral(".M.bin"), QStringLiteral(".DS6.bin"), QStringLiteral(".PIC.bin")};
    for (const QString &name : names) {
        for (const QString &kind : kinds) {
            const qsizetype at = name.indexOf(kind, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // The 4 is the length of ".bin": for "Proj.DS6.bin" the match is at 4 and the kind has
            // 8 characters, so left(8) gives "Proj.DS6".
            const QString source = name.left(at + kind.size() - 4);
            scan.log << source;
            // With several ".DS6" members the last in name order supplies both values.
            if (kind == kinds[1]) {
                scan.sourceName = source;
                scan.target = QStringLiteral("D:\\") + source;
            }
            break;
        }
    }
    return scan;
}

QString targetFolder(const QString &targetPath)
{
    return withExtension(targetPath, QString());
}

namespace {

// Cleaning folds ".." steps before the root check, which would otherwise judge a path that leads
// elsewhere.
QString resolvedTarget(const QString &target)
{
    return QDir::cleanPath(QDir(platform::windowsPath(target.trimmed())).absolutePath());
}

} // namespace

bool acceptedTarget(const QString &target)
{
    const QString targetPath = resolvedTarget(target);
    const QString folder = targetFolder(targetPath);
    // Blank text is tested as typed, because the resolved path is absolute and so never empty.
    return !target.trimmed().isEmpty() && !QFileInfo(targetPath).fileName().isEmpty()
           && platform::isInsideMachineRoot(folder) && folder != platform::machineRoot();
}

Outcome extractSources(const Request &request, const project::SuperPassword &password)
{
    Outcome outcome;
    outcome.log << QStringLiteral("------------------------------------");
    if (request.sourceName.isEmpty()) {
        outcome.log << platform::zhEn(request.language, "没有可提取的文件!", "There is no extractable file!");
        return outcome;
    }
    if (!password.matches(platform::toCodePage(request.password))) {
        outcome.log << platform::zhEn(request.language, "源文件超级密码错误!", "Source file super password error!");
        return outcome;
    }

    const QString targetPath = resolvedTarget(request.target);
    const QString folder = targetFolder(targetPath);
    const QString fileName = QFileInfo(targetPath).fileName();
    if (!acceptedTarget(request.target)) {
        outcome.log << platform::zhEn(request.language, "目标路径不在本机的文件夹内，未提取: ", "The target lies outside this machine's folders, nothing extracted: ")
                           + request.target;
        return outcome;
    }
    if (!QDir().mkpath(folder)) {
        outcome.log << platform::zhEn(request.language, "目标文件夹无法创建: ", "The target folder cannot be created: ") + folder;
        return outcome;
    }
    // Set only once the folder exists, so the four returns above leave it empty.
    outcome.folder = folder;
    // A resolved "/x/Proj.DS6" gives the folder "/x/Proj" and copies such as "/x/Proj/Proj.PIC".
    const QString target = folder + QLatin1Char('/') + fileName;
    for (const QString &extension : {QStringLiteral(".DS6"), QStringLiteral(".PIC"), QStringLiteral(".M")}) {
        const QString source = withExtension(request.sourceName, extension);
        const QString member = shell::FindMember(request.runFolder, source + QStringLiteral(".bin"));
        if (member.isEmpty())
            continue;
        // Logged before the copy is tried: a begin line with no success line after it marks a copy
        // that was not made.
        outcome.log << QString() << platform::zhEn(request.language, "开始提取: ", "Begin to extract: ") + source;
        const QString copy = withExtension(target, extension);
        // QFile::copy never replaces an existing file: a second extraction keeps the first one's.
        if (QFileInfo::exists(copy) || !QFile::copy(member, copy))
            continue;
        ++outcome.copied;
        outcome.log << platform::zhEn(request.language, "提取成功！", "Extract success!");
    }
    return outcome;
}

} // namespace source_extraction

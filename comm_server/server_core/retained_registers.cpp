/*
 * Loads and saves the two register files of the application folder and returns a log line for each
 * step. registerFiles derives the paths, link 1 first, and forBoth runs the load or the save over
 * them. An empty application path yields no files, so loading, saving and cleaning up then do
 * nothing and return no lines. Loading also puts the file on the list of offered files.
 */
#include "comm_server/server_core/retained_registers.h"

#include "comm_server/server_core/server_context.h"
#include "platform/machine_root.h"
#include "shell/registers/retained_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace merlo {

namespace {

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

QStringList forBoth(ServerContext &context, QString (*step)(ServerContext &, int, const QString &))
{
    QStringList lines;
    // The path is copied once for the pair, so a change of application path midway cannot send the
    // two files to different folders.
    for (const RegisterFile &file : registerFiles(context.applicationPath.copy()))
        lines << step(context, file.base, file.path);
    return lines;
}

} // namespace

QString retainedFilePath(const QString &applicationPath, int base)
{
    if (applicationPath.isEmpty())
        return {};
    // The name is joined without a separator, so applicationPath must end in one; "data" would
    // give "dataLink1.Dat". Any base other than kLink2Base gets link 1's file.
    const QString name = base == registers::kLink2Base ? QStringLiteral("Link2.Dat") : QStringLiteral("Link1.Dat");
    // Orvex writes its folder with a trailing separator, in the form of the platform it runs on.
    return platform::windowsPath(applicationPath + name);
}

std::vector<RegisterFile> registerFiles(const QString &applicationPath)
{
    if (applicationPath.isEmpty())
        return {};
    std::vector<RegisterFile> files;
    for (const int base : {registers::kLink1Base, registers::kLink2Base})
        files.push_back({base, retainedFilePath(applicationPath, base)});
    return files;
}

QString registerFileLine(const char *action, const QString &path, bool succeeded, const QString &reason)
{
    return QString::fromLatin1(action) + QStringLiteral(": < ") + path
        + (succeeded ? QStringLiteral(" > Succeed") : QStringLiteral(" > Fail ") + reason);
}

QString LoadRegisterDat(ServerContext &context, int base, const QString &path)
{
    // A missing file is reported and not offered for download.
    if (!QFileInfo(path).isFile())
        return path + QStringLiteral(" not FileExists！");
    // Offered before it is loaded, so a file whose contents fail to load is still on the list. On
    // a reload append finds the path listed and changes nothing.
    context.offeredFiles.append(path);
    const auto loaded = registers::loadRetainedFile(nativePath(path), registers::serverLayout(), base, context.words,
                                                    &context.bits);
    return registerFileLine("Load", path, loaded == registers::RetainedLoad::Loaded);
}

QString SaveRegisterDat(ServerContext &context, int base, const QString &path)
{
    // Only the words are handed over here, with null in place of the bit image that loading
    // passes.
    const std::error_code error =
        registers::saveRetainedFile(nativePath(path), registers::serverLayout(), base, context.words, nullptr);
    return registerFileLine("Save", path, !error, QString::fromStdString(error.message()));
}

QStringList removeOrphanedTemporaries(const QString &applicationPath)
{
    QStringList lines;
    for (const RegisterFile &registerFile : registerFiles(applicationPath)) {
        const QFileInfo file(registerFile.path);
        // mkostemp's six characters, and nothing else of that name.
        const QDir folder = file.dir();
        // Each question mark stands for exactly one character, so Link1.Dat itself and longer
        // suffixes are left alone. The match is by name only: a temporary still being written
        // would be removed too, so this must not overlap a save.
        const QStringList found = folder.entryList({file.fileName() + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : found) {
            const QString path = folder.filePath(name);
            // A failed removal becomes a line of its own and the loop goes on to the next file.
            lines << (QFile::remove(path) ? QStringLiteral("Removed: < ") + path + QStringLiteral(" >")
                                          : QStringLiteral("Remove: < ") + path + QStringLiteral(" > Fail"));
        }
    }
    return lines;
}

QStringList loadBothRegisterDat(ServerContext &context)
{
    return forBoth(context, &LoadRegisterDat);
}

QStringList saveBothRegisterDat(ServerContext &context)
{
    return forBoth(context, &SaveRegisterDat);
}

} // namespace merlo

/*
 * Runs outside tools with a bounded wait and turns folder trees into sorted lists that tests can
 * compare with ==. It also writes the input files and repeatable sample bytes those tests need.
 */
#include "archive_peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <random>

namespace archive_test {

QString findTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

ToolRun runTool(const QString &tool, const QStringList &arguments, const QString &workingFolder)
{
    ToolRun run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, while the rest of the environment, PATH
    // included, is passed on.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(tool, arguments);
    if (!process.waitForStarted(10000))
        return run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Collects the killed child; the result keeps finished false and exit code -1.
        process.waitForFinished(5000);
        return run;
    }
    // A crashed tool leaves finished false too, but its output is still returned.
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Throws when the folder does not exist, since the iterator is built without an error code.
std::vector<TreeEntry> snapshot(const QString &folder)
{
    namespace fs = std::filesystem;
    std::vector<TreeEntry> entries;
    const fs::path root(QFile::encodeName(folder).toStdString());
    for (const fs::directory_entry &item : fs::recursive_directory_iterator(root)) {
        TreeEntry entry;
        entry.path = QString::fromStdString(fs::relative(item.path(), root).generic_string());
        // symlink_status describes the link itself; status would report its target and hide the
        // link.
        const fs::file_status status = item.symlink_status();
        if (fs::is_symlink(status)) {
            entry.type = 'l';
        } else if (fs::is_directory(status)) {
            entry.type = 'd';
        } else if (fs::is_regular_file(status)) {
            entry.type = 'f';
            QFile file(QString::fromStdString(item.path().string()));
            if (file.open(QIODevice::ReadOnly))
                entry.content = file.readAll();
        } else {
            entry.type = 'o';
        }
        entries.push_back(entry);
    }
    // Directory iteration has no fixed order, so two snapshots compare equal only after sorting.
    std::sort(entries.begin(), entries.end(), [](const TreeEntry &a, const TreeEntry &b) { return a.path < b.path; });
    return entries;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray sampleBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    // Every seventh byte is random, the others repeat in blocks of 64: byte 100 is 100 / 64 = 1.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 7 == 0 ? random() & 0xFF : (i / 64) & 0x3F);
    return bytes;
}

// GoogleTest finds this by argument lookup and prints the size in place of the content.
void PrintTo(const TreeEntry &entry, std::ostream *out)
{
    *out << entry.type << ' ' << entry.path.toStdString() << " (" << entry.content.size() << " bytes)";
}

} // namespace archive_test

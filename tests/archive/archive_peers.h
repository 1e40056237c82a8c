// What the archive tests share: the outside tools as child processes, and folder snapshots.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace archive_test {

struct ToolRun {
    bool finished = false;   // false: it did not start or did not end within the bound
    int exitCode = -1;
    QString output;
};

// The tool's path on PATH, or empty.
QString findTool(const QString &name);

// Runs a tool with UTF-8 file names, waiting at most 60 s; a tool still running then is killed
// through its own handle.
ToolRun runTool(const QString &tool, const QStringList &arguments, const QString &workingFolder = {});

struct TreeEntry {
    QString path;       // relative, '/'-separated
    char type = '?';    // 'd' folder, 'f' file, 'l' link, 'o' anything else
    QByteArray content; // files only

    bool operator==(const TreeEntry &) const = default;
};

// Every entry below the folder, sorted by path; links are listed, never followed.
std::vector<TreeEntry> snapshot(const QString &folder);

void writeFile(const QString &path, const QByteArray &bytes);

// Bytes that compress somewhat but not to nothing, the same for the same seed.
QByteArray sampleBytes(int size, unsigned seed);

void PrintTo(const TreeEntry &entry, std::ostream *out);

} // namespace archive_test

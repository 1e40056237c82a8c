// Link1.Dat and Link2.Dat in the server's own layout: word areas base .. base + 3 and bit areas
// base .. base + 5.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace merlo {

struct ServerContext;

// The file of link 1 (base 0) or link 2 (base 8) in the folder Orvex keeps in ApplicationPath;
// empty while that is unknown.
QString retainedFilePath(const QString &applicationPath, int base);

struct RegisterFile {
    int base = 0;
    QString path;
};

// Link 1's file, then link 2's; none while ApplicationPath is unknown.
std::vector<RegisterFile> registerFiles(const QString &applicationPath);

// The link log line of a load or save ("Load", "Save") of one file: "Succeed", or "Fail " and the
// reason, when there is one.
QString registerFileLine(const char *action, const QString &path, bool succeeded, const QString &reason = {});

// Puts an existing file on the offered list and reads it into the images; what was read before a
// read error stays. Returns the link log line.
QString LoadRegisterDat(ServerContext &context, int base, const QString &path);

// Writes the file from the word areas, its bit sections as zeros. Returns the link log line,
// which tells a failure too.
QString SaveRegisterDat(ServerContext &context, int base, const QString &path);

// Both files, when ApplicationPath is known.
QStringList loadBothRegisterDat(ServerContext &context);
QStringList saveBothRegisterDat(ServerContext &context);

// A save cut off by a crash or a power cut leaves its temporary "Link1.Dat.XXXXXX" beside the
// file; those of both files are removed. Returns a link log line for each.
QStringList removeOrphanedTemporaries(const QString &applicationPath);

} // namespace merlo

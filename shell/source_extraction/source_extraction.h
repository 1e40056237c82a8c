// The design-source extraction without a window: which sources the run folder holds, and the
// copies out of it once the project's source password has been typed.
#pragma once

#include "platform/interface_language.h"
#include "shell/loading/super_password.h"

#include <QString>
#include <QStringList>

namespace source_extraction {

using platform::Language;

// What the window shows when it opens: a log line per source member ("Proj.M", "Proj.DS6",
// "Proj.PIC"), the source name (the design project's member up to and including ".DS6", empty
// when there is none) and the target's default text.
struct SourceScan {
    QStringList log;
    QString sourceName;
    QString target;   // "D:\" + the source name
};
SourceScan scanRunFolder(const QString &runFolder);

struct Request {
    QString runFolder;
    QString sourceName;
    QString target;     // as typed: a Windows path ("D:\Proj.DS6") or a path of this machine
    QString password;   // as typed
    Language language = Language::Chinese;
};

struct Outcome {
    QStringList log;      // the lines to add to the window's log
    QString folder;       // the folder to open with the desktop; empty when nothing was tried
    int copied = 0;
};

// The folder the copies go to: the target path without its extension, when it has one.
QString targetFolder(const QString &targetPath);

// A target as typed or chosen ("D:\Proj.DS6", or a path of this machine) that the extraction
// accepts: a file name in a folder inside the machine root, not the root itself.
bool acceptedTarget(const QString &target);

// The source name, then the password (all eight bytes, in constant time), then the copies of
// ".DS6", ".PIC" and ".M" in that order, each only when its member exists and never over an
// existing file. A target that lies outside the machine root is refused.
Outcome extractSources(const Request &request, const project::SuperPassword &password);

} // namespace source_extraction

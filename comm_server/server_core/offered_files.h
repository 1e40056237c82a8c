// The files a project download sends, in order: the project archive, then the retained-register
// files that were found.
#pragma once

#include "comm_server/server_core/guarded.h"

#include <QStringList>

namespace merlo {

// "C:\Taverlin.vn6" when that file exists, otherwise the program folder's "Taverlin.vn6".
QString projectArchivePath();

class OfferedFiles {
public:
    // Entry 0.
    void setArchive(const QString &path);
    // False, and the list unchanged, when the path is listed already: a reload offers each file once.
    bool append(const QString &path);
    QStringList files() const;

private:
    Guarded<QStringList> files_;
};

} // namespace merlo

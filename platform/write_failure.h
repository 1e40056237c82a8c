// A file or folder the program could not write, and why: a read-only or full machine root, a
// planted link. Said to the user with the path and the system's reason.
#pragma once

#include <QString>

namespace platform {

struct WriteFailure {
    QString path;
    int error = 0; // errno
};

// "cannot write <path>: <reason>" in the interface language.
QString writeFailureText(const WriteFailure &failure, bool chinese);

} // namespace platform

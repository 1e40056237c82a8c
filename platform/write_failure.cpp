/*
 * Builds the message for a failed write; path and reason go in by one arg call, so a "%2" in a
 * path stays.
 */
#include "platform/write_failure.h"

#include <cstring>

namespace platform {

QString writeFailureText(const WriteFailure &failure, bool chinese)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(failure.error));
    return chinese ? QStringLiteral("无法写入 %1：%2").arg(failure.path, reason)
                   : QStringLiteral("cannot write %1: %2").arg(failure.path, reason);
}

} // namespace platform

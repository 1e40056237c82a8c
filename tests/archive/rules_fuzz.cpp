// Any mask and member name, split at the first zero byte, through the selection and refusal rules.
#include "outside/sevenzip/member_rules.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *text = reinterpret_cast<const char *>(data);
    const auto *zero = static_cast<const char *>(std::memchr(text, 0, size));
    const size_t split = zero ? static_cast<size_t>(zero - text) : size;
    const QString mask = QString::fromUtf8(text, static_cast<qsizetype>(split));
    const QString member = split < size ? QString::fromUtf8(text + split + 1, static_cast<qsizetype>(size - split - 1)) : QString();
    using namespace outside::sevenzip;
    const QStringList steps = SplitPath(member);
    MaskSelects({mask, true}, steps);
    MaskSelects({mask, false}, steps);
    WildcardMatches(mask, member);
    CheckMember(member, MemberKind::File);
    return 0;
}

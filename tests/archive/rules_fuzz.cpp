// Any mask and member name, split at the first zero byte, through the selection and refusal rules.
#include "outside/sevenzip/member_rules.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const size_t split = std::min(text.find('\0'), text.size());
    const QString mask = QString::fromUtf8(text.substr(0, split));
    const QString member = QString::fromUtf8(text.substr(std::min(split + 1, text.size())));
    using namespace outside::sevenzip;
    const QStringList steps = SplitPath(member);
    MaskSelects({mask, true}, steps);
    MaskSelects({mask, false}, steps);
    WildcardMatches(mask, member);
    CheckMember(member, MemberKind::File);
    return 0;
}

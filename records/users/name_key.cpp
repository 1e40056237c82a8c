#include "records/users/name_key.h"

#include <QList>

#include <unicode/uchar.h>
#include <unicode/uspoof.h>

#include <memory>
#include <vector>

namespace users {

QString visibleUserName(const QString &name)
{
    const QString folded = name.normalized(QString::NormalizationForm_KC);
    QString shown;
    shown.reserve(folded.size());
    for (const char32_t c : QStringView(folded).toUcs4()) {
        if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            continue;
        shown += QString::fromUcs4(&c, 1);
    }
    // trimmed takes blanks of every kind, an ideographic space as well as the ASCII one.
    return shown.trimmed();
}

QString userNameKey(const QString &name)
{
    const QString folded = visibleUserName(name).toCaseFolded();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker(uspoof_open(&status), &uspoof_close);
    if (U_FAILURE(status))
        return folded;
    const auto *text = reinterpret_cast<const UChar *>(folded.utf16());
    const auto length = static_cast<int32_t>(folded.size());
    std::vector<UChar> skeleton(static_cast<size_t>(length) * 4 + 16);
    int32_t written = uspoof_getSkeleton(checker.get(), 0, text, length, skeleton.data(),
                                         static_cast<int32_t>(skeleton.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        skeleton.resize(static_cast<size_t>(written));
        written = uspoof_getSkeleton(checker.get(), 0, text, length, skeleton.data(), written, &status);
    }
    if (U_FAILURE(status))
        return folded;
    // Folded once more: the skeleton may bring back capitals.
    return QString(reinterpret_cast<const QChar *>(skeleton.data()), written).toCaseFolded();
}

} // namespace users

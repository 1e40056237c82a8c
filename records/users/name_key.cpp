#include "records/users/name_key.h"

#include <QList>

#include <unicode/uchar.h>
#include <unicode/uspoof.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace users {

namespace {

// "ʙ", "ᴀ" and their kind are letters drawn as small capitals: ICU names them "LATIN LETTER SMALL
// CAPITAL" and the letter, which is what a person reads. Neither case folding nor the confusable
// skeleton takes them to the letter.
char32_t letterOfSmallCapital(char32_t c)
{
    if (c < 0x80)
        return c;
    static constexpr std::string_view prefix = "LATIN LETTER SMALL CAPITAL ";
    std::array<char, 96> name{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name.data(),
                                      static_cast<int32_t>(name.size()), &status);
    const std::string_view spelled(name.data(), U_SUCCESS(status) && length > 0 ? static_cast<size_t>(length) : 0);
    if (spelled.size() != prefix.size() + 1 || !spelled.starts_with(prefix))
        return c;
    const char letter = spelled.back();
    return letter >= 'A' && letter <= 'Z' ? static_cast<char32_t>(letter - 'A' + 'a') : c;
}

// Case folded, accents and other combining marks dropped ("b\u0301oss" and "bóss" read as "boss"),
// small capitals read as their letters.
QString plainLetters(const QString &text)
{
    const QString folded = text.normalized(QString::NormalizationForm_D).toCaseFolded();
    QString plain;
    plain.reserve(folded.size());
    for (const char32_t c : QStringView(folded).toUcs4()) {
        const auto category = u_charType(static_cast<UChar32>(c));
        if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK)
            continue;
        const char32_t letter = letterOfSmallCapital(c);
        plain += QString::fromUcs4(&letter, 1);
    }
    return plain;
}

} // namespace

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
    const QString folded = plainLetters(visibleUserName(name));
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
    // Once more: the skeleton may bring back capitals and marks.
    return plainLetters(QString(reinterpret_cast<const QChar *>(skeleton.data()), written));
}

} // namespace users

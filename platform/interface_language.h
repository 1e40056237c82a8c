// Every program speaks Chinese or English, chosen by its interface-language setting; the pair of
// texts stands together at the place that shows it, and this picks the one in use.
#pragma once

#include <QString>

namespace platform {

// For a library whose texts a program shows: the program passes its interface language down.
enum class Language { Chinese, English };

// The language of an interface-language switch that reads true for Chinese.
inline Language languageOf(bool chinese) { return chinese ? Language::Chinese : Language::English; }

inline QString zhEn(bool chinese, const QString &zh, const QString &en) { return chinese ? zh : en; }

// Literals in the sources are UTF-8.
inline QString zhEn(bool chinese, const char *zh, const char *en) { return QString::fromUtf8(chinese ? zh : en); }

inline QString zhEn(Language language, const char *zh, const char *en) { return zhEn(language == Language::Chinese, zh, en); }

} // namespace platform

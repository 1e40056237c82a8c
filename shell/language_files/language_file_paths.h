// Where Orvex finds its interface-language files.
#pragma once

#include <QString>

namespace language_files {

inline const QString kChineseFile = QStringLiteral("ZemlorChs.ini");
inline const QString kEnglishFile = QStringLiteral("ZemlorEng.ini");

// The file of that name in the program folder, where an operator's own copy (or Button2Click's
// dump) lies; without one there, the copy shipped beside the executable.
QString languageFilePath(const QString &name);

} // namespace language_files

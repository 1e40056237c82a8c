// Qt's own texts (the standard buttons of the message boxes, the file and print dialogs) in the
// program's interface language, from the translations Debian ships for Qt.
#pragma once

namespace platform {

enum class QtTextLanguage { English, Chinese };

// Installs Qt's Chinese translation, or removes it for English (Qt's own texts are English).
// False when the Chinese translation is not installed; Qt's texts then stay English.
bool useQtTranslations(QtTextLanguage language);

} // namespace platform

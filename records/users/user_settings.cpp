#include "records/users/user_settings.h"

#include "platform/ini_file.h"

namespace users {

UserSettings readUserSettings(const platform::IniFile &ini)
{
    UserSettings settings;
    const QString section = QStringLiteral("Users");
    settings.databasePassword = ini.readString(section, QStringLiteral("DatabasePassword"), settings.databasePassword);
    settings.passwordHint = ini.readString(section, QStringLiteral("PasswordHint"), settings.passwordHint);
    return settings;
}

} // namespace users

#include "records/users/user_settings.h"

#include "platform/ini_file.h"

namespace users {

UserSettings readUserSettings(const platform::IniFile &ini)
{
    UserSettings settings;
    const QString section = QStringLiteral("Users");
    settings.databasePassword = ini.readString(section, QStringLiteral("DatabasePassword"), settings.databasePassword);
    settings.initialUser = ini.readString(section, QStringLiteral("InitialUser"), settings.initialUser);
    settings.initialPassword = ini.readString(section, QStringLiteral("InitialPassword"), settings.initialPassword);
    settings.passwordHint = ini.readString(section, QStringLiteral("PasswordHint"),
                                           QStringLiteral("初始密码:") + settings.initialPassword);
    return settings;
}

} // namespace users

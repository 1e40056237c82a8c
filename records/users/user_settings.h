// The settings of the user functions: the user database's password and the login dialog's hint.
#pragma once

#include <QString>

namespace platform {
class IniFile;
}

namespace users {

struct UserSettings {
    // Jet's database password of UseData.mdb, the delivered database's by default. The SQLite
    // stand-in has no password to check; the setting is kept for the connection text.
    QString databasePassword = QStringLiteral("kz_marbelinot");
    // The super user (level 5) a new UseData.mdb is made with, and its initial password. The
    // password is stored hashed like every other; it lives here so that a site can choose its own.
    QString initialUser = QStringLiteral("admin");
    QString initialPassword = QStringLiteral("58361927");
    // The hint of the login dialog's password field: the initial password of the delivered users.
    QString passwordHint = QStringLiteral("初始密码:58361927");
};

// Section Users of Orvex.ini, keys DatabasePassword, InitialUser, InitialPassword and
// PasswordHint; a missing key keeps its default, and a missing hint names the initial password
// read. Nothing here is written back or logged.
UserSettings readUserSettings(const platform::IniFile &ini);

} // namespace users

// The login, user-management and logout rules over the user table, without a window: which
// check fails first, what it says and which field gets the focus.
#pragma once

#include "records/users/user_table.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

namespace users {

inline constexpr uint8_t kNobody = 255;
inline constexpr int kLevelCount = 6;
inline constexpr int kMaxNameLength = 15;
inline constexpr int kMaxPasswordLength = 10;
inline constexpr int kMaxLoginNameLength = 20;

// Levels compare as signed bytes: 255, and every value from 128 up, ranks below level 0.
inline bool ranksAsNobody(uint8_t level) { return level >= 128; }
// "普通" .. "超级" by level; empty for any other value.
QString levelName(int level);
// Logging out returns to nobody only while password management is on.
inline uint8_t levelAfterLogout(uint8_t level, bool passwordManagementOn)
{
    return passwordManagementOn ? kNobody : level;
}

// The fields a refusal puts the focus on.
enum class Field { None, UserName, Password, Confirm, Level, OldPassword, NewPassword, NewConfirm, DeleteName };
// "警告" in both languages (the login dialog), "警告"/"Warning", or "提示"/"Hint".
enum class Caption { WarningChineseOnly, Warning, Hint };
enum class Icon { Information, Warning, Error };

struct Notice {
    QString chinese;
    QString english;
    Caption caption = Caption::Warning;
    Icon icon = Icon::Warning;
    Field focus = Field::None;
    bool selectField = false;   // the field's text selected as well
};

// What a step ends with: a box to show (or none), a data-access error to show in the standard
// error box instead, and whether the step's work was done.
struct StepResult {
    std::optional<Notice> notice;
    std::optional<DataError> dataError;
    bool done = false;
};

struct LoginResult {
    StepResult step;
    QString name;        // the logged-in user, as typed
    uint8_t level = 0;
};

// The user shown at the top of the user form: the last login.
struct LoggedInUser {
    QString name;
    int level = 0;
};

// A growing wait after failed logins, so that passwords cannot be guessed at machine speed. The
// dialog refuses an attempt inside the wait with a message instead of sleeping, so the window
// stays alive.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    // Failures before the first wait, and the longest wait.
    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::seconds kLongestWait{60};

    explicit LoginThrottle(int freeFailures = kFreeFailures) : freeFailures_(freeFailures) {}

    // Whole seconds still to wait before the next attempt; 0 when it may be made.
    int secondsToWait(Clock::time_point now) const;
    // One second after the third failure in a row (or the free failures given), doubling with
    // each further one.
    void failed(Clock::time_point now);
    void succeeded() { *this = LoginThrottle(freeFailures_); }

    // The wait in wall-clock time, as it is kept with the user table.
    StoredLoginWait stored(Clock::time_point now, qint64 wallNowMs) const;
    // Takes the failures and the wait kept with the user table when they are the longer ones. A
    // clock set back never makes the wait longer than the longest.
    void adopt(const StoredLoginWait &kept, Clock::time_point now, qint64 wallNowMs);

private:
    int freeFailures_;
    int failures_ = 0;
    Clock::time_point allowedFrom_{};
};

// The login's waits: one per user, so that guesses at one name make only that name wait, and a
// looser one over the names the table lacks, so that guessing at names is bounded all the same.
// Only names the table holds get a wait of their own, and only made-up names meet the one over
// them: a spray of made-up names adds no wait and keeps no user out.
class LoginThrottles {
public:
    static constexpr int kFreeMadeUpNames = 10;

    LoginThrottle &forName(const QString &nameKey) { return byName_.try_emplace(nameKey).first->second; }
    LoginThrottle &madeUpNames() { return madeUpNames_; }

private:
    std::map<QString, LoginThrottle> byName_;
    LoginThrottle madeUpNames_{kFreeMadeUpNames};
};

// Every check works on the trimmed name, the password exactly as typed; a good login hashes a
// password an earlier installation stored in the clear. A wrong password counts towards its
// name's wait, a wrong name towards the wait over made-up names; both are kept with the user
// table, so a restart of the program neither ends nor shortens them, and neither is kept more than
// a minute ahead of the wall clock, so a clock set back makes none longer than a minute.
LoginResult checkLogin(const UserTable &table, const QString &typedName, const QString &password,
                       LoginThrottles &throttles, LoginThrottle::Clock::time_point now,
                       qint64 wallNowMs = QDateTime::currentMSecsSinceEpoch());

struct NewUser {
    QString name;
    QString password;
    QString confirm;
    int level = 0;
};
StepResult addUser(const UserTable &table, const LoggedInUser &current, const NewUser &user);

struct PasswordChange {
    QString oldPassword;
    QString newPassword;
    QString confirm;
};
StepResult changePassword(const UserTable &table, const LoggedInUser &current, const PasswordChange &change);

// The checks before the confirmation question; done means the question may be asked.
StepResult checkDelete(const UserTable &table, const LoggedInUser &current, const QString &name);
// After Yes.
StepResult deleteUser(const UserTable &table, const QString &name);

} // namespace users

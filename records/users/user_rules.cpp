#include "records/users/user_rules.h"

#include "records/users/name_key.h"

#include <algorithm>

namespace users {

namespace {

Notice warn(const char *chinese, const char *english, Field focus, bool select = false,
            Caption caption = Caption::Warning)
{
    return Notice{QString::fromUtf8(chinese), QString::fromUtf8(english), caption, Icon::Warning, focus, select};
}

StepResult refused(Notice notice)
{
    return StepResult{std::move(notice), std::nullopt, false};
}

StepResult failedRead(const DataError &error)
{
    return StepResult{std::nullopt, error, false};
}

StepResult finished(Notice notice, bool done)
{
    return StepResult{std::move(notice), std::nullopt, done};
}

} // namespace

QString levelName(int level)
{
    static const std::array<const char *, kLevelCount> names = {"普通", "管理", "系统", "中级", "高级", "超级"};
    return level >= 0 && level < kLevelCount ? QString::fromUtf8(names[static_cast<size_t>(level)]) : QString();
}

int LoginThrottle::secondsToWait(Clock::time_point now) const
{
    if (now >= allowedFrom_)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::seconds>(allowedFrom_ - now);
    return static_cast<int>(left.count());
}

void LoginThrottle::failed(Clock::time_point now)
{
    ++failures_;
    if (failures_ < freeFailures_)
        return;
    const int doublings = std::min(failures_ - freeFailures_, 6);
    const auto wait = std::min<std::chrono::seconds>(std::chrono::seconds(1 << doublings), kLongestWait);
    allowedFrom_ = now + wait;
}

StoredLoginWait LoginThrottle::stored(Clock::time_point now, qint64 wallNowMs) const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(allowedFrom_ - now).count();
    return StoredLoginWait{failures_, left > 0 ? wallNowMs + left : 0};
}

void LoginThrottle::adopt(const StoredLoginWait &kept, Clock::time_point now, qint64 wallNowMs)
{
    failures_ = std::max(failures_, std::max(kept.failures, 0));
    const qint64 longest = std::chrono::milliseconds(kLongestWait).count();
    const qint64 left = std::clamp<qint64>(kept.allowedFromMs - wallNowMs, 0, longest);
    allowedFrom_ = std::max(allowedFrom_, now + std::chrono::milliseconds(left));
}

namespace {

Notice tooManyFailures(int wait)
{
    Notice later = warn("", "", Field::Password, true, Caption::WarningChineseOnly);
    later.chinese = QStringLiteral("登录失败次数过多,请%1秒后再试!").arg(wait);
    later.english = QStringLiteral("Too many failed logins, please try again in %1 s!").arg(wait);
    return later;
}

// One wait as the table keeps it: adopted when read, written back after a change.
class KeptWait {
public:
    KeptWait(const UserTable &table, LoginThrottle &throttle, qint64 id, LoginThrottle::Clock::time_point now, qint64 wallNowMs)
        : table_(table), throttle_(throttle), id_(id), now_(now), wallNowMs_(wallNowMs)
    {
        // A table that cannot give its wait leaves the one of this run; the checks report it.
        const auto kept = table.readLoginWait(id);
        if (!kept)
            return;
        throttle.adopt(*kept, now, wallNowMs);
        // A wall clock set back leaves the kept moment far ahead of it. Kept again as at most a
        // minute ahead, it counts down from here, where read as it stood it would begin a fresh
        // minute at every attempt (and every start) until the clock caught up.
        if (kept->allowedFromMs - wallNowMs > std::chrono::milliseconds(LoginThrottle::kLongestWait).count())
            keep();
    }
    int secondsToWait() const { return throttle_.secondsToWait(now_); }
    void failed()
    {
        throttle_.failed(now_);
        keep();
    }
    void succeeded()
    {
        throttle_.succeeded();
        keep();
    }

private:
    void keep() { table_.writeLoginWait(throttle_.stored(now_, wallNowMs_), id_); }

    const UserTable &table_;
    LoginThrottle &throttle_;
    qint64 id_;
    LoginThrottle::Clock::time_point now_;
    qint64 wallNowMs_;
};

// Only names the table lacks meet the wait over all of them: a spray of made-up names slows the
// sprayer and keeps no user of the table out.
StepResult refuseMadeUpName(const UserTable &table, LoginThrottle &madeUpNames, LoginThrottle::Clock::time_point now,
                            qint64 wallNowMs)
{
    KeptWait madeUp(table, madeUpNames, kLoginWaitOverAll, now, wallNowMs);
    if (const int wait = madeUp.secondsToWait(); wait > 0)
        return refused(tooManyFailures(wait));
    madeUp.failed();
    return refused(warn("错误的用户名!", "Wrong username!", Field::UserName, true, Caption::WarningChineseOnly));
}

} // namespace

LoginResult checkLogin(const UserTable &table, const QString &typedName, const QString &password,
                       LoginThrottles &throttles, LoginThrottle::Clock::time_point now, qint64 wallNowMs)
{
    const Caption box = Caption::WarningChineseOnly;
    LoginResult result;
    const QString name = typedName.trimmed();
    if (name.isEmpty()) {
        result.step = refused(warn("用户名不能为空!", "The username is empty!", Field::UserName, false, box));
        return result;
    }
    if (password.isEmpty()) {
        result.step = refused(warn("用户密码不能为空!", "The password is empty!", Field::Password, false, box));
        return result;
    }
    const auto known = table.CheckUserName(name);
    if (!known) {
        result.step = failedRead(known.error());
        return result;
    }
    if (!*known) {
        result.step = refuseMadeUpName(table, throttles.madeUpNames(), now, wallNowMs);
        return result;
    }
    const QString key = userNameKey(name);
    KeptWait own(table, throttles.forName(key), loginWaitIdOf(key), now, wallNowMs);
    if (const int wait = own.secondsToWait(); wait > 0) {
        result.step = refused(tooManyFailures(wait));
        return result;
    }
    // Blanks are characters of a password like any other: "1111 " is not "1111".
    const auto matches = table.CheckUserPassword(name, password);
    if (!matches || !*matches) {
        if (matches)
            own.failed();
        result.step = matches ? refused(warn("密码错误!", "Password error!", Field::Password, true, box))
                              : failedRead(matches.error());
        return result;
    }
    const auto level = table.ReturnType(name);
    if (!level) {
        result.step = failedRead(level.error());
        return result;
    }
    own.succeeded();
    // A user who gets in ends the count of made-up names as well, as a good login always has.
    KeptWait(table, throttles.madeUpNames(), kLoginWaitOverAll, now, wallNowMs).succeeded();
    // A row that could not be rehashed still holds the password it held; the login stands.
    table.RehashClearPassword(name, password);
    result.step.done = true;
    result.name = name;
    result.level = *level;
    return result;
}

StepResult addUser(const UserTable &table, const LoggedInUser &current, const NewUser &user)
{
    // A name of blanks or of characters that show nothing would be a user nobody can pick out.
    if (visibleUserName(user.name).isEmpty())
        return refused(warn("用户名不能为空!", "The username is empty!", Field::UserName));
    if (user.password.isEmpty())
        return refused(warn("用户密码不能为空!", "The user password is empty!", Field::Password));
    if (user.confirm.isEmpty())
        return refused(warn("确认密码不能为空!", "Confirm that the password is empty!", Field::Confirm));
    if (user.level > current.level)
        return refused(warn("不能新增级别大于自己的用户!", "Can not add more than the level of users!", Field::Level));
    if (user.password != user.confirm)
        return refused(warn("两次密码不同!", "Two different passwords!", Field::Confirm));
    // Any row the login would take for this name makes it taken: a second spelling ("boss ")
    // would otherwise make "boss" ambiguous, and nobody could log in as it or delete it.
    // A name that only looks like a taken one ("Boss", Cyrillic "bоss") could pass for it in the
    // login box, and is taken as well.
    const auto exists = table.NameLikeOneInUse(user.name);
    if (!exists)
        return failedRead(exists.error());
    if (*exists)
        return refused(warn("该用户名已存在,请重新输入!", "The username has already existed, please reenter it!",
                            Field::UserName, true));
    if (table.AddUser(user.name.trimmed(), user.confirm, user.level)) {
        Notice ok = warn("添加成功!", "Add success!", Field::None, false, Caption::Hint);
        ok.icon = Icon::Information;
        return finished(ok, true);
    }
    return finished(warn("添加失败!", "Add failure!", Field::UserName), false);
}

StepResult changePassword(const UserTable &table, const LoggedInUser &current, const PasswordChange &change)
{
    if (current.name.isEmpty())
        return refused(warn("用户名不能为空!", "The username is empty!", Field::None));
    if (change.oldPassword.isEmpty())
        return refused(warn("旧密码不能为空!", "The old password is empty!", Field::OldPassword));
    if (change.newPassword.isEmpty())
        return refused(warn("新密码不能为空!", "The new password is empty!", Field::NewPassword));
    if (change.confirm.isEmpty())
        return refused(warn("确认新密码不能为空!", "Confirm that the new password is empty!", Field::NewConfirm));
    if (change.newPassword != change.confirm)
        return refused(warn("两次密码不同!", "Two different password!", Field::NewConfirm));
    const QString name = current.name.trimmed();
    const auto matches = table.CheckUserPassword(name, change.oldPassword);
    if (!matches)
        return failedRead(matches.error());
    if (!*matches)
        return refused(warn("用户名或密码错误,请重新输入!", "Incorrect username or password, please reenter it!",
                            Field::OldPassword));
    if (table.EditUserPassword(name, change.oldPassword, change.newPassword)) {
        Notice ok = warn("密码修改成功", "Modify Password successfully", Field::None, false, Caption::Hint);
        ok.icon = Icon::Information;
        return finished(ok, true);
    }
    return finished(warn("密码修改失败", "Modify password failure", Field::OldPassword, false, Caption::Hint), false);
}

StepResult checkDelete(const UserTable &table, const LoggedInUser &current, const QString &name)
{
    if (current.level <= 1)
        return refused(warn("您不是超级用户,不能使用删除功能!", "You are not a super user can not use delete function!",
                            Field::DeleteName));
    if (name.isEmpty())
        return refused(warn("用户名不能为空!", "The username is empty!", Field::DeleteName));
    const QString trimmed = name.trimmed();
    if (trimmed == current.name)
        return refused(warn("不能删除自己!", "Cannot delete your own!", Field::DeleteName));
    // Rows of one name an earlier installation left can be deleted together.
    const auto exists = table.NameInUse(trimmed);
    if (!exists)
        return failedRead(exists.error());
    if (!*exists)
        return refused(warn("没有这个用户名!", "Without this user name!", Field::DeleteName, true));
    return StepResult{std::nullopt, std::nullopt, true};
}

StepResult deleteUser(const UserTable &table, const QString &name)
{
    if (table.DeleteUser(name.trimmed())) {
        Notice ok = warn("删除成功!", "Delete success!", Field::None, false, Caption::Hint);
        ok.icon = Icon::Information;
        return finished(ok, true);
    }
    Notice failed = warn("删除失败!", "Delete failed!", Field::DeleteName, false, Caption::Hint);
    failed.icon = Icon::Error;
    return finished(failed, false);
}

} // namespace users

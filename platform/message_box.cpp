/*
 * Shows a modal message box, or answers it from a script when ZEMLOR_MESSAGE_LOG is set. In the
 * scripted case no window appears: ScriptedAnswers hands out the next answer, messageBox matches
 * it against the offered buttons by buttonName, appends one line to the log and returns. Otherwise
 * the request is translated to Qt by the toQt functions, and the pressed button is translated
 * back.
 */
#include "platform/message_box.h"

#include "platform/window_order.h"

#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include <mutex>
#include <vector>

namespace platform {

namespace {

QMessageBox::StandardButton toQt(MsgButton b)
{
    switch (b) {
    case MsgButton::Ok: return QMessageBox::Ok;
    case MsgButton::Cancel: return QMessageBox::Cancel;
    case MsgButton::Yes: return QMessageBox::Yes;
    case MsgButton::No: return QMessageBox::No;
    case MsgButton::Abort: return QMessageBox::Abort;
    case MsgButton::Retry: return QMessageBox::Retry;
    case MsgButton::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString oneLine(QString text)
{
    // Backslashes go first; done last, this would also double the ones that the two line-break
    // replacements put in.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

// The scripted answers are taken in order, one per box. A new log file or a new list of answers
// starts a new script from its first answer, so that tests run one after another in one process
// each get their own.
class ScriptedAnswers {
public:
    QString next(const QString &logPath)
    {
        const std::lock_guard lock(mutex_);
        const QString all = qEnvironmentVariable("ZEMLOR_MESSAGE_ANSWERS");
        // Both variables are compared at every box, so a change takes effect in mid-process; with
        // neither changed, next_ carries on through the list.
        if (logPath != logPath_ || all != all_) {
            logPath_ = logPath;
            all_ = all;
            answers_.clear();
            // "Yes,,No" holds two answers, but "Yes, ,No" holds three: the blank one trims to
            // empty and leaves its box at the default.
            for (const QString &a : all.split(QLatin1Char(','), Qt::SkipEmptyParts))
                answers_.push_back(a.trimmed());
            next_ = 0;
        }
        if (next_ >= answers_.size())
            return {};
        return answers_[next_++];
    }

private:
    std::mutex mutex_;
    QString logPath_;
    QString all_;
    std::vector<QString> answers_;
    size_t next_ = 0;
};

} // namespace

// These names serve both the log and the matching of scripted answers, so changing one changes
// what scripts must say.
QString buttonName(MsgButton button)
{
    switch (button) {
    case MsgButton::Ok: return QStringLiteral("Ok");
    case MsgButton::Cancel: return QStringLiteral("Cancel");
    case MsgButton::Yes: return QStringLiteral("Yes");
    case MsgButton::No: return QStringLiteral("No");
    case MsgButton::Abort: return QStringLiteral("Abort");
    case MsgButton::Retry: return QStringLiteral("Retry");
    case MsgButton::Ignore: return QStringLiteral("Ignore");
    }
    return {};
}

MsgButton messageBox(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon,
                     std::initializer_list<MsgButton> buttons, MsgButton defaultButton)
{
    const QString logPath = qEnvironmentVariable("ZEMLOR_MESSAGE_LOG");
    if (!logPath.isEmpty()) {
        // Static, so that the place in the script lasts from one box to the next.
        static ScriptedAnswers scripted;
        // Stands when the script has run out or names a button this box does not offer.
        MsgButton answer = defaultButton;
        const QString wanted = scripted.next(logPath);
        for (MsgButton b : buttons) {
            if (!wanted.isEmpty() && buttonName(b).compare(wanted, Qt::CaseInsensitive) == 0)
                answer = b;
        }
        QStringList names;
        for (MsgButton b : buttons)
            names << buttonName(b);
        QFile log(logPath);
        if (log.open(QIODevice::Append | QIODevice::WriteOnly)) {
            // The four texts go in through one arg call, so a "%2" inside a caption is left as it
            // is and not filled in.
            const QString line = QStringLiteral("caption=%1 | text=%2 | buttons=%3 | answer=%4\n")
                                     .arg(oneLine(caption), oneLine(text), names.join(QLatin1Char('/')),
                                          buttonName(answer));
            log.write(line.toUtf8());
        }
        return answer;
    }

    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    stayOnTopWithOwner(&box, parent);
    for (MsgButton b : buttons)
        box.addButton(toQt(b));
    box.setDefaultButton(toQt(defaultButton));
    const int result = box.exec();
    for (MsgButton b : buttons) {
        if (result == toQt(b))
            return b;
    }
    // Reached when exec returns a result that matches none of the offered buttons.
    return defaultButton;
}

} // namespace platform

// What the date and time entry and the drop-down list need of the program around them.
#pragma once

#include "platform/system_clock.h"

#include <QString>
#include <QStringList>

namespace project {
struct ProjectHeader;
}
namespace screen_model {
struct ScreenModel;
}

namespace orvex {

class EntryDialogSite {
public:
    virtual screen_model::ScreenModel &model() = 0;
    virtual bool chineseUI() = 0;
    virtual int projectLanguage() = 0;                          // $8200
    virtual const project::ProjectHeader &header() = 0;
    virtual QStringList languageMemo(int language) = 0;         // 3 or 4
    virtual platform::LocalDateTime now() = 0;
    // Sets the clock without holding the screens up; `done` runs with the outcome unless `context`
    // is gone by then.
    virtual void setLocalTime(const platform::LocalDateTime &time, QObject *context, platform::ClockDone done) = 0;
    virtual void recentEvent(const QString &text) = 0;
    // The main window's SoftKey item: free-text fields open the text keyboard.
    virtual bool softKeyboard() = 0;
    // The text keyboard for free text; the old text when the operator cancels.
    virtual QString editFreeText(const QString &text) = 0;

protected:
    ~EntryDialogSite() = default;
};

} // namespace orvex

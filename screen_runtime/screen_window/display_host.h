// What the screen windows need of the program around them: the decoded screen, the register
// images, the project header, the link and the main window. The shell provides it; tests give
// their own.
#pragma once

#include "platform/interface_language.h"
#include "records/record_buffers/trend_store.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QDialog;
class QObject;
class QWidget;

namespace project {
struct ProjectHeader;
}
namespace registers {
class WordImage;
class BitImage;
}
namespace screen_model {
struct ScreenModel;
}

namespace orvex {

// An active alarm as the alarm line shows it: its number and the time it was raised.
struct ActiveAlarmEntry {
    int number = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The modal panels through which the operator enters values on elements.
enum class InputPanel { NumericKey, TextKey, ClockInput, DownList };

class DisplayHost {
public:
    virtual screen_model::ScreenModel &model() = 0;
    virtual registers::WordImage &words() = 0;
    virtual registers::BitImage &bits() = 0;
    virtual const project::ProjectHeader &header() = 0;
    virtual int startMode() = 0;
    virtual int currentScreen() = 0;
    // The current project language, $8200.
    virtual int projectLanguage() = 0;
    virtual QString runFolder() = 0;          // no trailing separator
    virtual QStringList fontNames() = 0;      // the face list that LanguageFontIndex selects from
    virtual int32_t newestAlarm() = 0;
    // The active alarms in the order they were raised, and the text the project gives alarm
    // number in the current language; a host without alarms keeps these.
    virtual std::vector<ActiveAlarmEntry> activeAlarms() { return {}; }
    virtual QString alarmText(int /*number*/) { return {}; }
    virtual bool numericKeypadVisible() = 0;
    virtual bool linkConnected() = 0;
    // True while what an entry writes would live only here: a link mode with its link down. In
    // simulation mode the registers are the panel's own, so its entries are taken.
    virtual bool linkDownForEntries() { return false; }
    virtual void sendFrame(std::span<const uint8_t> frame) = 0;
    virtual void recentEvent(const QString &text) = 0;
    // The main window, which receives WM_FUNCKEY, and its screen host panel.
    virtual QObject *mainWindow() = 0;
    virtual QWidget *screenHost() = 0;
    // The pop-up window's close button: the main screen window's screen is shown again.
    virtual void returnToMainScreen() = 0;
    // The hidden memo Language3 (language 3) or Language4 (language 4), line 1 first; empty for
    // any other language.
    virtual QStringList languageMemo(int /*language*/) { return {}; }
    // Built-in picture 0..20 of the picture library; empty when it failed to load.
    virtual QImage libraryPicture(int /*number*/) { return {}; }
    // The main window's Image2, the placeholder for a picture file that cannot be loaded.
    virtual QImage placeholderPicture() { return {}; }

    // The file the notepad's edit menu loads, or exports to; empty when the operator cancels.
    // The desktop's file dialog, titled as given, unless the host answers itself.
    virtual QString chooseNotepadFile(QWidget *parent, bool forExport, const QString &title);

    // Words a window that the screen runtime makes after start (a screen's display) in the
    // interface language, as the forms made at start were worded.
    virtual void wordWindow(QObject * /*window*/) {}

    // What operator input needs; a host without input panels, as most tests have, keeps these.
    virtual QDialog *inputPanel(InputPanel) { return nullptr; }
    virtual uint8_t currentAccessLevel() { return 255; }
    virtual bool chineseUI() { return false; }

    // The table commands: an export request for Folivo, and the database backup form for a table
    // description. A host without them, as most tests have, drops both.
    virtual void handOverExport(const QString & /*request*/) {}
    virtual void showDatabaseBackup(const QString & /*tableDescription*/) {}
    // Words 6 and 7 of every curve slot of the record-buffer trends go back to 0.
    virtual void resetTrendCounts() {}
    // Fills a curve slot from record buffer `buffer` (0-based) and gives it; nullptr, as a host
    // without record buffers answers, draws an empty buffer.
    virtual const records::TrendSlot *loadTrend(uint8_t /*buffer*/, const records::TrendRequest & /*request*/)
    {
        return nullptr;
    }

    // What the table elements read; a host without records, as most tests have, keeps these.
    // The data folder ends with a separator; the record file of buffer 1..12 is named as the
    // record writer names it at this moment.
    virtual QString dataFolder() { return {}; }
    virtual QString recordBufferFile(int /*buffer*/) { return {}; }
    // The record writers report the count of buffer 1..12, or of the alarm history, to the
    // tables of the shown screen (WM_RECORDCOUNT, WM_ALARMCOUNT).
    virtual void publishRecordCount(int /*buffer*/) {}
    virtual void publishAlarmCount() {}
    // Recipe 0..999's 31 words of the recipe name store (name, then the save time); nullopt
    // while there is no recipe store.
    virtual std::optional<std::array<uint16_t, 31>> recipeNameBlock(int /*recipe*/) { return std::nullopt; }

protected:
    ~DisplayHost() = default;
};

// The interface language, read at the moment a text is worded, for the libraries below that word
// their own.
inline platform::Language interfaceLanguage(DisplayHost &host)
{
    return platform::languageOf(host.chineseUI());
}

// Set once by the program before the first screen window; the screen windows use it throughout.
void setDisplayHost(DisplayHost *host);
DisplayHost &displayHost();

} // namespace orvex

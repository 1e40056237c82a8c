// The main window's screen change and periodic work: what it keeps between ticks, and the display
// host through which the screen windows reach the shell.
#pragma once

#include "screen_runtime/screen_window/change_drawing.h"
#include "screen_runtime/screen_window/display_host.h"
#include "shell/periodic/alarm_scan.h"
#include "shell/periodic/function_key.h"
#include "shell/periodic/link_port.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace orvex {

class TMainForm;
class TOPDisplay;

// The shell's link: the link client's state and Orvex's one send path.
class ShellLink final : public periodic::LinkPort {
public:
    bool connected() const override;
    void send(std::span<const uint8_t> frame) override;
};

class ShellDisplayHost final : public DisplayHost {
public:
    explicit ShellDisplayHost(TMainForm &form) : form_(form) {}

    screen_model::ScreenModel &model() override;
    registers::WordImage &words() override;
    registers::BitImage &bits() override;
    const project::ProjectHeader &header() override;
    int startMode() override;
    int currentScreen() override;
    int projectLanguage() override;
    QString runFolder() override;
    QStringList fontNames() override;
    int32_t newestAlarm() override;
    std::vector<ActiveAlarmEntry> activeAlarms() override;
    QString alarmText(int number) override;
    bool numericKeypadVisible() override;
    bool linkConnected() override;
    bool linkDownForEntries() override;
    void sendFrame(std::span<const uint8_t> frame) override;
    void recentEvent(const QString &text) override;
    QObject *mainWindow() override;
    QWidget *screenHost() override;
    void returnToMainScreen() override;
    QStringList languageMemo(int language) override;
    QImage libraryPicture(int number) override;
    QImage placeholderPicture() override;
    QDialog *inputPanel(InputPanel panel) override;
    uint8_t currentAccessLevel() override;
    bool chineseUI() override;
    void wordWindow(QObject *window) override;
    void handOverExport(const QString &request) override;
    void showDatabaseBackup(const QString &tableDescription) override;
    void resetTrendCounts() override;
    const records::TrendSlot *loadTrend(uint8_t buffer, const records::TrendRequest &request) override;
    QString dataFolder() override;
    QString recordBufferFile(int buffer) override;
    void publishRecordCount(int buffer) override;
    void publishAlarmCount() override;
    std::optional<std::array<uint16_t, 31>> recipeNameBlock(int recipe) override;

private:
    TMainForm &form_;
};

// The released function key that FunKeyManage carries out.
struct FunctionKeyCall {
    periodic::FunctionKey key;
    int functionNumber = 0;
    QString text1;     // caption of project language 1
    QString text2;     // of language 2
};

struct ScreenChangeState {
    explicit ScreenChangeState(TMainForm &form);
    ~ScreenChangeState();
    ScreenChangeState(const ScreenChangeState &) = delete;
    ScreenChangeState &operator=(const ScreenChangeState &) = delete;

    QTimer Timer3;              // the 1 s clock
    QTimer Timer100ms;
    QPointer<TOPDisplay> CurrentDisplay;
    // Follows the loaded project's alarm text count and the project language.
    int AlarmTextOffset = 0;
    ShellLink link;
    ShellDisplayHost host;
    // What the link's blocks changed, drawn on the shown screen windows between their passes.
    std::unique_ptr<ChangeDrawing> drawing;
};

} // namespace orvex

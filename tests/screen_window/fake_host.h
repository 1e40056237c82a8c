// A display host of the test's own: a model, images and header it can change, a link that keeps
// the frames sent, and a main window that keeps the messages posted to it.
#pragma once

#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/display_host.h"
#include "shell/link_frames/frame_parser.h"
#include "shell/project/project_header.h"
#include "shell/registers/register_images.h"

#include "platform/window_messages.h"

#include <QMap>
#include <QObject>
#include <QWidget>

#include <array>
#include <map>
#include <utility>
#include <memory>
#include <stdexcept>
#include <vector>

namespace screen_window_test {

// Takes the place of the main window object: platform window messages that reach it are stored in
// order of arrival instead of being acted on. A posted message is stored once the event queue
// runs, so a test calls sendPostedEvents before it reads the list.
class MessageCatcher : public QObject {
public:
    struct Message {
        int number;
        std::intptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Message> messages;

    bool event(QEvent *event) override
    {
        // The type test comes first because it is what makes the static_cast on the next line
        // valid; other event types carry no message fields.
        if (event->type() == platform::WindowMessageEvent::eventType()) {
            const auto *m = static_cast<platform::WindowMessageEvent *>(event);
            messages.push_back({m->message(), m->wParam(), m->lParam()});
            // Returning true marks the message as handled, while other events go on to QObject.
            return true;
        }
        return QObject::event(event);
    }
};

// The test writes the public members and the overrides read them at the moment of the call, so a
// change made while a window is open is seen by its next query. Calls that hand something over are
// appended to lists or counted, for the test to read afterwards.
class FakeHost final : public orvex::DisplayHost {
public:
    // The members are initialised before this body runs, so the host is complete when it is
    // registered. A display has to be created after the host and destroyed before it.
    FakeHost() { orvex::setDisplayHost(this); }
    ~FakeHost() { orvex::setDisplayHost(nullptr); }

    screen_model::ScreenModel &model() override { return *model_; }
    registers::WordImage &words() override { return *words_; }
    registers::BitImage &bits() override { return *bits_; }
    const project::ProjectHeader &header() override { return header_; }
    int startMode() override { return startMode_; }
    int currentScreen() override { return screen_; }
    int projectLanguage() override { return language_; }
    QString runFolder() override { return runFolder_; }
    QStringList fontNames() override { return {}; }
    // The last entry counts as the newest, so a test fills alarms_ oldest first; 0 stands for no
    // alarm.
    int32_t newestAlarm() override { return alarms_.empty() ? 0 : alarms_.back().number; }
    std::vector<orvex::ActiveAlarmEntry> activeAlarms() override { return alarms_; }
    QString alarmText(int number) override { return alarmTexts_.value(number); }
    bool numericKeypadVisible() override { return keypadVisible_; }
    bool linkConnected() override { return connected_; }
    bool linkDownForEntries() override { return entriesRefused_; }
    void sendFrame(std::span<const uint8_t> frame) override
    {
        // A frame is kept as the items parsed from it, so sent_ need not grow by exactly one entry
        // per call.
        auto items = parser_.feed(frame);
        sent_.insert(sent_.end(), items.begin(), items.end());
    }
    void recentEvent(const QString &text) override { events_.push_back(text); }
    QObject *mainWindow() override { return &main_; }
    QWidget *screenHost() override { return nullptr; }
    void returnToMainScreen() override { ++returns_; }
    QStringList languageMemo(int language) override
    {
        return language == 3 ? language3_ : language == 4 ? language4_ : QStringList();
    }
    QImage libraryPicture(int number) override
    {
        // Numbers 0 to 20 index the library; 21 or -1 gives a null image, as does an index the
        // test has not filled.
        return number >= 0 && number < static_cast<int>(library_.size()) ? library_[static_cast<size_t>(number)] : QImage();
    }
    QImage placeholderPicture() override { return placeholder_; }
    // The notepad's file dialogs answered in turn; empty as a cancel once the answers run out.
    QString chooseNotepadFile(QWidget *, bool, const QString &title) override
    {
        // The title is kept before the answers are looked at, so a cancelled dialog leaves its
        // title too.
        notepadDialogTitles_.push_back(title);
        if (notepadFiles_.empty())
            return {};
        const QString next = notepadFiles_.front();
        notepadFiles_.erase(notepadFiles_.begin());
        return next;
    }
    QDialog *inputPanel(orvex::InputPanel panel) override { return panels_[static_cast<size_t>(panel)]; }
    uint8_t currentAccessLevel() override { return accessLevel_; }
    bool chineseUI() override { return chinese_; }
    void handOverExport(const QString &request) override { requests_.push_back(request); }
    void showDatabaseBackup(const QString &tableDescription) override { backups_.push_back(tableDescription); }
    // The curve slots as the test filled them; every request is kept.
    const records::TrendSlot *loadTrend(uint8_t buffer, const records::TrendRequest &request) override
    {
        // Recorded ahead of the throw, so a load that fails still counts as a request.
        trendRequests_.push_back({buffer, request});
        if (failTrendLoads_)
            throw std::runtime_error("record buffer unreadable");
        return trendStore_.slot(request.slot);
    }
    QString dataFolder() override { return dataFolder_; }
    QString recordBufferFile(int buffer) override { return bufferFiles_.value(buffer); }
    void publishRecordCount(int buffer) override { publishedBuffers_.push_back(buffer); }
    void publishAlarmCount() override { ++alarmCountsPublished_; }
    std::optional<std::array<uint16_t, 31>> recipeNameBlock(int recipe) override
    {
        const auto found = recipes_.find(recipe);
        // A recipe without an entry gives nullopt, which differs from a block of 31 zeros.
        return found == recipes_.end() ? std::nullopt : std::optional(found->second);
    }

    std::unique_ptr<screen_model::ScreenModel> model_ = std::make_unique<screen_model::ScreenModel>();
    std::unique_ptr<registers::WordImage> words_ = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits_ = std::make_unique<registers::BitImage>();
    project::ProjectHeader header_{};
    int startMode_ = 0;
    // The shell's answer: a link mode whose link is down refuses entries.
    bool entriesRefused_ = false;
    int screen_ = 1;
    int language_ = 0;
    // Picture files are not found until a test points this at a real folder.
    QString runFolder_ = QStringLiteral("/nonexistent");
    std::vector<orvex::ActiveAlarmEntry> alarms_;
    QMap<int, QString> alarmTexts_;
    QStringList language3_;
    QStringList language4_;
    bool keypadVisible_ = false;
    bool connected_ = false;
    std::vector<link_frames::FromClient> sent_;
    std::vector<QString> events_;
    MessageCatcher main_;
    int returns_ = 0;
    std::array<QDialog *, 4> panels_{};
    // 255 is the level with nobody logged in, while 0 already is a logged-in level that may edit
    // the notepad.
    uint8_t accessLevel_ = 255;
    bool chinese_ = false;
    std::array<QImage, 21> library_{};
    QImage placeholder_;
    std::vector<QString> requests_;
    std::vector<QString> backups_;
    records::TrendStore trendStore_;
    std::vector<std::pair<uint8_t, records::TrendRequest>> trendRequests_;
    bool failTrendLoads_ = false;
    std::vector<QString> notepadFiles_;
    std::vector<QString> notepadDialogTitles_;
    QString dataFolder_;
    QMap<int, QString> bufferFiles_;
    std::vector<int> publishedBuffers_;
    int alarmCountsPublished_ = 0;
    std::map<int, std::array<uint16_t, 31>> recipes_;

private:
    link_frames::FromClientParser parser_;
};

} // namespace screen_window_test

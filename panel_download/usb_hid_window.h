// The HID window: finds a USB HID panel, keeps its log and runs the HID download for the main window.
#pragma once

// The coroutine headers are past moc's parser; it needs no more than the class's names.
#ifndef Q_MOC_RUN
#include "panel_download/hid_download/hid_updater.h"
#endif
#include "platform/hid_devices.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QListWidget;
class QPlainTextEdit;
class QProgressDialog;
class QSocketNotifier;

namespace morvane {

class TMainForm;

class TUSB_HIDFrm : public QWidget, private hid_download::HidWindow, private hid_download::HidLink {
    Q_OBJECT
public:
    explicit TUSB_HIDFrm(TMainForm *main);
    ~TUSB_HIDFrm() override;

    // Runs at start and whenever the attached devices change.
    void HidCtlDeviceChange();
    // Before a download: a panel that could not be opened, or whose node is a new one since it
    // was opened, is looked at and opened again.
    void openAgainIfStale();
    void HMI_N329xx_Updating();
    // From the press to the end of the download, which waits in the window's own loop.
    bool downloading() const { return download_.has_value(); }

    bool HidPanelPresent = false;
    // Set while a panel is attached whose device node could not be opened. Kept as its facts and
    // worded when shown, in the language of that moment: the window is made before the language
    // is known. The Download command tries the panel again, and says this instead of trying TCP.
    struct OpenFailure {
        QString path;
        platform::HidError error;
    };
    std::optional<OpenFailure> HidOpenFailure;
    std::optional<QString> openFailureText() const;
    QString logText() const;

private:
    void FormCreate();
    void selectPanel(const platform::HidDeviceInfo &device);
    void releaseDevices();
    void HidDeviceData();
    void HidCtlDeviceDataError(const platform::HidError &error);
    void watchDevices();
    void resumeDownload();

    // HidWindow
    void status(const QString &text) override;
    void setProgress(int maximum, int position) override;
    void setPosition(int position) override;
    void addLogLine(const QString &line) override;
    void appendToLog(const QString &text) override;
    void clearLog() override;
    bool wait(hid_download::Wait kind, std::chrono::milliseconds duration, std::coroutine_handle<> download) override;
    void toggleActivity() override;
    void resetActivity() override;
    void enableDownload() override;
    void startCloseTimer() override;
    void warning(const QString &caption, const QString &text) override;
    bool unpackProgress(uint64_t total, uint64_t done) override;
    // HidLink
    size_t outputReportLength() const override;
    std::optional<platform::HidError> write(std::span<const uint8_t> report) override;

    TMainForm *main_;
    QListWidget *DevListBox = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    std::optional<platform::HidDevice> HidPanelDevice;
    QSocketNotifier *notifier_ = nullptr;
    hid_download::HidShared shared_;
    QTimer deviceWatch_;
    QStringList lastDevices_;
    // The download under way, suspended at its wait until resume_ or a reply goes on with it.
    std::unique_ptr<hid_download::HidUpdater> updater_;
    std::optional<hid_download::Task<bool>> download_;
    std::coroutine_handle<> waiting_;
    QTimer resume_;
    bool stepWaitsForReply_ = false;
    QElapsedTimer stepBegan_;
    bool activityOn_ = false;
    QElapsedTimer activityPace_;
    QElapsedTimer unpackPace_;
    QProgressDialog *unpacking_ = nullptr;
};

// The status bar's text when the panel's device node cannot be opened.
QString openFailureText(bool chinese, const QString &path, const platform::HidError &error);

} // namespace morvane

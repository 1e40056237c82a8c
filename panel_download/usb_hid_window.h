// The HID window: finds a USB HID panel, keeps its log and runs the HID download for the main window.
#pragma once

#include "panel_download/hid_download/hid_updater.h"
#include "platform/hid_devices.h"

#include <QTimer>
#include <QWidget>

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
    void HMI_N329xx_Updating();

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

    // HidWindow
    void status(const QString &text) override;
    void setProgress(int maximum, int position) override;
    void setPosition(int position) override;
    void addLogLine(const QString &line) override;
    void appendToLog(const QString &text) override;
    void clearLog() override;
    void waitStep() override;
    void handleEvent() override;
    void sleep(std::chrono::milliseconds duration) override;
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
    bool downloading_ = false;
    bool activityOn_ = false;
    QProgressDialog *unpacking_ = nullptr;
};

// The status bar's text when the panel's device node cannot be opened.
QString openFailureText(bool chinese, const QString &path, const platform::HidError &error);

} // namespace morvane

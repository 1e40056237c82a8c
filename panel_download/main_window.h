// Morvane's main window: the panel's address, the project archive, the Download command, the
// settings and the one-second watchdog. The downloads themselves live in their libraries.
#pragma once

#include "panel_download/tcp_download/panel_messages.h"
#include "panel_download/tcp_download/tcp_reader.h"
#include "panel_download/tcp_download/window_changes.h"
#include "platform/interface_language.h"

#include <QMainWindow>

#include <atomic>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace morvane {

class TTCP_set;
class TUSB_HIDFrm;
class TWin10DrHELP;
class AdapterSearch;

// The panel's clock is set from the PC's local time, over either link.
tcp_download::LocalTime localTimeNow();

// The longest text the clock panel shows, in the widest digits of the window's font.
QString widestClockText();

// The values the downloads share with the window.
struct DownloadState {
    std::atomic<int> WatchdogSeconds{0};
    bool DownloadAborted = false;   // HID: set by errors and by the watchdog
    int ConnectFailures = 0;
    bool TcpLinkMade = false;
    QString RUN_Updating;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void FormShow();
    void BitBtn1Click();
    void Timer1Timer();
    void LinkModeChange();

    // For the windows of the other downloads and the tests.
    QString statusText(int panel) const;
    void showStatus(const QString &text);
    bool chinese() const;
    QString say(const QString &chineseText, const QString &englishText) const { return platform::zhEn(chinese(), chineseText, englishText); }
    DownloadState &state() { return state_; }
    void setDownloadEnabled(bool enabled);
    bool downloadEnabled() const;
    QProgressBar *progressBar() const { return ProgressBar1; }
    QFrame *activityShape() const { return Shape1; }
    QComboBox *addressBox() const { return ComboBox1; }
    QTimer *timer(int number) const;
    QString archivePath() const;
    bool timeSyncWanted() const;
    bool autoDownload() const;
    // Places a window under this one: same left edge and width, 2 pixels below.
    void placeUnder(QWidget *window) const;

    TTCP_set *networkCardWindow() const { return TCP_set; }
    TUSB_HIDFrm *hidWindow() const { return USB_HIDFrm; }
    TWin10DrHELP *driverHelpWindow() const { return Win10DrHELP; }
    AdapterSearch *adapterSearch() const { return adapterSearch_; }
    // How the last connection attempt ended while the adapter search looks on after it; empty
    // when there is none to keep in sight.
    QString connectOutcome() const { return connectOutcome_; }
    // The adapter report in the network card window, under this one.
    void showAdapterReport();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void buildTimers();
    void FormCreate();
    void FormClose();
    void applySettings();
    void applyTexts();
    // Grows or shrinks the fixed window by the lines the status text takes.
    void fitStatus();
    void CheckBox1Click();
    void BitBtn2Click();
    void C1Click(bool english);
    void N5Click();
    void Timer2Timer();
    void Timer3Timer();

    // The Download command's steps.
    std::optional<std::vector<uint8_t>> loadArchive();
    // The system's reason when the panel could not be reached.
    std::optional<QString> connectPanel(uint16_t port);
    void connectFailed(const QString &reason);
    void startReader(std::vector<uint8_t> archive);
    void watchdogExpired();
    bool hidPanelPresent() const;
    void startHidDownload();
    void apply(const tcp_download::WindowChange &change);
    // A chunk's position: drawn at once, then at most once a pace with the newest, as a panel
    // asks for thousands of chunks a second.
    void paceProgress(int position);
    void setProgressNow(int maximum, int position);

    DownloadState state_;
    QString connectOutcome_;
    std::shared_ptr<link_client::LinkSocket> IdTCPClient1;
    // Earlier readers end by themselves once their connection is closed; they are collected here.
    std::vector<std::unique_ptr<tcp_download::TTCPthread>> readers_;

    QComboBox *ComboBox1 = nullptr;
    QLineEdit *TCPPort0 = nullptr;
    QComboBox *LinkMode = nullptr;
    QLineEdit *TCPPort1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *statusPanels_[2] = {nullptr, nullptr};
    int fixedHeight_ = 0;   // the window's height with one line of status
    QFrame *Shape1 = nullptr;
    QLabel *Panel4 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer4 = nullptr;
    QTimer *Timer5 = nullptr;
    QTimer *progressPace_ = nullptr;
    int pacedPosition_ = 0;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N3 = nullptr;
    QAction *IP1 = nullptr;
    QAction *N5 = nullptr;
    QAction *WIN101 = nullptr;
    QMenu *L1 = nullptr;
    QAction *C1 = nullptr;
    QAction *EnglishE1 = nullptr;

    TTCP_set *TCP_set = nullptr;
    TUSB_HIDFrm *USB_HIDFrm = nullptr;
    TWin10DrHELP *Win10DrHELP = nullptr;
    AdapterSearch *adapterSearch_ = nullptr;
};

} // namespace morvane

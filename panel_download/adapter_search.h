// Looking for the panel's USB network adapter and giving the PC's side of it an address: the main
// window's Timer5 and Timer4. Both run on the main thread; the address tool is waited for
// through its signals, so the window stays its own while it runs.
#pragma once

#include "panel_download/adapter_setup/adapter_report.h"
#include "platform/network_adapters.h"

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QString>

#include <functional>
#include <optional>

namespace morvane {

class TMainForm;

class AdapterSearch : public QObject {
    Q_OBJECT
public:
    explicit AdapterSearch(TMainForm *main);
    ~AdapterSearch() override;

    void Timer5Timer();
    void Timer4Timer();

    // A new request of the user's (Download, the set-up menu item): the set-up that failed may
    // be tried once more.
    void forgetSetUp() { tried_.reset(); }
    // While the address tool runs: what a press of Download or of the set-up item meets then.
    bool settingUp() const { return inSetUp_; }
    QString settingUpText() const;

    // Where the address tool's output goes; its first line is the reason of a refusal.
    static QString outputFile();

    // The system's adapters; tests give their own, with addresses a fake tree cannot hold.
    using AdapterSource = std::function<QList<platform::NetworkAdapter>()>;
    void setAdapterSource(AdapterSource source) { source_ = std::move(source); }

private:
    void report(const QString &chinese, const QString &english);
    void report(const QString &chineseLog, const QString &chineseStatus, const QString &englishLog, const QString &englishStatus);
    void separator();
    // The status after the last connection's outcome, which stays in sight while the search runs.
    QString afterConnectOutcome(const QString &status) const;
    void analyse(const adapter_setup::AdapterFinding &finding);
    void startAddressCommand(const QString &interfaceName, int adapterNumber);
    void setUpTick();
    void setUpEnded();
    // Why the set-up command failed, when it did.
    std::optional<QString> addressFailure() const;
    // The user's way out after a set-up that did not give the adapter its address.
    QString whatToDo(int adapterNumber) const;

    // The set-up tried on an interface, kept until something changes: a refusing tool is run
    // once, not at every round of the search (with a password agent that was a prompt a second).
    struct SetUpTried {
        QString interfaceName;
        int interfaceIndex = 0;  // a re-plugged adapter gets a new one, and a new try
        int adapterNumber = 0;
        bool failed = false;     // the tool said no; else it said yes and the address did not come
        bool said = false;       // the outcome was told; the search then goes on without a word
    };
    std::optional<SetUpTried> tried_;
    QString interfaceInSetUp_;
    int numberInSetUp_ = 0;
    int setUpRounds_ = 0;
    bool inSetUp_ = false;   // from the tool's start to the telling of its outcome

    TMainForm *main_;
    QProcess addressProcess_;
    QTimer setUpTick_;   // the bar's step and the 100 s bound while the tool runs
    AdapterSource source_;
};

} // namespace morvane

// Looking for the panel's USB network adapter and giving the PC's side of it an address: the main
// window's Timer5 and Timer4. Both run on the main thread and wait by polling.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <optional>

namespace morvane {

class TMainForm;

class AdapterSearch : public QObject {
    Q_OBJECT
public:
    explicit AdapterSearch(TMainForm *main);

    void Timer5Timer();
    void Timer4Timer();

    // Where the tools' output goes; the report and the address set-up are read back from it.
    static QString outputFile();

private:
    void report(const QString &chinese, const QString &english);
    void report(const QString &chineseLog, const QString &chineseStatus, const QString &englishLog, const QString &englishStatus);
    void separator();
    // The status after the last connection's outcome, which stays in sight while the search runs.
    QString afterConnectOutcome(const QString &status) const;
    void analyse(const QString &text);
    void startAddressCommand(const QString &interfaceName, int adapterNumber);
    // Why the set-up command failed, when it did.
    std::optional<QString> addressFailure() const;

    TMainForm *main_;
    QProcess addressProcess_;
};

} // namespace morvane

// TDbBuckupFrm "数据库管理": backup and restore of the record file behind the screen table whose
// pop-up menu opened it. The copies and checks are the database backup library's.
#pragma once

#include "platform/paced_gauge.h"
#include "records/db_backup/db_backup.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvex {

class TDbBuckupFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDbBuckupFrm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;          // hidden: the database path found, "Label1" until one is
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;   // backup
    QPushButton *SpeedButton1 = nullptr;   // restore

    // The file dialogs; a test puts its own answer here. Empty: cancelled.
    std::function<QString()> chooseBackupTarget;
    std::function<QString()> chooseRestoreSource;

    void FormShow();
    void SpeedButton2Click();
    void SpeedButton1Click();

    // The database path found, empty while none is known.
    QString databasePath() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool mayWork();
    records::CopyProgress progress();
    void publishRestoredCount(const QString &database, uint64_t count);

    std::unique_ptr<platform::PacedGauge> copyGauge_;
};

} // namespace orvex

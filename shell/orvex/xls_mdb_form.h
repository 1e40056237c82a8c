// TXlsMdbFrm "用户SQL数据处理": the lookup table's window over the lookup_table library; its
// automatic mode polls every 100 ms, shown or hidden.
#pragma once

#include "records/lookup_table/lookup_engine.h"
#include "records/lookup_table/lookup_import.h"

#include <QDialog>
#include <QTimer>

#include <expected>
#include <memory>
#include <thread>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace orvex {

class TXlsMdbFrm : public QDialog {
    Q_OBJECT
public:
    explicit TXlsMdbFrm(QWidget *parent = nullptr);
    ~TXlsMdbFrm() override;
    static QString databasePath();

    // Refreshes the grid and applies text length, direction and mode; the shell calls it after a
    // load so that the automatic mode runs with the window hidden.
    void FormShow();
    // Starts the import of the workbook and returns. Once it is read the window asks whether its
    // rows and columns are to replace the table's; the box of the end comes after that.
    void ImportClick(const QString &file);
    bool importRunning() const { return importThread_.joinable() || asking_; }
    void LookupClick();
    void Timer1Timer();

    const lookup::LookupEngine &engine() const { return engine_; }

    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QComboBox *SQLDirection = nullptr;
    QSpinBox *SQLsourceID = nullptr;
    QComboBox *SQLsourceLn = nullptr;
    QSpinBox *SQLoutID = nullptr;
    QComboBox *SQLoutLn = nullptr;
    QComboBox *SQLModel = nullptr;
    QLabel *IDLabel = nullptr;
    QLabel *N0Label = nullptr;
    QLabel *N1Label = nullptr;
    QLabel *SourceLabel = nullptr;
    QLabel *ResultLabel = nullptr;
    QFrame *Lamp = nullptr;
    QTableWidget *DBGrid1 = nullptr;
    QPushButton *ImportButton = nullptr;
    QProgressBar *ImportGauge = nullptr;
    QPushButton *QueryButton = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void takeShellSettings();
    void collect();
    void showFields();
    void applyLength();
    void applyDirection();
    void applyMode();
    void refreshGrid();
    void saveSettings() const;
    void importRead(const QString &file, const std::expected<lookup::WorkbookRows, QString> &read);
    void importEnded(const QString &file, const std::expected<size_t, QString> &imported);
    void stopReading();

    lookup::LookupEngine engine_;
    std::unique_ptr<lookup::LookupStore> store_;
    std::jthread importThread_;
    QHBoxLayout *lampRow_ = nullptr;
    bool settingsTaken_ = false;
    bool pollErrorShown_ = false;
    bool asking_ = false;
    bool reading_ = false;
};

} // namespace orvex

// The run options "系统运行选项": the link-server hosts of table Server and the run settings that
// Orvex.ini keeps, with the SQL Server attach of the record database.
#pragma once

#include "shell/run_options/run_options.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace platform {
class AccessDatabase;
}

namespace orvex {

// What the dialog reads from and hands back to the main window, so that it can be driven alone.
class RunOptionsSite {
public:
    virtual ~RunOptionsSite() = default;
    virtual run_options::RunOptions runOptions() const = 0;
    // FormClose: the values, the port boxes and the reloaded host box.
    virtual void applyRunOptions(const run_options::RunOptions &options) = 0;
    virtual QString connectedHost() const = 0;   // empty when not connected
};

class TIPaddListFrm : public QDialog {
    Q_OBJECT
public:
    TIPaddListFrm(RunOptionsSite &site, QWidget *parent = nullptr);
    ~TIPaddListFrm() override;

    // The interface-language switch: a box without a selection gets its first item.
    void selectFirstItemsWhenEmpty();

    run_options::RunOptions options() const;
    const run_options::HostEditor *hosts() const { return editor_.get(); }

    QTableWidget *DBGrid1 = nullptr;
    QLineEdit *DBEdit1 = nullptr;   // IP
    QLineEdit *DBEdit2 = nullptr;   // Name
    QPushButton *AddButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *EditButton = nullptr;
    QPushButton *PostButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *AttachButton = nullptr;
    QComboBox *LinkMode = nullptr;
    QLabel *StartPortLabel = nullptr;
    QSpinBox *TCPStartPort = nullptr;
    QComboBox *InjStop = nullptr;
    QLabel *InjStopLabel = nullptr;
    QSpinBox *InjStopDV = nullptr;
    QComboBox *SQL_Model = nullptr;
    QLabel *ConnectLabel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void GoEditState();
    void leaveEditState();
    void showRows(int current);
    void showCurrentRow();
    void AddButtonClick();
    void EditButtonClick();
    void PostButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void AttachButtonClick();
    void LinkModeChange();
    void InjStopChange();
    void SQL_ModelChange();
    void showDatabaseError(const QString &text);
    int currentRow() const;

    RunOptionsSite &site_;
    std::unique_ptr<platform::AccessDatabase> database_;
    std::unique_ptr<run_options::HostEditor> editor_;
    bool settingUp_ = false;   // FormShow sets the boxes: no restart message for that
};

// The main window's side of the dialog.
RunOptionsSite &shellRunOptionsSite();

} // namespace orvex

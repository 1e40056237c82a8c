// Folivo's main form: the options dialog of one job, which runs the job when confirmed.
#pragma once

#include "list_export/excel/excel_export.h"
#include "list_export/job/dialog_setup.h"
#include "list_export/job/job_options.h"
#include "platform/interface_language.h"
#include "platform/paced_gauge.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace folivo {

class TExcelOutFrm : public QDialog {
    Q_OBJECT
public:
    explicit TExcelOutFrm(records::ParsedExportRequest request, QWidget *parent = nullptr);

    int tag() const { return setup_.tag; }
    const records::ParsedExportRequest &request() const { return request_; }
    // The request's second mode letter: 1 English, anything else Chinese, for the texts of our own.
    platform::Language language() const
    {
        return request_.languageLetter() == QChar(u'1') ? platform::Language::English : platform::Language::Chinese;
    }
    FolivoJob job() const;

    // The record count after the caption and the record progress, shared by the list jobs.
    void recordsStarted(uint64_t count);
    void recordDone(uint64_t done);

    void Color01Change();
    void Panel1Click(QPushButton *panel);
    void BitBtnOKClick();
    // Runs the Excel export and shows its message; public for the tests of the messages.
    void WriteExcel(const QString &path, const QString &title);
    void WriteExcel(const QString &path, const QString &title, const ExcelFactory &factory);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void applySetup();
    // The request named a record file the path check refused: the user reads which, and why.
    void reportRefusedRecordPath();
    void FormShow();
    DialogState readState() const;
    void writeState(const DialogState &state);

    records::ParsedExportRequest request_;
    DialogSetup setup_;
    bool shown_ = false;
    bool storable_ = false;

    QWidget *panel3_ = nullptr;
    QLabel *label1_ = nullptr, *label2_ = nullptr, *label3_ = nullptr, *label4_ = nullptr;
    QLineEdit *edit1_ = nullptr;
    QSpinBox *spinEdit1_ = nullptr, *spinEdit2_ = nullptr;
    QPushButton *panel1_ = nullptr, *panel2_ = nullptr;
    QComboBox *color01_ = nullptr, *color02_ = nullptr, *comboBox1_ = nullptr;
    QPushButton *bitBtnOK_ = nullptr;
    QProgressBar *gauge1_ = nullptr;
    std::unique_ptr<platform::PacedGauge> recordGauge_;
    QPlainTextEdit *memo1_ = nullptr;
};

} // namespace folivo

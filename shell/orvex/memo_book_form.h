// TBWLFrm "运行备忘录": the operation memo book, one entry at a time, over the memo book library's
// connection that is opened when the form is made at start and kept until exit.
#pragma once

#include "platform/paced_gauge.h"
#include "records/memo_book/memo_book.h"
#include "records/memo_book/memo_sheet.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;

namespace orvex {

class TBWLFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBWLFrm(QWidget *parent = nullptr);
    ~TBWLFrm() override;
    static QString databasePath();

    QLabel *Label_Date = nullptr;
    QLabel *Label_Time = nullptr;
    QLabel *Label_Clerk = nullptr;
    QLineEdit *DateEdit = nullptr;     // read-only
    QLineEdit *TimeEdit = nullptr;     // read-only
    QLineEdit *ClerkEdit = nullptr;
    QPlainTextEdit *MemoText = nullptr;
    QLabel *ByteCount = nullptr;       // "<n> 字"
    QPushButton *PriorButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExcelButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QFrame *ProgressPanel = nullptr;
    QProgressBar *Gauge = nullptr;
    QTimer CountTimer;

    // Where the dialog asks the operator; a test puts its own answer here. The printer set-up
    // returns false when it is cancelled; the export file is empty when none is chosen.
    std::function<bool(QPrinter &printer)> setUpPrinter;
    std::function<QString()> chooseExportFile;

    void PriorClick();
    void NextClick();
    void AddClick();
    void DeleteClick();
    void PrintClick();
    void ExcelClick();
    void refreshCount();

    // The journal, or nullptr when RunMemo.mdb could not be opened at start.
    memo::MemoBook *book() const { return book_.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showEntry();
    memo::MemoLabels labels() const;
    // The whole journal into a workbook saved as fileName; the box says how it ended.
    void ExportDataSetToExcel(const QString &fileName, const QString &title);
    void setExporting(bool exporting);

    memo::MemoSettings settings_;
    std::unique_ptr<memo::MemoBook> book_;
    bool exporting_ = false;
    std::unique_ptr<platform::PacedGauge> exportGauge_;
};

} // namespace orvex

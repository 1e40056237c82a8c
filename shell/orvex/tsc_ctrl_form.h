// TTSCCtrlFrm "条形码打印设置": the label printer's window over the label_printing library; its
// automatic modes poll every 100 ms, shown or hidden, and jobs leave on the spooler's thread.
#pragma once

#include "outside/tsclib/tsclib.h"
#include "records/label_printing/label_printer.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace orvex {

class TTSCCtrlFrm : public QDialog {
    Q_OBJECT
public:
    explicit TTSCCtrlFrm(QWidget *parent = nullptr);
    ~TTSCCtrlFrm() override;

    // Hides and empties the info pane, applies the barcode length and the print mode; the shell
    // calls it after a load so that automatic printing runs with the window hidden.
    void FormShow();
    bool Configure_Read(const QString &fileName);
    bool Configure_Write(const QString &fileName);
    void PrintClick();
    void FeedClick();
    void Timer1Timer();
    // Waits, bounded, until every job handed to the printer has been handled.
    bool waitForPrinter(int milliseconds);

    const labels::LabelPrinter &printer() const { return printer_; }

    std::array<QSpinBox *, labels::kItemCount> XV{};
    std::array<QSpinBox *, labels::kItemCount> YV{};
    std::array<QSpinBox *, labels::kItemCount> HV{};
    std::array<QCheckBox *, labels::kItemCount> USE{};
    QLineEdit *Edit0 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QComboBox *DateModel = nullptr;
    QSpinBox *SerialREG = nullptr;
    QComboBox *SerialLEN = nullptr;
    QComboBox *SerialCHR = nullptr;
    QSpinBox *BARsourceID = nullptr;
    QComboBox *BARsourceLn = nullptr;
    QSpinBox *CType = nullptr;
    QSpinBox *Narrow = nullptr;
    QSpinBox *Wide = nullptr;
    QComboBox *BARModel = nullptr;
    QCheckBox *CheckBox1 = nullptr;   // "自动进纸"
    QCheckBox *CheckBox2 = nullptr;   // "自动条码递增"
    QFrame *InfoPanel = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QTimer Timer1;

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void collect();
    void showSettings();
    void applyLength();
    void applyMode();
    void showInfo(bool visible);
    void print(labels::PrintOrigin origin);
    QString settingsFile() const;
    void useTransportSettings();

    labels::LabelPrinter printer_;
    std::unique_ptr<tsclib::LabelSpooler> spooler_;
    std::unique_ptr<tsclib::Tsclib> library_;
    QString transportSettings_;   // [LabelPrinter] as the transport was made from it
    bool buttonJobPending_ = false;   // the last label was the Print button's and has not failed yet
};

} // namespace orvex

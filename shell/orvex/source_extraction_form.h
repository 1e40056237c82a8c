// The design-source extraction window "源文件提取": the sources in the run folder copied out once
// the project's source password has been typed.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvex {

class TExDS6Frm : public QDialog {
    Q_OBJECT
public:
    explicit TExDS6Frm(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;        // the target
    QLineEdit *Edit2 = nullptr;        // the source password, at most 8 characters, never shown
    QPushButton *SpeedButton1 = nullptr;   // "...": the save dialog
    QPushButton *BitBtn1 = nullptr;    // start
    QPushButton *BitBtn2 = nullptr;    // close
    QPlainTextEdit *Memo1 = nullptr;   // the log

    const QString &sourceName() const { return sourceName_; }
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void SpeedButton1Click();

    QString sourceName_;
};

} // namespace orvex

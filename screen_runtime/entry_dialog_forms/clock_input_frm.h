// TClockInputFrm: the date or time entry of an ekDate or ekTime element, which sets the PC's clock.
// The fields, limits and the time set are clock_entry's.
#pragma once

#include "screen_runtime/entry_dialogs/clock_entry.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace orvex {

class EntryDialogSite;

class TClockInputFrm : public QDialog {
    Q_OBJECT
public:
    TClockInputFrm(EntryDialogSite &site, QWidget *parent);

    std::array<QLabel *, 3> Labels{};       // Label2 .. Label4
    std::array<QSpinBox *, 3> Spins{};      // SpinEdit1 .. SpinEdit3
    QPushButton *BitBtnOK = nullptr;
    QPushButton *BitBtnNO = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // While the system has not answered, the operator's Escape and window close wait with OK.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOnScreen();
    void FormShow();
    void SpinEdit1Click(QSpinBox *spin);
    void OkClick();
    void clockAnswered(int asked, const platform::LocalDateTime &time,
                       const std::expected<void, platform::ClockFailure> &set);
    void waitForAnswer(bool waiting);

    EntryDialogSite &site_;
    int slot_ = 0;
    std::optional<clock_entry::ClockKind> kind_;
    platform::LocalDateTime readOnShow_;
    bool waiting_ = false;   // OK asked the system and its answer has not come
    int request_ = 0;   // the clock change OK asked for last; a close moves past it
};

} // namespace orvex

// The driver help dialog: eight pages on installing the panel's USB driver on Windows 10, and a
// button that restarts into the advanced start-up options.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace morvane {

class TWin10DrHELP : public QDialog {
    Q_OBJECT
public:
    explicit TWin10DrHELP(QWidget *owner);

    void FormShow();
    void IMGw1Click(int tag);
    void BitBtn1Click();

    // The page on top: the first visible picture, 1 to 8.
    int shownPage() const;
    bool restartEnabled() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QLabel *, 8> pictures_{};
    QPushButton *BitBtn1 = nullptr;
};

} // namespace morvane

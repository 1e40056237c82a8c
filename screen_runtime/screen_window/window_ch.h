// TWindowCh: the pop-up window, a small stay-on-top window with an optional title bar that shows
// a pop-up screen in its own screen window.
#pragma once

#include <QDialog>
#include <QPoint>

class QFrame;
class QLabel;
class QToolButton;

namespace orvex {

class TWindowCh : public QDialog {
    Q_OBJECT
public:
    explicit TWindowCh(QWidget *owner);

    QFrame *Panel1 = nullptr;         // hosts the pop-up screen window
    QFrame *Panel2 = nullptr;         // the title bar
    QFrame *Panel3 = nullptr;         // the title bar's buttons
    QWidget *RzBackground1 = nullptr;
    QWidget *RzBackground2 = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *Image1 = nullptr;    // fold
    QToolButton *Image2 = nullptr;    // unfold
    QToolButton *Image3 = nullptr;    // close

    void Image1Click();
    void Image2Click();
    void Image3Click();

    // A screen change closes the window for the screen it shows next; the main screen window is
    // the change's to make, not the window's.
    void closeForScreenChange();

    // Every way the window closes (its close button, Escape, the window manager) ends here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void Panel2MouseMove(QMouseEvent *event);
    void freePopupDisplay();
    void fitToContents();
    void placeOverHost();

    QPoint dragOffset_;
    bool changingScreen_ = false;
};

} // namespace orvex

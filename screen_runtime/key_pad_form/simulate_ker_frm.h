// TSimulateKerFrm: the simulated key pad beside the main window. Its keys, the screen switch and
// its placement are key_pad's; the form holds the two arrangements of the keys.
#pragma once

#include "screen_runtime/key_pad/key_pad.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QFrame;
class QPushButton;

namespace orvex {

// What the pad needs of the program around it.
class KeyPadSite {
public:
    virtual const std::array<uint8_t, 40> &screenKeyTable() = 0;
    virtual key_pad::Screens screens() = 0;
    // Takes the new current and previous screen and runs the shell's screen change.
    virtual void switchScreen(const key_pad::Screens &screens) = 0;
    virtual void speak(const QString &text) = 0;
    virtual key_pad::MainWindowPlace mainWindowPlace() = 0;
    virtual void moveMainWindow(QPoint topLeft) = 0;
    virtual QSize mainWindowSize() = 0;

protected:
    ~KeyPadSite() = default;
};

class TSimulateKerFrm : public QWidget {
    Q_OBJECT
    // The layout: 0 horizontal, 1 vertical.
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
public:
    TSimulateKerFrm(KeyPadSite &site, QWidget *parent);

    int Tag() const { return tag_; }
    void setTag(int tag);

    QFrame *Panel1 = nullptr;   // horizontal
    QFrame *Panel2 = nullptr;   // vertical
    // Key code k is at index k - 1 of each panel's keys.
    std::array<QPushButton *, key_pad::kKeyCount> HorizontalKeys{};
    std::array<QPushButton *, key_pad::kKeyCount> VerticalKeys{};

    void BitBtn1Click(int code);
    void FormDblClick();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *buildPanel(const char *name, QSize size, int columns, std::array<QPushButton *, key_pad::kKeyCount> &keys);
    // Sizes the keys for the captions they show now: a language file gives other captions.
    void fitKeys(QFrame *panel, QSize size, int columns, const std::array<QPushButton *, key_pad::kKeyCount> &keys);
    key_pad::Layout layout() const { return tag_ == 1 ? key_pad::Layout::Vertical : key_pad::Layout::Horizontal; }
    void showLayout();
    void FormShow();
    void FormMouseMove(QPoint globalPosition);

    KeyPadSite &site_;
    int tag_ = 0;
    QPoint dragOffset_;
};

} // namespace orvex

// The box of a notepad element: a multi-line wide-text editor that tells the screen window when
// it gains or loses the focus and when a key is released.
#pragma once

#include <QString>
#include <QTextEdit>

namespace orvex {

class TNotepadBox : public QTextEdit {
    Q_OBJECT
public:
    explicit TNotepadBox(QWidget *parent) : QTextEdit(parent) {}

    // The memo number.
    int Tag = 0;
    // The time stamp text of the file last loaded or saved.
    QString Hint;

signals:
    void entered(TNotepadBox *box);
    void left(TNotepadBox *box);
    void keyReleased(TNotepadBox *box, int key);

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QTextEdit::focusInEvent(event);
        emit entered(this);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTextEdit::focusOutEvent(event);
        emit left(this);
    }
    // Enter breaks the line as in any memo; its release then saves and sends the text.
    void keyReleaseEvent(QKeyEvent *event) override;
};

} // namespace orvex

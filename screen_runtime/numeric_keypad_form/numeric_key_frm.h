// TNumericKeyFrm: the on-screen keypad through which the operator enters a numeric element's
// value. The entry rules, the range and the store are keypad_entry's; the form holds the keys.
#pragma once

#include "screen_runtime/numeric_keypad/keypad_entry.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;

namespace registers {
class WordImage;
}
namespace screen_model {
struct ScreenModel;
}

namespace orvex {

// What the keypad needs of the program around it: the shown screen with CurrentSlot, the word
// image, the links' protocols, the interface language and the speech output.
class KeypadSite {
public:
    virtual screen_model::ScreenModel &model() = 0;
    virtual registers::WordImage &words() = 0;
    virtual shell::LinkProtocols protocols() = 0;
    virtual bool chineseUI() = 0;
    virtual void speak(const QString &text) = 0;
    // True while a stored value would not reach the link server (DisplayHost has the same).
    virtual bool linkDownForEntries() { return false; }

protected:
    ~KeypadSite() = default;
};

class TNumericKeyFrm : public QDialog {
    Q_OBJECT
public:
    TNumericKeyFrm(KeypadSite &site, QWidget *parent);

    // The one fixed-point text routine: Text is a decimal integer, shown with Decimals fraction
    // digits ("1234" with 2 gives "12.34").
    static QString FormatDecimal(const QString &text, int decimals);

    // Keeps the entry and shows it, as stars for a masked element.
    void INstrShow(const QString &text);
    // The entry as typed, unmasked.
    const QString &Entry() const { return entry_; }
    int Slot() const { return slot_; }

    QLabel *Label1 = nullptr;
    QLabel *INstr_Show = nullptr;
    QPushButton *Digits[10] = {};
    QPushButton *Button3 = nullptr;   // "."
    QPushButton *Button10 = nullptr;  // "-"
    QPushButton *Button5 = nullptr;   // delete the last character
    QPushButton *Button11 = nullptr;  // clear
    QPushButton *Button8 = nullptr;   // OK
    QPushButton *Button14 = nullptr;  // cancel

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QGridLayout *buildButtons();
    void placeOnScreen();
    // Moves the keypad off the field it edits, given by the opener as entry_dialogs::kFieldProperty.
    void placeOffField();
    void FormShow();
    void DigitClick(int digit);
    void PointClick();
    void MinusClick();
    void DeleteClick();
    void ClearClick();
    void OkClick();
    // The first key replaces the value the keypad opened with.
    void startEntry();
    // Key sounds tell what was typed, so a masked entry keeps them to itself.
    void speakKey(const QString &text);
    void warn(const QString &chinese, const QString &english);

    KeypadSite &site_;
    int slot_ = 0;
    bool fresh_ = true;
    QString entry_;
    numeric_keypad::KeypadElement element_;
    numeric_keypad::Limits limits_;
    QPoint first_;   // where the form stands when no field is in the way
};

} // namespace orvex

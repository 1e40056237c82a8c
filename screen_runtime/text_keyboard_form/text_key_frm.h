// TTextKeyFrm: the on-screen keyboard for text entry, on elements and for any dialog's free text.
// What the keys do is text_keyboard's; the form shows its state, speaks and writes on OK.
#pragma once

#include "screen_runtime/text_keyboard/element_entry.h"
#include "screen_runtime/text_keyboard/keyboard_state.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QFrame;
class QLineEdit;
class QPushButton;

namespace registers {
class WordImage;
}
namespace screen_model {
struct ScreenModel;
}

namespace orvex {

// What the keyboard needs of the program around it.
class TextKeySite {
public:
    virtual screen_model::ScreenModel &model() = 0;
    virtual registers::WordImage &words() = 0;
    virtual bool chineseUI() = 0;
    virtual void speak(const QString &text) = 0;
    // The pinyin library's candidates for the letters, words among them.
    virtual std::vector<std::string> pinyinCandidates(std::string_view letters) = 0;
    // True while a stored text would not reach the link server (DisplayHost has the same).
    virtual bool linkDownForEntries() { return false; }

protected:
    ~TextKeySite() = default;
};

class TTextKeyFrm : public QDialog {
    Q_OBJECT
    // -1 for free text, else the slot of the element being entered.
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    // The free text in and out.
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
public:
    TTextKeyFrm(TextKeySite &site, QWidget *parent);

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const QString &Hint() const { return hint_; }
    void setHint(const QString &hint) { hint_ = hint; }

    // A password is typed masked: its entry shows stars and no key of it is spoken.
    enum class Echo { Plain, Masked };
    // Free text for a dialog's edit: shows the keyboard modally and gives the text back, the
    // old one when the operator cancels.
    QString EditFreeText(const QString &text, Echo echo = Echo::Plain);
    bool masked() const { return masked_; }

    const text_keyboard::Keyboard &keyboard() const { return keyboard_; }

    QLineEdit *Edit1 = nullptr;
    std::array<QPushButton *, 38> Buttons{};   // Button1 .. Button38
    QPushButton *Blankey = nullptr;
    QPushButton *BitBtn1 = nullptr;     // delete
    QPushButton *BitBtn2 = nullptr;     // clear
    QPushButton *ButtonNext = nullptr;
    QPushButton *BitBtnOK = nullptr;
    QPushButton *BitBtnNO = nullptr;
    QPushButton *BitBtn3 = nullptr;     // input methods
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *InputMethodState = nullptr;   // says so when the desktop runs no input method
    QPushButton *Button39 = nullptr;    // switch the input method on
    QPushButton *Button40 = nullptr;    // and off

    bool funOpenIME(const QString &name);
    void pcdCloseIME();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGridLayout *buildKeys();
    QHBoxLayout *buildCommandKeys();
    void buildInputMethodPanel();
    void fillInputMethods();
    void showInputMethods();
    void placeOnScreen();
    // Moves the keyboard off the field it edits, given by the opener as entry_dialogs::kFieldProperty.
    void placeOffField();
    // The pinyin page's keys typed on the PC keyboard; false for a key the entry line takes.
    bool pinyinKey(const QKeyEvent &event);
    void say(const QString &text);
    void FormShow();
    void ButtonClick(int button);
    void BlankeyClick();
    void DeleteClick();
    void ClearClick();
    void NextClick();
    void OkClick();
    void tellFieldPastItsArea();
    void Edit1Change(const QString &text);
    // Runs one key step on the entry as the operator left it, then shows and speaks the outcome.
    template <class Step>
    void keyStep(Step step);
    void showState();
    void enableKeys(bool lettersOnly);
    bool elementEntry() const { return slot_ >= 0; }

    // A text whose OK was refused while the link was down: the keyboard is modal and Connect cannot
    // be reached while it is open, so the text comes back at the next opening of its element,
    // until it is stored or emptied.
    struct KeptText {
        int slot = -1;
        int kind = 0;
        text_keyboard::EntryField field;
        QString text;
    };
    bool keptFor(int slot) const;
    void keepOrDropText(int result);

    TextKeySite &site_;
    text_keyboard::Keyboard keyboard_;
    std::optional<KeptText> kept_;
    bool refusedForLink_ = false;   // in this showing
    bool showsKept_ = false;        // this showing began with the kept text
    int tag_ = -1;
    int slot_ = -1;   // the element of this showing; -1 for free text
    QString hint_;
    bool masked_ = false;
    QPoint first_;   // where the form stands when no field is in the way
};

} // namespace orvex

/*
 * Shows a keyboard dialog for an element's text or a dialog's free text, and feeds button clicks
 * and PC keys into keyboard_, which holds the entry, caret, page and pinyin letters. The
 * constructor builds the widgets once; FormShow then sets up a showing from tag_, and slot_ tells
 * the other methods whether an element or free text is being entered. A button press runs through
 * keyStep: caret in from Edit1, one step on keyboard_, widgets redrawn by showState, result
 * spoken. OkClick stores the entry through StoreEntry or puts it in hint_; a refusal leaves the
 * dialog open. Accepting and cancelling both end in done, which settles the kept text and closes
 * the input method.
 */
#include "screen_runtime/text_keyboard_form/text_key_frm.h"

#include "platform/input_methods.h"
#include "platform/message_box.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/entry_refusal.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/text_keyboard/element_entry.h"
#include "screen_runtime/text_keyboard/input_method.h"
#include "screen_runtime/text_keyboard/key_pages.h"

#include "screen_runtime/entry_dialogs/panel_place.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex {

namespace {

// Lower bounds for the form: the constructor takes the layout's own minimum instead where a larger
// font needs more.
constexpr int kWidth = 597;
constexpr int kHeight = 291;
// The step counts from one key's left edge to the next, so the gap is 58 - 55 = 3 pixels and the
// double-width space key is 55 + 58 = 113 wide.
constexpr int kKeyWidth = 55, kKeyHeight = 40, kKeyStep = 58;
constexpr int kLeft = 10;

QPushButton *keyButton(QWidget *parent, const QString &caption, const QString &name, QSize drawn)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The size the form was drawn with, or what the caption needs at a larger font.
    button->setMinimumSize(entry_dialogs::KeySize(drawn, button->fontMetrics().size(Qt::TextShowMnemonic, caption)));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A button in a QDialog is auto-default unless told otherwise, and Enter could then press a
    // key instead of confirming the entry.
    button->setAutoDefault(false);
    // The entry keeps the focus and its caret while keys are pressed.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A push button reads one ampersand as a mnemonic mark.
QString shownOnButton(const QString &caption)
{
    QString shown = caption;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The site is held by reference and must outlive the form. The lookup lambda reads site_ through
// this when it is called, not when it is made.
TTextKeyFrm::TTextKeyFrm(TextKeySite &site, QWidget *parent)
    : QDialog(parent), site_(site), keyboard_([this](std::string_view letters) { return site_.pinyinCandidates(letters); })
{
    setObjectName(QStringLiteral("TextKeyFrm"));
    setProperty("formClass", QStringLiteral("TTextKeyFrm"));
    setWindowTitle(QStringLiteral("请输入:    [大写]"));
    setModal(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kLeft, 8, kLeft, 8);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumHeight(34);
    Edit1->installEventFilter(this);
    // textEdited comes from the operator's edits and not from setText, so showState can write the
    // entry back without landing in Edit1Change.
    connect(Edit1, &QLineEdit::textEdited, this, &TTextKeyFrm::Edit1Change);
    column->addWidget(Edit1);

    column->addLayout(buildKeys());
    column->addLayout(buildCommandKeys());
    const QSize needed = column->totalMinimumSize();
    setFixedSize(std::max(kWidth, needed.width()), std::max(kHeight, needed.height()));
    // Comes after buildCommandKeys because it connects BitBtn3, which is created there. The panel
    // is in no layout, so it does not count in the size fixed above.
    buildInputMethodPanel();
    placeOnScreen();
}

QGridLayout *TTextKeyFrm::buildKeys()
{
    // Ten keys a row; the space key takes the last two places of the fourth row. Every caption a
    // page gives a button is measured, so that no page's key is cut at the desktop's font.
    auto *grid = new QGridLayout;
    grid->setSpacing(kKeyStep - kKeyWidth);
    // n is the button number the keyboard state uses, from 1; the array and the grid count from 0.
    // Button 38 lands in row 37 / 10 = 3, column 37 % 10 = 7, which leaves columns 8 and 9 for the
    // space key.
    for (int n = 1; n <= text_keyboard::kKeyCount; ++n) {
        QPushButton *button = keyButton(this, shownOnButton(text_keyboard::KeyCaption(1, n)), QStringLiteral("Button%1").arg(n),
                                        QSize(kKeyWidth, kKeyHeight));
        for (int page = text_keyboard::kLowerCase; page <= text_keyboard::kPinyin; ++page) {
            // The minimum found so far goes back in as the drawn size, so the needs of the pages
            // add up over the loop. The caption is measured with no flags, as plain text with its
            // ampersand single.
            const QSize needed = entry_dialogs::KeySize(button->minimumSize(), button->fontMetrics().size(0, text_keyboard::KeyCaption(page, n)));
            button->setMinimumSize(needed);
        }
        // A candidate button shows a word of up to three characters.
        if (n <= text_keyboard::kCandidateKeys)
            button->setMinimumSize(entry_dialogs::KeySize(button->minimumSize(), button->fontMetrics().size(0, QStringLiteral("中文字"))));
        button->setProperty("Tag", text_keyboard::IsLetterButton(n) ? -1 : 0);
        connect(button, &QPushButton::clicked, this, [this, n] { ButtonClick(n); });
        Buttons[static_cast<size_t>(n - 1)] = button;
        grid->addWidget(button, (n - 1) / 10, (n - 1) % 10);
    }
    Blankey = keyButton(this, QStringLiteral(" "), QStringLiteral("Blankey"), QSize(kKeyWidth + kKeyStep, kKeyHeight));
    Blankey->setToolTip(QStringLiteral("空格"));
    connect(Blankey, &QPushButton::clicked, this, &TTextKeyFrm::BlankeyClick);
    grid->addWidget(Blankey, 3, 8, 1, 2);
    return grid;
}

QHBoxLayout *TTextKeyFrm::buildCommandKeys()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(7);
    const QSize drawn(90, 48);
    BitBtn1 = keyButton(this, QStringLiteral("删除"), QStringLiteral("BitBtn1"), drawn);
    BitBtn2 = keyButton(this, QStringLiteral("清空"), QStringLiteral("BitBtn2"), drawn);
    ButtonNext = keyButton(this, QStringLiteral(">>"), QStringLiteral("ButtonNext"), drawn);
    BitBtn3 = keyButton(this, QStringLiteral("..."), QStringLiteral("BitBtn3"), drawn);
    BitBtn3->setToolTip(QStringLiteral("选择输入法"));
    BitBtnOK = keyButton(this, QStringLiteral("确定"), QStringLiteral("BitBtnOK"), drawn);
    BitBtnOK->setToolTip(QStringLiteral("输入"));
    BitBtnNO = keyButton(this, QStringLiteral("取消"), QStringLiteral("BitBtnNO"), drawn);
    for (QPushButton *button : {BitBtn1, BitBtn2, ButtonNext, BitBtn3, BitBtnOK, BitBtnNO})
        row->addWidget(button);
    connect(BitBtn1, &QPushButton::clicked, this, &TTextKeyFrm::DeleteClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TTextKeyFrm::ClearClick);
    connect(ButtonNext, &QPushButton::clicked, this, &TTextKeyFrm::NextClick);
    connect(BitBtnOK, &QPushButton::clicked, this, &TTextKeyFrm::OkClick);
    // Cancelling goes through reject and so reaches the overridden done, just as accept does.
    connect(BitBtnNO, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TTextKeyFrm::buildInputMethodPanel()
{
    // A child of the form that floats over the keys; fillInputMethods gives it its size and place
    // each time it is opened.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->hide();
    auto *column = new QVBoxLayout(Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumSize(280, 30);
    column->addWidget(ComboBox1);
    InputMethodState = new QLabel(Panel1);
    InputMethodState->setObjectName(QStringLiteral("InputMethodState"));
    InputMethodState->setWordWrap(true);
    column->addWidget(InputMethodState);
    auto *row = new QHBoxLayout;
    Button39 = keyButton(Panel1, QStringLiteral("启动输入法"), QStringLiteral("Button39"), QSize(135, 40));
    Button40 = keyButton(Panel1, QStringLiteral("关闭输入法"), QStringLiteral("Button40"), QSize(135, 40));
    row->addWidget(Button39);
    row->addWidget(Button40);
    column->addLayout(row);
    connect(BitBtn3, &QPushButton::clicked, this, &TTextKeyFrm::showInputMethods);
    // The panel closes and the entry takes the focus back whatever funOpenIME returns. The caret
    // goes to the end without a selection; keyStep reads it from there at the next button.
    connect(Button39, &QPushButton::clicked, this, [this] {
        funOpenIME(ComboBox1->currentText());
        Panel1->hide();
        Edit1->setFocus();
        Edit1->end(false);
    });
    connect(Button40, &QPushButton::clicked, this, [this] {
        pcdCloseIME();
        Panel1->hide();
        Edit1->setFocus();
    });
    // The desktop is asked when the operator opens the panel, not at program start: its input
    // methods may start and end while Orvex runs, and a start never waits on D-Bus.
}

void TTextKeyFrm::fillInputMethods()
{
    // Emptied first, or reopening the panel would list the methods twice.
    ComboBox1->clear();
    ComboBox1->addItems(platform::installedInputMethods());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    InputMethodState->setVisible(ComboBox1->count() == 0);
    InputMethodState->setText(site_.chineseUI() ? QStringLiteral("桌面没有运行输入法")
                                                : QStringLiteral("The desktop runs no input method"));
    Button39->setEnabled(ComboBox1->count() > 0);
    // The size hint depends on whether the label is visible and on its text, so the resize follows
    // both, and the centring follows the resize. A panel 300 wide on a form 597 wide starts at
    // (597 - 300) / 2 = 148.
    Panel1->resize(Panel1->sizeHint());
    Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2);
}

void TTextKeyFrm::showInputMethods()
{
    // The desktop's input methods may have started or ended since the keyboard was last shown.
    fillInputMethods();
    Panel1->show();
    Panel1->raise();
}

void TTextKeyFrm::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // Kept as the home position: placeOffField starts from it at each showing, so a move made for
    // one field does not carry over to the next. Needs the fixed size to be set already.
    first_ = entry_dialogs::CentredPlace(size(), screen->geometry());
    move(first_);
}

void TTextKeyFrm::placeOffField()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect field = property(entry_dialogs::kFieldProperty).toRect();
    // Cleared once read, so that a field given for one opening does not push the keyboard aside at
    // a later one. Without the property, toRect gives a null rectangle.
    setProperty(entry_dialogs::kFieldProperty, QVariant());
    if (screen != nullptr)
        move(entry_dialogs::PlaceOffField(size(), first_, field, screen->availableGeometry()));
}

QString TTextKeyFrm::EditFreeText(const QString &text, Echo echo)
{
    // A negative tag makes FormShow take the free-text branch. hint_ carries the text in, and
    // OkClick alone overwrites it in this form, so after a cancel it still holds the old text.
    setTag(-1);
    setHint(text);
    // Set before exec, because FormShow reads it for the echo mode while the dialog is being
    // shown, and reset afterwards so that a later element entry is shown and spoken normally.
    masked_ = echo == Echo::Masked;
    exec();
    masked_ = false;
    return Hint();
}

void TTextKeyFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TTextKeyFrm::FormShow()
{
    screen_model::ScreenModel &model = site_.model();
    // When the tag is negative or EntryOf yields nothing, slot_ becomes -1 and the showing runs as
    // free text with hint_.
    const auto element = tag_ < 0 ? std::nullopt : text_keyboard::EntryOf(model.ElementTable, tag_, site_.words());
    slot_ = element ? tag_ : -1;
    // Counts for one showing: set by a refused OK and read by keepOrDropText at closing.
    refusedForLink_ = false;
    showsKept_ = element && keptFor(slot_);
    if (element) {
        keyboard_.startElement(showsKept_ ? kept_->text : element->text, element->maxLength, element->page);
        // The operator goes on with the kept text rather than replace it at the first key.
        if (showsKept_)
            keyboard_.touchEntry();
        enableKeys(element->lettersOnly);
    } else {
        // A dialog's text may hold any character, whatever element was entered before.
        keyboard_.startFreeText(hint_);
        enableKeys(false);
    }
    Edit1->setEchoMode(masked_ ? QLineEdit::Password : QLineEdit::Normal);
    // Must come before the selection below: setting the text or the caret position of a QLineEdit
    // drops its selection.
    showState();
    Edit1->setFocus();
    // The first key typed on the PC keyboard replaces an element's text, as the first key
    // pressed on the form does.
    if (element && !showsKept_)
        Edit1->selectAll();
    placeOffField();
}

bool TTextKeyFrm::keptFor(int slot) const
{
    // The slot number alone does not identify the element, since the table may have changed since
    // the text was kept. Kind, area and both register bounds must match too, or the text would be
    // offered to a different field.
    if (!kept_ || kept_->slot != slot)
        return false;
    const screen_model::ElementTable &table = site_.model().ElementTable;
    const auto field = text_keyboard::FieldOf(table, slot);
    return field && table.Kind[static_cast<size_t>(slot)] == kept_->kind && field->area == kept_->field.area
           && field->first == kept_->field.first && field->last == kept_->field.last;
}

void TTextKeyFrm::keepOrDropText(int result)
{
    // A showing has a say over the kept text if its OK was refused for the link or if it began
    // with that text. Cancelling another showing leaves kept_ as it is, even when it belongs to
    // another slot.
    const bool inPlay = refusedForLink_ || showsKept_;
    if (result == Accepted || !inPlay) {
        // The kept text, as the operator finished it, has now been stored, so it must not come
        // back at the next opening.
        if (result == Accepted && showsKept_)
            kept_.reset();
        return;
    }
    const auto field = text_keyboard::FieldOf(site_.model().ElementTable, slot_);
    const QString text = Edit1->text();
    // An emptied entry is how the operator gives up a kept text; an element without a field has
    // nothing to match it against later.
    if (!field || text.isEmpty()) {
        kept_.reset();
        return;
    }
    // There is room for one text: this replaces an earlier one, also that of another slot. If OK
    // on slot 5 is refused with "AB" and the operator cancels, the next opening of slot 5 starts
    // with "AB".
    kept_ = KeptText{slot_, site_.model().ElementTable.Kind[static_cast<size_t>(slot_)], *field, text};
}

void TTextKeyFrm::enableKeys(bool lettersOnly)
{
    // Called with false as well as true, because the buttons keep their state between showings and
    // a restricted element would otherwise leave them disabled for the next entry. With ButtonNext
    // off too, the form's keys cannot turn away from the page the element opened on.
    for (int n = 1; n <= 12; ++n)
        Buttons[static_cast<size_t>(n - 1)]->setEnabled(!lettersOnly);
    Blankey->setEnabled(!lettersOnly);
    ButtonNext->setEnabled(!lettersOnly);
}

void TTextKeyFrm::showState()
{
    // A masked entry's pinyin letters are its characters: the caption shows as many stars.
    if (masked_ && !keyboard_.pinyin().empty())
        setWindowTitle(text_keyboard::PinyinCaption(std::string(keyboard_.pinyin().size(), '*'), site_.chineseUI()));
    else
        setWindowTitle(keyboard_.caption(site_.chineseUI()));
    // All the captions are set again after each step, since a step may turn the page or change the
    // candidates on the buttons.
    for (int n = 1; n <= text_keyboard::kKeyCount; ++n)
        Buttons[static_cast<size_t>(n - 1)]->setText(shownOnButton(keyboard_.shownCaption(n)));
    ButtonNext->setProperty("Tag", keyboard_.page());
    // Button9 carries the candidate page in its Tag, overwriting the value buildKeys gave it.
    Buttons[8]->setProperty("Tag", keyboard_.candidatePage());
    // An equal text is left alone, as setText would also clear the line's undo history. The caret
    // is set last because setText moves it to the end.
    if (Edit1->text() != keyboard_.entry())
        Edit1->setText(keyboard_.entry());
    Edit1->setCursorPosition(keyboard_.caret());
}

template <class Step>
void TTextKeyFrm::keyStep(Step step)
{
    // A failing step leaves the keyboard usable: the operator presses the next key.
    try {
        // Arrow keys and mouse clicks move the caret in Edit1 without telling keyboard_, so it is
        // copied before the step, or the step would act at the old place.
        keyboard_.setCaret(Edit1->cursorPosition());
        // If the step throws, the redraw and the speech are both skipped. The redraw comes before
        // the speech, so the form already shows the result when it is spoken.
        const QString spoken = step();
        showState();
        say(spoken);
    } catch (const std::exception &) {
    }
}

void TTextKeyFrm::ButtonClick(int button) { keyStep([&] { return keyboard_.pressKey(button); }); }
void TTextKeyFrm::BlankeyClick() { keyStep([&] { return keyboard_.pressSpace(); }); }
void TTextKeyFrm::DeleteClick() { keyStep([&] { return keyboard_.pressDelete(); }); }
void TTextKeyFrm::ClearClick() { keyStep([&] { return keyboard_.pressClear(); }); }
void TTextKeyFrm::NextClick() { keyStep([&] { return keyboard_.pressNext(); }); }

void TTextKeyFrm::Edit1Change(const QString &text)
{
    // keyboard_ may cut the text to its limit: with 4 code-page bytes allowed, a third double-byte
    // character does not fit. The line is rewritten just in that case, so ordinary typing keeps
    // its undo history.
    keyboard_.editEntry(text, Edit1->cursorPosition());
    if (Edit1->text() != keyboard_.entry()) {
        Edit1->setText(keyboard_.entry());
        Edit1->setCursorPosition(keyboard_.caret());
    }
}

void TTextKeyFrm::say(const QString &text)
{
    // A password's keys, and what it adds up to, are heard by nobody.
    if (!masked_ && !text.isEmpty())
        site_.speak(text);
}

bool TTextKeyFrm::pinyinKey(const QKeyEvent &event)
{
    // Shift and the keypad flag are let through; Ctrl, Alt and the like make it return false, so
    // shortcuts such as copy and paste still reach the entry line.
    if (keyboard_.page() != text_keyboard::kPinyin || (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != 0)
        return false;
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // A is button 11 and Z is 11 + 25 = 36. Going through ButtonClick gives a typed letter the
        // same redraw and speech as a pressed one.
        ButtonClick(11 + (key - Qt::Key_A));
        return true;
    }
    // With no letters pending, digits, Backspace, Space and the page keys belong to the entry line
    // again.
    if (keyboard_.pinyin().empty())
        return false;
    // While letters are being spelt, the digits choose among the candidates shown and the page
    // keys turn them, as on the form.
    if (key >= Qt::Key_1 && key < Qt::Key_1 + text_keyboard::kCandidateKeys) {
        ButtonClick(1 + (key - Qt::Key_1));
        return true;
    }
    switch (key) {
    case Qt::Key_Backspace:
        DeleteClick();
        return true;
    case Qt::Key_PageUp:
        ButtonClick(text_keyboard::kPreviousCandidates);
        return true;
    case Qt::Key_PageDown:
        ButtonClick(text_keyboard::kNextCandidates);
        return true;
    case Qt::Key_Space:
        // Space takes the first candidate shown, the same as the digit 1.
        ButtonClick(1);
        return true;
    default:
        return false;
    }
}

bool TTextKeyFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto &keyEvent = *static_cast<QKeyEvent *>(event);
        const int key = keyEvent.key();
        // Comes before the general handling, so that a key used up by the pinyin page is not also
        // typed into the entry line.
        if (pinyinKey(keyEvent))
            return true;
        // From here on a form button adds to the text instead of replacing it. A key typed into a
        // newly shown element still replaces the text, because FormShow has selected it.
        keyboard_.touchEntry();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    } else if (watched == Edit1 && event->type() == QEvent::MouseButtonPress) {
        // The event is passed on below, so the click still places the caret.
        keyboard_.touchEntry();
    }
    return QDialog::eventFilter(watched, event);
}

void TTextKeyFrm::OkClick()
{
    // Takes the line as it stands now, so the stored text and the limit check rest on what the
    // operator sees.
    keyboard_.editEntry(Edit1->text(), Edit1->cursorPosition());
    if (!elementEntry()) {
        hint_ = keyboard_.entry();
    } else {
        // Checked before StoreEntry, so a refused text is not written at all. The flag lets done
        // keep the text if the operator then cancels.
        if (site_.linkDownForEntries()) {
            refusedForLink_ = true;
            TellEntryNeedsTheLink(this, site_.chineseUI());
            return;
        }
        // Closing would tell the operator the text went in; it stays open with the reason.
        if (!text_keyboard::StoreEntry(site_.words(), site_.model().ElementTable, slot_, keyboard_.entry())) {
            tellFieldPastItsArea();
            return;
        }
        say(QStringLiteral("您输入了:") + keyboard_.entry());
    }
    accept();
}

void TTextKeyFrm::tellFieldPastItsArea()
{
    // Without a field both bounds are shown as 0.
    const auto field = text_keyboard::FieldOf(site_.model().ElementTable, slot_);
    const int first = field ? field->first : 0;
    const int last = field ? field->last : 0;
    platform::showMessage(this, QStringLiteral("Orvex"),
                          site_.chineseUI()
                              ? QStringLiteral("文本无法保存: 寄存器 %1 ~ %2 超出其区域！").arg(first).arg(last)
                              : QStringLiteral("The text cannot be stored: registers %1 to %2 run past the end of their area!")
                                    .arg(first)
                                    .arg(last),
                          platform::MsgIcon::Warning);
}

bool TTextKeyFrm::funOpenIME(const QString &name)
{
    // The list is asked for again here, since a method shown in the combo box may have ended while
    // the panel was open. True means that activation succeeded; an empty choice returns false
    // without a message.
    switch (text_keyboard::ChooseInputMethod(name, platform::installedInputMethods())) {
    case text_keyboard::InputMethodChoice::NoChoice:
        return false;
    case text_keyboard::InputMethodChoice::Installed: {
        QString why;
        if (platform::activateInputMethod(name, &why))
            return true;
        platform::showMessage(this, QStringLiteral("Orvex"),
                              (site_.chineseUI() ? QStringLiteral("输入法无法启动: ") : QStringLiteral("The input method cannot be started: ")) + why,
                              platform::MsgIcon::Warning);
        return false;
    }
    case text_keyboard::InputMethodChoice::NotInstalled:
        platform::showMessage(this, QStringLiteral("Orvex"), text_keyboard::NotInstalledText(name, site_.chineseUI()),
                              platform::MsgIcon::Warning);
        return false;
    }
    return false;
}

void TTextKeyFrm::pcdCloseIME()
{
    // Runs at each closing of the form, so it first asks whether a method is active at all.
    if (!platform::activeInputMethod().isEmpty())
        platform::closeInputMethod();
}

void TTextKeyFrm::done(int result)
{
    if (elementEntry()) {
        // Needs slot_ and the text in Edit1 as this showing left them, so it runs before the
        // dialog closes.
        keepOrDropText(result);
        // Set on cancel as well as on OK; free text leaves both values alone. Slot 7 gives the
        // name NImage7.
        site_.model().CurrentSlot = slot_;
        runtimeGlobals().CurrentImageName = QStringLiteral("NImage%1").arg(slot_);
    }
    pcdCloseIME();
    // Last, because it hides the dialog and lets exec return to the caller.
    QDialog::done(result);
}

} // namespace orvex

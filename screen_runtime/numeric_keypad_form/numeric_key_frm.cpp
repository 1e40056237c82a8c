/*
 * Builds the modal keypad dialog and turns key presses into an entry string, which is checked and
 * stored in the word image on OK. Each showing loads the element of the model's CurrentSlot
 * afresh, so one form can serve many openings. Buttons and the PC keyboard end in the same click
 * handlers, which edit entry_ and redraw it through INstrShow. OkClick judges entry_ against the
 * limits read at opening and closes the form only after the value is stored. Both closing paths
 * run through done, which hands the slot back to the model.
 */
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"

#include "platform/message_box.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/numeric_keypad/decimal_text.h"
#include "screen_runtime/screen_window/entry_refusal.h"
#include "screen_runtime/screen_window/runtime_globals.h"

#include "screen_runtime/entry_dialogs/panel_place.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex {

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 264;
constexpr int kEntryLimit = 11;       // characters an entry may hold
constexpr int kPointShownLimit = 10;  // the shown text must be shorter for a point to go in

// Gives the table's general columns their meaning for a numeric element. Flags 0x0C, for example,
// means a masked entry whose minimum comes from a register. The index s is not checked here, so
// the caller must pass a valid slot; FormShow clamps it first.
numeric_keypad::KeypadElement keypadElement(const screen_model::ElementTable &e, size_t s)
{
    numeric_keypad::KeypadElement k;
    k.areaFormat = e.AreaFormat[s];
    k.address = e.Address[s];
    k.isSigned = e.Opt2[s] != 0;
    k.maxFromRegister = e.Opt3[s] != 0;
    k.minFromRegister = (e.Flags[s] & 0x04) != 0;
    k.masked = (e.Flags[s] & 0x08) != 0;
    k.param1 = e.Param1[s];
    k.param2 = e.Param2[s];
    // The number of decimals is the low byte of Param3 alone: 0x0102 gives 2.
    k.decimals = e.Param3[s] & 0xFF;
    return k;
}

QPushButton *keyButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and could then take the
    // default role from Button8.
    button->setAutoDefault(false);
    // The size the form was drawn with, or what the caption needs at a larger font.
    button->setMinimumSize(entry_dialogs::KeySize(QSize(72, 44), button->fontMetrics().size(Qt::TextShowMnemonic, caption)));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Keys typed on the PC keyboard reach the form, never a focused button.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Builds the widgets only; the value, range and enabled keys come with each showing. The order
// matters at the end: the size can be worked out only when labels and keys are in the column, and
// centring needs the final size. The site is kept by reference and must outlive the form.
TNumericKeyFrm::TNumericKeyFrm(KeypadSite &site, QWidget *parent) : QDialog(parent), site_(site)
{
    setObjectName(QStringLiteral("NumericKeyFrm"));
    setProperty("formClass", QStringLiteral("TNumericKeyFrm"));
    setWindowTitle(QStringLiteral("请输入:"));
    setModal(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 6);
    column->setSpacing(4);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);
    column->addWidget(Label1);

    INstr_Show = new QLabel(this);
    INstr_Show->setObjectName(QStringLiteral("INstr_Show"));
    INstr_Show->setMinimumHeight(36);
    INstr_Show->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    INstr_Show->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    INstr_Show->setAutoFillBackground(true);
    column->addWidget(INstr_Show);

    column->addLayout(buildButtons());
    // The keys take the room their captions need at the desktop's font, never less than the
    // form was drawn with.
    const QSize needed = column->totalMinimumSize();
    // Each direction is decided on its own: a need of 300 by 280 gives a form of 330 by 280.
    setFixedSize(std::max(kWidth, needed.width()), std::max(kHeight, needed.height()));
    placeOnScreen();
}

// The grid is returned without a parent and belongs to the column once the constructor adds it.
// The buttons are children of the form from the start.
QGridLayout *TNumericKeyFrm::buildButtons()
{
    // Digits 7 8 9 / 4 5 6 / 1 2 3 / 0 . - in three columns, the edit and closing keys in the
    // fourth, one cell each so that no key ever lies over another.
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    static const char *const names[10] = {"Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
                                          "Digit5", "Digit6", "Digit7", "Digit8", "Digit9"};
    const auto put = [&](QPushButton *button, int row, int column) { grid->addWidget(button, row, column); };
    for (int d = 0; d < 10; ++d) {
        Digits[d] = keyButton(this, QString::number(d), names[d]);
        // The formula fits 1 to 9 only: 7 gives row 2 - 6 / 3 = 0 and column 0, 3 gives row 2 and
        // column 2. For 0 the column would come out as -1, so it is placed by hand.
        if (d == 0)
            put(Digits[d], 3, 0);
        else
            put(Digits[d], 2 - (d - 1) / 3, (d - 1) % 3);
        // The digit is captured by value, because the loop variable is gone when the click
        // arrives.
        connect(Digits[d], &QPushButton::clicked, this, [this, d] { DigitClick(d); });
    }
    Button3 = keyButton(this, QStringLiteral("."), "Button3");
    Button10 = keyButton(this, QStringLiteral("-"), "Button10");
    Button5 = keyButton(this, QStringLiteral("删除"), "Button5");
    Button11 = keyButton(this, QStringLiteral("清空"), "Button11");
    Button14 = keyButton(this, QStringLiteral("取消"), "Button14");
    Button8 = keyButton(this, QStringLiteral("确定"), "Button8");
    put(Button3, 3, 1);
    put(Button10, 3, 2);
    put(Button5, 0, 3);
    put(Button11, 1, 3);
    put(Button14, 2, 3);
    put(Button8, 3, 3);
    Button8->setDefault(true);
    connect(Button3, &QPushButton::clicked, this, &TNumericKeyFrm::PointClick);
    connect(Button10, &QPushButton::clicked, this, &TNumericKeyFrm::MinusClick);
    connect(Button5, &QPushButton::clicked, this, &TNumericKeyFrm::DeleteClick);
    connect(Button11, &QPushButton::clicked, this, &TNumericKeyFrm::ClearClick);
    connect(Button8, &QPushButton::clicked, this, &TNumericKeyFrm::OkClick);
    connect(Button14, &QPushButton::clicked, this, &QDialog::reject);
    return grid;
}

// Remembers the centred place in first_, so that each opening is placed from there and not from
// wherever an earlier opening moved the form. Without a screen first_ stays at the origin.
void TNumericKeyFrm::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    first_ = entry_dialogs::CentredPlace(size(), screen->geometry());
    move(first_);
}

void TNumericKeyFrm::placeOffField()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Taken once: a later opening that names no field must not step aside from this one.
    const QRect field = property(entry_dialogs::kFieldProperty).toRect();
    setProperty(entry_dialogs::kFieldProperty, QVariant());
    if (screen != nullptr)
        move(entry_dialogs::PlaceOffField(size(), first_, field, screen->availableGeometry()));
}

void TNumericKeyFrm::keyPressEvent(QKeyEvent *event)
{
    // The PC keyboard types what the keys do; a key the element does not allow (a point without
    // decimals, a sign on an unsigned value) is as dead as its button.
    const auto pressIfEnabled = [](QPushButton *button) {
        if (button->isEnabled())
            button->click();
    };
    const int key = event->key();
    // The keypad modifier is masked out so that digits from the number pad count. A digit with
    // Ctrl, Alt or Shift is not typed and ends in the default branch below.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        DigitClick(key - Qt::Key_0);
        return;
    }
    switch (key) {
    // A comma types the point as well, so the entry holds "." whichever of the two keys was used.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        pressIfEnabled(Button3);
        return;
    case Qt::Key_Minus:
        pressIfEnabled(Button10);
        return;
    case Qt::Key_Backspace:
        DeleteClick();
        return;
    case Qt::Key_Delete:
        ClearClick();
        return;
    // Qt reports the main key as Return and the number pad's as Enter. Taking both here keeps the
    // dialog's own default-button handling from running.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OkClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QString TNumericKeyFrm::FormatDecimal(const QString &text, int decimals)
{
    return QString::fromStdString(numeric_keypad::FormatDecimal(text.toStdString(), decimals));
}

// The handlers pass entry_ itself, so text may be the member being assigned. The stars match the
// entry in length, which lets PointClick measure the shown text for masked elements too.
void TNumericKeyFrm::INstrShow(const QString &text)
{
    entry_ = text;
    INstr_Show->setText(element_.masked ? QString(text.size(), QLatin1Char('*')) : text);
}

void TNumericKeyFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// The order counts: element_ must be loaded before INstrShow, which asks it about masking, and
// before the limits, which are read for it.
void TNumericKeyFrm::FormShow()
{
    const screen_model::ScreenModel &model = site_.model();
    // Keeps the table index valid: a CurrentSlot of -1 becomes 0, and one past the end becomes the
    // last slot.
    slot_ = std::clamp(model.CurrentSlot, 0, screen_model::kSlotCount - 1);
    fresh_ = true;
    element_ = keypadElement(model.ElementTable, static_cast<size_t>(slot_));
    Button3->setEnabled(element_.decimals > 0);
    Button10->setEnabled(element_.isSigned);
    // The current value becomes the entry itself, so OK without any typing evaluates that same
    // text.
    INstrShow(QString::fromStdString(numeric_keypad::CurrentValueText(site_.words(), site_.protocols(), element_)));
    limits_ = numeric_keypad::ReadLimits(site_.words(), element_);
    Label1->setText(QString::fromStdString(numeric_keypad::RangeText(limits_, element_.decimals)));
    placeOffField();
}

// Called by the digit, point and minus keys before they edit. On a form opened at 120, pressing 4
// and 5 gives "4" and then "45", not "12045".
void TNumericKeyFrm::startEntry()
{
    if (fresh_)
        INstrShow(QString());
    fresh_ = false;
}

void TNumericKeyFrm::speakKey(const QString &text)
{
    if (!element_.masked)
        site_.speak(text);
}

void TNumericKeyFrm::DigitClick(int digit)
{
    speakKey(QString::number(digit));
    startEntry();
    // Sign and point count towards the limit: "-12345.6789" has 11 characters and is full. A
    // further digit is still spoken but not added.
    if (entry_.size() < kEntryLimit)
        entry_ += QString::number(digit);
    INstrShow(entry_);
}

void TNumericKeyFrm::PointClick()
{
    speakKey(QStringLiteral("点"));
    startEntry();
    // At most 9 characters may stand before the point, which makes 10 with it and leaves room for
    // one decimal within the limit of 11.
    if (!entry_.contains(QLatin1Char('.')) && INstr_Show->text().size() < kPointShownLimit) {
        // A point on an empty entry gives the leading zero first; the next press adds the point.
        if (entry_.isEmpty())
            entry_ = QStringLiteral("0");
        else
            entry_ += QLatin1Char('.');
    }
    INstrShow(entry_);
}

void TNumericKeyFrm::MinusClick()
{
    speakKey(QStringLiteral("负"));
    startEntry();
    // A minus is taken only as the first character; after digits the key changes nothing. As the
    // first key of an opening it finds the entry just emptied, so it starts a negative number.
    if (entry_.isEmpty())
        entry_ = QStringLiteral("-");
    INstrShow(entry_);
}

// Speaks even for a masked element, since the caption gives away no typed character. On an empty
// entry chop does nothing.
void TNumericKeyFrm::DeleteClick()
{
    site_.speak(Button5->text());
    entry_.chop(1);
    INstrShow(entry_);
}

void TNumericKeyFrm::ClearClick()
{
    site_.speak(Button11->text());
    INstrShow(QString());
}

void TNumericKeyFrm::warn(const QString &chinese, const QString &english)
{
    platform::showMessage(this, QStringLiteral("Orvex"), site_.chineseUI() ? chinese : english, platform::MsgIcon::Warning);
    INstrShow(QString());
}

// Uses the limits read at opening, so the range checked is the one shown, even if the limit
// registers have changed since. A rejected entry is cleared by warn, while a link or store failure
// keeps it for another try.
void TNumericKeyFrm::OkClick()
{
    const auto result = numeric_keypad::EvaluateEntry(entry_.toStdString(), element_, limits_);
    switch (result.verdict) {
    case numeric_keypad::EntryVerdict::OutOfRange:
        warn(QStringLiteral("输入不在范围内 ！"), QStringLiteral("The input is not in the range!"));
        return;
    case numeric_keypad::EntryVerdict::NotANumber:
        warn(QStringLiteral("Set value exceeding limit!"), QStringLiteral("Set value exceeding limit!"));
        return;
    // The link is checked before the store, so an entry refused here leaves the word image
    // untouched.
    case numeric_keypad::EntryVerdict::Accepted:
        // The entry stays, so that OK sends it once the link is back.
        if (site_.linkDownForEntries()) {
            TellEntryNeedsTheLink(this, site_.chineseUI());
            return;
        }
        // Closing would tell the operator the value went in; it stays open with the reason.
        if (!numeric_keypad::StoreEntry(site_.words(), site_.protocols(), element_, result.value)) {
            platform::showMessage(this, QStringLiteral("Orvex"),
                                  site_.chineseUI()
                                      ? QStringLiteral("数值无法保存: 寄存器 %1 超出其区域！").arg(element_.address)
                                      : QStringLiteral("The value cannot be stored: register %1 lies past the end of its area!")
                                            .arg(element_.address),
                                  platform::MsgIcon::Warning);
            return;
        }
        accept();
        return;
    }
}

// QDialog's accept and reject both end here. The slot is put back before the base call, because
// that call emits the finished signal and its receivers may already read CurrentSlot. For slot 12
// the image name is "NImage12".
void TNumericKeyFrm::done(int result)
{
    // Whatever the outcome, the screen window redraws the element the keypad was opened for.
    site_.model().CurrentSlot = slot_;
    runtimeGlobals().CurrentImageName = QStringLiteral("NImage%1").arg(slot_);
    QDialog::done(result);
}

} // namespace orvex

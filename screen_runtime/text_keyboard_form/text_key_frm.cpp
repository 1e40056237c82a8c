#include "screen_runtime/text_keyboard_form/text_key_frm.h"

#include "platform/input_methods.h"
#include "platform/message_box.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/text_keyboard/element_entry.h"
#include "screen_runtime/text_keyboard/input_method.h"
#include "screen_runtime/text_keyboard/key_pages.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace orvex {

namespace {

constexpr int kWidth = 597;
constexpr int kHeight = 291;
constexpr int kKeyWidth = 55, kKeyHeight = 40, kKeyStep = 58, kRowStep = 44;
constexpr int kLeft = 10, kKeysTop = 50;

QPushButton *keyButton(QWidget *parent, const QString &caption, const QString &name, QRect place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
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

TTextKeyFrm::TTextKeyFrm(TextKeySite &site, QWidget *parent)
    : QDialog(parent), site_(site), keyboard_([this](std::string_view letters) { return site_.pinyinCandidates(letters); })
{
    setObjectName(QStringLiteral("TextKeyFrm"));
    setProperty("formClass", QStringLiteral("TTextKeyFrm"));
    setWindowTitle(QStringLiteral("请输入:    [大写]"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(kLeft, 8, kWidth - 2 * kLeft, 34);
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textEdited, this, &TTextKeyFrm::Edit1Change);

    buildKeys();
    buildInputMethodPanel();
    placeOnScreen();
}

void TTextKeyFrm::buildKeys()
{
    for (int n = 1; n <= text_keyboard::kKeyCount; ++n) {
        const int row = (n - 1) / 10, column = (n - 1) % 10;
        const QRect place(kLeft + column * kKeyStep, kKeysTop + row * kRowStep, kKeyWidth, kKeyHeight);
        QPushButton *button = keyButton(this, shownOnButton(text_keyboard::KeyCaption(1, n)), QStringLiteral("Button%1").arg(n), place);
        button->setProperty("Tag", text_keyboard::IsLetterButton(n) ? -1 : 0);
        connect(button, &QPushButton::clicked, this, [this, n] { ButtonClick(n); });
        Buttons[static_cast<size_t>(n - 1)] = button;
    }
    Blankey = keyButton(this, QStringLiteral(" "), QStringLiteral("Blankey"),
                        QRect(kLeft + 8 * kKeyStep, kKeysTop + 3 * kRowStep, kKeyWidth + kKeyStep, kKeyHeight));
    Blankey->setToolTip(QStringLiteral("空格"));
    connect(Blankey, &QPushButton::clicked, this, &TTextKeyFrm::BlankeyClick);

    constexpr int top = kKeysTop + 4 * kRowStep + 8, w = 90, h = 48, step = 97;
    BitBtn1 = keyButton(this, QStringLiteral("删除"), QStringLiteral("BitBtn1"), QRect(kLeft, top, w, h));
    BitBtn2 = keyButton(this, QStringLiteral("清空"), QStringLiteral("BitBtn2"), QRect(kLeft + step, top, w, h));
    ButtonNext = keyButton(this, QStringLiteral(">>"), QStringLiteral("ButtonNext"), QRect(kLeft + 2 * step, top, w, h));
    BitBtn3 = keyButton(this, QStringLiteral("..."), QStringLiteral("BitBtn3"), QRect(kLeft + 3 * step, top, w, h));
    BitBtn3->setToolTip(QStringLiteral("选择输入法"));
    BitBtnOK = keyButton(this, QStringLiteral("确定"), QStringLiteral("BitBtnOK"), QRect(kLeft + 4 * step, top, w, h));
    BitBtnOK->setToolTip(QStringLiteral("输入"));
    BitBtnNO = keyButton(this, QStringLiteral("取消"), QStringLiteral("BitBtnNO"), QRect(kLeft + 5 * step, top, w, h));
    connect(BitBtn1, &QPushButton::clicked, this, &TTextKeyFrm::DeleteClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TTextKeyFrm::ClearClick);
    connect(ButtonNext, &QPushButton::clicked, this, &TTextKeyFrm::NextClick);
    connect(BitBtnOK, &QPushButton::clicked, this, &TTextKeyFrm::OkClick);
    connect(BitBtnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TTextKeyFrm::buildInputMethodPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(150, 70, 300, 110);
    Panel1->hide();
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(10, 10, 280, 30);
    ComboBox1->addItems(platform::installedInputMethods());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    Button39 = keyButton(Panel1, QStringLiteral("启动输入法"), QStringLiteral("Button39"), QRect(10, 56, 135, 40));
    Button40 = keyButton(Panel1, QStringLiteral("关闭输入法"), QStringLiteral("Button40"), QRect(155, 56, 135, 40));
    connect(BitBtn3, &QPushButton::clicked, Panel1, &QWidget::show);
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
}

void TTextKeyFrm::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2 - 100);
}

QString TTextKeyFrm::EditFreeText(const QString &text)
{
    setTag(-1);
    setHint(text);
    exec();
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
    const auto element = tag_ < 0 ? std::nullopt : text_keyboard::EntryOf(model.ElementTable, tag_, site_.words());
    slot_ = element ? tag_ : -1;
    if (element) {
        keyboard_.startElement(element->text, element->maxLength, element->page);
        enableKeys(element->lettersOnly);
    } else {
        // A dialog's text may hold any character, whatever element was entered before.
        keyboard_.startFreeText(hint_);
        enableKeys(false);
    }
    showState();
    Edit1->setFocus();
}

void TTextKeyFrm::enableKeys(bool lettersOnly)
{
    for (int n = 1; n <= 12; ++n)
        Buttons[static_cast<size_t>(n - 1)]->setEnabled(!lettersOnly);
    Blankey->setEnabled(!lettersOnly);
    ButtonNext->setEnabled(!lettersOnly);
}

void TTextKeyFrm::showState()
{
    setWindowTitle(keyboard_.caption(site_.chineseUI()));
    for (int n = 1; n <= text_keyboard::kKeyCount; ++n)
        Buttons[static_cast<size_t>(n - 1)]->setText(shownOnButton(keyboard_.shownCaption(n)));
    ButtonNext->setProperty("Tag", keyboard_.page());
    Buttons[8]->setProperty("Tag", keyboard_.candidatePage());
    if (Edit1->text() != keyboard_.entry())
        Edit1->setText(keyboard_.entry());
    Edit1->setCursorPosition(keyboard_.caret());
}

template <class Step>
void TTextKeyFrm::keyStep(Step step)
{
    // A failing step leaves the keyboard usable: the operator presses the next key.
    try {
        keyboard_.setCaret(Edit1->cursorPosition());
        const QString spoken = step();
        showState();
        if (!spoken.isEmpty())
            site_.speak(spoken);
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
    keyboard_.editEntry(text, Edit1->cursorPosition());
    if (Edit1->text() != keyboard_.entry()) {
        Edit1->setText(keyboard_.entry());
        Edit1->setCursorPosition(keyboard_.caret());
    }
}

bool TTextKeyFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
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
        keyboard_.touchEntry();
    }
    return QDialog::eventFilter(watched, event);
}

void TTextKeyFrm::OkClick()
{
    keyboard_.editEntry(Edit1->text(), Edit1->cursorPosition());
    if (!elementEntry()) {
        hint_ = keyboard_.entry();
    } else {
        text_keyboard::StoreEntry(site_.words(), site_.model().ElementTable, slot_, keyboard_.entry());
        site_.speak(QStringLiteral("您输入了:") + keyboard_.entry());
    }
    accept();
}

bool TTextKeyFrm::funOpenIME(const QString &name)
{
    switch (text_keyboard::ChooseInputMethod(name, platform::installedInputMethods())) {
    case text_keyboard::InputMethodChoice::NoChoice:
        return false;
    case text_keyboard::InputMethodChoice::Installed:
        return platform::activateInputMethod(name);
    case text_keyboard::InputMethodChoice::NotInstalled:
        platform::showMessage(this, QStringLiteral("Orvex"), text_keyboard::NotInstalledText(name, site_.chineseUI()),
                              platform::MsgIcon::Warning);
        return false;
    }
    return false;
}

void TTextKeyFrm::pcdCloseIME()
{
    if (!platform::activeInputMethod().isEmpty())
        platform::closeInputMethod();
}

void TTextKeyFrm::done(int result)
{
    if (elementEntry()) {
        site_.model().CurrentSlot = slot_;
        runtimeGlobals().CurrentImageName = QStringLiteral("NImage%1").arg(slot_);
    }
    pcdCloseIME();
    QDialog::done(result);
}

} // namespace orvex

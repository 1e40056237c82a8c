#include "screen_runtime/entry_dialog_forms/clock_input_frm.h"

#include "screen_model/screen_model.h"
#include "screen_runtime/entry_dialog_forms/entry_dialog_site.h"
#include "platform/message_box.h"
#include "screen_runtime/screen_window/runtime_globals.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <algorithm>

namespace orvex {

TClockInputFrm::TClockInputFrm(EntryDialogSite &site, QWidget *parent) : QDialog(parent), site_(site)
{
    setObjectName(QStringLiteral("ClockInputFrm"));
    setProperty("formClass", QStringLiteral("TClockInputFrm"));
    setWindowTitle(QStringLiteral("请输入:"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
        spin->setMinimumWidth(80);
        // A click into the field's text is what opens the on-screen keyboard.
        spin->findChild<QLineEdit *>()->installEventFilter(this);
        grid->addWidget(label, 0, 2 * i);
        grid->addWidget(spin, 0, 2 * i + 1);
        Labels[static_cast<size_t>(i)] = label;
        Spins[static_cast<size_t>(i)] = spin;
    }
    BitBtnOK = new QPushButton(QStringLiteral("确定"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnNO = new QPushButton(QStringLiteral("取消"), this);
    BitBtnNO->setObjectName(QStringLiteral("BitBtnNO"));
    grid->addWidget(BitBtnOK, 1, 1, 1, 2);
    grid->addWidget(BitBtnNO, 1, 3, 1, 2);
    connect(BitBtnOK, &QPushButton::clicked, this, &TClockInputFrm::OkClick);
    connect(BitBtnNO, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    placeOnScreen();
}

void TClockInputFrm::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2 - 100);
}

void TClockInputFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TClockInputFrm::FormShow()
{
    const screen_model::ScreenModel &model = site_.model();
    slot_ = std::clamp(model.CurrentSlot, 0, screen_model::kSlotCount - 1);
    kind_ = clock_entry::ClockKindOf(model.ElementTable.Kind[static_cast<size_t>(slot_)]);
    if (!kind_)
        return;
    readOnShow_ = site_.now();
    const auto fields = clock_entry::FieldsFor(*kind_, readOnShow_, site_.chineseUI());
    for (size_t i = 0; i < fields.size(); ++i) {
        Labels[i]->setText(fields[i].label);
        Spins[i]->setRange(fields[i].min, fields[i].max);
        Spins[i]->setValue(fields[i].value);
    }
    adjustSize();
}

bool TClockInputFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QSpinBox *spin : Spins) {
            if (watched == spin->findChild<QLineEdit *>())
                SpinEdit1Click(spin);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TClockInputFrm::SpinEdit1Click(QSpinBox *spin)
{
    if (!site_.softKeyboard())
        return;
    bool number = false;
    const int value = site_.editFreeText(spin->text()).trimmed().toInt(&number);
    // A text that is no number leaves the field as it was, as a typed one would.
    if (number)
        spin->setValue(value);
    spin->selectAll();
}

void TClockInputFrm::OkClick()
{
    if (!kind_) {
        accept();
        return;
    }
    const std::array<int, 3> fields{Spins[0]->value(), Spins[1]->value(), Spins[2]->value()};
    // The system may take its time (polkit can ask for a password): the screens run on meanwhile,
    // and OK waits for the answer rather than being pressed again. Cancel waits with it: closed
    // meanwhile, the entry would say nothing of a clock the system sets all the same.
    waitForAnswer(true);
    const int asked = ++request_;
    const platform::LocalDateTime time = clock_entry::ConfirmedTime(*kind_, readOnShow_, fields);
    site_.setLocalTime(time, this, [this, asked, time](std::expected<void, platform::ClockFailure> set) {
        clockAnswered(asked, time, set);
    });
}

void TClockInputFrm::waitForAnswer(bool waiting)
{
    waiting_ = waiting;
    BitBtnOK->setEnabled(!waiting);
    BitBtnNO->setEnabled(!waiting);
}

void TClockInputFrm::keyPressEvent(QKeyEvent *event)
{
    if (waiting_ && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TClockInputFrm::closeEvent(QCloseEvent *event)
{
    if (waiting_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TClockInputFrm::clockAnswered(int asked, const platform::LocalDateTime &time,
                                   const std::expected<void, platform::ClockFailure> &set)
{
    if (!set)
        site_.recentEvent(clock_entry::ClockFailureText(set.error(), site_.chineseUI()));
    // Only the program closes the entry while an answer is due (a screen change, its own end):
    // a clock set after that is told, never set without a word.
    if (asked != request_ || !isVisible()) {
        if (set)
            site_.recentEvent(clock_entry::SetAfterCloseText(time, site_.chineseUI()));
        return;
    }
    waitForAnswer(false);
    if (!set) {
        // The operator reads why and may correct the entry or cancel; closing would say the
        // clock was set.
        platform::showMessage(this, QStringLiteral("Orvex"), clock_entry::ClockFailureText(set.error(), site_.chineseUI()),
                              platform::MsgIcon::Warning);
        return;
    }
    accept();
}

void TClockInputFrm::done(int result)
{
    ++request_;
    waitForAnswer(false);
    site_.model().CurrentSlot = slot_;
    runtimeGlobals().CurrentImageName = QStringLiteral("NImage%1").arg(slot_);
    QDialog::done(result);
}

} // namespace orvex

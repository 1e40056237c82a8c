// The main window's frame around the screen: the simulation mode's round menu buttons and marquee,
// dragging and the backdrop colour, the status bar's clock, the volume panel and the host box's
// keyboard.
#include "shell/orvex/main_form.h"

#include "platform/marquee_status.h"
#include "platform/outside_programs.h"
#include "screen_runtime/text_keyboard_form/text_key_frm.h"
#include "shell/lcd_display/lcd_display.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/panel_frame.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Builds and runs what surrounds the screen in the main window. ShowPanelDecorations creates and
// places the round menu buttons and the marquee, then sets simulationPanel_; from then on
// showClock blinks the buttons and renews the marquee text instead of filling the status bar's
// digits. frameEventFilter receives the events of the widgets registered in watchFrameEvents and
// buildVolumePanel and turns them into the colour dialog, window dragging, the text keyboard,
// hiding the volume panel or starting the remote desktop program. The backdrop colour is kept in
// backdrop_ as a 24-bit value.
const QString kProductTitle = QStringLiteral("Zemlor For NET V5.75");
constexpr int kRoundButtonSize = 20;
constexpr int kMarqueeHeight = 20;

// The designer's image list held eight round pictures; the timer swaps each button between two.
QIcon roundPicture(int index)
{
    static const QColor colours[] = {QColor(0x40, 0x40, 0x40), QColor(0x80, 0x80, 0x80), QColor(0x00, 0x90, 0x00),
                                     QColor(0x00, 0xE0, 0x00), QColor(0x00, 0x60, 0xC0), QColor(0x40, 0xA0, 0xFF),
                                     QColor(0xC0, 0x60, 0x00), QColor(0xFF, 0xA0, 0x20)};
    QPixmap picture(kRoundButtonSize, kRoundButtonSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // The mask keeps the index within the eight colours: 9 would draw colour 1 instead of reading
    // past the array.
    painter.setBrush(colours[index & 7]);
    // Inset by one pixel so that the outline is not cut off at the picture's edge.
    painter.drawEllipse(1, 1, kRoundButtonSize - 2, kRoundButtonSize - 2);
    return QIcon(picture);
}

// The pictures each round button alternates between, one pair per button.
constexpr int kRoundPictures[3][2] = {{2, 3}, {5, 4}, {6, 7}};

// The project's colours are Windows colour values, red in the low byte.
QColor fromColourValue(int value)
{
    // 0x0000FF gives pure red and 0xFF0000 pure blue; bits above the low 24 are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of fromColourValue: red 0x40, green 0xA0 and blue 0xFF pack into 0xFFA040. Alpha is
// dropped.
int toColourValue(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

TLcdDisplay *clockDigits(QWidget *parent, const char *name, int digits, const QColor &window)
{
    auto *lcd = new TLcdDisplay(parent);
    lcd->setObjectName(QLatin1String(name));
    lcd->setNumDigits(digits);
    lcd->setDigitHeight(16);
    lcd->setDigitWidth(10);
    lcd->setDigitLineWidth(2);
    lcd->setBackgroundColor(window);
    // Unlit segments take the background colour, so only the lit parts of a digit can be seen.
    lcd->setLightOffColor(window);
    lcd->setLightOnColor(Qt::red);
    // 12 pixels per digit, 2 more than the digit's own width, plus 2 at the end: four digits need
    // 50 pixels, two need 26.
    lcd->setFixedSize(digits * 12 + 2, 20);
    return lcd;
}

} // namespace

void TMainForm::buildClock()
{
    const QColor window = palette().color(QPalette::Window);
    // The order must match the values array in showClock, which fills the displays by the same
    // index, and clock_ may not hold more entries than this table.
    const struct {
        const char *name;
        int digits;
    } parts[] = {{"LcdYear", 4}, {"LcdMonth", 2}, {"LcdDay", 2}, {"LcdHour", 2}, {"LcdMinute", 2}, {"LcdSecond", 2}};
    for (size_t i = 0; i < clock_.size(); ++i) {
        clock_[i] = clockDigits(this, parts[i].name, parts[i].digits, window);
        statusBar()->addPermanentWidget(clock_[i]);
    }
}

void TMainForm::buildVolumePanel()
{
    Panel8->setFrameShape(QFrame::Panel);
    Panel8->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(Panel8);
    auto *caption = new QLabel(QStringLiteral("语音音量设置"), Panel8);
    caption->setObjectName(QStringLiteral("Label8"));
    layout->addWidget(caption);
    layout->addWidget(VolumeAdj);
    VolumeAdj->setMinimumWidth(160);
    VolumeAdj->setPageStep(1);
    // The filter hides the panel when the mouse button is released on the slider.
    VolumeAdj->installEventFilter(this);
    connect(VolumeAdj, &QSlider::valueChanged, this, &TMainForm::VolumeAdjChange);
    // Sized to its contents here because showVolumePanel places the panel by its width.
    Panel8->adjustSize();
}

void TMainForm::showVolumePanel()
{
    // Right-aligned with a 10 pixel gap: a window 800 wide and a panel 180 wide give x = 610. In a
    // window too narrow for the panel, x stays at 0 so the left edge remains in view.
    Panel8->move(std::max(0, width() - Panel8->width() - 10), ToolBar0->isVisible() ? ToolBar0->geometry().bottom() + 2 : 30);
    Panel8->setVisible(true);
    Panel8->raise();
}

void TMainForm::VolumeAdjChange(int position)
{
    // One slider step stands for ten percent, so position 7 reads "Set To 70%".
    const QString hint = QStringLiteral("Set To %1%").arg(position * 10);
    VolumeAdj->setToolTip(hint);
    // A volume read from the settings at start is not announced.
    if (VolumeAdj->property("Tag").toInt() == 1)
        Out_Speak(hint);
}

void TMainForm::ShowPanelDecorations()
{
    // The menu, buttons and marquee are made on the first call only; later calls place them again
    // for the current window size.
    if (PopupMenu1 == nullptr) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        // The same menus as the menu bar: one set of items, so both always agree.
        for (QMenu *menu : mainMenus_) {
            PopupMenu1->addMenu(menu);
            // addMenu reuses the menu's own action, so a menu hidden earlier would be missing from
            // the pop-up too unless it is shown again.
            menu->menuAction()->setVisible(true);
        }
        // Only simulation mode wears these decorations, and a simulation has no link to connect.
        N3->setVisible(false);
        const char *names[] = {"RoundButton1", "RoundButton2", "RoundButton3"};
        for (size_t i = 0; i < roundButtons_.size(); ++i) {
            auto *button = new QToolButton(centralWidget());
            button->setObjectName(QLatin1String(names[i]));
            button->setAutoRaise(true);
            button->setIconSize(QSize(kRoundButtonSize, kRoundButtonSize));
            button->setFixedSize(kRoundButtonSize + 4, kRoundButtonSize + 4);
            button->setIcon(roundPicture(kRoundPictures[i][0]));
            connect(button, &QToolButton::clicked, this,
                    [this, button] { PopupMenu1->popup(button->mapToGlobal(QPoint(0, button->height()))); });
            roundButtons_[i] = button;
        }
        marquee_ = new platform::TRzMarqueeStatus(centralWidget());
        marquee_->setObjectName(QStringLiteral("RzMarqueeStatus1"));
        marquee_->setScrollDelay(60);
        marquee_->setColor(fromColourValue(backdrop_));
    }
    // Where the layout will place the screen host once it runs: its geometry now is the one it
    // had before the window took the panel's shape.
    const QMargins rim = centralWidget()->layout()->contentsMargins();
    const QRect host(QPoint(rim.left(), rim.top()), Panel1->size());
    // The first button's size stands for the others, since they all get the same fixed size.
    const PanelFrame frame = planPanelFrame(size(), host, roundButtons_[0]->size(), kMarqueeHeight);
    for (size_t i = 0; i < roundButtons_.size(); ++i) {
        roundButtons_[i]->setGeometry(frame.buttons[i]);
        roundButtons_[i]->show();
    }
    marquee_->setGeometry(frame.marquee);
    marquee_->setCaption(marqueeText());
    marquee_->show();
    // Set last, because showClock uses the buttons and the marquee without a null check once this
    // is true.
    simulationPanel_ = true;
}

QString TMainForm::marqueeText() const
{
    return kProductTitle + uiText(QStringLiteral("  今天:"), QStringLiteral("  Now: "))
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Step 2 of the 1 s clock.
void TMainForm::showClock()
{
    // The second button's pair is listed in reverse, so it is bright while the other two are dark
    // and the other way round.
    if (simulationPanel_) {
        blinkPhase_ = !blinkPhase_;
        for (size_t i = 0; i < roundButtons_.size(); ++i)
            roundButtons_[i]->setIcon(roundPicture(kRoundPictures[i][blinkPhase_ ? 1 : 0]));
        marquee_->setCaption(marqueeText());
        return;
    }
    // Read once, so all six numbers belong to the same moment even when the second, hour or year
    // is just changing.
    const QDateTime now = QDateTime::currentDateTime();
    const int values[] = {now.date().year(), now.date().month(), now.date().day(),
                          now.time().hour(), now.time().minute(), now.time().second()};
    for (size_t i = 0; i < clock_.size(); ++i)
        clock_[i]->setValue(values[i]);
}

int TMainForm::backdrop() const { return backdrop_; }

void TMainForm::setBackdrop(int colour)
{
    // Only the three colour bytes are kept: 0x01FFA040 is stored as 0xFFA040.
    backdrop_ = colour & 0xFFFFFF;
    QPalette area = centralWidget()->palette();
    area.setColor(QPalette::Window, fromColourValue(backdrop_));
    centralWidget()->setAutoFillBackground(true);
    centralWidget()->setPalette(area);
    // Before ShowPanelDecorations has run there is no marquee; it takes its colour from backdrop_
    // when it is made.
    if (marquee_ != nullptr)
        marquee_->setColor(fromColourValue(backdrop_));
}

void TMainForm::chooseBackdrop()
{
    QColorDialog dialog(fromColourValue(backdrop_), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted)
        setBackdrop(toColourValue(dialog.selectedColor()));
}

void TMainForm::watchFrameEvents()
{
    centralWidget()->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);
    // The label is looked up by name and may be absent; then there is simply nothing to watch.
    if (auto *icon = findChild<QLabel *>(QStringLiteral("LAN_i1")))
        icon->installEventFilter(this);
}

// Returning true consumes the event, returning false lets the watched widget handle it as usual.
bool TMainForm::frameEventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (watched == centralWidget()) {
        if (type == QEvent::MouseButtonDblClick) {
            chooseBackdrop();
            return true;
        }
        // The panel-shaped window has no caption to drag it by.
        const bool mouseEvent =
            type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
        if (mouseEvent && globals().mode() == StartMode::Simulation && simulationPanel_) {
            // Only a mouse event may be taken as one: the frame hears every kind of event.
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                // The distance from the window's corner to the pointer stays fixed during the
                // drag. With the window at (100, 50) and a press at (130, 60) it is (30, 10), so
                // moving the pointer to (200, 100) puts the window at (170, 90).
                dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
                dragging_ = true;
                return true;
            }
            // The button state is checked as well as the flag, so a drag whose release never
            // arrived here does not keep moving the window.
            if (type == QEvent::MouseMove && dragging_ && (mouse->buttons() & Qt::LeftButton)) {
                move(mouse->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            if (type == QEvent::MouseButtonRelease)
                dragging_ = false;
        }
        return false;
    }
    // With the soft keyboard off or its form not there, the double click goes on to the line edit.
    if (watched == ComboBox1->lineEdit() && type == QEvent::MouseButtonDblClick) {
        if (softKeyChecked() && forms().TextKeyFrm != nullptr) {
            ComboBox1->setEditText(forms().TextKeyFrm->EditFreeText(ComboBox1->currentText()));
            return true;
        }
        return false;
    }
    // The filter runs before the slider sees the release, so the event is passed on and hiding
    // waits in a zero timer. Panel8 as the timer's context cancels the call if the panel is
    // destroyed first.
    if (watched == VolumeAdj && type == QEvent::MouseButtonRelease) {
        // Hidden once the release has moved the bar.
        QTimer::singleShot(0, Panel8, [panel = Panel8] { panel->setVisible(false); });
        return false;
    }
    if (watched->objectName() == QStringLiteral("LAN_i1") && type == QEvent::MouseButtonPress) {
        StartOutsideProgram(platform::OutsideProgram::RemoteDesktop);
        return true;
    }
    return false;
}

} // namespace orvex

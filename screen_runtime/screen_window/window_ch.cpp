/*
 * Runs the pop-up window from opening to closing. Showing it reads the screen's properties from
 * the model, lays out the title bar, puts a new TOPDisplay into Panel1 and then sizes and places
 * the window. Closing passes through done(), which releases that display and, unless a screen
 * change is closing the window, hands over to the main screen. The current display is shared
 * through runtimeGlobals().PopupDisplay, which is cleared as soon as the display is given up.
 * Folding merely hides Panel1 and fits the window again.
 */
#include "screen_runtime/screen_window/window_ch.h"

#include "platform/code_page.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_strings.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/runtime_globals.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <optional>

namespace orvex {

namespace {

constexpr int kTitleHeight = 25;
constexpr int kButtonSize = 21;

using enum screen_model::ScreenString;

const screen_model::ShortString<20> &screenProperty(int index)
{
    return displayHost().model().ScreenStrings[static_cast<size_t>(index)];
}

// None for a property without a usable number leaves the default to the caller.
std::optional<int> decimal(int index)
{
    return ScreenPropertyNumber(displayHost().model(), index);
}

QWidget *gradient(QWidget *parent, const char *name)
{
    auto *background = new QWidget(parent);
    background->setObjectName(QLatin1String(name));
    background->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0F0F0, stop:1 #A0A0A0);"));
    // Moved below its siblings, so that the label and buttons are not covered by the gradient.
    background->lower();
    return background;
}

QToolButton *titleButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(icon));
    return button;
}

} // namespace

TWindowCh::TWindowCh(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("WindowCh"));
    setProperty("formClass", QStringLiteral("TWindowCh"));
    // Without a frame the system offers no title bar to drag, so the event filter installed below
    // does the moving.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    RzBackground1 = gradient(Panel2, "RzBackground1");
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(6, 4);
    Panel3 = new QFrame(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    RzBackground2 = gradient(Panel3, "RzBackground2");
    Image1 = titleButton(Panel3, "Image1", QStyle::SP_TitleBarShadeButton);
    Image2 = titleButton(Panel3, "Image2", QStyle::SP_TitleBarUnshadeButton);
    Image3 = titleButton(Panel3, "Image3", QStyle::SP_TitleBarCloseButton);
    connect(Image1, &QToolButton::clicked, this, &TWindowCh::Image1Click);
    connect(Image2, &QToolButton::clicked, this, &TWindowCh::Image2Click);
    connect(Image3, &QToolButton::clicked, this, &TWindowCh::Image3Click);
    // The mouse events arrive at whichever of these widgets lies under the cursor, so the filter
    // watches all four. The buttons are left out, and pressing one does not start a drag.
    for (QWidget *dragged : {static_cast<QWidget *>(Panel2), RzBackground1, RzBackground2, static_cast<QWidget *>(Label1)})
        dragged->installEventFilter(this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setLineWidth(1);
    // A child frame paints its palette's window colour only with this set; the teal below depends
    // on it.
    Panel1->setAutoFillBackground(true);
    QPalette teal = Panel1->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    Panel1->setPalette(teal);
    Panel1->move(0, kTitleHeight);
}

// A show event can come more than once in the window's life, and FormShow then builds a new
// display, so it has to release the previous one itself.
void TWindowCh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWindowCh::FormShow()
{
    const auto width = decimal(kPopUpWidth);
    const auto height = decimal(kPopUpHeight);
    // Both numbers are needed: 320 by 240 gives a panel of 323 by 243, and if either is missing
    // the panel is 203 by 103.
    Panel1->resize(width && height ? QSize(*width + 3, *height + 3) : QSize(203, 103));
    Panel1->show();
    Panel2->resize(Panel1->width(), kTitleHeight);
    RzBackground1->setGeometry(Panel2->rect());

    const int style = decimal(kTitleStyle).value_or(0);
    const auto &title = screenProperty(kTitle1);
    Label1->setText(platform::fromCodePage(title.view()));
    Label1->adjustSize();
    // Hidden first, so a style other than 1 or 2 leaves the window without a title bar.
    Panel2->hide();
    if (style == 1 || style == 2) {
        Image1->setVisible(style == 2);
        Image2->setVisible(style == 2);
        const int buttons = style == 2 ? 3 : 1;
        // Style 2 has three buttons and style 1 just the close button, placed 2 pixels from the
        // right edge. On a bar 323 wide, three buttons take 63 pixels from x = 258, one button
        // takes 21 from x = 300.
        Panel3->setGeometry(Panel2->width() - buttons * kButtonSize - 2, 2, buttons * kButtonSize, kButtonSize);
        RzBackground2->setGeometry(Panel3->rect());
        int x = 0;
        for (QToolButton *button : {Image1, Image2, Image3}) {
            // Panel2 is still hidden at this point, so isVisible() would be false for every
            // button; isVisibleTo() tells whether a button would show along with Panel3.
            if (button->isVisibleTo(Panel3)) {
                button->move(x, 0);
                x += kButtonSize;
            }
        }
        Panel2->show();
    }

    freePopupDisplay();
    auto *display = new TOPDisplay(Panel1);
    runtimeGlobals().PopupDisplay = display;
    display->show();
    Panel1->move(0, kTitleHeight);
    // The size has to be settled before placing, because centring uses the window's width and
    // height.
    fitToContents();
    placeOverHost();
}

void TWindowCh::placeOverHost()
{
    QWidget *host = displayHost().screenHost();
    if (host == nullptr)
        return;
    // The host panel's corner on the screen: where the main window shows the screen.
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    // Mode "0" centres the window on the host: a 323 by 268 window over an 800 by 600 host at
    // (100, 50) goes to (338, 216). Other modes use the left and top properties as offsets from
    // the host's corner, a missing one counting as 0.
    if (screenProperty(kPositionMode) == "0") {
        move(origin.x() + (host->width() - width()) / 2, origin.y() + (host->height() - height()) / 2);
        return;
    }
    move(origin.x() + decimal(kPopUpLeft).value_or(0), origin.y() + decimal(kPopUpTop).value_or(0));
}

// The window is as large as what it shows: the title bar and the unfolded screen.
void TWindowCh::fitToContents()
{
    const bool titled = Panel2->isVisibleTo(this);
    Panel1->move(0, titled ? kTitleHeight : 0);
    const int height = (titled ? kTitleHeight : 0) + (Panel1->isVisibleTo(this) ? Panel1->height() : 0);
    // With a title bar and a panel 243 high the height is 268, or 25 when folded. The lower limit
    // of 1 covers the case where neither part is shown.
    setFixedSize(Panel1->width(), std::max(height, 1));
}

void TWindowCh::done(int result)
{
    // Read before QDialog::done(), which hides the window; afterwards the answer would be false.
    const bool wasShown = isVisible();
    QDialog::done(result);
    FormClose();
    // Closed by the operator, however: the main screen window takes over again, or it would
    // stay disabled and stopped until the PLC changes the screen.
    if (wasShown && !changingScreen_)
        displayHost().returnToMainScreen();
}

void TWindowCh::closeForScreenChange()
{
    // close() reaches done() before it returns, so the flag needs to be set just around this call.
    // Without it done() would bring the main screen back in the middle of the change.
    changingScreen_ = true;
    close();
    changingScreen_ = false;
}

void TWindowCh::FormClose()
{
    freePopupDisplay();
}

void TWindowCh::freePopupDisplay()
{
    ScreenRuntimeGlobals &g = runtimeGlobals();
    if (g.PopupDisplay == nullptr)
        return;
    // Freed once the event that closes it has run: the close may come from inside the window.
    TOPDisplay *old = g.PopupDisplay;
    // Cleared before the teardown, so a second call returns at once and a new display can take the
    // place right away. The old one lives on until the event loop deletes it, hence the stopped
    // timer and the hiding.
    g.PopupDisplay = nullptr;
    old->Timer1.stop();
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

bool TWindowCh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The press stores the cursor's distance from the window's corner: pressed at (340, 220)
        // with the window at (338, 216), it is (2, 4), and a move to (400, 300) takes the window
        // to (398, 296).
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        else
            Panel2MouseMove(mouse);
    }
    // The event is not consumed here, so the watched widget still gets it.
    return QDialog::eventFilter(watched, event);
}

void TWindowCh::Panel2MouseMove(QMouseEvent *event)
{
    // The title bar drags the window while the left button is held.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
}

// Folding keeps the pop-up's display, and unfolding shows the same one again.
void TWindowCh::Image1Click()
{
    Panel1->hide();
    fitToContents();
}

void TWindowCh::Image2Click()
{
    Panel1->move(0, kTitleHeight);
    Panel1->show();
    fitToContents();
}

void TWindowCh::Image3Click()
{
    Panel1->show();
    close();
}

} // namespace orvex

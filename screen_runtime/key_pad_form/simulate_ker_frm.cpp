/*
 * Shows the key pad as a frameless window with two prebuilt panels, one for each layout, of which
 * one is visible at a time. Key clicks go to BitBtn1Click, which has the site speak and, if the
 * key leads elsewhere, switch the screen. Mouse events on the panels are routed to the form, where
 * a drag moves the pad and a double click swaps the layout. Positions and key rules come from
 * key_pad; tag_ holds the current layout and must be applied by showLayout before FormShow places
 * the window by its size.
 */
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"

#include "platform/text_line.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace orvex {

namespace {

// 8454143, the platform's blue-green-red order.
const QColor kBackground(0xFF, 0xFF, 0x80);
// With 31 keys, 11 columns make 3 rows and 4 columns make 8.
constexpr int kHorizontalColumns = 11;
constexpr int kVerticalColumns = 4;

QSize desktopSize()
{
    // Without a primary screen, a fixed size still gives the placement something to work with.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
}

} // namespace

TSimulateKerFrm::TSimulateKerFrm(KeyPadSite &site, QWidget *parent)
    // A tool window of the main window stays above Orvex, and only Orvex: the other programs and
    // the print dialog come in front of it as of any window.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), site_(site)
{
    setObjectName(QStringLiteral("SimulateKerFrm"));
    setProperty("formClass", QStringLiteral("TSimulateKerFrm"));
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, kBackground);
    setPalette(yellow);
    setAutoFillBackground(true);
    Panel1 = buildPanel("Panel1", key_pad::kHorizontalSize, kHorizontalColumns, HorizontalKeys);
    Panel2 = buildPanel("Panel2", key_pad::kVerticalSize, kVerticalColumns, VerticalKeys);
    // Uses both panels, so it must come after they are built.
    showLayout();
}

QFrame *TSimulateKerFrm::buildPanel(const char *name, QSize size, int columns,
                                    std::array<QPushButton *, key_pad::kKeyCount> &keys)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QLatin1String(name));
    panel->setToolTip(QStringLiteral("双击改变布局"));
    // The shown panel fills the form and receives the mouse in the gaps between keys, so the form
    // has to watch it to be dragged.
    panel->installEventFilter(this);
    for (int code = 1; code <= key_pad::kKeyCount; ++code) {
        auto *key = new QPushButton(key_pad::KeyCaption(code), panel);
        key->setObjectName(QStringLiteral("%1Key%2").arg(QLatin1String(name)).arg(code));
        key->setProperty("Tag", code);
        // Clicking a key must not take the keyboard focus.
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [this, code] { BitBtn1Click(code); });
        // The array only refers to the button; the panel owns it as its parent.
        keys[static_cast<size_t>(code - 1)] = key;
    }
    fitKeys(panel, size, columns, keys);
    return panel;
}

void TSimulateKerFrm::fitKeys(QFrame *panel, QSize size, int columns,
                              const std::array<QPushButton *, key_pad::kKeyCount> &keys)
{
    // Rounds up, so a partly filled last row still gets its height.
    const int rows = (key_pad::kKeyCount + columns - 1) / columns;
    // Every key is as large as the widest caption it shows needs at the desktop's font, in the
    // language the captions are in now, never smaller than the pad was drawn with.
    int w = size.width() / columns, h = size.height() / rows;
    const QFontMetrics metrics(font());
    for (const QPushButton *key : keys) {
        w = std::max(w, metrics.horizontalAdvance(key->text()) + 14);
        // A Chinese caption's line, in its fallback font, is taller than the font's own.
        h = std::max(h, platform::lineHeight(font(), key->text()) + 10);
    }
    // The drawn size is a minimum: a caption 60 wide needs cells of 74, so 11 columns grow the
    // panel from 366 to 814.
    panel->setFixedSize(std::max(size.width(), w * columns), std::max(size.height(), h * rows));
    // Codes fill the rows from the left: with 11 columns and cells of 33 by 30, code 14 is in
    // column 2 of row 1, at (67, 31). The inset leaves two pixels between neighbouring keys.
    for (int code = 1; code <= key_pad::kKeyCount; ++code)
        keys[static_cast<size_t>(code - 1)]->setGeometry((code - 1) % columns * w + 1, (code - 1) / columns * h + 1,
                                                         w - 2, h - 2);
}

void TSimulateKerFrm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change that arrives before both panels exist has nothing to fit.
    if (event->type() != QEvent::LanguageChange || Panel1 == nullptr || Panel2 == nullptr)
        return;
    fitKeys(Panel1, key_pad::kHorizontalSize, kHorizontalColumns, HorizontalKeys);
    fitKeys(Panel2, key_pad::kVerticalSize, kVerticalColumns, VerticalKeys);
    // The form has a fixed size, so it must take over the refitted panel's size.
    showLayout();
}

void TSimulateKerFrm::setTag(int tag)
{
    // Any tag but 1 becomes 0, which FormDblClick relies on when it toggles with 1 - tag_.
    tag_ = tag == 1 ? 1 : 0;
    showLayout();
}

void TSimulateKerFrm::showLayout()
{
    Panel1->setVisible(tag_ == 0);
    Panel2->setVisible(tag_ == 1);
    QFrame *shown = tag_ == 0 ? Panel1 : Panel2;
    shown->move(0, 0);
    setFixedSize(shown->size());
}

void TSimulateKerFrm::BitBtn1Click(int code)
{
    // Speaks for every key, including those that switch no screen.
    site_.speak(key_pad::SpokenKey(code));
    // A local copy: the site learns of the change only through switchScreen.
    key_pad::Screens screens = site_.screens();
    if (key_pad::SwitchForKey(site_.screenKeyTable(), code, screens))
        site_.switchScreen(screens);
}

void TSimulateKerFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed anew at each show, so a position the pad was dragged to is not kept after hiding.
    FormShow();
}

void TSimulateKerFrm::FormShow()
{
    // Passes the actual size, since fitKeys may have grown the pad beyond its drawn size.
    move(key_pad::PadPlace(layout(), site_.mainWindowPlace(), desktopSize(), size()));
}

void TSimulateKerFrm::FormDblClick()
{
    setTag(1 - tag_);
    // The other layout has another size and place, so the pad is positioned again after the swap.
    FormShow();
}

void TSimulateKerFrm::mouseDoubleClickEvent(QMouseEvent *event)
{
    FormDblClick();
    event->accept();
}

bool TSimulateKerFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 || watched == Panel2) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            FormDblClick();
            // Returning true ends the event here. Passed on, it could reach the form as the
            // panel's parent and swap the layout a second time.
            return true;
        case QEvent::MouseButtonPress:
            mousePressEvent(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            mouseMoveEvent(static_cast<QMouseEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSimulateKerFrm::mousePressEvent(QMouseEvent *event)
{
    // Keeps the grip point in global coordinates, so it does not matter whether the form or a
    // panel got the press. A pad at (200, 300) pressed at (210, 305) stores (10, 5).
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TSimulateKerFrm::mouseMoveEvent(QMouseEvent *event)
{
    // Drags only while the left button alone is held.
    if (event->buttons() == Qt::LeftButton)
        FormMouseMove(event->globalPosition().toPoint());
}

void TSimulateKerFrm::FormMouseMove(QPoint globalPosition)
{
    // The pad moves first, because the main window's place is worked out from the new pos().
    move(globalPosition - dragOffset_);
    if (site_.mainWindowPlace().simulation)
        site_.moveMainWindow(key_pad::MainWindowFollowing(layout(), pos(), site_.mainWindowSize()));
}

} // namespace orvex

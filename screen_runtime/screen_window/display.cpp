/*
 * Builds and runs one screen window. The constructor makes the fixed parts, then FormCreate()
 * resets the state shared with other windows, sizes the form, creates a control per element and
 * starts the 100 ms timer. Elements are created with the model's CurrentSlot naming the slot in
 * hand, and one that throws is dropped on its own. Afterwards widgets_ maps slots to controls,
 * which the renderers reach through ElementImage(), while the form itself paints the plain lines
 * and handles mouse presses and moves.
 */
#include "screen_runtime/screen_window/display.h"

#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_strings.h"
#include "screen_runtime/drawing/drawing_color.h"
#include "screen_runtime/drawing/element_rims.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/project/project_header.h"

#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace orvex {

namespace {

using namespace screen_model;

// Off unless asked for: the start-up timing program waits for the first painted screen's line.
Q_LOGGING_CATEGORY(startLog, "orvex.start", QtWarningMsg)

void drawRim(const QString &imageName, QWidget *display, int W, int H, drawing::Rim rim)
{
    // Only direct children are searched, so an image of the same name inside another form embedded
    // in this one is not drawn on.
    auto *image = display->findChild<TTntImage *>(imageName, Qt::FindDirectChildrenOnly);
    if (image == nullptr)
        return;
    drawing::DrawRim(image->Picture(), W, H, rim);
    image->update();
}

} // namespace

// Tells an unreadable number from a real 0: "0" gives 0, while an empty text or "100px" gives
// nullopt and lets the caller choose its own default. The index must be valid, as it is not
// checked.
std::optional<int> ScreenPropertyNumber(const ScreenModel &model, int index)
{
    const auto &text = model.ScreenStrings[static_cast<size_t>(index)];
    bool ok = false;
    const int value = QString::fromLatin1(text.view().data(), static_cast<qsizetype>(text.size())).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QColor ColorOfProject(uint32_t value)
{
    return drawing::DrawingColor(value);
}

TOPDisplay::TOPDisplay(QWidget *hostPanel) : TChildForm(hostPanel), host_(displayHost())
{
    setObjectName(QStringLiteral("OPDisplay"));
    gifOfSlot_.fill(-1);
    // Must precede FormCreate(), which starts Timer1 and expects its timeout to be connected.
    buildComponents();
    host_.wordWindow(this);
    FormCreate();
}

TOPDisplay::~TOPDisplay()
{
    // The controls outlive this part of the window while QWidget deletes them: a focus lost on
    // the way must not reach the handlers here.
    for (QWidget *control : widgets_)
        if (control != nullptr)
            QObject::disconnect(control, nullptr, this, nullptr);
}

void TOPDisplay::buildComponents()
{
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent()
    // would miss plain hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TOPDisplay::Timer1Timer);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(5000);
    connect(&Timer2, &QTimer::timeout, this, &TOPDisplay::Timer2Timer);

    // Every element action first moves the keyboard focus here, out of the way of the screen.
    OrganEnter = new QLineEdit(QStringLiteral("E"), this);
    OrganEnter->setObjectName(QStringLiteral("OrganEnter"));
    // Placed outside the visible area rather than hidden, because a hidden widget cannot take the
    // keyboard focus.
    OrganEnter->setGeometry(-100, -100, OrganEnter->sizeHint().width(), OrganEnter->sizeHint().height());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("数据库管理...(&D)"))->setObjectName(QStringLiteral("W2"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("输出Excel ...(&E)"))->setObjectName(QStringLiteral("OutExcel"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("打印...(&P)"))->setObjectName(QStringLiteral("P1"));
    connectListCommands();
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    buildNotepadMenu();

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The two labels below are children of this panel and so stay unseen with it.
    Panel3->setVisible(false);
    BitImage1 = new QLabel(Panel3);
    BitImage1->setObjectName(QStringLiteral("BitImage1"));
    BitImage2 = new QLabel(Panel3);
    BitImage2->setObjectName(QStringLiteral("BitImage2"));
}

void TOPDisplay::FormCreate()
{
    ScreenRuntimeGlobals &g = runtimeGlobals();
    HoverSlot_ = -1;
    g.TableHint.clear();
    g.LineSlots.clear();
    pass_.TrendTick = false;
    // Each trend of the new screen starts without a record count of its own.
    host_.resetTrendCounts();
    try {
        fitScreen();
        // The counts and list indexes are reset before createElements(); a reset after it would
        // wipe anything the new elements had set.
        RecordTableCount = 0;
        TrendCount = 0;
        BlockTrendCount = 0;
        GifCount_ = 0;
        g.AlarmListIndex = -1;
        g.ActiveAlarmListIndex = -1;
        g.RecordListIndex.fill(-1);
        createElements();
    } catch (...) {
        // Only the screen's own settings get here: each element is guarded on its own.
    }
    // Started even when the block above threw. The first timeout needs the event loop, so
    // ReadSchemePending is set before any pass runs.
    Timer1.start();
    // Only in panel mode does the first pass build and send the read scheme.
    pass_.ReadSchemePending = host_.startMode() == 1;
}

void TOPDisplay::fitScreen()
{
    const ScreenModel &model = host_.model();
    if (model.ScreenStrings[kIsPopUp] == "Y") {
        const auto w = ScreenPropertyNumber(model, kPopUpWidth);
        const auto h = ScreenPropertyNumber(model, kPopUpHeight);
        // Both numbers must be readable: a width of 300 with an empty height gives 200 x 100, not
        // 300 x 100.
        screenSize_ = w && h ? QSize(*w, *h) : QSize(200, 100);
    } else {
        const project::ScreenSize size = host_.header().screenSize();
        screenSize_ = QSize(size.width, size.height);
    }
    // An embedded form keeps the size of its host panel; screenSize_ still holds the size the
    // screen asks for.
    if (!Embedded())
        resize(screenSize_);
    const auto colour = ScreenPropertyNumber(model, kBackground);
    QPalette p = palette();
    // An unreadable background number counts as colour value 0.
    p.setColor(QPalette::Window, ColorOfProject(static_cast<uint32_t>(colour.value_or(0))));
    setPalette(p);
}

void TOPDisplay::createElements()
{
    ScreenModel &model = host_.model();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int kind = model.ElementTable.Kind[static_cast<size_t>(slot)];
        if (kind == ekNone || kind == ekIgnored17 || kind == ekSound)
            continue;
        // OrganEstablish() takes no argument, so the slot is handed over through the model, as it
        // is for the renderers.
        model.CurrentSlot = slot;
        try {
            OrganEstablish();
        } catch (...) {
            dropFailedControl(slot);
        }
    }
}

// One element that cannot be made must not take the rest of the screen with it: its half-made
// control goes, the pass skips the slot, and the operator reads why once.
void TOPDisplay::dropFailedControl(int slot)
{
    const auto s = static_cast<size_t>(slot);
    // A slot's scroll bar is a separate child that widgets_ does not hold, so it is found by its
    // name, for slot 12 "NScroll12".
    QWidget *scrollBar = findChild<QWidget *>(QStringLiteral("NScroll%1").arg(slot), Qt::FindDirectChildrenOnly);
    for (QWidget *control : {widgets_[s], scrollBar}) {
        if (control == nullptr)
            continue;
        // deleteLater() leaves the control alive until the event loop runs. Until then it must not
        // call handlers here, be seen, or be found under its name by a search such as the one
        // above.
        QObject::disconnect(control, nullptr, this, nullptr);
        control->hide();
        control->setObjectName(QString());
        control->deleteLater();
    }
    // Cleared at once, since the pointer would dangle after the deferred delete and
    // ElementControl() would hand it out.
    widgets_[s] = nullptr;
    controls_[s].exists = false;
    failedAtCreation_.set(s);
    host_.recentEvent(platform::zhEn(interfaceLanguage(host_), "画面 %1: 第 %2 号元素 (类型 %3) 无法建立, 不予显示",
                                     "Screen %1: the element in slot %2 (kind %3) could not be made and is not shown")
                          .arg(host_.currentScreen())
                          .arg(slot)
                          .arg(host_.model().ElementTable.Kind[s]));
}

void TOPDisplay::paintEvent(QPaintEvent *event)
{
    TChildForm::paintEvent(event);
    FormPaint();
    // Static, so the line is logged once per process and not once per screen window.
    static bool firstPainted = false;
    if (!firstPainted) {
        firstPainted = true;
        qCInfo(startLog) << "first screen painted";
    }
}

// Must be called from within paintEvent(), as Qt lets a widget be painted only there. The lines
// lie on the form itself, so child controls cover them.
void TOPDisplay::FormPaint()
{
    if (lines_.empty())
        return;
    QPainter painter(this);
    for (const Line &line : lines_) {
        painter.setPen(QPen(line.colour, line.width));
        painter.drawLine(line.from, line.to);
    }
}

void TOPDisplay::mousePressEvent(QMouseEvent *event)
{
    // A press on a control arrives here only when that control does not accept it.
    TChildForm::mousePressEvent(event);
    FormClick();
}

void TOPDisplay::FormClick()
{
    runtimeGlobals().TableHint.clear();
}

void TOPDisplay::mouseMoveEvent(QMouseEvent *event)
{
    TChildForm::mouseMoveEvent(event);
    // Runs the 5 s timer's step at once with the move.
    Timer2Timer();
}

// The target is the image named by the global CurrentImageName, so the caller sets that name
// first; with no such image nothing is drawn.
void TOPDisplay::EditGenusDrawRim(int W, int H)
{
    drawRim(runtimeGlobals().CurrentImageName, this, W, H, drawing::Rim::Sunken);
}

void TOPDisplay::EditGenusDrawRim2(int W, int H)
{
    drawRim(runtimeGlobals().CurrentImageName, this, W, H, drawing::Rim::Raised);
}

QWidget *TOPDisplay::ElementControl(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? widgets_[static_cast<size_t>(slot)] : nullptr;
}

TTntImage *TOPDisplay::ElementImage(int slot) const
{
    // The cast gives null for an empty slot and also for a control that is no TTntImage, so
    // callers test the result before painting.
    return qobject_cast<TTntImage *>(ElementControl(slot));
}

int TOPDisplay::slotOf(const QWidget *control) const
{
    // The control must not be null: empty slots hold null, and the first of them would match.
    const auto found = std::find(widgets_.begin(), widgets_.end(), control);
    return found == widgets_.end() ? -1 : static_cast<int>(found - widgets_.begin());
}

} // namespace orvex

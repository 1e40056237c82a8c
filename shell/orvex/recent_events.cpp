/*
 * Collects timed events in a small stay-on-top window and, when an environment variable names a
 * file, in a text log too. addRecentEvent is the way in for other code: it finds the window
 * through a guarded pointer and passes the text to Add_OccurrenceItems, directly on the window's
 * own thread or through its event queue from another one. The event vector and the rows of the
 * tree are filled and emptied together, and indicator works from the size of the vector. With no
 * window set, an event goes to the log alone.
 */
#include "shell/orvex/recent_events.h"

#include "platform/local_formats.h"
#include "shell/orvex/orvex_globals.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvex {

namespace {

QPointer<TOccurrenceFrm> &eventsWindow()
{
    // QPointer turns null by itself when the window is destroyed, so events that come later take
    // the log-only path instead of reaching a dead object.
    static QPointer<TOccurrenceFrm> window;
    return window;
}

void appendToEventLog(const QDateTime &time, const QString &text)
{
    const QString path = qEnvironmentVariable("ZEMLOR_EVENT_LOG");
    if (path.isEmpty())
        return;
    QFile log(path);
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write((time.toString(Qt::ISODate) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
}

} // namespace

TOccurrenceFrm::TOccurrenceFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OccurrenceFrm"));
    setWindowTitle(QStringLiteral(" 最近发生事件"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Occurrence_ListView = new QTreeWidget(this);
    Occurrence_ListView->setObjectName(QStringLiteral("Occurrence_ListView"));
    Occurrence_ListView->setRootIsDecorated(false);
    Occurrence_ListView->setColumnCount(2);
    wordHeaders();
    Occurrence_ListView->header()->resizeSection(0, 176);
    Occurrence_ListView->header()->resizeSection(1, 338);

    auto *acknowledgeButton = new QPushButton(QStringLiteral("确认事件(&A)"), this);
    acknowledgeButton->setObjectName(QStringLiteral("BitBtn1"));
    auto *hideButton = new QPushButton(QStringLiteral("隐藏(&H)"), this);
    hideButton->setObjectName(QStringLiteral("BitBtn2"));
    connect(acknowledgeButton, &QPushButton::clicked, this, &TOccurrenceFrm::acknowledge);
    connect(hideButton, &QPushButton::clicked, this, &QDialog::hide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(acknowledgeButton);
    buttons->addWidget(hideButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Occurrence_ListView);
    layout->addLayout(buttons);
    resize(540, 300);

    // Centred, then raised by 100 pixels: in a 1920 x 1040 area at the origin the 540 x 300 window
    // goes to x = 690, y = 270.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2 - 100);
    }
}

// The language files carry no column headers: they follow the interface language from the start,
// not only once the window has been shown.
void TOccurrenceFrm::wordHeaders()
{
    if (globals().chineseUI)
        Occurrence_ListView->setHeaderLabels({QStringLiteral("事 件 时 间"), QStringLiteral("事 件 表 达")});
    else
        Occurrence_ListView->setHeaderLabels({QStringLiteral("Event Time"), QStringLiteral("Event Expression")});
}

void TOccurrenceFrm::showEvent(QShowEvent *event)
{
    wordHeaders();
    QDialog::showEvent(event);
}

void TOccurrenceFrm::Add_OccurrenceItems(const QString &text)
{
    // One reading of the clock serves the vector, the row and the log, so the three agree on the
    // time.
    const QDateTime now = QDateTime::currentDateTime();
    events_.push_back(RecentEvent{now, text});
    auto *item = new QTreeWidgetItem(Occurrence_ListView);
    item->setText(0, platform::shortDateTimeText(now));
    item->setText(1, text);
    appendToEventLog(now, text);
}

// The vector and the tree must be emptied together, or the indicator would count events the list
// no longer shows. The log keeps its lines.
void TOccurrenceFrm::acknowledge()
{
    events_.clear();
    Occurrence_ListView->clear();
}

// Three events give "Recently3Event", red on odd ticks, so it blinks as the caller alternates
// oddTick. With no events it is never red.
TOccurrenceFrm::Indicator TOccurrenceFrm::indicator(bool oddTick) const
{
    const auto n = static_cast<qsizetype>(events_.size());
    if (n == 0)
        return {uiText(QStringLiteral("无最近事件"), QStringLiteral("No Recent Event")), false};
    return {uiText(QStringLiteral("最近发生%1条事件").arg(n), QStringLiteral("Recently%1Event").arg(n)), oddTick};
}

void setRecentEventsWindow(TOccurrenceFrm *window)
{
    eventsWindow() = window;
}

void addRecentEvent(const QString &text)
{
    TOccurrenceFrm *window = eventsWindow();
    if (!window) {
        appendToEventLog(QDateTime::currentDateTime(), text);
        return;
    }
    if (QThread::currentThread() == window->thread()) {
        window->Add_OccurrenceItems(text);
        return;
    }
    // The queued call works on its own copy of the text, as the caller's may be gone by then. The
    // event's time is taken when the call runs, not when it was queued.
    QMetaObject::invokeMethod(window, [window = QPointer<TOccurrenceFrm>(window), text] {
        if (window)
            window->Add_OccurrenceItems(text);
    }, Qt::QueuedConnection);
}

} // namespace orvex

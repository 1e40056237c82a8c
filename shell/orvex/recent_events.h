// The recent-events window " 最近发生事件": system events with their time, until acknowledged.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <vector>

class QTreeWidget;
class QPushButton;

namespace orvex {

struct RecentEvent {
    QDateTime time;
    QString text;
};

class TOccurrenceFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOccurrenceFrm(QWidget *parent = nullptr);

    // Appends (now, text). Main thread only: other threads go through addRecentEvent.
    void Add_OccurrenceItems(const QString &text);
    const std::vector<RecentEvent> &events() const { return events_; }
    void acknowledge();

    // The status-bar indicator for a 500 ms tick: its text and whether it shows red this tick.
    struct Indicator {
        QString text;
        bool red = false;
    };
    Indicator indicator(bool oddTick) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void wordHeaders();

    QTreeWidget *Occurrence_ListView;
    std::vector<RecentEvent> events_;
};

// Adds an event from any thread; with ZEMLOR_EVENT_LOG naming a file the event is appended there too.
void addRecentEvent(const QString &text);
// The window addRecentEvent delivers to; set once at start.
void setRecentEventsWindow(TOccurrenceFrm *window);

} // namespace orvex

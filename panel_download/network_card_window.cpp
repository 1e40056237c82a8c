/*
 * A small always-on-top tool window around one read-only text area, which callers fill and read
 * back through the log methods. Memo1 alone holds the text, and a double click on it closes the
 * window.
 */
#include "panel_download/network_card_window.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace morvane {

TTCP_set::TTCP_set(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TCP_set"));
    setWindowTitle(QStringLiteral("Network card information"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet(QStringLiteral("background: black; color: lime;"));
    // A scroll area's mouse events arrive at its viewport, so a filter on Memo1 itself would miss
    // the double click.
    Memo1->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(400, 240);
}

void TTCP_set::log(const QString &line) { Memo1->appendPlainText(line); }

void TTCP_set::setLogText(const QString &text) { Memo1->setPlainText(text); }

QString TTCP_set::logText() const { return Memo1->toPlainText(); }

bool TTCP_set::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // WA_DeleteOnClose is not set here, and without it closing only hides the window and keeps
        // its text.
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace morvane

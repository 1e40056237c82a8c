#include "platform/window_order.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Only the X11 platform names other programs' windows; offscreen and minimal have none.
bool namesForeignWindows() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

class KeepAbove final : public QObject {
public:
    explicit KeepAbove(QWindow *owner) : QObject(qApp), owner_(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show comes before the window is mapped, so the window manager finds the owner named
        // when it first places the window.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || owner_.isNull())
            return false;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            return false;
        QWindow *handle = widget->windowHandle();
        if (handle == nullptr || handle == owner_ || handle->transientParent() != nullptr)
            return false;
        handle->setTransientParent(owner_);
        return false;
    }

private:
    QPointer<QWindow> owner_;
};

} // namespace

void stayOnTopWithOwner(QWidget *window, const QWidget *owner)
{
    if (window == nullptr || owner == nullptr)
        return;
    if (owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
}

void offerAsOwner(QWidget *mainWindow)
{
    if (mainWindow == nullptr || !namesForeignWindows())
        return;
    qputenv(kOwnerWindowVariable, QByteArray::number(static_cast<qulonglong>(mainWindow->winId())));
}

QWindow *starterWindow()
{
    static QWindow *const starter = []() -> QWindow * {
        if (!namesForeignWindows())
            return nullptr;
        bool ok = false;
        const qulonglong id = qEnvironmentVariable(kOwnerWindowVariable).toULongLong(&ok);
        if (!ok || id == 0)
            return nullptr;
        // Lives as long as the program: every window shown later may need it.
        return QWindow::fromWinId(static_cast<WId>(id));
    }();
    return starter;
}

void keepWindowsAbove(QWindow *owner)
{
    if (owner == nullptr || qApp == nullptr)
        return;
    qApp->installEventFilter(new KeepAbove(owner));
}

} // namespace platform

// The screen-image commands: the shown screen taken from the desktop (scheme A) or drawn by the
// screen window itself (scheme B), saved as a Windows bitmap or put on the clipboard.
#include "shell/orvex/main_form.h"

#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "screen_runtime/screen_window/display.h"
#include "shell/orvex/orvex_globals.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QStandardPaths>

namespace orvex {

namespace {

void tell(QWidget *parent, const QString &chinese, const QString &english)
{
    platform::showMessage(parent, QStringLiteral("Orvex"), uiText(chinese, english), platform::MsgIcon::Warning);
}

} // namespace

QImage TMainForm::ScreenImage(ImageScheme scheme) const
{
    TOPDisplay *display = CurrentDisplay();
    if (display == nullptr || !display->isVisible())
        return {};
    if (scheme == ImageScheme::FromWindow)
        return display->grab().toImage();
    QScreen *screen = display->screen() != nullptr ? display->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    // What the desktop shows there, also whatever lies on top of the screen window.
    const QRect area(display->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), display->size());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// An image that cannot be taken (no screen shown, a desktop that refuses grabs) is said so, not
// saved as an empty file.
QImage TMainForm::takeScreenImage(ImageScheme scheme)
{
    if (CurrentDisplay() == nullptr || !CurrentDisplay()->isVisible()) {
        tell(this, QStringLiteral("没有显示中的画面 ！"), QStringLiteral("No screen is shown!"));
        return {};
    }
    QImage image = ScreenImage(scheme);
    if (image.isNull())
        tell(this, QStringLiteral("未能取得画面图像 ！"), QStringLiteral("The screen image could not be taken!"));
    return image;
}

void TMainForm::CopyScreenImage(ImageScheme scheme)
{
    const QImage image = takeScreenImage(scheme);
    if (image.isNull())
        return;
    platform::setClipboardImage(image);
    platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("Picture is copied to clipboard"));
}

void TMainForm::ExportScreenImage(ImageScheme scheme)
{
    const QImage image = takeScreenImage(scheme);
    if (image.isNull())
        return;
    QFileDialog dialog(this, QStringLiteral("Output graphics format for BMP"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Bitmap(*.bmp)"), QStringLiteral("ALL(*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    const int screen = globals().CurrentScreen;
    dialog.selectFile(uiText(QStringLiteral("%1号画面").arg(screen), QStringLiteral("%1# Window").arg(screen)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // A bitmap whatever the name ends with, as the dialog's title promises.
    QImageWriter writer(path, "BMP");
    if (!writer.write(image)) {
        const QString reason = path + QStringLiteral(" (") + writer.errorString() + QLatin1Char(')');
        tell(this, QStringLiteral("画面图像未能保存: ") + reason, QStringLiteral("The screen image could not be saved: ") + reason);
    }
}

} // namespace orvex

// Orvex, the operator-panel runtime: one of up to eight copies on a machine.
#include "platform/close_signals.h"
#include "platform/font_configuration.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window_marks.h"
#include "platform/window_order.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    platform::FontConfigurationLoad fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvex"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The about window's caption is the instance number; the mark is held until the process ends.
    platform::NumberedMark instance = platform::acquireFirstFreeNumber(QStringLiteral("TZemDebugAboutFrm"), 8);
    fonts.wait();
    if (instance.failure) {
        platform::showMessage(nullptr, QStringLiteral("Orvex"),
                              platform::markFailureText(*instance.failure, platform::registryChineseUI()),
                              platform::MsgIcon::Warning);
        return 1;
    }
    if (instance.number == 0) {
        platform::showMessage(nullptr, QStringLiteral("运行计数限制"), QStringLiteral("你已经同时运行了8个程序 ！"),
                              platform::MsgIcon::Warning);
        return 0;
    }

    orvex::createForms(instance.number);
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, QColor(0x00, 0xFF, 0x00));
    QToolTip::setPalette(hints);

    orvex::TMainForm *mainForm = orvex::forms().MainForm;
    // Its own forms and the programs it starts keep their windows above it, full screen or not.
    platform::offerAsOwner(mainForm);
    mainForm->winId();
    platform::keepWindowsAbove(mainForm->windowHandle());
    platform::endOnTerminationSignals(mainForm, [mainForm] { mainForm->endWithoutAsking(); });
    mainForm->show();
    const int result = app.exec();
    orvex::destroyForms();
    return result;
}

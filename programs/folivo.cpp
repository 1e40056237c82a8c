// Folivo: one list print, Excel export or screen print, then it ends.
#include "list_export/excel_out_form.h"
#include "platform/clipboard.h"
#include "platform/close_signals.h"
#include "platform/qt_translations.h"
#include "platform/window_marks.h"
#include "platform/window_order.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    platform::catchTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folivo"));
    // One job at a time: a second start brings the open one forward and leaves the clipboard as
    // it found it.
    const auto mark = platform::WindowMark::acquire(QStringLiteral("TExcelOutFrm"), QStringLiteral("Folivo"));
    if (!mark) {
        if (const auto open = platform::WindowMark::holder(QStringLiteral("TExcelOutFrm"), QStringLiteral("Folivo")))
            platform::askToComeForward(*open);
        return 0;
    }
    // The request is read once and the clipboard cleared, whatever it held. Its bytes go to the
    // parser undecoded, so that text which is not valid UTF-8 is refused, not repaired.
    const QByteArray bytes = platform::clipboardTextBytes();
    platform::setClipboardText(QString());
    auto request = records::parseExportRequest(bytes);
    if (!request)
        return 0;
    // Qt's own print and file dialogs speak the request's caption language.
    platform::useQtTranslations(request->languageLetter() == QChar(u'1') ? platform::QtTextLanguage::English
                                                                         : platform::QtTextLanguage::Chinese);
    // Its windows stay above the full-screen Orvex that started it.
    platform::keepWindowsAbove(platform::starterWindow());
    folivo::TExcelOutFrm window(std::move(*request));
    // A window kept above another is not one whose close ends the program by itself: the
    // dialog's end ends Folivo.
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    platform::closeOnTerminationSignals(&window);
    window.show();
    return app.exec();
}

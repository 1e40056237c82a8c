/*
 * Keeps at most one Qt translator of its own in the application: each call first takes out the one
 * before, then loads and installs the Chinese one if asked.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool useQtTranslations(QtTextLanguage language)
{
    std::unique_ptr<QTranslator> &current = installed();
    // Taken out before it is freed, and even when Chinese is asked for again.
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (language == QtTextLanguage::English)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the message boxes' buttons and the file and print dialogs.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // Kept only once installed; the failing returns above free the new translator and leave none.
    current = std::move(translator);
    return true;
}

} // namespace platform

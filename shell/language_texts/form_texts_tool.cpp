// Writes the texts of all of Orvex's forms as ZemlorChs.ini, or lists the texts that an English
// file lacks, so that the English file can be completed whenever a form changes.
//   orvex_form_texts dump FILE       ZemlorChs.ini from the forms as designed
//   orvex_form_texts missing FILE    the dumped lines FILE has no line for (exit status 1 if any),
//                                    then the lines of FILE that name nothing on any form, then
//                                    those whose Chinese note differs from the form (status 1 too)
#include "shell/language_files/form_texts.h"
#include "shell/orvex/forms.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <optional>

namespace {

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

int usage()
{
    std::fputs("usage: orvex_form_texts dump FILE | missing ENGLISH_FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The forms read and make their settings in a machine root: a throwaway one, never the user's.
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", (root.path() + QStringLiteral("/messages.log")).toUtf8());
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3)
        return usage();

    orvex::createForms(1);
    const language_files::FormList forms = orvex::formObjects();
    int status = 0;
    if (args[1] == QLatin1String("dump")) {
        if (const auto dumped = language_files::DumpFormTexts(args[2], forms, platform::Language::English); !dumped) {
            std::fprintf(stderr, "%s\n", dumped.error().toUtf8().constData());
            status = 1;
        }
    } else if (args[1] == QLatin1String("missing")) {
        const auto text = language_files::readTranslationFileText(args[2], platform::Language::English);
        const auto english = text ? std::optional(language_files::parseTranslationText(*text)) : std::nullopt;
        if (!english) {
            std::fprintf(stderr, "%s\n", text.error().toUtf8().constData());
            status = 1;
        } else {
            const std::vector<language_files::TextLine> dumped = language_files::collectFormTexts(forms);
            const auto missing = language_files::linesMissingFrom(dumped, *english);
            print(QStringLiteral("# %1 texts without an English line (the Chinese text after \"=\"):\n").arg(missing.size()));
            print(language_files::formatTranslationText(missing));
            const auto stale = language_files::linesMissingFrom(*english, dumped);
            print(QStringLiteral("# %1 English lines that name no text of any form:\n").arg(stale.size()));
            print(language_files::formatTranslationText(stale));
            const auto changed = language_files::staleTranslations(dumped, language_files::parseNotedText(*text));
            print(QStringLiteral("# %1 English lines whose Chinese text changed or has no \"%2\" note above it "
                                 "(the form's Chinese text after \"=\"):\n")
                      .arg(changed.size())
                      .arg(language_files::kChineseNote));
            const std::map<QString, QString> now = [&dumped] {
                std::map<QString, QString> map;
                for (const auto &line : dumped)
                    map.emplace(line.path, line.value);
                return map;
            }();
            for (const auto &line : changed)
                print(line.line.path + QLatin1Char('=') + now.at(line.line.path) + QLatin1Char('\n'));
            status = missing.empty() && changed.empty() ? 0 : 1;
        }
    } else {
        status = usage();
    }
    orvex::destroyForms();
    return status;
}

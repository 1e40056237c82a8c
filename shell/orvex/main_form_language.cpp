// The interface language: the language file applied at start and from the Chinese/English items,
// the choice kept in the registry, and Qt's own texts in the same language.
#include "shell/orvex/main_form.h"

#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/qt_translations.h"
#include "platform/registry.h"
#include "shell/language_files/form_texts.h"
#include "shell/language_files/language_file_paths.h"
#include "shell/language_files/later_windows.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/run_options_form.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QLoggingCategory>

namespace orvex {

namespace {

Q_LOGGING_CATEGORY(languageLog, "orvex.language", QtWarningMsg)

const QString kNextStartNotice = QStringLiteral("界面语言在软件重启后生效 ！\n"
                                                "The interface language takes effect when the software is restarted!");

void applyLanguageFile(QWidget *parent, const QString &name)
{
    const QString path = language_files::languageFilePath(name);
    auto lines = language_files::readTranslationFile(path, uiLanguage());
    if (!lines) {
        platform::showMessage(parent, QStringLiteral("Orvex"), lines.error(), platform::MsgIcon::Warning);
        return;
    }
    const language_files::ApplyResult applied = language_files::applyFormTexts(*lines, formObjects());
    // The displays of the screens are made at every screen change, long after this.
    language_files::keepForLaterWindows(std::move(*lines));
    if (!applied.skipped.isEmpty())
        qCInfo(languageLog).noquote() << path << "lines that name nothing here:" << applied.skipped.join(QStringLiteral(", "));
}

} // namespace

void TMainForm::connectLanguageItems()
{
    // The language files reach the menus through these names; by index they would move whenever
    // the window gains a child.
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    if (QObject *languageMenu = Chinese1->parent(); languageMenu != nullptr && languageMenu->objectName().isEmpty())
        languageMenu->setObjectName(QStringLiteral("LanguageMenu"));
    connect(Chinese1, &QAction::triggered, this, [this] {
        Chinese1->setChecked(true);
        English1->setChecked(false);
        Button1Click(Chinese1);
    });
    connect(English1, &QAction::triggered, this, [this] {
        English1->setChecked(true);
        Chinese1->setChecked(false);
        Button1Click(English1);
    });
}

void TMainForm::Button1Click(QObject *Sender)
{
    const Globals &g = globals();
    // Qt's own buttons and dialogs speak the language the messages speak, until the next start.
    if (Sender == nullptr && !platform::useQtTranslations(g.chineseUI ? platform::QtTextLanguage::Chinese
                                                                       : platform::QtTextLanguage::English))
        qCWarning(languageLog) << "Qt's Chinese translation is not installed; its own dialogs stay English";

    // A language file holds the texts that show a state as designed (the login hint, the
    // project-language button, the host of the Connect button): they are set again from the state.
    const bool loggedIn = !LoginOffered();
    const QString hostHint = GoToNew->toolTip();
    // The forms are designed in Chinese: the Chinese file is read only to undo English texts, and
    // a choice made while running takes full effect at the next start.
    if (!g.chineseUI)
        applyLanguageFile(this, language_files::kEnglishFile);
    else if (Sender != nullptr)
        applyLanguageFile(this, language_files::kChineseFile);
    else
        language_files::keepForLaterWindows({});   // a Chinese start keeps the designed texts

    if (loggedIn)
        ShowLoggedIn();
    else
        ShowLoggedOut();
    GoToNew->setToolTip(hostHint);
    ApplyLanguageMenus();

    if (forms().IPaddListFrm != nullptr)
        forms().IPaddListFrm->selectFirstItemsWhenEmpty();

    if (Sender == nullptr)
        return;
    using platform::Hive;
    using platform::RegistryKey;
    const QString zemlorKey = QStringLiteral("Software\\Zemlor");
    auto key = RegistryKey::open(Hive::LocalMachine, zemlorKey, RegistryKey::Create::No);
    if (!key)
        key = RegistryKey::open(Hive::LocalMachine, zemlorKey, RegistryKey::Create::IfMissing);
    // A key made just now gets the choice too, so that it is not lost until the next choice.
    if (!key || !key->writeBool(QStringLiteral("Chinese"), Chinese1->isChecked())) {
        platform::showMessage(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("未知的原因，创建注册信息失败！"),
                                     QStringLiteral("For unknown reasons, failed to create login information!")),
                              platform::MsgIcon::Warning);
        return;
    }
    // The user chose a language the window does not show yet: said in both, as the user reads
    // the one just chosen.
    if (Chinese1->isChecked() != g.chineseUI)
        platform::showMessage(this, QStringLiteral("Orvex"), kNextStartNotice, platform::MsgIcon::Information);
}

void TMainForm::Button2Click()
{
    const auto dumped = language_files::DumpFormTexts(platform::programFolder() + language_files::kChineseFile, formObjects(), uiLanguage());
    if (!dumped)
        platform::showMessage(this, QStringLiteral("Orvex"), dumped.error(), platform::MsgIcon::Warning);
}

} // namespace orvex

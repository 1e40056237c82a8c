// Orvex's own forms and their language files: the English file complete for every text the forms
// have, English forms at start, the Chinese/English items with the registry value they keep, and
// Qt's own texts in the interface language.
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "shell/language_files/form_texts.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/registers/system_registers.h"
#include "shell/orvex/run_options_form.h"
#include "shell/orvex/source_extraction_form.h"
#include "tests/support/message_log.h"
#include "tests/support/project_builder/project_builder.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "screen_runtime/screen_window/window_ch.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QMenu>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace orvex {
namespace {

// One message box as the log records it, on a single line: the break between the two languages is
// a backslash and an n. Tests compare the whole entry, so caption, buttons and answer count as
// well as the text.
const QString kNextStartBox = QStringLiteral(
    "caption=Orvex | text=界面语言在软件重启后生效 ！\\nThe interface language takes effect when the software is "
    "restarted! | buttons=Ok | answer=Ok");

// The file in the source tree, not the copy in the program folder. The completeness tests read it
// directly, and SetUp copies it to where the running forms look.
const QString kEnglishSource = QStringLiteral(ZEMLOR_SOURCE_DIR "/shell/language_texts/ZemlorEng.ini");

// Runs the event loop by hand until the condition holds or 15 seconds have passed. Without it the
// timers and layout work that the tests wait for would not run.
template <typename Ready>
bool waitUntil(Ready ready)
{
    QDeadlineTimer deadline(15000);
    while (!ready() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asks once more after the loop, so a condition that came true during the last round of events
    // still counts although the time is up.
    return ready();
}

// Turns lines into a map by path, so that two states of the forms can be compared regardless of
// order; a later line with the same path replaces an earlier one.
std::map<QString, QString> asMap(const std::vector<language_files::TextLine> &lines)
{
    std::map<QString, QString> map;
    for (const auto &line : lines)
        map[line.path] = line.value;
    return map;
}

// Gives each test a temporary root with its own settings, message log and English file. A test
// either calls createForms alone, to see the designed Chinese texts, or start(), to get forms as
// the running program has them.
class OrvexLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // The variables are set before programFolder() is called for the copy below and before any
        // form is made, so that the files of a test stay under its temporary root.
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (root_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        // The shipped English file, where Orvex looks first.
        ASSERT_TRUE(QFile::copy(kEnglishSource, platform::programFolder() + "ZemlorEng.ini"));
    }
    void TearDown() override
    {
        // The forms go first, while the variables still point at the test's own folder. The
        // globals outlive the forms, so the language is put back by hand for the next test.
        destroyForms();
        globals().chineseUI = false;
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG"})
            qunsetenv(name);
    }

    // Orvex started with the registry value Chinese as given (the key holds Flag, so it is read).
    void start(bool chinese)
    {
        // Writes the choice before the forms are made, because createForms takes the language from
        // the registry. Calling start() again after destroyForms() therefore overrides whatever
        // choice an item stored in between.
        auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, "Software\\Zemlor",
                                               platform::RegistryKey::Create::IfMissing);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->writeInteger("Flag", 1));
        ASSERT_TRUE(key->writeBool("Chinese", chinese));
        createForms(1);
        ASSERT_EQ(globals().chineseUI, chinese);
        // Loads the texts directly, so a test gets worded forms without having to show the main
        // window.
        forms().MainForm->Button1Click(nullptr);
    }
    static std::optional<bool> storedChinese()
    {
        // Opens without creating, since a check that made the key itself would hide that the
        // program had not.
        const auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, "Software\\Zemlor",
                                                     platform::RegistryKey::Create::No);
        // An absent key gives an empty optional. Comparing that with false is not equal, so a test
        // expecting false passes only if false was really stored.
        return key ? key->readBool("Chinese") : std::nullopt;
    }
    // Finds a menu item by its object name, which stays the same in both languages. An unknown
    // name gives null, so a renamed action has to be renamed in these tests too.
    static QAction *item(const char *name) { return forms().MainForm->findChild<QAction *>(name); }
    // Reads the whole log, which keeps growing through the restarts within one test. Counts are
    // therefore totals since SetUp, and last() is the most recent box.
    QStringList boxes() const { return test_support::messageBoxes(root_.path() + "/messages.log"); }

    QTemporaryDir root_;
};

TEST_F(OrvexLanguage, EveryTextOfEveryFormHasAnEnglishLine)
{
    // Only makes the forms, without loading any texts, so what is collected below is the Chinese
    // wording the forms were designed with.
    createForms(1);
    const auto english = language_files::readTranslationFile(kEnglishSource, platform::Language::English);
    ASSERT_TRUE(english.has_value()) << english.error().toStdString();
    const auto missing = language_files::linesMissingFrom(language_files::collectFormTexts(formObjects()), *english);
    QString listed;
    // Gathers all missing lines into one message, so a single run shows the full list to translate
    // instead of the first gap.
    for (const auto &line : missing)
        listed += "  " + line.path + "=" + line.value + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " texts have no English line in shell/language_texts/ZemlorEng.ini; "
                                    "scripts/language_missing.sh lists them all (path=Chinese text) to be translated:\n"
                                 << listed.toStdString();

    // An English line still in Chinese is a text left untranslated.
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // The first check is satisfied by any line with the right path. This one looks at the values
    // and finds lines that were copied over without being translated.
    for (const auto &line : *english)
        EXPECT_FALSE(line.value.contains(han)) << line.path.toStdString() << "=" << line.value.toStdString();
}

TEST_F(OrvexLanguage, EveryEnglishLineKeepsTheChineseTextItTranslatesAndNamesItsControls)
{
    createForms(1);
    // The raw text is needed here, as the Chinese notes above the lines are part of the
    // comparison; the same text is parsed again further down for the paths alone.
    const auto text = language_files::readTranslationFileText(kEnglishSource, platform::Language::English);
    ASSERT_TRUE(text.has_value()) << text.error().toStdString();
    // A line is stale when the Chinese in its note differs from what the form says now. Changing a
    // form's wording thus fails the test until the English has been looked at again and the note
    // updated.
    const auto stale = language_files::staleTranslations(language_files::collectFormTexts(formObjects()),
                                                         language_files::parseNotedText(*text));
    QString listed;
    for (const auto &line : stale)
        listed += "  " + line.line.path + " (" + line.chinese.value_or("no note") + ")\n";
    EXPECT_TRUE(stale.empty()) << stale.size()
                               << " English lines translate a Chinese text the form no longer has; look at each "
                                  "English text again, then set its \";zh:\" note above it to the form's text "
                                  "(scripts/language_missing.sh shows them):\n"
                               << listed.toStdString();

    // A child found by its place among its siblings is another one as soon as a form changes.
    for (const auto &line : language_files::parseTranslationText(*text)) {
        // A path is taken apart at the dots and its parts tested one by one: in
        // MainForm.TPanel(3).Caption it is the middle part that names a child by place.
        for (const QString &part : line.path.split('.'))
            EXPECT_FALSE(language_files::childByIndex(part).has_value()) << line.path.toStdString();
    }
    // The same rule for the forms themselves: a control that shows a text needs a unique name
    // among its siblings, even before an English line exists for it.
    for (const auto &line : language_files::collectFormTexts(formObjects())) {
        for (const QString &part : line.path.split('.'))
            EXPECT_FALSE(language_files::childByIndex(part).has_value()) << "a text of an unnamed control: " << line.path.toStdString();
    }
}

TEST_F(OrvexLanguage, EnglishFormsAtStart)
{
    start(false);
    forms().MainForm->show();   // the start hook as well: the texts come again and stay English
    const OrvexForms &f = forms();
    EXPECT_EQ(f.IPaddListFrm->windowTitle(), "Run Options");
    EXPECT_EQ(f.IPaddListFrm->AddButton->text(), "Add");
    EXPECT_EQ(f.IPaddListFrm->LinkMode->itemText(1), "Remote");
    EXPECT_EQ(f.ExDS6Frm->windowTitle(), "Source File Extraction");
    EXPECT_EQ(f.ExDS6Frm->BitBtn1->text(), "Start");
    // The two items are checked as a pair, since the mark has to move with the language and not
    // merely appear on one of them.
    EXPECT_EQ(item("Chinese1")->isChecked(), false);
    EXPECT_EQ(item("English1")->isChecked(), true);
    EXPECT_EQ(item("N3")->text(), "&Connect");
    // A window's title is words, not the name the code knows it by.
    for (QObject *window : formObjects()) {
        // Placeholder windows are exempt; for the others, a title equal to the object name means
        // that nobody has worded it yet.
        if (qobject_cast<PlaceholderForm *>(window) == nullptr) {
            EXPECT_NE(qobject_cast<QWidget *>(window)->windowTitle(), window->objectName());
        }
    }
    // No text of any form stays Chinese.
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // Sweeps all collected texts, because the checks above name only a few controls.
    for (const auto &line : language_files::collectFormTexts(formObjects()))
        EXPECT_FALSE(line.value.contains(han)) << line.path.toStdString() << "=" << line.value.toStdString();
}

TEST_F(OrvexLanguage, TheEnglishStandardBarShowsEveryCommandAt1280Pixels)
{
    // Without full-screen display the start timer does not press Connect.
    QDir().mkpath(platform::programFolder());
    // Written before start(), so the setting is in place when the forms are made.
    QFile ini(platform::programFolder() + "Orvex.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Configure]\nFullShow=0\n");
    // Closing flushes the text to disk; until then the program could find the file empty.
    ini.close();
    start(false);
    TMainForm &form = *forms().MainForm;
    form.show();
    auto *bar = form.findChild<QToolBar *>("ToolBar0");
    ASSERT_NE(bar, nullptr);
    // The bar only appears once the start timer has run, and a hidden bar would say nothing about
    // which commands fit.
    ASSERT_TRUE(waitUntil([bar] { return bar->isVisible(); })) << "the start timer shows the command surface";
    // Leaves any maximized or full-screen state first, as the size asked for next is meant for a
    // normal window.
    form.showNormal();
    form.resize(1280, 800);
    ASSERT_TRUE(waitUntil([&form] { return form.width() == 1280; }));
    // One more round of events after the width is reached, so that the tool bar is laid out for
    // the new size before its button is looked at.
    QCoreApplication::processEvents();
    // The object name Qt gives to the button that opens the commands a tool bar has no room for. A
    // hidden button means they all fit; a missing one is accepted too.
    auto *more = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
    EXPECT_TRUE(more == nullptr || !more->isVisible()) << "bar " << bar->width() << " pixels of " << bar->sizeHint().width();
}

TEST_F(OrvexLanguage, EnglishKeyPadCaptionsFitTheirKeys)
{
    start(false);
    QObject *keyPad = nullptr;
    // Searches by object name, as the key pad is needed here only as a plain object whose buttons
    // can be listed.
    for (QObject *window : formObjects()) {
        if (window->objectName() == "SimulateKerFrm")
            keyPad = window;
    }
    ASSERT_NE(keyPad, nullptr);
    const QList<QPushButton *> keys = keyPad->findChildren<QPushButton *>();
    // With no buttons the loop below would check nothing and the test would pass.
    ASSERT_FALSE(keys.isEmpty());
    for (const QPushButton *key : keys) {
        QStyleOptionButton option;
        option.initFrom(key);
        // The style tells how much room is left inside the button's frame, which is less than the
        // button's width. Comparing with the full width would let captions run into the border.
        const QRect room = key->style()->subElementRect(QStyle::SE_PushButtonContents, &option, key);
        EXPECT_LE(key->fontMetrics().horizontalAdvance(key->text()), room.width())
            << key->objectName().toStdString() << " \"" << key->text().toStdString() << "\" in " << room.width() << " pixels";
    }
}

// SetUp puts only the English file into the program folder, so a Chinese start has no file of its
// own here and shows the wording of the forms as designed.
TEST_F(OrvexLanguage, ChineseStartLeavesTheDesignedTexts)
{
    start(true);
    EXPECT_EQ(forms().IPaddListFrm->windowTitle(), "系统运行选项");
    EXPECT_EQ(forms().ExDS6Frm->windowTitle(), "源文件提取");
}

TEST_F(OrvexLanguage, ItemsStoreTheChoiceAndTheFormsWaitForTheNextStart)
{
    start(true);
    // Taken before anything is clicked; it is the reference for the claim that a choice leaves the
    // running forms alone.
    const auto designed = asMap(language_files::collectFormTexts(formObjects()));
    // Button2Click's dump of the running forms is the Chinese file read back.
    forms().MainForm->Button2Click();
    ASSERT_TRUE(QFile::exists(platform::programFolder() + "ZemlorChs.ini"));

    // Triggering the action is what a click on the menu item does, so the stored value, the marks
    // and the box all come from the program's own handler.
    item("English1")->trigger();
    EXPECT_TRUE(item("English1")->isChecked());
    EXPECT_FALSE(item("Chinese1")->isChecked());
    EXPECT_EQ(storedChinese(), false);
    // All texts are compared, not a sample: a form that switched early would leave the program
    // half in one language.
    EXPECT_EQ(asMap(language_files::collectFormTexts(formObjects())), designed) << "Chinese until the next start";
    EXPECT_TRUE(globals().chineseUI) << "messages keep their language too";
    EXPECT_EQ(boxes(), QStringList{kNextStartBox}) << "the user reads, in both languages, when the choice applies";

    item("Chinese1")->trigger();
    EXPECT_TRUE(item("Chinese1")->isChecked());
    EXPECT_FALSE(item("English1")->isChecked());
    EXPECT_EQ(storedChinese(), true);
    // The log still holds the box from the English choice, so a size of 1 means that choosing
    // Chinese added none.
    EXPECT_EQ(boxes().size(), 1) << "back to the language shown: nothing to wait for";

    // The next start, in English; choosing Chinese there keeps the English texts until the start after.
    destroyForms();
    // Stores false again, replacing the true just written by the item, so that this start is an
    // English one.
    start(false);
    const auto english = asMap(language_files::collectFormTexts(formObjects()));
    // Makes sure the English texts really came in. Without this, the later check that they stay
    // would also pass if nothing had been loaded.
    EXPECT_NE(english, designed);
    item("Chinese1")->trigger();
    EXPECT_EQ(storedChinese(), true);
    EXPECT_EQ(asMap(language_files::collectFormTexts(formObjects())), english);
    // Two entries in total: one from the Chinese run and one from this run. The log lies in the
    // test's folder and is not emptied when the forms are destroyed.
    EXPECT_EQ(boxes(), (QStringList{kNextStartBox, kNextStartBox})) << boxes().join(" / ").toStdString();
}

// One run language, one choice and the wording expected afterwards. The expected texts follow the
// run language and not the choice, because a choice applies from the next start.
struct StateTextCase {
    const char *name;
    bool chinese;          // the running interface language
    const char *choice;    // the item chosen while logged in
    // The expected tool tip of SpeedButton5, and below it the text of the menu item N31; both are
    // in their logged-in wording.
    const char *logoutHint;
    const char *logoutItem;
    // The expected text of LangBut while the project's language word holds 2. The word counts from
    // 0, so 2 is the third language.
    const char *thirdLanguage;
};

TEST_F(OrvexLanguage, TextsThatShowAStateKeepItThroughALanguageChoice)
{
    const StateTextCase cases[] = {
        {"Chinese run, English chosen: the Chinese file is read again", true, "English1", "管理员注销", "管理员注销(&L)", "语言三"},
        {"Chinese run, Chinese chosen", true, "Chinese1", "管理员注销", "管理员注销(&L)", "语言三"},
        {"English run, Chinese chosen: the English file is read again", false, "Chinese1", "Admin cancellation",
         "Admin cancellation(&L)", "Language 3"},
    };
    for (const StateTextCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test and thus one fixture, so the forms of the case before have to
        // go before the next start.
        destroyForms();
        start(c.chinese);
        TMainForm &form = *forms().MainForm;
        // The Chinese file as Button2Click writes it from forms nobody has logged in to.
        form.Button2Click();
        // Puts the program into the logged-in state by hand: the globals are set first, then
        // ShowLoggedIn words the controls to match. Level 0 is a logged-in level here, while 255
        // is what logging out leaves behind.
        globals().passwordManagementOn = true;
        globals().currentAccessLevel = 0;
        form.ShowLoggedIn();
        auto *connect = form.findChild<QPushButton *>("GoToNew");
        ASSERT_NE(connect, nullptr);
        // Stands for a tip set at run time. The language file has a line for this hint as well, so
        // reading a file again could overwrite it.
        connect->setToolTip("10.1.1.5");
        // The word is written first and ApplyLanguageMenus then brings the menus in line with it:
        // the caption becomes that of language 3 and N35 is checked.
        wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 2);
        form.ApplyLanguageMenus();

        // Up to here the state was set up; this is the step under test. The checks after it look
        // for wording that fell back to the logged-out texts held in the language file.
        item(c.choice)->trigger();
        EXPECT_FALSE(form.LoginOffered()) << "still logged in";
        EXPECT_EQ(form.findChild<QAction *>("SpeedButton5")->toolTip(), c.logoutHint);
        EXPECT_EQ(item("N31")->text(), c.logoutItem);
        EXPECT_EQ(item("LangBut")->text(), c.thirdLanguage);
        EXPECT_TRUE(item("N35")->isChecked());
        EXPECT_EQ(connect->toolTip(), "10.1.1.5") << "the host of the last load";

        // The button works as a toggle. Checking that it logs out proves that the state behind the
        // wording survived, and not just the wording.
        form.LoginClick();
        EXPECT_EQ(globals().currentAccessLevel, 255) << "the next press logs out";
        EXPECT_TRUE(form.LoginOffered());
        // The word image is not part of the forms and keeps its value when they are destroyed, so
        // the word is set back for the next case and the tests that follow.
        wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 0);
    }
}

TEST_F(OrvexLanguage, AChoiceWithoutTheKeyCreatesItOrSaysItCannot)
{
    start(true);
    // start() has just made the key, so its file is deleted to get a running program without one.
    QFile::remove(platform::registryKeyFile(platform::Hive::LocalMachine, "Software\\Zemlor"));
    item("English1")->trigger();
    EXPECT_EQ(storedChinese(), false) << "the key made now holds the choice";

    // A registry that cannot take the key: the warning, in the language of the messages.
    QFile::remove(platform::registryKeyFile(platform::Hive::LocalMachine, "Software\\Zemlor"));
    // The path is worked out while the folder still exists; the folder is removed next and a file
    // takes its name.
    const QString folder = QFileInfo(platform::registryKeyFile(platform::Hive::LocalMachine, "Software\\Zemlor")).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file where the folder should be keeps the key's file from being created. Unlike
    // taking away write permission, this also holds when the tests run as root.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    item("Chinese1")->trigger();
    ASSERT_FALSE(boxes().isEmpty());
    // The last box is the one that counts, as the English choice earlier in this test put its own
    // entry into the log. The text is Chinese because the run began in Chinese, even though
    // English was chosen since.
    EXPECT_EQ(boxes().last().toStdString(),
              "caption=Orvex | text=未知的原因，创建注册信息失败！ | buttons=Ok | answer=Ok");
}

TEST_F(OrvexLanguage, QtsOwnTextsFollowTheInterfaceLanguage)
{
    // Asks for a text that belongs to Qt and not to the forms, so the language files have no part
    // in the answer.
    start(true);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消")
        << "Qt's Chinese translation (Debian qt6-translations-l10n) is installed by scripts/deps.sh";
    destroyForms();
    // A second start in the same process. translate() returns its source text when no translation
    // is found, so getting Cancel back shows that the Chinese one from the first start is no
    // longer in use.
    start(false);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST_F(OrvexLanguage, AnUnreadableEnglishFileIsReportedAndChangesNothing)
{
    // The program folder's copy wins over the shipped one; a folder in its place cannot be read.
    ASSERT_TRUE(QFile::remove(platform::programFolder() + "ZemlorEng.ini"));
    // The copy made by SetUp had to be removed first, since a folder cannot be created under the
    // name of an existing file.
    ASSERT_TRUE(QDir().mkpath(platform::programFolder() + "ZemlorEng.ini"));
    start(false);
    ASSERT_FALSE(boxes().isEmpty());
    // The message itself is in English although the English file could not be read, so its wording
    // does not depend on that file. Only the beginning and the file name are compared, as the
    // folder differs from run to run.
    EXPECT_TRUE(boxes().last().startsWith("caption=Orvex | text=Cannot open file")) << boxes().last().toStdString();
    EXPECT_TRUE(boxes().last().contains("ZemlorEng.ini"));
    // With nothing loaded the forms keep their designed Chinese, although the program runs in
    // English.
    EXPECT_EQ(forms().IPaddListFrm->windowTitle(), "系统运行选项");
}

// Every text a window shows that is still Chinese: its language-file texts, the column and row
// headers of its lists and tables, and its menus' items, the menus and windows made after start
// included.
QStringList chineseTextsOf(QObject *window)
{
    // Matches a single Chinese character anywhere in a text, so a caption that is only partly
    // translated is found too.
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList found;
    for (const auto &line : language_files::collectFormTexts({window}))
        if (line.value.contains(han))
            found << line.path + "=" + line.value;
    for (const QHeaderView *header : window->findChildren<QHeaderView *>()) {
        const QAbstractItemModel *model = header->model();
        // A header whose view has no model yet has no texts to look at.
        if (model == nullptr)
            continue;
        for (int section = 0; section < header->count(); ++section) {
            // Asks the model for the text, so hidden columns and windows that have not been shown
            // are checked as well.
            const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
            if (text.contains(han))
                found << header->parent()->objectName() + " header " + QString::number(section) + "=" + text;
        }
    }
    // Walks the menus directly, to reach items made after start as well. An action without a tip
    // of its own answers with one derived from its caption, so the second condition matters for
    // actions with a separate hint.
    for (const QMenu *menu : window->findChildren<QMenu *>())
        for (const QAction *action : menu->actions())
            if (action->text().contains(han) || action->toolTip().contains(han))
                found << menu->objectName() + "." + action->objectName() + "=" + action->text();
    return found;
}

namespace pb = project_builder;

// A screen, and a pop-up screen made after start.
void loadTwoScreens()
{
    pb::Project project;
    // Two screens are the least that works: one for the main window and one with the pop-up flag,
    // because the two kinds of display end up in different windows.
    project.screens = {
        pb::Screen{.number = 1, .elements = {pb::RegisterElement{.address = 10}}},
        pb::Screen{.number = 2, .title = "Two", .popUpFlag = 1,
                   .popUp = {.positionMode = 0, .width = 150, .height = 80, .titleStyle = 2},
                   .elements = {pb::RegisterElement{.address = 11}}},
    };
    LoadedProject &loaded = loadedProject();
    // The image goes in first, since the header is parsed from it, and the loaded flag is set
    // last, when both are there.
    loaded.setImage(pb::LoadedImage(project));
    loaded.header = project::parseProjectHeader(loaded.image()).value();
    loaded.loaded = true;
}

void showScreen(int screen)
{
    Globals &g = globals();
    // The previous screen has to be saved before the current one is overwritten. After
    // showScreen(1), a call with 2 leaves 1 as previous and 2 as current, and PageRefresh then
    // works from these values.
    currentLoad().PreviousScreen = g.CurrentScreen;
    g.CurrentScreen = screen;
    forms().MainForm->PageRefresh();
}

TEST_F(OrvexLanguage, EnglishReachesEveryTextHintAndHeaderAndTheWindowsMadeAfterStart)
{
    start(false);
    // The project is loaded only after start(), so its displays are made when the texts of the
    // forms have already been set. They have to get their English in another way than the forms
    // did.
    loadTwoScreens();
    showScreen(1);
    // A QPointer turns null when its object is deleted, so switching to the second screen cannot
    // leave a dangling pointer here.
    const QPointer<TOPDisplay> screen = forms().MainForm->CurrentDisplay();
    ASSERT_FALSE(screen.isNull());
    showScreen(2);
    // Delivers the events that were posted while the screen changed, before the pop-up is looked
    // for.
    QCoreApplication::sendPostedEvents();
    const QPointer<TOPDisplay> popUp = runtimeGlobals().PopupDisplay.data();
    ASSERT_FALSE(popUp.isNull());
    // The sweep below goes through the forms and their children. This makes sure that both
    // displays lie inside one of those windows, as they would otherwise go unchecked.
    ASSERT_TRUE(forms().MainForm->isAncestorOf(screen) && forms().WindowCh->isAncestorOf(popUp));

    // The findings are joined and compared with an empty text, so a failure prints all of them for
    // that window at once.
    for (QObject *window : formObjects())
        EXPECT_EQ(chineseTextsOf(window).join("\n").toStdString(), "") << window->objectName().toStdString();
    for (TOPDisplay *display : {screen.data(), popUp.data()}) {
        // Finding no Chinese would also be true of an empty caption, so two menu items of both
        // displays are compared with their exact wording.
        EXPECT_EQ(display->PopupMenu1->findChild<QAction *>("W2")->text().toStdString(), "&Database Management...");
        EXPECT_EQ(display->PopupMenu2->findChild<QAction *>("L1")->text().toStdString(), "&Load File");
    }
    // The header of this list is filled when the form is made or worded, and not on first show,
    // which is why it can be read from a window that has stayed hidden.
    const auto *events = forms().OccurrenceFrm->findChild<QTreeWidget *>("Occurrence_ListView");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->headerItem()->text(0).toStdString(), "Event Time") << "before the window was ever shown";
    EXPECT_EQ(events->headerItem()->text(1).toStdString(), "Event Expression");

    // The next start in Chinese words its later windows as designed, not in the English kept
    // from before.
    destroyForms();
    start(true);
    // Loads the project again and shows a screen, so that a display is made under the Chinese
    // start; its menu is where English left over from the first run would show.
    loadTwoScreens();
    showScreen(1);
    ASSERT_NE(forms().MainForm->CurrentDisplay(), nullptr);
    EXPECT_EQ(forms().MainForm->CurrentDisplay()->PopupMenu1->findChild<QAction *>("W2")->text().toStdString(),
              "数据库管理...(&D)");
    const auto *chineseEvents = forms().OccurrenceFrm->findChild<QTreeWidget *>("Occurrence_ListView");
    EXPECT_EQ(chineseEvents->headerItem()->text(0).toStdString(), "事 件 时 间");
}

} // namespace
} // namespace orvex

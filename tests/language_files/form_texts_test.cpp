// DumpFormTexts and LoadFormTexts over small forms: the paths they write, the texts they set back,
// and the lines they skip without stopping.
#include "shell/language_files/form_texts.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

// A panel as the designer names its class: the path of an unnamed one says "TPanel".
class TPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

namespace language_files {
namespace {

// Keys the collected lines by path so a test can look one up whatever the order. If two lines
// share a path the later value replaces the earlier one, so a comparison of two such maps sees
// neither order nor repeats.
std::map<QString, QString> asMap(const std::vector<TextLine> &lines)
{
    std::map<QString, QString> map;
    for (const TextLine &line : lines)
        map[line.path] = line.value;
    return map;
}

// Form1 with a memo; MainForm whose fourth child is an unnamed panel, with a menu, a tool bar,
// boxes and tabs; and a dialog that MainForm owns, which is a form of its own.
struct Forms {
    // The order in which children are made is part of the fixture: an unnamed child is addressed
    // by its place among its siblings, so a new child of main put in before the panel would change
    // the path TPanel(3) that the tests spell out.
    Forms()
    {
        form1.setObjectName("Form1");
        memo = new QPlainTextEdit(&form1);
        memo->setObjectName("Memo1");
        memo->setPlainText("A\nB");

        main.setObjectName("MainForm");
        main.setWindowTitle("主窗口");
        // Three named plain objects take places 0, 1 and 2, so the panel made next sits at 3. They
        // are not widgets, which shows that the place counts all child objects and not just the
        // visible ones.
        for (int i = 0; i < 3; ++i)
            (new QObject(&main))->setObjectName(QString("Plain%1").arg(i));
        panel = new TPanel("面板", &main);   // the fourth child, without a name
        button = new QPushButton("连接", &main);
        button->setObjectName("GoToNew");
        button->setToolTip("连接到服务器");
        host = new QLineEdit(&main);
        host->setObjectName("Host");
        // The edit gets two different texts on purpose: the placeholder belongs to the interface
        // and is dumped as Host.Text, while the typed address has to stay out of the file and
        // survive a load.
        host->setPlaceholderText("主机名");
        host->setText("192.168.1.5");
        ports = new QComboBox(&main);
        ports->setObjectName("LinkMode");
        ports->addItems({"本地", "远程"});
        tabs = new QTabWidget(&main);
        tabs->setObjectName("PageControl1");
        tabs->addTab(new QWidget, "新增用户");
        tabs->addTab(new QWidget, "删除用户");
        menuBar = new QMenuBar(&main);
        menuBar->setObjectName("MainMenu1");
        menu = menuBar->addMenu("系统(&S)");
        menu->setObjectName("F1");
        // No tool tip is set here. Qt then answers toolTip() with a text derived from the caption,
        // so the dump has to tell this implied tip from a set one, such as the tip of N4 below.
        exit = menu->addAction("退出(&X)");
        exit->setObjectName("N3");
        tip = menu->addAction("帮助");
        tip->setObjectName("N4");
        tip->setToolTip("打开帮助");
        bar = new QToolBar("工具", &main);
        bar->setObjectName("ToolBar0");
        shared = new QAction("共享");   // owned by no form: reached through the tool bar's items
        bar->addAction(shared);

        // Being a child of main, the dialog would also turn up in a walk of main's children;
        // list() names it as a form besides, so the walk has to leave it out for its texts to
        // appear once.
        dialog = new QDialog(&main);
        dialog->setObjectName("IPaddListFrm");
        dialog->setWindowTitle("系统运行选项");
    }
    // The shared action has no parent, so nothing else deletes it. This body runs before the
    // members are destroyed, so the action leaves the tool bar while the bar still exists.
    ~Forms() { delete shared; }

    // The dialog is listed by pointer, the other two by address: they are members here, whereas
    // the dialog belongs to main and goes away with it.
    FormList list() { return {&form1, &main, dialog}; }

    // These two members own the widgets the pointers below refer to, through Qt's parent links.
    // Only shared has to be deleted by hand.
    QDialog form1;
    QWidget main;
    QPlainTextEdit *memo;
    TPanel *panel;
    QPushButton *button;
    QLineEdit *host;
    QComboBox *ports;
    QTabWidget *tabs;
    QMenuBar *menuBar;
    QMenu *menu;
    QAction *exit;
    QAction *tip;
    QToolBar *bar;
    QAction *shared;
    QDialog *dialog;
};

TEST(DumpFormTexts, PathsAndValues)
{
    Forms forms;
    const auto texts = asMap(collectFormTexts(forms.list()));
    // The doubled backslashes stand for a backslash and an n as two characters, not for a line
    // break. The last entry of a list is closed by the mark too: a memo with A and B gives A\nB\n,
    // with two marks for two lines.
    const std::pair<const char *, const char *> expected[] = {
        {"Form1.Memo1.Lines.Text", "A\\nB\\n"},
        {"MainForm.Caption", "主窗口"},
        {"MainForm.TPanel(3).Caption", "面板"},
        {"MainForm.GoToNew.Caption", "连接"},
        {"MainForm.GoToNew.Hint", "连接到服务器"},
        {"MainForm.Host.Text", "主机名"},
        {"MainForm.LinkMode.Items.Text", "本地\\n远程\\n"},
        {"MainForm.PageControl1.Pages.Text", "新增用户\\n删除用户\\n"},
        {"MainForm.MainMenu1.F1.Caption", "系统(&S)"},
        {"MainForm.MainMenu1.F1.N3.Caption", "退出(&X)"},
        {"MainForm.MainMenu1.F1.N4.Hint", "打开帮助"},
        {"MainForm.ToolBar0.Items[0].Caption", "共享"},
        {"IPaddListFrm.Caption", "系统运行选项"},
    };
    for (const auto &[path, value] : expected) {
        // Stops the test on a missing path, since at() on the next line would throw for a key the
        // map lacks.
        ASSERT_TRUE(texts.contains(path)) << path;
        EXPECT_EQ(texts.at(path), value) << path;
    }
    struct Absent {
        const char *name;
        const char *path;
    };
    const Absent absent[] = {
        {"an action's implied tip is its caption, not a hint", "MainForm.MainMenu1.F1.N3.Hint"},
        {"what the operator typed is not an interface text", "MainForm.Host.Caption"},
        {"a form owned by another is written once, under its own name", "MainForm.IPaddListFrm.Caption"},
    };
    for (const Absent &a : absent)
        EXPECT_FALSE(texts.contains(a.path)) << a.name;
    // The table above checks single paths; this pass goes over all collected lines, so a text from
    // anywhere below the dialog, or the typed address under an unexpected property, is caught as
    // well.
    for (const auto &[path, value] : texts) {
        EXPECT_FALSE(path.startsWith("MainForm.IPaddListFrm")) << path.toStdString();
        EXPECT_FALSE(value.contains("192.168.1.5")) << path.toStdString() << " holds the operator's typed host";
    }
}

// A name shared by siblings cannot tell them apart, so both fall back to class and place. The
// labels are the form's only children, hence 0 and 1.
TEST(DumpFormTexts, SiblingsSharingANameAreWrittenByIndex)
{
    QDialog form;
    form.setObjectName("Form1");
    auto *first = new QLabel("一", &form);
    first->setObjectName("Same");
    auto *second = new QLabel("二", &form);
    second->setObjectName("Same");
    const auto texts = asMap(collectFormTexts({&form}));
    EXPECT_EQ(texts.at("Form1.QLabel(0).Caption"), "一");
    EXPECT_EQ(texts.at("Form1.QLabel(1).Caption"), "二");

    first->setText("x");
    second->setText("y");
    // Collects the changed texts and applies them to the same form. If both paths led to the first
    // label, it would end with y instead of x. The count of 2 also shows that the form's empty
    // title adds no applied line.
    const ApplyResult result = applyFormTexts(collectFormTexts({&form}), {&form});
    EXPECT_EQ(result.applied, 2);
    EXPECT_EQ(first->text(), "x");
    EXPECT_EQ(second->text(), "y");
}

TEST(LanguageFiles, TextsKeptOutAreNeitherWrittenNorReplaced)
{
    QDialog form;
    form.setObjectName("ZemDebugAboutFrm");
    form.setWindowTitle("3");   // the instance number other copies look for
    auto *contact = new QLabel("support@example.org", &form);
    contact->setObjectName("Label3");
    auto *title = new QLabel("关于", &form);
    title->setObjectName("Label1");
    // Keeping a form out covers its own caption but not its children: Label1 below it is still
    // written and replaced. Label3 therefore needs a call of its own.
    keepOutOfLanguageFiles(&form);
    keepOutOfLanguageFiles(contact);
    const auto texts = asMap(collectFormTexts({&form}));
    // Compares the whole map, so an extra line for the title or the contact label fails the test
    // just as a missing one does.
    EXPECT_EQ(texts, (std::map<QString, QString>{{"ZemDebugAboutFrm.Label1.Caption", "关于"}}));

    const ApplyResult result = applyFormTexts(
        {{"ZemDebugAboutFrm.Caption", "1"}, {"ZemDebugAboutFrm.Label3.Caption", "x"}, {"ZemDebugAboutFrm.Label1.Caption", "About"}},
        {&form});
    // A load reports the kept-out paths as skipped, in the order of the input, and still goes on
    // to the third line, which sets the title label.
    EXPECT_EQ(result.skipped, (QStringList{"ZemDebugAboutFrm.Caption", "ZemDebugAboutFrm.Label3.Caption"}));
    EXPECT_EQ(form.windowTitle(), "3");
    EXPECT_EQ(contact->text(), "support@example.org");
    EXPECT_EQ(title->text(), "About");
}

TEST(LoadFormTexts, MemoLinesWrittenAndReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("ZemlorChs.ini");
    {
        // These forms are gone at the end of the block, so the file alone carries the texts over
        // to the second set.
        Forms forms;
        ASSERT_TRUE(DumpFormTexts(file, forms.list(), platform::Language::English).has_value());
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The split is at real line breaks, while the memo's own breaks are written as backslash and
    // n, so the entry stays one line. The list's contains() compares whole elements: anything
    // before or after the entry on that line would fail.
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).split('\n').contains("Form1.Memo1.Lines.Text=A\\nB\\n"));

    Forms fresh;
    // The constructor fills the memo with the same two lines, so it is emptied first; otherwise
    // the check at the end would pass without anything being loaded.
    fresh.memo->clear();
    const auto loaded = LoadFormTexts(file, fresh.list(), platform::Language::English);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->skipped.isEmpty()) << loaded->skipped.join(", ").toStdString();
    EXPECT_EQ(fresh.memo->toPlainText(), "A\nB") << "lines 0 and 1 read back";
}

TEST(LoadFormTexts, EnglishFileThenChineseFileAgain)
{
    Forms forms;
    // Taken before the English texts go in, because it is both the input and the expected result
    // of the way back at the end.
    const std::vector<TextLine> chinese = collectFormTexts(forms.list());
    // LinkMode gets three entries for a box of two. Local and Remote replace items 0 and 1, Third
    // is dropped, and the line still counts as applied.
    const std::vector<TextLine> english = {
        {"MainForm.Caption", "Main window"},
        {"MainForm.TPanel(3).Caption", "Panel"},
        {"MainForm.GoToNew.Caption", "Connect"},
        {"MainForm.GoToNew.Hint", "Connect to the server"},
        {"MainForm.Host.Text", "Host name"},
        {"MainForm.LinkMode.Items.Text", "Local\\nRemote\\nThird\\n"},
        {"MainForm.PageControl1.Pages.Text", "Add user\\nDelete user\\n"},
        {"MainForm.MainMenu1.F1.Caption", "System(&S)"},
        {"MainForm.MainMenu1.F1.N3.Caption", "Exit(&X)"},
        {"MainForm.MainMenu1.F1.N4.Hint", "Open the help"},
        {"MainForm.ToolBar0.Items[0].Caption", "Shared"},
        {"IPaddListFrm.Caption", "Run Options"},
    };
    const ApplyResult result = applyFormTexts(english, forms.list());
    EXPECT_EQ(result.applied, static_cast<int>(english.size()));
    EXPECT_EQ(forms.main.windowTitle(), "Main window");
    EXPECT_EQ(forms.panel->text(), "Panel");
    EXPECT_EQ(forms.button->text(), "Connect");
    EXPECT_EQ(forms.button->toolTip(), "Connect to the server");
    EXPECT_EQ(forms.host->placeholderText(), "Host name");
    EXPECT_EQ(forms.host->text(), "192.168.1.5") << "the typed host stays";
    ASSERT_EQ(forms.ports->count(), 2) << "a box keeps its count: the program picks entries by index";
    EXPECT_EQ(forms.ports->itemText(1), "Remote");
    EXPECT_EQ(forms.tabs->tabText(0), "Add user");
    EXPECT_EQ(forms.menu->title(), "System(&S)");
    EXPECT_EQ(forms.exit->text(), "Exit(&X)");
    EXPECT_EQ(forms.tip->toolTip(), "Open the help");
    EXPECT_EQ(forms.shared->text(), "Shared");
    EXPECT_EQ(forms.dialog->windowTitle(), "Run Options");

    // The Chinese dump puts every text back.
    EXPECT_EQ(applyFormTexts(chinese, forms.list()).skipped, QStringList{});
    // Collecting again and comparing whole maps also covers the texts that have no English line
    // here, such as the memo, which neither load may disturb.
    EXPECT_EQ(asMap(collectFormTexts(forms.list())), asMap(chinese));
}

TEST(LoadFormTexts, PathsThatCannotBeFollowedAreSkipped)
{
    struct Case {
        const char *name;
        const char *path;
    };
    // Near misses are included: TPanel derives from QLabel, yet QLabel(3) must not match it,
    // because the class name has to be the object's own. The menu F1 has two actions, so Items[9]
    // lies past its end.
    const Case cases[] = {
        {"unknown form", "NoSuchForm.GoToNew.Caption"},
        {"unknown child, then no such property", "MainForm.NoSuchButton.Caption"},
        {"index past the children", "MainForm.TPanel(99).Caption"},
        {"another class at that index", "MainForm.QLabel(3).Caption"},
        {"collection item past the end", "MainForm.MainMenu1.F1.Items[9].Caption"},
        {"collection on an object without one", "MainForm.GoToNew.Items[0].Caption"},
        {"list property the object lacks", "MainForm.GoToNew.Lines.Text"},
        {"text property the object lacks", "MainForm.TPanel(3).Text"},
        {"object property that is not a list", "MainForm.GoToNew.Font.Name"},
        {"no property at all", "MainForm.GoToNew"},
        {"unknown property", "MainForm.GoToNew.Colour"},
    };
    for (const Case &c : cases) {
        // New forms for each row, so a caption set by the row before cannot make this one pass.
        Forms forms;
        // The bad line comes first: an applied count of 1 then proves that the load went on after
        // skipping it.
        const ApplyResult result =
            applyFormTexts({{c.path, "X"}, {"MainForm.GoToNew.Caption", "Connect"}}, forms.list());
        EXPECT_EQ(result.skipped, QStringList{c.path}) << c.name;
        EXPECT_EQ(result.applied, 1) << c.name << ": the next line still applies";
        EXPECT_EQ(forms.button->text(), "Connect") << c.name;
        // Several rows aim close to the panel and the menu. Their unchanged texts show that a path
        // that fails is not applied to the nearest object instead.
        EXPECT_EQ(forms.panel->text(), "面板") << c.name;
        EXPECT_EQ(forms.menu->title(), "系统(&S)") << c.name;
    }
}

TEST(LoadFormTexts, AMissingFileIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Forms forms;
    // The temporary folder is new and nothing has been written to it, so the file cannot exist.
    // The error has to name it, and the forms keep their designed texts.
    const auto loaded = LoadFormTexts(dir.filePath("ZemlorEng.ini"), forms.list(), platform::Language::English);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(loaded.error().contains("ZemlorEng.ini"));
    EXPECT_EQ(forms.button->text(), "连接");
}

} // namespace
} // namespace language_files

#include "form_texts_test.moc"

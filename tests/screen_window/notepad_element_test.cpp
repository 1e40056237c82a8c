// The notepad element on the screen window: its file created from the project text and shown by
// the next pass, reloaded when replaced, edits refused with nobody logged in, Enter saving and
// sending once, and the 9000-byte limit.
#include "tests/screen_window/fake_host.h"

#include "screen_runtime/notepad/notepad_file.h"
#include "screen_runtime/notepad/rtf_text.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/notepad_box.h"
#include "shell/orvex/main_window_messages.h"
#include "tests/support/project_builder/project_builder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QTextBlock>
#include <QFile>
#include <QFocusEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this through argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one. Failed comparisons then print readable text.
static void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using orvex::TNotepadBox;
using orvex::TOPDisplay;

// The fixture runs one notepad element, memo number 4 in slot 135, in a temporary run folder.
// created() builds the window, which also writes the element's file; Timer1Timer is the pass that
// loads that file into the box; focus() starts and ends editing. Tests that type text run the pass
// first, since the box is empty until then.
class NotepadElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The messages the window shows go to this log, which messages() reads back. It is set
        // before a window exists.
        qputenv("ZEMLOR_MESSAGE_LOG", QFile::encodeName(folder.path() + QStringLiteral("/messages.log")));
        host.runFolder_ = folder.path();
        hostPanel.resize(800, 600);
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .title = "T;T",
                                      .elements = {pb::MemoElement{.head = {.left = 5, .top = 5, .width = 200, .height = 100},
                                                                   .style = 0x1000, .flags = 1, .memoNumber = 4,
                                                                   .text = "Project notes, longer than thirty characters"}}}};
        const auto image = pb::LoadedImage(project);
        ASSERT_TRUE(DecodeScreen(host.model(), image, 1, screen_model::SettingsFromHeader(image)).has_value());
    }
    // The variable belongs to the whole process and names a folder that is about to be removed, so
    // it must not reach the next test.
    void TearDown() override { qunsetenv("ZEMLOR_MESSAGE_LOG"); }

    // Calling this again makes a new window before the old one is destroyed, and boxes returned
    // earlier are then no longer valid. The result is null if the element has no box. The number
    // in the name is the slot that tests use in Param5[135].
    TNotepadBox *created()
    {
        display = std::make_unique<TOPDisplay>(&hostPanel);
        return display->findChild<TNotepadBox *>(QStringLiteral("NewMemo135"));
    }
    QString file() const { return notepad::NotepadFilePath(folder.path(), 4); }
    // Sends the event straight to the box, so its handler runs before this returns and the test
    // does not depend on the window system granting focus.
    static void focus(QWidget *box, QEvent::Type type)
    {
        QFocusEvent event(type);
        QApplication::sendEvent(box, &event);
    }
    QString messages() const
    {
        QFile log(folder.path() + QStringLiteral("/messages.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // Picks the memo texts out of what the host parsed, in sending order, and leaves other frames
    // aside.
    std::vector<link_frames::MsgMemoText> memoFrames() const
    {
        std::vector<link_frames::MsgMemoText> frames;
        for (const auto &item : host.sent_)
            if (const auto *memo = std::get_if<link_frames::MsgMemoText>(&item))
                frames.push_back(*memo);
        return frames;
    }

    // Declared first and so removed last, after the window and the host that use its files.
    QTemporaryDir folder;
    FakeHost host;
    QWidget hostPanel;
    std::unique_ptr<TOPDisplay> display;
};

// Has to stay the same as the memo text in SetUp, since the tests compare file and box with it.
const QString kProjectText = QStringLiteral("Project notes, longer than thirty characters");

TEST_F(NotepadElement, NewScreenCreatesTheFileFromTheProjectTextAndThePassShowsIt)
{
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Tag, 4);
    EXPECT_FALSE(box->isReadOnly()) << "editing allowed by the element";
    EXPECT_TRUE(box->toPlainText().isEmpty()) << "until the pass loads the file";
    QFile saved(file());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == notepad::EncodeNotepadText(kProjectText));

    display->Timer1Timer();
    EXPECT_EQ(box->toPlainText(), kProjectText);
    // Hint keeps the stamp of the file as it was last read. The pass compares it with the file's
    // present stamp and reloads when they differ.
    EXPECT_EQ(box->Hint, notepad::NotepadStamp(file()));
    EXPECT_FALSE(box->document()->isModified());
}

// The notepad takes a language font only from index 2 on and otherwise the face of the element's
// font style: unlike the canvas font, which reads index 1 as a font of its own and falls back to
// the first face.
TEST_F(NotepadElement, FaceOfTheFontStyleUnlessTheLanguageHasAFontFromIndexTwo)
{
    // The styles 0x21 and 0x01 differ in the bit 0x20 and give the same face with and without
    // bold, while 0x02 gives another face. Index 5 finds no name because the host's fontNames() is
    // empty.
    struct Case {
        const char *name;
        uint8_t languageFont;
        uint8_t style;
        const char *family;
        bool bold;
    } const cases[] = {
        {"the style's face and bold", 0, 0x21, "方正大黑简体", true},
        {"language font 1 is no font of its own here", 1, 0x02, "方正水柱简体", false},
        {"a language font the names do not hold keeps the style's face", 5, 0x01, "方正大黑简体", false},
    };
    for (const Case &c : cases) {
        // Font index 0 of the element reads FontStyles entry 0 + 6 - fontTableStart.
        host.header_.fontStyles[6] = c.style;
        // Written before the window is created, because the box has its font from then on.
        host.header_.languageFontIndex[0] = c.languageFont;
        TNotepadBox *box = created();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->font().family(), QString::fromUtf8(c.family)) << c.name;
        EXPECT_EQ(box->font().bold(), c.bold) << c.name;
    }
}

TEST_F(NotepadElement, AFileReplacedFromOutsideShowsOnTheNextPass)
{
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    ASSERT_TRUE(notepad::SaveNotepadFile(file(), QStringLiteral("replaced")).has_value());
    // The file system's clock may not have moved on since the first save: the stamp must differ.
    QFile replaced(file());
    ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
    ASSERT_TRUE(replaced.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    replaced.close();
    display->Timer1Timer();
    EXPECT_EQ(box->toPlainText(), "replaced");
    ASSERT_TRUE(QFile::remove(file()));
    display->Timer1Timer();
    // A file that is gone has a stamp of its own, so its removal counts as a change and the pass
    // empties the box.
    EXPECT_EQ(box->Hint, notepad::kNoFileStamp);
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(NotepadElement, EditWithNobodyLoggedInIsRefusedInPanelModeAndAllowedAtLevelZero)
{
    // The refusal depends on this start mode together with the access level, which is 255 by
    // default for nobody logged in.
    host.startMode_ = 1;
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "!");
    EXPECT_EQ(box->toPlainText(), kProjectText) << "the text is restored";
    EXPECT_TRUE(messages().contains(QStringLiteral("管理员未成功登录,不能修改 ！")));
    EXPECT_TRUE(messages().contains(QStringLiteral("提示")));

    // The window and the box stay the same: the level is asked for at the edit, so a login takes
    // effect without rebuilding them.
    host.accessLevel_ = 0;
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "!");
    EXPECT_EQ(box->toPlainText(), kProjectText + QLatin1Char('!'));
}

TEST_F(NotepadElement, EnterBreaksTheLineThenSavesAndSendsOnce)
{
    host.connected_ = true;
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    box->moveCursor(QTextCursor::End);
    // The character takes three bytes in UTF-8, so the frame check below also covers the encoding
    // of text outside ASCII.
    box->insertPlainText(QStringLiteral(" 记"));
    QTest::keyClick(box, Qt::Key_Return);
    const QString edited = kProjectText + QStringLiteral(" 记\n");
    EXPECT_EQ(box->toPlainText(), edited) << "Enter breaks the line as in any memo";
    ASSERT_EQ(memoFrames().size(), 1u);
    EXPECT_EQ(memoFrames()[0], (link_frames::MsgMemoText{4, edited.toUtf8().toStdString()}));
    EXPECT_EQ(notepad::LoadNotepadFile(file(), platform::Language::English).value_or(QString()), edited);
    EXPECT_EQ(box->Hint, notepad::NotepadStamp(file())) << "the pass does not reload its own save";

    focus(box, QEvent::FocusOut);
    EXPECT_EQ(memoFrames().size(), 1u) << "leaving without a change sends nothing";
    QTest::keyClicks(box, "x");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(memoFrames().size(), 2u);
    // Frames carry the full text, not the change: the second holds the first line again with x and
    // its break added.
    EXPECT_EQ(memoFrames()[1], (link_frames::MsgMemoText{4, (edited + QStringLiteral("x\n")).toUtf8().toStdString()}));
}

TEST_F(NotepadElement, TextOf9000BytesIsSentAnd9001IsRefusedUnsaved)
{
    host.connected_ = true;
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    // setPlainText clears the document's modified mark, and an unmodified text is not saved on
    // leaving, so the mark is set by hand.
    const auto edit = [&](const QString &text) {
        box->setPlainText(text);
        box->document()->setModified(true);
        focus(box, QEvent::FocusOut);
    };
    edit(QString(3000, QChar(0x8BB0)));   // 3 bytes each in UTF-8
    ASSERT_EQ(memoFrames().size(), 1u);
    EXPECT_EQ(memoFrames()[0].text.size(), 9000u);

    // The box cuts the 9001st character off, so this text goes through with 9000 bytes and becomes
    // the second frame.
    edit(QString(9000, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_EQ(box->toPlainText().size(), 9000) << "the box holds 9000 characters";
    // 2999 times 3 is 8997 bytes, and abcd brings it to 9001, yet that is just 3003 characters:
    // the box's character limit lets it through and the byte limit has to catch it.
    edit(QString(2999, QChar(0x8BB0)) + QStringLiteral("abcd"));   // 9001 bytes
    // The main window is told by a posted message, which MessageCatcher sees only when the queue
    // is run.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(host.main_.messages.size(), 1u);
    EXPECT_EQ(host.main_.messages[0].number, orvex::WM_MEMOTOOLONG);
    EXPECT_EQ(memoFrames().size(), 2u) << "the 9001-byte text is not sent";
    EXPECT_EQ(notepad::LoadNotepadFile(file(), platform::Language::English).value_or(QString()), QString(9000, QLatin1Char('a'))) << "nor saved";
    // The mark is cleared on refusal too, so leaving the box again does not report the same text a
    // second time.
    EXPECT_FALSE(box->document()->isModified());
}

// Finds an edit menu entry by its object name. An unknown name gives null, and callers use the
// result at once, so the name has to exist in PopupMenu2.
QAction *menuItem(TOPDisplay &display, const char *name)
{
    return display.PopupMenu2->findChild<QAction *>(QLatin1String(name));
}

// The runs the box shows, merged where the style does not change.
std::vector<notepad::RtfRun> shownRuns(const TNotepadBox &box)
{
    std::vector<notepad::RtfRun> runs;
    // Joins a piece to the last run if bold, italic and underline agree, so the comparison does
    // not depend on how the document splits its fragments.
    const auto add = [&runs](const QString &text, const QTextCharFormat &f) {
        const notepad::RtfRun run{text, f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline()};
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().italic == run.italic
            && runs.back().underline == run.underline)
            runs.back().text += run.text;
        else
            runs.push_back(run);
    };
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // A line break is put before each block but the first and takes that block's style. Where
        // a bold run ends one line and plain text starts the next, the break therefore belongs to
        // the plain run.
        if (block != box.document()->begin())
            add(QStringLiteral("\n"), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            add(it.fragment().text(), it.fragment().charFormat());
    }
    return runs;
}

TEST_F(NotepadElement, EditMenuCutsPastesUndoesLoadsAndExports)
{
    // The clipboard is shared by the whole process, so text left by an earlier test must not stand
    // in for what the cut puts there.
    QApplication::clipboard()->clear();
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);

    menuItem(*display, "ItemSelectAll")->trigger();
    menuItem(*display, "ItemCut")->trigger();
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), kProjectText);
    menuItem(*display, "ItemPaste")->trigger();
    menuItem(*display, "ItemPaste")->trigger();
    EXPECT_EQ(box->toPlainText(), kProjectText + kProjectText);
    menuItem(*display, "ItemUndo")->trigger();
    EXPECT_EQ(box->toPlainText(), kProjectText) << "undo takes back the last paste only";

    const QString txt = folder.path() + QStringLiteral("/loaded.txt");
    ASSERT_TRUE(notepad::SaveNotepadFile(txt, QStringLiteral("from a file\nsecond line")).has_value());
    // The host hands out one queued path per dialog, so a load or an export needs a path pushed
    // before it.
    host.notepadFiles_.push_back(txt);
    menuItem(*display, "L1")->trigger();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("from a file\nsecond line"));
    EXPECT_TRUE(box->document()->isModified()) << "kept when the box loses the focus";

    const QString rtf = folder.path() + QStringLiteral("/loaded.rtf");
    QFile rich(rtf);
    ASSERT_TRUE(rich.open(QIODevice::WriteOnly));
    // Holds plain, bold, and italic with underline, then a second paragraph. The closing \par ends
    // that paragraph and adds no empty one, so the expected runs stop at its text.
    rich.write(R"({\rtf1 plain {\b bold} {\i\ul both}\par second\par})");
    rich.close();
    const std::vector<notepad::RtfRun> loaded{{"plain "}, {"bold", true}, {" "}, {"both", false, true, true}, {"\nsecond"}};
    host.notepadFiles_.push_back(rtf);
    menuItem(*display, "L1")->trigger();
    EXPECT_EQ(shownRuns(*box), loaded);

    const QString exportedRtf = folder.path() + QStringLiteral("/exported.rtf");
    host.notepadFiles_.push_back(exportedRtf);
    // The suffix of the chosen file selects the format: .rtf keeps the styles, .txt gets the bare
    // text.
    menuItem(*display, "N4")->trigger();
    EXPECT_EQ(notepad::LoadRtfFile(exportedRtf, platform::Language::English).value_or(std::vector<notepad::RtfRun>{}), loaded)
        << "the styles come back from an .rtf export";
    const QString exportedTxt = folder.path() + QStringLiteral("/exported.txt");
    host.notepadFiles_.push_back(exportedTxt);
    menuItem(*display, "N4")->trigger();
    EXPECT_EQ(notepad::LoadNotepadFile(exportedTxt, platform::Language::English).value_or(QString()), QStringLiteral("plain bold both\nsecond"));
    EXPECT_TRUE(host.events_.empty());

    // The load marked the text modified, so leaving the box saves it. The element's own file holds
    // plain text, so the styles are not in it.
    focus(box, QEvent::FocusOut);
    EXPECT_EQ(notepad::LoadNotepadFile(file(), platform::Language::English).value_or(QString()), QStringLiteral("plain bold both\nsecond"))
        << "the loaded text is the element's now";
}

// Each paragraph's line height in percent of a line.
std::vector<qreal> spacings(const TNotepadBox &box)
{
    std::vector<qreal> heights;
    // A block without proportional height counts as 100, a single line.
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        heights.push_back(block.blockFormat().lineHeightType() == QTextBlockFormat::ProportionalHeight
                              ? block.blockFormat().lineHeight()
                              : 100);
    return heights;
}

TEST_F(NotepadElement, LineSpacingHoldsForEveryTextTheBoxShows)
{
    host.model().ElementTable.Param5[135] = 30;   // thirty twentieths: one and a half lines
    // The file exists before the window does, so the project text is not written over it.
    ASSERT_TRUE(notepad::SaveNotepadFile(file(), QStringLiteral("one\ntwo\nthree")).has_value());
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    // 30 twentieths are 30 / 20 = 1.5 lines, or 150 percent, on each of the three paragraphs.
    EXPECT_EQ(spacings(*box), (std::vector<qreal>{150, 150, 150}));

    focus(box, QEvent::FocusIn);
    const QString rtf = folder.path() + QStringLiteral("/loaded.rtf");
    QFile rich(rtf);
    ASSERT_TRUE(rich.open(QIODevice::WriteOnly));
    rich.write(R"({\rtf1 a\par b\par})");
    rich.close();
    host.notepadFiles_.push_back(rtf);
    menuItem(*display, "L1")->trigger();
    EXPECT_EQ(spacings(*box), (std::vector<qreal>{150, 150})) << "a loaded file keeps the element's spacing";

    host.language_ = 2;   // the languages without line spacing
    ASSERT_TRUE(notepad::SaveNotepadFile(file(), QStringLiteral("x\ny")).has_value());
    // An empty stamp matches no file, so the next pass reloads even if both saves have the same
    // file time.
    box->Hint.clear();
    display->Timer1Timer();
    EXPECT_EQ(spacings(*box), (std::vector<qreal>{100, 100}));
}

TEST_F(NotepadElement, ARefusedEditPutsBackTheSpacingAndTheStylesOfTheText)
{
    host.startMode_ = 1;
    // Level 0 may edit, which is needed to get the styled text in before the refusals start.
    host.accessLevel_ = 0;
    host.model().ElementTable.Param5[135] = 30;   // one and a half lines
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    const QString rtf = folder.path() + QStringLiteral("/styled.rtf");
    QFile rich(rtf);
    ASSERT_TRUE(rich.open(QIODevice::WriteOnly));
    rich.write(R"({\rtf1 plain {\b bold}\par second\par})");
    rich.close();
    host.notepadFiles_.push_back(rtf);
    menuItem(*display, "L1")->trigger();
    // Leaving ends the allowed edit with the styled text in place; it is the text that the refused
    // edits below go back to.
    focus(box, QEvent::FocusOut);
    const std::vector<notepad::RtfRun> styled{{"plain "}, {"bold", true}, {"\nsecond"}};
    ASSERT_EQ(shownRuns(*box), styled);
    ASSERT_EQ(spacings(*box), (std::vector<qreal>{150, 150}));

    // Logged out, two refused edits in a row, then a refused file load: each puts the same back.
    host.accessLevel_ = 255;
    focus(box, QEvent::FocusIn);
    for (int attempt = 0; attempt < 2; ++attempt) {
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, "!");
        // Runs pending deleteLater calls, which would otherwise wait for an event loop. A restored
        // text that still leaned on an object due for deletion would show in the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownRuns(*box), styled) << attempt;
        EXPECT_EQ(spacings(*box), (std::vector<qreal>{150, 150})) << attempt;
        EXPECT_FALSE(box->document()->isModified());
    }
    const QString txt = folder.path() + QStringLiteral("/plain.txt");
    ASSERT_TRUE(notepad::SaveNotepadFile(txt, QStringLiteral("replaced")).has_value());
    host.notepadFiles_.push_back(txt);
    // Loading a file is an edit too and meets the same refusal: the dialog is answered, but the
    // box keeps its text.
    menuItem(*display, "L1")->trigger();
    EXPECT_EQ(shownRuns(*box), styled);
    focus(box, QEvent::FocusOut);
    EXPECT_TRUE(memoFrames().empty()) << "nothing refused goes out";

    // Allowed again, an edit goes on from the text put back.
    host.accessLevel_ = 0;
    focus(box, QEvent::FocusIn);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "!");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("plain bold\nsecond!"));
}

// A file dialog speaks the language its menu item was worded in.
TEST_F(NotepadElement, TheFileDialogsAreTitledAsTheirMenuItems)
{
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    // No file is queued, so the four dialogs of this test are cancelled; the host records their
    // titles all the same.
    menuItem(*display, "L1")->trigger();
    menuItem(*display, "N4")->trigger();
    // As the English language file words the display.
    menuItem(*display, "L1")->setText(QStringLiteral("&Load File"));
    menuItem(*display, "N4")->setText(QStringLiteral("&Export File"));
    // The title is taken from the item's text when it is triggered, without the ampersand that
    // marks the shortcut letter.
    menuItem(*display, "L1")->trigger();
    menuItem(*display, "N4")->trigger();
    EXPECT_EQ(host.notepadDialogTitles_,
              (std::vector<QString>{QStringLiteral("加载文件"), QStringLiteral("导出文件"), QStringLiteral("Load File"),
                                    QStringLiteral("Export File")}));
}

// A long rich-text file shows in one edit, not one per run.
TEST_F(NotepadElement, ALargeRichTextFileLoadsInOneEdit)
{
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    QByteArray body("{\\rtf1 ");
    // A bold run with its space gives 5 characters and a plain run with its line break 6, so 700
    // pairs of 11 make up the total.
    for (int i = 0; i < 1400; ++i)   // 7700 characters: within what the box holds
        body += i % 2 == 0 ? "{\\b bold} " : "plain\\par ";
    body += '}';
    const QString rtf = folder.path() + QStringLiteral("/large.rtf");
    QFile rich(rtf);
    ASSERT_TRUE(rich.open(QIODevice::WriteOnly));
    rich.write(body);
    rich.close();
    int changes = 0;
    QObject::connect(box, &QTextEdit::textChanged, box, [&changes] { ++changes; });
    host.notepadFiles_.push_back(rtf);
    menuItem(*display, "L1")->trigger();
    // 700 of the 1400 runs end in \par, and the last one closes its paragraph without opening
    // another, hence 700 blocks.
    EXPECT_EQ(box->document()->blockCount(), 700);
    EXPECT_LE(changes, 1) << "each run inserted on its own lays the document out again";
    // The box had shown the project text, yet undo leaves it empty: the old text does not come
    // back through the undo history after a load.
    box->undo();
    EXPECT_TRUE(box->toPlainText().isEmpty()) << "one edit, taken back by one undo";
}

// A file the notepad cannot read is named in a recent event worded in the interface language at
// the moment it is read: the languages switch Chinese, English, Chinese under one window, and no
// word of the language before stays. The box keeps what it showed.
TEST_F(NotepadElement, FilesThatCannotBeReadAreReportedInTheInterfaceLanguage)
{
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    const auto write = [this](const char *name, const QByteArray &bytes) {
        const QString path = folder.path() + QLatin1Char('/') + QLatin1String(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };
    // The nesting case counts bytes from 0: the opening brace, \rtf1 and the space take bytes 0 to
    // 6 and open group 1. The brace at byte 7 opens group 2, so group 201, the first past the
    // limit of 200, opens at byte 206.
    const struct {
        const char *name;
        QString path;
        const char *chinese;
        const char *english;
    } cases[] = {
        {"a text file that is not there", folder.path() + QStringLiteral("/gone.txt"), "gone.txt 无法读取", "gone.txt cannot be read"},
        {"a text file larger than any notepad", write("big.txt", QByteArray(notepad::kMaxFileBytes + 1, 'x')),
         "big.txt 大于 1048576 字节", "big.txt is larger than 1048576 bytes"},
        {"plain text under an .rtf name", write("plain.rtf", "just text"), ", 第 0 字节: 不是 RTF 文件",
         ", byte 0: not a rich text file"},
        {"rich text nested too deep", write("deep.rtf", "{\\rtf1 " + QByteArray(notepad::kMaxRtfDepth + 5, '{')),
         ", 第 206 字节: 组的嵌套超过 200 层", ", byte 206: groups nest deeper than 200"},
        {"an .rtf file that is not there", folder.path() + QStringLiteral("/gone.rtf"), "gone.rtf 无法读取",
         "gone.rtf cannot be read"},
    };
    for (const bool chinese : {true, false, true}) {
        host.chinese_ = chinese;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (chinese ? " (Chinese)" : " (English)"));
            host.events_.clear();
            host.notepadFiles_.push_back(c.path);
            menuItem(*display, "L1")->trigger();
            ASSERT_EQ(host.events_.size(), 1u);
            const QString event = host.events_.front();
            EXPECT_TRUE(event.startsWith(c.path)) << event.toStdString();
            EXPECT_TRUE(event.contains(QString::fromUtf8(chinese ? c.chinese : c.english))) << event.toStdString();
            EXPECT_FALSE(event.contains(QString::fromUtf8(chinese ? c.english : c.chinese))) << event.toStdString();
            EXPECT_EQ(box->toPlainText(), kProjectText);
        }
        // The element's own file, replaced by one too large, is reported by the next pass.
        host.events_.clear();
        QFile own(file());
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        // The size differs between neighbouring rounds, 1048578 bytes for Chinese and 1048577 for
        // English, both over the limit.
        own.write(QByteArray(notepad::kMaxFileBytes + 1 + (chinese ? 1 : 0), 'y'));
        own.close();
        box->Hint.clear();
        display->Timer1Timer();
        ASSERT_EQ(host.events_.size(), 1u);
        EXPECT_TRUE(host.events_.front().contains(chinese ? QStringLiteral("大于") : QStringLiteral("is larger than")))
            << host.events_.front().toStdString();
        // Puts the project text back in file and box, because the next round expects the box to
        // show it after each unreadable file.
        notepad::SaveNotepadFile(file(), kProjectText);
        box->Hint.clear();
        display->Timer1Timer();
    }
}

} // namespace
} // namespace screen_window_test

// The notepad element on the screen window: its file created from the project text and shown by
// the next pass, reloaded when replaced, edits refused with nobody logged in, Enter saving and
// sending once, and the 9000-byte limit.
#include "tests/screen_window/fake_host.h"

#include "screen_runtime/notepad/notepad_file.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/notepad_box.h"
#include "shell/orvex/main_window_messages.h"
#include "tests/support/project_builder/project_builder.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

static void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using orvex::TNotepadBox;
using orvex::TOPDisplay;

class NotepadElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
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
    void TearDown() override { qunsetenv("ZEMLOR_MESSAGE_LOG"); }

    TNotepadBox *created()
    {
        display = std::make_unique<TOPDisplay>(&hostPanel);
        return display->findChild<TNotepadBox *>(QStringLiteral("NewMemo135"));
    }
    QString file() const { return notepad::NotepadFilePath(folder.path(), 4); }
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
    std::vector<link_frames::MsgMemoText> memoFrames() const
    {
        std::vector<link_frames::MsgMemoText> frames;
        for (const auto &item : host.sent_)
            if (const auto *memo = std::get_if<link_frames::MsgMemoText>(&item))
                frames.push_back(*memo);
        return frames;
    }

    QTemporaryDir folder;
    FakeHost host;
    QWidget hostPanel;
    std::unique_ptr<TOPDisplay> display;
};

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
    EXPECT_EQ(box->Hint, notepad::NotepadStamp(file()));
    EXPECT_FALSE(box->document()->isModified());
}

TEST_F(NotepadElement, AFileReplacedFromOutsideShowsOnTheNextPass)
{
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    ASSERT_TRUE(notepad::SaveNotepadFile(file(), QStringLiteral("replaced")).has_value());
    display->Timer1Timer();
    EXPECT_EQ(box->toPlainText(), "replaced");
    ASSERT_TRUE(QFile::remove(file()));
    display->Timer1Timer();
    EXPECT_EQ(box->Hint, notepad::kNoFileStamp);
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(NotepadElement, EditWithNobodyLoggedInIsRefusedInPanelModeAndAllowedAtLevelZero)
{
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
    box->insertPlainText(QStringLiteral(" 记"));
    QTest::keyClick(box, Qt::Key_Return);
    const QString edited = kProjectText + QStringLiteral(" 记\n");
    EXPECT_EQ(box->toPlainText(), edited) << "Enter breaks the line as in any memo";
    ASSERT_EQ(memoFrames().size(), 1u);
    EXPECT_EQ(memoFrames()[0], (link_frames::MsgMemoText{4, edited.toUtf8().toStdString()}));
    EXPECT_EQ(notepad::LoadNotepadFile(file()).value_or(QString()), edited);
    EXPECT_EQ(box->Hint, notepad::NotepadStamp(file())) << "the pass does not reload its own save";

    focus(box, QEvent::FocusOut);
    EXPECT_EQ(memoFrames().size(), 1u) << "leaving without a change sends nothing";
    QTest::keyClicks(box, "x");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(memoFrames().size(), 2u);
    EXPECT_EQ(memoFrames()[1], (link_frames::MsgMemoText{4, (edited + QStringLiteral("x\n")).toUtf8().toStdString()}));
}

TEST_F(NotepadElement, TextOf9000BytesIsSentAnd9001IsRefusedUnsaved)
{
    host.connected_ = true;
    TNotepadBox *box = created();
    ASSERT_NE(box, nullptr);
    display->Timer1Timer();
    focus(box, QEvent::FocusIn);
    const auto edit = [&](const QString &text) {
        box->setPlainText(text);
        box->document()->setModified(true);
        focus(box, QEvent::FocusOut);
    };
    edit(QString(3000, QChar(0x8BB0)));   // 3 bytes each in UTF-8
    ASSERT_EQ(memoFrames().size(), 1u);
    EXPECT_EQ(memoFrames()[0].text.size(), 9000u);

    edit(QString(9000, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_EQ(box->toPlainText().size(), 9000) << "the box holds 9000 characters";
    edit(QString(2999, QChar(0x8BB0)) + QStringLiteral("abcd"));   // 9001 bytes
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(host.main_.messages.size(), 1u);
    EXPECT_EQ(host.main_.messages[0].number, orvex::WM_MEMOTOOLONG);
    EXPECT_EQ(memoFrames().size(), 2u) << "the 9001-byte text is not sent";
    EXPECT_EQ(notepad::LoadNotepadFile(file()).value_or(QString()), QString(9000, QLatin1Char('a'))) << "nor saved";
    EXPECT_FALSE(box->document()->isModified());
}

} // namespace
} // namespace screen_window_test

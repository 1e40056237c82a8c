// The memo book dialog as an operator uses it: adding with its checks, the counter, the entry
// shown on opening, deleting, printing to a PDF file and exporting a workbook that
// python3-openpyxl reads back.
#include "platform/machine_root.h"
#include "shell/orvex/memo_book_form.h"
#include "shell/orvex/orvex_globals.h"
#include "tests/memo_book/openpyxl_cells.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvex {
namespace {

// The tests drive the dialog through its own widgets and handlers, then check the book behind it,
// the files it produced and the message boxes it logged. Boxes are read back from the log file as
// lines, so their order shows which command raised which. The callbacks setUpPrinter and
// chooseExportFile take the place of the printer and file choices and have to be set before the
// button that uses them is clicked. A log that cannot be opened gives an empty list here, which
// the count of boxes then catches.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

// Replaces whatever the two fields hold, including an entry on show; nothing reaches the book
// until an add is asked for.
void type(TBWLFrm &form, const QString &clerk, const QString &text)
{
    form.ClerkEdit->setText(clerk);
    form.MemoText->setPlainText(text);
}

// Each test in a machine root of its own, its boxes logged there, the interface in English.
class MemoBookForm : public ::testing::Test {
protected:
    // Runs before the test body constructs its form, so the form already finds the root, the log
    // and the language in place.
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        globals().chineseUI = false;
    }
    // The variables belong to the whole process and would otherwise point later tests at a folder
    // that root_ deletes when the fixture is destroyed.
    void TearDown() override
    {
        qunsetenv("ZEMLOR_MESSAGE_LOG");
        qunsetenv("ZEMLOR_ROOT");
    }
    QTemporaryDir root_;
};

TEST_F(MemoBookForm, AddStepDeletePrintAndExport)
{
    TBWLFrm form;
    ASSERT_NE(form.book(), nullptr);
    form.show();
    EXPECT_TRUE(form.CountTimer.isActive());
    // Two refused adds, first for the clerk and then for the text. Each leaves one box, checked at
    // the end as boxes[0] and boxes[1].
    type(form, "", "text");
    form.AddButton->click();
    type(form, "张三", "");
    form.AddButton->click();
    EXPECT_TRUE(form.book()->entries().empty());

    type(form, "张三", "一二三四五六七八九十");
    // Called directly so that the test need not wait for CountTimer. Ten Chinese characters at two
    // bytes each make 20.
    form.refreshCount();
    EXPECT_EQ(form.ByteCount->text(), "20 bytes") << "the unit in the interface language";
    form.AddButton->click();
    type(form, "李四", "second");
    form.AddButton->click();
    type(form, "王五", "third");
    form.AddButton->click();
    EXPECT_EQ(form.ClerkEdit->text(), "王五") << "the new entry is shown";
    EXPECT_FALSE(form.DateEdit->text().isEmpty());
    // Closing stops the timer but keeps the form and its book, so the next show opens the same
    // three entries.
    form.CloseButton->click();
    EXPECT_FALSE(form.CountTimer.isActive());

    form.show();
    EXPECT_EQ(form.ClerkEdit->text(), "李四") << "opening shows the entry before the last";
    form.PriorButton->click();
    EXPECT_EQ(form.MemoText->toPlainText(), "一二三四五六七八九十");
    EXPECT_EQ(form.ByteCount->text(), "20 bytes") << "the unit in the interface language";
    // From the first entry, Next leads back to 李四, so that is the one deleted; 王五, which followed
    // it, is then shown.
    form.NextButton->click();
    form.DeleteButton->click();   // answered Yes
    ASSERT_EQ(form.book()->entries().size(), 2u);
    EXPECT_EQ(form.ClerkEdit->text(), "王五");

    const QString pdf = root_.path() + "/memo.pdf";
    // Called with the printer before anything is printed; it sends the output to a file and
    // returns true to let the printing go on.
    form.setUpPrinter = [&](QPrinter &printer) {
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    form.PrintButton->click();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF-"));
    EXPECT_GT(printed.size(), 500);

    // The name is given without a suffix, and the form adds .xls.
    form.chooseExportFile = [&] { return root_.path() + "/report"; };
    form.ExcelButton->click();
    const QString book = root_.path() + "/report.xls";
    ASSERT_TRUE(QFile::exists(book));
    EXPECT_TRUE(form.ExcelButton->isEnabled());
    EXPECT_FALSE(form.ProgressPanel->isVisible());
    const QString cells = memo_test::openpyxlCells(book);
    EXPECT_TRUE(cells.startsWith("1,2,s,14:BWL\n")) << cells.toStdString();
    // The text breaks off after "4,1," because the date and time in row 4 come from the clock when
    // Add was clicked.
    EXPECT_TRUE(cells.contains("3,3,s,10:记录员\n3,4,s,10:内容\n4,1,")) << cells.toStdString();
    EXPECT_TRUE(cells.contains("4,3,s,10:张三\n4,4,s,10:一二三四五六七八九十\n")) << cells.toStdString();
    EXPECT_TRUE(cells.endsWith("5,3,s,10:王五\n5,4,s,10:third\n")) << cells.toStdString();

    const QStringList boxes = linesOf(root_.path() + "/messages.log");
    // In order: two refusals, the question before deleting, the question before exporting and the
    // final success. Successful adds and the printing leave no box.
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_TRUE(boxes[0].startsWith("caption=Hint | text=Clerk is empty!")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith("caption=Hint | text=Record is blank!")) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[2].startsWith("caption=Confirm deletion")) << boxes[2].toStdString();
    EXPECT_TRUE(boxes[3].startsWith("caption=Confirm Export")) << boxes[3].toStdString();
    EXPECT_TRUE(boxes[4].startsWith("caption=Hello | text=数据成功导出" + book)) << boxes[4].toStdString();
}

// An operator clicking while the export runs: the clicks arrive as queued events that the export's
// gauge lets through. The journal's commands wait for the export, which writes every entry that
// was there when it began; Add and Delete work again once it has ended.
TEST_F(MemoBookForm, CommandsWaitWhileAnExportRuns)
{
    TBWLFrm form;
    ASSERT_NE(form.book(), nullptr);
    // Being constexpr, the count may stand in size_t{kEntries} below without a narrowing error.
    constexpr int kEntries = 300;
    for (int i = 0; i < kEntries; ++i)
        ASSERT_TRUE(form.book()->add("张三", QStringLiteral("entry %1").arg(i), QDateTime::currentDateTime()));
    form.show();

    bool ranDuringExport = false;
    bool buttonsWaited = true;
    auto meddle = [&] {
        // One call during the export is enough to set this flag, while a single enabled button in
        // any call clears the other. Both are needed: without the first, the test could pass with
        // no click having met the export.
        ranDuringExport = ranDuringExport || form.ProgressPanel->isVisible();
        for (QPushButton *b : {form.AddButton, form.DeleteButton, form.ExcelButton, form.CloseButton})
            buttonsWaited = buttonsWaited && !b->isEnabled();
        type(form, "李四", "typed during the export");
        // A disabled button ignores click(), so the handler is also called directly, which shows
        // that it refuses by itself.
        form.AddButton->click();
        form.AddClick();
        form.DeleteButton->click();
        form.DeleteClick();
        form.PriorClick();
        form.show();
    };
    // Queued calls do not run here; they wait until events are processed, which first happens
    // inside the export started below.
    for (int i = 0; i < 5; ++i)
        QMetaObject::invokeMethod(&form, meddle, Qt::QueuedConnection);
    form.chooseExportFile = [&] { return root_.path() + "/journal"; };
    form.ExcelButton->click();

    EXPECT_TRUE(ranDuringExport) << "the queued clicks arrived while the export ran";
    EXPECT_TRUE(buttonsWaited);
    ASSERT_EQ(form.book()->entries().size(), size_t{kEntries}) << "nothing was added or deleted meanwhile";
    const QStringList cells = memo_test::openpyxlCells(root_.path() + "/journal.xls").split('\n', Qt::SkipEmptyParts);
    // One title, four headers and four cells for each entry: 5 + 4 * 300 = 1205 lines.
    ASSERT_EQ(cells.size(), 5 + 4 * kEntries);
    // Entries start in row 4 and are numbered from 0, so the last is "entry 299" in row 3 + 300 =
    // 303.
    EXPECT_EQ(cells.back(), QStringLiteral("%1,4,s,10:entry %2").arg(3 + kEntries).arg(kEntries - 1));

    // The same two commands that were refused now take effect: the count goes to 301 and back to
    // 300.
    EXPECT_TRUE(form.AddButton->isEnabled());
    type(form, "李四", "after the export");
    form.AddButton->click();
    ASSERT_EQ(form.book()->entries().size(), size_t{kEntries + 1});
    form.DeleteButton->click();   // answered Yes
    EXPECT_EQ(form.book()->entries().size(), size_t{kEntries});
}

} // namespace
} // namespace orvex

// The lookup-table and label-printer windows over a temporary program folder: settings read at
// creation, the automatic modes running while the windows stay hidden, the boxes they show.
#include "platform/machine_root.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/tsc_ctrl_form.h"
#include "shell/orvex/xls_mdb_form.h"
#include "tests/label_printing/tspl_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace orvex {
namespace {

// Gives each test its own program folder and message log through environment variables. Labels go
// to a file in that folder and message boxes are read back from the log, so neither a printer nor
// a user is needed. The tests put their form into forms() themselves, and TearDown clears the
// pointers.
class LabelForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // The variables must be set before the first call of platform::programFolder, because the
        // settings file below is written there.
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", (root_.path() + "/messages.log").toUtf8());
        globals().chineseUI = false;
        write(platform::programFolder() + "Orvex.ini",
              "[LabelPrinter]\nTransport=file\nFile=" + (root_.path() + "/labels.prn").toUtf8() + "\n");
        // The word image is shared by the whole process, so values left by an earlier test are
        // wiped. The range covers the registers the tests use, 2000 and 8000 to 8100.
        for (int a = 0; a < 8200; ++a)
            wordImage().write(1, a, 0);
    }
    void TearDown() override
    {
        // The forms are locals of the test body and already destroyed here, so these pointers
        // would dangle into the next test.
        forms().XlsMdbFrm = nullptr;
        forms().TSCCtrlFrm = nullptr;
        qunsetenv("ZEMLOR_MESSAGE_LOG");
        qunsetenv("ZEMLOR_ROOT");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // A fatal assertion leaves only this helper, not the test that called it. The file is
        // closed, and with that flushed, when the helper returns, so a form can read it right
        // away.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &path) const
    {
        QFile file(path);
        // A missing file reads as empty, so a test without any message box gets an empty list from
        // boxes().
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList boxes() const { return QString::fromUtf8(read(root_.path() + "/messages.log")).split('\n', Qt::SkipEmptyParts); }
    int prints(TTSCCtrlFrm &form) const
    {
        // The printer works in the background, so the file is read only after it has finished. The
        // count covers all labels since the start of the test, not just those since the last call.
        EXPECT_TRUE(form.waitForPrinter(10000));
        const auto commands = labels_test::readTspl(read(root_.path() + "/labels.prn"));
        EXPECT_TRUE(commands);
        int n = 0;
        for (const auto &c : commands.value_or(std::vector<labels_test::TsplCommand>{}))
            n += c.line == QLatin1String("PRINT 1,1") ? 1 : 0;
        return n;
    }

    static void waitForImport(const TXlsMdbFrm &form)
    {
        // The import needs the event loop to go on, so waiting means processing events. The bound
        // of 60 seconds turns an import that hangs into a failure instead of a test that does not
        // end.
        QDeadlineTimer bound(60000);
        while (form.importRunning() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(form.importRunning()) << "the import ended";
    }

    QTemporaryDir root_;
};

TEST_F(LabelForms, LabelPrinterPrintsFromTheSerialRegisterWhileHidden)
{
    // The settings file has to exist before the form is constructed, since the constructor reads
    // it. BAR_MO=1 selects the automatic mode and SerialREG names the register that is watched.
    write(platform::programFolder() + "TSCCtrl.TSC",
          "[Configure]\nUSE1=1\nXXV1=5\nYYV1=20\nHHV1=30\nUSE5=1\nXXV5=5\nYYV5=50\nHHV5=30\nBAR_E1=Shop\nSerialREG=2000\n"
          "SerialCHR=5\nBAR_MO=1\n");
    TTSCCtrlFrm form;
    // StartAutomaticForms takes no argument and finds the form through this pointer, so it must be
    // set before that call.
    forms().TSCCtrlFrm = &form;
    EXPECT_EQ(form.Edit1->text(), "Shop");
    EXPECT_EQ(form.BARModel->currentIndex(), 1);
    EXPECT_FALSE(form.Timer1.isActive()) << "automatic printing starts with the shell's call after a load";

    StartAutomaticForms();
    EXPECT_TRUE(form.Timer1.isActive());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.CheckBox2->isEnabled());

    wordImage().write(1, 2000, 7);
    // The timer's handler is called directly, so the test does not depend on the interval.
    form.Timer1Timer();
    EXPECT_EQ(prints(form), 1);
    wordImage().write(1, 2000, 8);
    form.Timer1Timer();
    // The second call sees the same serial number and must not print again: the count goes from 1
    // to 2, not to 3.
    form.Timer1Timer();
    EXPECT_EQ(prints(form), 2);
    // The number is padded to six digits, so 8 appears as 000008.
    EXPECT_TRUE(form.Memo1->toPlainText().contains("000008"));

    // By hand with an empty barcode field: a warning, no job.
    form.BARModel->setCurrentIndex(0);
    EXPECT_FALSE(form.Timer1.isActive());
    form.Edit5->clear();
    form.PrintClick();
    // The count stays at 2, so the refused label did not reach the printer file.
    EXPECT_EQ(prints(form), 2);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains("条形码号为空！")) << boxes()[0].toStdString();

    // Every way of closing the window writes the file with what the window shows then.
    const struct {
        // Each way carries its own name, which is typed into a field before closing. Finding that
        // name in the file proves that this way of closing wrote it and that it is not left over
        // from the one before.
        const char *name;
        std::function<void()> closeIt;
    } ways[] = {
        {"the close button", [&] { form.findChild<QPushButton *>("CloseButton")->click(); }},
        {"Esc",
         [&] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&form, &press);
         }},
        {"the window's close", [&] { form.close(); }},
        {"a reject", [&] { form.reject(); }},
    };
    for (const auto &way : ways) {
        // The window has to be shown again because the previous way of closing hid it.
        form.show();
        form.Edit2->setText(QString::fromUtf8(way.name));
        way.closeIt();
        EXPECT_FALSE(form.isVisible()) << way.name;
        const QString saved = QString::fromUtf8(read(platform::programFolder() + "TSCCtrl.TSC"));
        EXPECT_TRUE(saved.contains("BAR_E2=" + QString::fromUtf8(way.name))) << way.name << ": " << saved.toStdString();
        // The mode was set to 0 by hand earlier, while the file still began with 1, so this shows
        // that the current state is saved.
        EXPECT_TRUE(saved.contains("BAR_MO=0")) << way.name;
    }
}

TEST_F(LabelForms, LookupTableImportsAndLooksUpWhileHidden)
{
    TXlsMdbFrm form;
    forms().XlsMdbFrm = &form;
    // These are the names of the three columns and must match the workbook's first row. Source and
    // result registers are set here as well: the key is read from 8000 on and the answer goes to
    // 8100.
    form.Edit1->setText("编号");
    form.Edit2->setText("扫描序列号");
    form.Edit3->setText("齿形码");
    form.SQLsourceID->setValue(8000);
    form.SQLsourceLn->setCurrentIndex(5);
    form.SQLoutID->setValue(8100);
    form.SQLoutLn->setCurrentIndex(0);

    const QString book = root_.path() + "/teeth.xlsx";
    QProcess python;
    // The script writes a real workbook from the JSON given as its last argument. Its exit code is
    // checked first, so a script that failed is not mistaken for an import that failed.
    python.start("/usr/bin/python3", {ZEMLOR_SOURCE_DIR "/tests/lookup_table/make_workbook.py", book,
                                      R"([["编号", "扫描序列号", "齿形码"], [1, "ABC123456789", 70000]])"});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    form.ImportClick(book);
    EXPECT_TRUE(form.importRunning()) << "the import runs on while the window's messages go on";
    // The button stays off while the import runs, which keeps the user from starting a second one.
    EXPECT_FALSE(form.ImportButton->isEnabled());
    waitForImport(form);
    EXPECT_TRUE(form.ImportButton->isEnabled());
    EXPECT_FALSE(form.ImportGauge->isVisible());
    // One box asks before the table is replaced and one reports the end. Without
    // ZEMLOR_MESSAGE_ANSWERS the question does not stop the import. The 2 rows it names include
    // the heading row, so 1 row is imported.
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes()[0].contains("has 2 rows in 3 columns; import its 1 rows in place of all rows of the table?"))
        << "what the workbook brings is shown before it replaces anything: " << boxes()[0].toStdString();
    EXPECT_TRUE(boxes()[1].contains("Success")) << boxes()[1].toStdString();
    EXPECT_EQ(form.DBGrid1->rowCount(), 1);
    EXPECT_EQ(form.DBGrid1->horizontalHeaderItem(2)->text(), "齿形码");

    // Mode 1 is the automatic lookup; choosing it starts the timer although the window was never
    // shown.
    form.SQLModel->setCurrentIndex(1);
    EXPECT_TRUE(form.Timer1.isActive());
    const char text[] = "ABC123456789";
    // Two characters share a word, the first in the low byte: A is 0x41 and B is 0x42, so the
    // first word is 0x4241. Twelve characters fill the six words from 8000 to 8005.
    for (int k = 0; k < 6; ++k)
        wordImage().write(1, 8000 + k, static_cast<uint16_t>(text[2 * k] | (text[2 * k + 1] << 8)));
    form.Timer1Timer();
    // The result takes one word here, so only the low 16 bits of the number arrive: 70000 - 65536
    // = 4464. The window shows the full number.
    EXPECT_EQ(wordImage().read(1, 8100), 4464);
    EXPECT_EQ(form.Edit5->text(), "70000");

    // A workbook without the number column: the failure box, and the old row stays.
    write(root_.path() + "/bad.xls", "not a workbook");
    form.ImportClick(root_.path() + "/bad.xls");
    waitForImport(form);
    // Just one box is added to the earlier two: the file is refused before the question about
    // replacing rows comes up.
    ASSERT_EQ(boxes().size(), 3) << "a workbook that cannot be read asks nothing";
    EXPECT_TRUE(boxes()[2].contains("Import failed!")) << boxes()[2].toStdString();
    EXPECT_EQ(form.DBGrid1->rowCount(), 1);

    // No to the question: the table keeps its rows, and no box of the end follows.
    const QString more = root_.path() + "/more.xlsx";
    python.start("/usr/bin/python3", {ZEMLOR_SOURCE_DIR "/tests/lookup_table/make_workbook.py", more,
                                      R"([["编号", "扫描序列号", "齿形码"], [1, "A", 1], [2, "B", 2]])"});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The answer must be in place before the import starts and stay until it has ended, because
    // the question appears while the import runs.
    qputenv("ZEMLOR_MESSAGE_ANSWERS", "No");
    form.ImportClick(more);
    waitForImport(form);
    qunsetenv("ZEMLOR_MESSAGE_ANSWERS");
    // Only the question was added, neither a success nor a failure box, so a No is treated as an
    // ordinary end.
    ASSERT_EQ(boxes().size(), 4);
    EXPECT_TRUE(boxes()[3].contains("has 3 rows in 3 columns; import its 2 rows")) << boxes()[3].toStdString();
    EXPECT_EQ(form.DBGrid1->rowCount(), 1) << "the old row stays";
    EXPECT_TRUE(form.ImportButton->isEnabled());

    form.SQLModel->setCurrentIndex(0);
    EXPECT_FALSE(form.Timer1.isActive());
}

// An imported key and text are shown whole at the form's first size, however short the column
// names above them are.
TEST_F(LabelForms, LookupGridColumnsShowTheirKeysWhole)
{
    // The headings are two letters long and the text below N0 has twenty, so a column sized by its
    // heading alone would cut the text.
    TXlsMdbFrm form;
    forms().XlsMdbFrm = &form;
    form.Edit1->setText("ID");
    form.Edit2->setText("N0");
    form.Edit3->setText("N1");
    const QString book = root_.path() + "/keys.xlsx";
    QProcess python;
    python.start("/usr/bin/python3", {ZEMLOR_SOURCE_DIR "/tests/lookup_table/make_workbook.py", book,
                                      R"([["ID", "N0", "N1"], ["SN0007", "ABC123456789ABCDEFGH", 7]])"});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    form.ImportClick(book);
    waitForImport(form);
    // Fatal, because the loop below dereferences the cells of row 0.
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    form.show();
    // Lets the layout triggered by showing the form finish before the column widths are measured.
    QCoreApplication::processEvents();
    const QFontMetrics metrics(form.DBGrid1->font());
    // Only the first two columns hold long texts; the number in the third is not measured.
    for (int column : {0, 1}) {
        const QString text = form.DBGrid1->item(0, column)->text();
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(form.DBGrid1->columnWidth(column), metrics.horizontalAdvance(text)) << "cut at the form's first width";
    }
    // The form goes while shown, as Orvex's forms go at exit: a field losing the focus then does
    // not reach for the database the form has already closed.
}

// "Import failed!" and its caption stay as they are in both interface languages; the reason after
// them is ours and follows the interface language. Each import reads the language anew, so one
// window shows a Chinese reason and then an English one.
TEST_F(LabelForms, TheLookupImportsReasonFollowsTheInterfaceLanguage)
{
    TXlsMdbFrm form;
    forms().XlsMdbFrm = &form;
    form.Edit1->setText("编号");
    form.Edit2->setText("扫描序列号");
    form.Edit3->setText("齿形码");
    // This is plain text with a workbook's extension, so it is the content that gets it refused.
    write(root_.path() + "/notes.xls", "ID;N0;N1\n1;A;2\n");

    const struct {
        bool chineseUI;
        const char *reason;
        const char *otherReason;
    } steps[] = {
        {true, "不是 Excel 工作簿 (.xls 或 .xlsx)", "not an Excel workbook"},
        {false, "not an Excel workbook (.xls or .xlsx)", "不是 Excel 工作簿"},
        {true, "不是 Excel 工作簿 (.xls 或 .xlsx)", "not an Excel workbook"},
    };
    // The third step goes back to Chinese, which would fail if the language were read once and
    // kept.
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].chineseUI ? "Chinese" : "English");
        globals().chineseUI = steps[k].chineseUI;
        form.ImportClick(root_.path() + "/notes.xls");
        waitForImport(form);
        // Each failed import adds exactly one box, so the last entry belongs to this step.
        ASSERT_EQ(boxes().size(), static_cast<qsizetype>(k + 1));
        const QString box = boxes().back();
        EXPECT_TRUE(box.startsWith("caption=Error | text=Import failed!")) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(steps[k].reason))) << box.toStdString();
        // Looking for the other language's wording as well catches a box that shows both.
        EXPECT_FALSE(box.contains(QString::fromUtf8(steps[k].otherReason))) << box.toStdString();
    }
}

// The administrator changes [LabelPrinter] by hand while Orvex runs: the next label goes the new
// way, and a label the operator asked for that could not go says so in a box.
TEST_F(LabelForms, ATransportChangeTakesTheNextLabelAndARefusedLabelSaysSo)
{
    // BAR_MO=0 is the manual mode, so labels are printed only by PrintClick and the counts below
    // are exact.
    write(platform::programFolder() + "TSCCtrl.TSC",
          "[Configure]\nUSE1=1\nXXV1=5\nYYV1=20\nHHV1=30\nBAR_E1=Shop\nBAR_MO=0\n");
    TTSCCtrlFrm form;
    forms().TSCCtrlFrm = &form;
    form.Edit5->setText("123456");
    form.PrintClick();
    EXPECT_EQ(prints(form), 1);

    const QString second = root_.path() + "/second.prn";
    // The settings file is rewritten while the form stays open, so the second label can reach the
    // new file only if the transport is read again for each job.
    write(platform::programFolder() + "Orvex.ini", "[LabelPrinter]\nTransport=file\nFile=" + second.toUtf8() + "\n");
    form.PrintClick();
    ASSERT_TRUE(form.waitForPrinter(10000));
    EXPECT_FALSE(read(second).isEmpty()) << "the changed transport took the label";
    // prints() still reads the first file, whose count must stay at 1.
    EXPECT_EQ(prints(form), 1) << "nothing more went the old way";
    EXPECT_TRUE(boxes().isEmpty());

    // An unknown transport name must lead to a report, not to a label that vanishes or goes out
    // the way used last.
    write(platform::programFolder() + "Orvex.ini", "[LabelPrinter]\nTransport=pigeon\n");
    form.PrintClick();
    ASSERT_TRUE(form.waitForPrinter(10000));
    // The report comes from the spooler's thread and is shown on the form's.
    QDeadlineTimer deadline(10000);
    // Waiting for the printer is not enough here: the box appears only once the form's thread
    // processes events, so they are pumped until it is logged or ten seconds have passed.
    while (boxes().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(boxes().isEmpty()) << "the refused label says so";
    EXPECT_TRUE(boxes()[0].contains("Label not printed")) << boxes()[0].toStdString();
}

// An empty column field must look empty: its column's name stands beside it, not greyed inside.
TEST_F(LabelForms, LookupColumnFieldsAreNamedByLabels)
{
    TXlsMdbFrm form;
    const struct {
        QLineEdit *field;
        const char *column;
        const char *side;
    } fields[] = {{form.Edit1, "编号", "ID"}, {form.Edit2, "扫描序列号", "N0"}, {form.Edit3, "齿形码", "N1"}};
    // Each field must be empty in both its text and its placeholder, so a user cannot take a
    // greyed name for a value already entered.
    for (const auto &f : fields) {
        EXPECT_EQ(f.field->text(), "") << f.side;
        EXPECT_EQ(f.field->placeholderText(), "") << f.side;
        QLabel *label = nullptr;
        // The label is found through its buddy link instead of its position or name, so the layout
        // may change as long as the link is kept.
        for (QLabel *candidate : form.findChildren<QLabel *>())
            label = candidate->buddy() == f.field ? candidate : label;
        // Fatal, because the label is dereferenced right after; a field without a linked label
        // ends the test here.
        ASSERT_NE(label, nullptr) << f.side;
        EXPECT_FALSE(label->objectName().isEmpty()) << f.side << ": the language file finds it by name";
        EXPECT_TRUE(label->text().contains(QString::fromUtf8(f.column)) && label->text().contains(f.side))
            << label->text().toStdString();
    }
}

} // namespace
} // namespace orvex

// Folivo's dialog over its job: what the request and the stored settings put on its controls,
// and what it stores when it closes.
#include "folivo_fixture.h"

#include "list_export/excel_out_form.h"
#include "list_export/job/dialog_settings.h"
#include "list_export/print_form.h"
#include "list_export/print_page_form.h"
#include "records/export_request/screen_image.h"
#include "platform/registry.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/paint_count.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>
#include <memory>

namespace folivo {
namespace {

// Parses a request text for the tests. The predicate accepts whatever path it is asked about, so
// "/nowhere/B.db" passes here. The optional is dereferenced unchecked, so the text must be well
// formed. After "OPExport#" comes the mode: E for the Excel export, P for the list print, B for
// the screen print, then 0 for Chinese or 1 for English.
records::ParsedExportRequest parse(const QString &text)
{
    return *records::parseExportRequest(text, [](const QString &) { return true; });
}

// Adds a three-page record file and a lookup of controls by object name to the shared root
// fixture, so that the tests address the dialog and its previews by the same names as the forms
// use.
class FolivoForm : public FolivoRootTest {
protected:
    // 61 records, at 30 rows a page three pages of the list print.
    QString threePageFile()
    {
        // Starts from a file without records, so the part that precedes the records is present
        // once, before the loop appends to it.
        std::vector<uint8_t> bytes = bufferFileBytes({});
        for (int i = 0; i < 61; ++i) {
            const auto one = bufferFileBytes({static_cast<uint16_t>(i)});
            // Each call of bufferFileBytes builds a whole file, so its first 32 bytes are left
            // off. Keeping them would put a second file start between two records and break the
            // count of 61, which gives pages of 30, 30 and 1.
            bytes.insert(bytes.end(), one.begin() + 32, one.end());
        }
        return writeFile("Buffer5.db", bytes);
    }
    // Looks through the form's children by type and object name. EXPECT is used because
    // googletest's ASSERT macros cannot stand in a function that returns a value, so after a miss
    // the failure names the control and the caller gets null.
    template <typename T>
    T *control(QWidget &form, const char *name)
    {
        auto *widget = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

TEST_F(FolivoForm, ShowsTheJobAndStoredSettingsThenStoresThemOnClose)
{
    {
        // The inner block ends the key's life before the dialog is built, so the dialog opens the
        // settings itself.
        auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey,
                                               platform::RegistryKey::Create::IfMissing);
        // 200 is stored on purpose above what the spin box takes: SpinEdit1 is expected to come up
        // at 99, while the 14 below reaches SpinEdit2 unchanged.
        key->writeInteger("CaptionFontsize", 200);
        key->writeInteger("DataFontsize", 14);
        key->writeInteger("DataColorModel", 2 + 256);
    }
    TExcelOutFrm form(parse("OPExport#P0\r\n报表\r\n3\r\n"));
    EXPECT_EQ(form.windowTitle(), "打印");
    // Title and edit box are checked before show(), so the constructor has to fill them. The text
    // is the list name of the request with the print word after it: 报表 and 打印 give 报表打印.
    EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), "报表打印");
    form.show();
    EXPECT_EQ(control<QSpinBox>(form, "SpinEdit1")->value(), 99);
    EXPECT_EQ(control<QSpinBox>(form, "SpinEdit2")->value(), 14);
    EXPECT_TRUE(control<QComboBox>(form, "Color02")->isVisible());
    EXPECT_FALSE(control<QComboBox>(form, "Color01")->isVisible());
    EXPECT_FALSE(control<QComboBox>(form, "ComboBox1")->isVisible());
    // Hidden and disabled are separate states in Qt: ComboBox1 is out of sight here and must still
    // be enabled.
    EXPECT_TRUE(control<QComboBox>(form, "ComboBox1")->isEnabled());   // Color01 "单反色"
    EXPECT_EQ(form.job().options.state.color02, 1);
    // 30 differs from the stored 14, so reading 30 back after the close proves that the dialog
    // wrote its own value and did not merely leave the old one.
    control<QSpinBox>(form, "SpinEdit2")->setValue(30);
    form.close();
    // Opened without creating, so the check cannot itself make the key it looks for.
    const auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey,
                                                 platform::RegistryKey::Create::No);
    EXPECT_EQ(key->readInteger("DataFontsize"), 30);
    // SingleModel is not among the values stored at the start, so this 2 has to come from what the
    // dialog holds when it closes.
    EXPECT_EQ(key->readInteger("SingleModel"), 2);
}

// Escape hid the dialog and left Folivo running unseen, so that Orvex refused every later job as
// still busy: it ends Folivo as the close box does, settings stored.
TEST_F(FolivoForm, EscapeClosesTheDialogAsItsCloseBoxDoes)
{
    TExcelOutFrm form(parse("OPExport#P0\r\n报表\r\n3\r\n"));
    form.show();
    control<QSpinBox>(form, "SpinEdit2")->setValue(27);
    // Where the keyboard focus is, as the operator presses it.
    QWidget *focused = form.focusWidget() != nullptr ? form.focusWidget() : &form;
    // sendEvent delivers the key at once, without the event loop. A key event that the focused
    // child ignores travels up through its parents, which is how Escape reaches the dialog.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focused, &escape);
    EXPECT_FALSE(form.isVisible());
    // A close, not a hide: only the close stores the settings, and only a close of its last
    // window ends the program.
    const auto key = platform::RegistryKey::open(platform::Hive::LocalMachine, kSettingsKey,
                                                 platform::RegistryKey::Create::No);
    // This test stores no settings beforehand, so the key's presence already points to the close
    // having run. The ASSERT guards the dereference on the next line.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->readInteger("DataFontsize"), 27);
}

TEST_F(FolivoForm, TheColourListSitsBesideItsLabelInBothLanguages)
{
    for (const char *mode : {"E0", "E1"}) {
        SCOPED_TRACE(mode);
        // The record file named here does not exist and need not: the test looks at geometry
        // alone, and parse() lets the path through.
        TExcelOutFrm form(parse(QStringLiteral("OPExport#%1\r\nList\r\n1\r\n/nowhere/B.db\r\n0\r\n").arg(QLatin1String(mode))));
        form.show();
        const QWidget *label = control<QLabel>(form, "Label4");
        const QWidget *list = control<QComboBox>(form, "Color02");
        // Both rectangles are mapped to the form's coordinates, since positions relative to
        // different parent widgets could not be compared.
        const QRect l(label->mapTo(&form, QPoint()), label->size());
        const QRect c(list->mapTo(&form, QPoint()), list->size());
        // QRect::right() is left + width - 1, so a label at 10 with width 50 ends at 59. A list
        // starting at 60 passes, as does one sharing just the last column.
        EXPECT_GE(c.left(), l.right()) << "right of 表头颜色, not over it";
        // The two vertical spans have to overlap, which allows a label and a taller list to be
        // centred on one row without equal tops.
        EXPECT_TRUE(c.top() < l.bottom() && l.top() < c.bottom()) << "on its row";
        for (const char *other : {"Label2", "Label1", "Label3", "Edit1", "SpinEdit1", "SpinEdit2"}) {
            // Searched as plain QWidget because the names belong to labels, a line edit and spin
            // boxes, which control() would need as separate types.
            const QWidget *w = form.findChild<QWidget *>(QString::fromLatin1(other));
            ASSERT_NE(w, nullptr) << other;
            EXPECT_FALSE(QRect(w->mapTo(&form, QPoint()), w->size()).intersects(c)) << other;
        }
    }
}

TEST_F(FolivoForm, AKeyThatCannotBeMadeIsReportedAndNothingIsStored)
{
    const QString log = path("messages.log");
    // With this variable set, message boxes leave their caption and text in the log file, where
    // the test can read them. It is unset again before the log is read, so later tests do not
    // write there.
    qputenv("ZEMLOR_MESSAGE_LOG", log.toUtf8());
    const QString hive = root_.path() + "/registry/HKEY_LOCAL_MACHINE";
    QDir().mkpath(hive);
    // The test registry keeps its hives as folders under the root. A plain file named Software
    // stands where a folder is needed, so the settings key below it cannot be created.
    QFile blocker(hive + "/Software");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        // The inner block destroys the dialog before the variable is unset, so a message from its
        // show, close or destruction still goes to the log.
        TExcelOutFrm form(parse("OPExport#E1\r\nList\r\n"));
        EXPECT_EQ(form.windowTitle(), "Export");
        EXPECT_EQ(control<QPushButton>(form, "BitBtnOK")->text(), "OK");
        form.show();
        form.close();
    }
    qunsetenv("ZEMLOR_MESSAGE_LOG");
    QFile messages(log);
    ASSERT_TRUE(messages.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(messages.readAll());
    // The request is an English one, with "Export" and "OK" on the dialog, yet this message is
    // expected in Chinese: it does not follow the job's language.
    EXPECT_TRUE(text.contains("caption=Folivo | text=未知的原因，创建注册信息失败！")) << text.toStdString();
    EXPECT_FALSE(platform::RegistryKey::exists(platform::Hive::LocalMachine, kSettingsKey));
}

TEST_F(FolivoForm, ARefusedRecordPathIsShownOnce)
{
    const QString log = path("messages.log");
    qputenv("ZEMLOR_MESSAGE_LOG", log.toUtf8());
    const QString inside = writeFile("Buffer1.db", bufferFileBytes({1}));
    const QString notARecordFile = writeFile("notes.txt", {});
    struct Case {
        const char *name;
        QString mode, recordFile;
        const char *said;   // empty: nothing said
    } cases[] = {
        {"a file outside the machine root, Chinese", "P0", "/etc/passwd", "数据文件不在本机数据目录内或不是 .db 文件，已拒绝打开：/etc/passwd"},
        {"a file of the root that is no record file, English", "E1", notARecordFile,
         "The record file was refused, as it is no .db file inside the machine root: "},
        {"a record file of the root is taken without a word", "P0", inside, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty log, so the count of messages below belongs to that case
        // alone.
        QFile::remove(log);
        // Called without the accepting predicate of parse(), so the parser's own check of the
        // record path applies.
        const auto request = records::parseExportRequest("OPExport#" + c.mode + "\r\nList\r\n1\r\n" + c.recordFile + "\r\n0\r\n");
        // A refused path does not make the parse fail: the request still arrives, and it is the
        // dialog that tells the operator.
        ASSERT_TRUE(request.has_value());
        TExcelOutFrm form(*request);
        form.show();
        // Hiding and showing again would bring the message a second time if it were tied to each
        // show; the count of exactly 1 below rules that out.
        form.hide();
        form.show();
        QFile messages(log);
        // When nothing was said the log file may not exist, so a failed open counts as empty text
        // and not as an error.
        const QString text = messages.open(QIODevice::ReadOnly) ? QString::fromUtf8(messages.readAll()) : QString();
        // The empty text needs its own branch, since an empty string is contained in any text and
        // would prove nothing.
        if (*c.said == 0) {
            EXPECT_FALSE(text.contains("caption=Folivo")) << text.toStdString();
        } else {
            EXPECT_EQ(text.count(QString::fromUtf8(c.said)), 1) << text.toStdString();
            EXPECT_TRUE(text.contains("caption=Folivo")) << text.toStdString();
        }
        form.close();
    }
    qunsetenv("ZEMLOR_MESSAGE_LOG");
}

TEST_F(FolivoForm, ListPrintPreviewLoadsTheRecordsAndCountsThemInTheCaption)
{
    const QString file = writeFile("Buffer2.db", bufferFileBytes({1, 2, 3}));
    // The 2 is the number of columns; after the file name and two further lines come three lines
    // for each column, of which the second is its width in hex and the third its caption. 00B0 is
    // 176 and 0036 is 54.
    TExcelOutFrm form(parse("OPExport#P1\r\nList\r\n2\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"
                            "000000\r\n0036\r\nV1\r\n"));
    TPrintFrm preview(form);
    preview.show();
    // The record count is appended to the dialog's title, not the preview's: three records give
    // "[3]".
    EXPECT_EQ(form.windowTitle(), " Print - [3]");
    ASSERT_TRUE(preview.report());
    EXPECT_EQ(preview.report()->records().size(), 3u);
    // page() counts from 0, while the page box two lines below shows the same page as "1".
    EXPECT_EQ(preview.report()->page(0).text("ppDBN2")->text, "1");
    EXPECT_EQ(preview.report()->page(0).text("ppLabel1")->text, "List Print");
    EXPECT_EQ(control<QLineEdit>(preview, "maskedit1")->text(), "1");
    // No temporary copy may be left while the preview is still open, so the report has to hold its
    // records itself.
    EXPECT_FALSE(QFileInfo::exists(path("Buffer2.Temp")));
    preview.close();
}

int rowsOf(const ReportPage &page)
{
    // Each printed record carries one text named ppDBN1, so counting that name counts the rows and
    // leaves out headers, footers and value columns.
    return static_cast<int>(std::ranges::count_if(page.texts, [](const ReportText &t) { return t.name == QStringLiteral("ppDBN1"); }));
}

TEST_F(FolivoForm, PageBoxAndPageButtonsOfTheListPreview)
{
    const QString file = threePageFile();
    TExcelOutFrm form(parse("OPExport#P0\r\nList\r\n1\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
    TPrintFrm preview(form);
    preview.show();
    EXPECT_EQ(preview.viewer()->pageCount(), 3);
    EXPECT_EQ(preview.viewer()->pagesLaidOut(), 1) << "only the page in sight is laid out";
    ASSERT_NE(preview.viewer()->shownPage(), nullptr);
    EXPECT_EQ(rowsOf(*preview.viewer()->shownPage()), 30);
    auto *box = control<QLineEdit>(preview, "maskedit1");
    box->setText("3");
    // setText() does not emit returnPressed, so the signal is sent by hand to stand for the
    // operator's Enter.
    emit box->returnPressed();
    EXPECT_EQ(preview.currentPage(), 3);
    control<QToolButton>(preview, "spbPreviewNext")->click();
    EXPECT_EQ(preview.currentPage(), 3);   // not past the last page
    control<QToolButton>(preview, "spbPreviewPrior")->click();
    EXPECT_EQ(box->text(), "2");
    control<QToolButton>(preview, "spbPreviewFirst")->click();
    EXPECT_EQ(preview.currentPage(), 1);
    control<QToolButton>(preview, "spbPreviewLast")->click();
    EXPECT_EQ(box->text(), "3");
    EXPECT_EQ(rowsOf(*preview.viewer()->shownPage()), 1) << "record 61 alone on the last page";
    // Next on page 3 stays there and lays out nothing, which is why the total is 5 and not 6.
    // Pages 1 and 3 count twice: going back to a page lays it out afresh.
    EXPECT_EQ(preview.viewer()->pagesLaidOut(), 5) << "one lay-out per page shown: 1, 3, 2, 1, 3";
    preview.close();
}

TEST_F(FolivoForm, ThePreviewBarSpeaksTheJobsLanguage)
{
    struct Case {
        const char *name;
        const char *mode;
        QStringList texts;   // print, whole page, page width, 100 %, first, prior, next, last, exit
    } cases[] = {
        {"Chinese", "P0", {"打印报表", "整页", "页宽", "100 %", "首页", "上一页", "下一页", "末页", "退出"}},
        {"English", "P1",
         {"Print Report", "Whole Page", "Page Width", "100 %", "First Page", "Prior Page", "Next Page", "Last Page", "Exit"}},
        {"Chinese again", "P0", {"打印报表", "整页", "页宽", "100 %", "首页", "上一页", "下一页", "末页", "退出"}},
    };
    // These names pair with the texts of each case by position, so both lists have to keep the
    // same order and length.
    const char *names[] = {"spbPreviewPrint", "SpeedButton1", "spbPreviewWidth", "spbPreview100Percent", "spbPreviewFirst",
                           "spbPreviewPrior", "spbPreviewNext", "spbPreviewLast", "spbPreviewCancel"};
    const QString file = threePageFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TExcelOutFrm form(parse(QStringLiteral("OPExport#%1\r\nList\r\n1\r\n").arg(QString::fromLatin1(c.mode)) + file
                                + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
        // The preview is never shown in this test, so its constructor alone has to put the texts
        // on the buttons.
        TPrintFrm preview(form);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(control<QToolButton>(preview, names[i])->text(), c.texts[i]) << names[i];
    }
}

TEST_F(FolivoForm, TheDialogsTextsAreNotCutInEitherLanguage)
{
    const QString file = threePageFile();
    for (const char *mode : {"P0", "P1", "P0"}) {
        SCOPED_TRACE(mode);
        TExcelOutFrm form(parse(QStringLiteral("OPExport#%1\r\nAnnalBuffer[1]\r\n1\r\n").arg(QString::fromLatin1(mode)) + file
                                + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
        form.show();
        // Pending layout events are handled first, because the widths measured below are final
        // only after that.
        QApplication::processEvents();
        for (const char *name : {"Label1", "Label2", "Label3", "Label4"}) {
            auto *label = control<QLabel>(form, name);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << name << " " << label->text().toStdString();
        }
        for (const char *name : {"Panel1", "Panel2", "BitBtnOK"}) {
            auto *button = control<QPushButton>(form, name);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->contentsRect().width())
                << name << " " << button->text().toStdString();
        }
        auto *title = control<QLineEdit>(form, "Edit1");
        // Strictly less, unlike the labels and buttons above: at least one pixel has to stay free
        // beside the title. The list name AnnalBuffer[1] makes that title a long one.
        EXPECT_LT(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width())
            << title->text().toStdString();
    }
}

TEST_F(FolivoForm, EnterInTheDialogRunsTheJob)
{
    // What came up modally after Enter: the job's preview, or the colour dialog of a colour panel.
    const QString file = threePageFile();
    TExcelOutFrm form(parse("OPExport#P1\r\nList\r\n1\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
    form.show();
    auto *title = control<QLineEdit>(form, "Edit1");
    title->setFocus();
    QString cameUp;
    // Polls for a modal window every 10 ms, up to 500 more times, so for about five seconds. The
    // function refers to itself, so it has to be a named std::function that outlives the timers it
    // starts.
    std::function<void(int)> look = [&](int triesLeft) {
        // triesLeft is captured by value because the parameter is gone when the timer fires. With
        // the form as context, a timer still pending is dropped once the form is destroyed.
        QTimer::singleShot(10, &form, [&, triesLeft] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *preview = qobject_cast<TPrintFrm *>(modal)) {
                cameUp = QStringLiteral("preview");
                preview->close();
            } else if (auto *colours = qobject_cast<QColorDialog *>(modal)) {
                cameUp = QStringLiteral("colour dialog");
                // The wrong dialog is closed as well, so that its modal loop ends and the test
                // fails on cameUp instead of hanging.
                colours->reject();
            } else if (triesLeft > 0) {
                look(triesLeft - 1);
            }
        });
    };
    // Has to be started before Enter is sent: the preview runs modally inside sendEvent, so the
    // call below returns only after the polling has closed that window.
    look(500);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(title, &enter);
    // Stays empty if Enter opened nothing, so a key that does nothing fails here too.
    EXPECT_EQ(cameUp, QStringLiteral("preview"));
    EXPECT_FALSE(form.isVisible()) << "the job ran and the dialog closed";
}

TEST_F(FolivoForm, TheZoomButtonsSizeThePageToTheViewer)
{
    const QString file = threePageFile();
    TExcelOutFrm form(parse("OPExport#P1\r\nList\r\n1\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
    TPrintFrm preview(form);
    preview.show();
    QApplication::processEvents();
    PageViewer *viewer = preview.viewer();
    QWidget *sheet = viewer->widget();
    // Taken at 100 %, before a button is pressed, as the room into which the whole page has to
    // fit.
    const QSize room = viewer->viewport()->size();
    EXPECT_DOUBLE_EQ(viewer->zoomFactor(), 1.0) << "100 % at start";
    control<QToolButton>(preview, "SpeedButton1")->click();
    EXPECT_LE(sheet->width(), room.width());
    EXPECT_LE(sheet->height(), room.height());
    // Less than 10 pixels of height may stay unused, so for this viewer the height is what limits
    // the whole-page zoom.
    EXPECT_GT(sheet->height(), room.height() - 10) << "the whole page, as large as it fits";
    control<QToolButton>(preview, "spbPreviewWidth")->click();
    QApplication::processEvents();
    // Compared with the viewport as it is now and not with room, since a scroll bar that comes or
    // goes with the zoom changes the viewport's width.
    EXPECT_NEAR(sheet->width(), viewer->viewport()->width(), 10) << "the page's width";
    control<QToolButton>(preview, "spbPreview100Percent")->click();
    EXPECT_DOUBLE_EQ(viewer->zoomFactor(), 1.0);
    EXPECT_EQ(viewer->pagesLaidOut(), 1) << "zooming lays out no page again";
}

TEST_F(FolivoForm, ScreenPrintPreviewTakesTheScreenImage)
{
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(Qt::white);
    // The image is handed over through a file that the preview reads, so it has to be saved before
    // the preview is shown.
    ASSERT_TRUE(records::saveScreenImage(screen));
    TExcelOutFrm form(parse("OPExport#B0\r\n主画面\r\n800\r\n600"));
    TPrintPageFrm preview(form);
    preview.show();
    // Showing the preview uses up the file, so one saved screen serves one preview.
    EXPECT_FALSE(QFileInfo::exists(records::screenImagePath()));
    const ReportPicture *picture = preview.page().picture("ppImage2");
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(picture->image.isNull());
    // The picture's height on the page is expected as 150 whatever the 600 pixels of the source.
    // The white pixel checked next comes out as 232, not 255, so the colour reduction has already
    // been applied to this image.
    EXPECT_NEAR(picture->rect.height(), 150, 1e-9);
    // The dialog's first lists: single colour, sixteen greys.
    EXPECT_EQ(picture->image.pixelColor(0, 0), QColor(232, 232, 232));
    EXPECT_EQ(preview.page().text("ppLabel1")->text, "主画面打印");
    preview.close();
}

// What the window system sends when the operator minimises a preview and restores it: the
// restore arrives as a spontaneous show, which is no new showing of the preview.
void minimiseAndRestore(QWidget &window)
{
    // The window must be on screen already, or the restore would be its first showing.
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
}

TEST_F(FolivoForm, PreviewsKeepWhatTheyShowOverAMinimise)
{
    {
        const QString file = threePageFile();
        TExcelOutFrm form(parse("OPExport#P1\r\nList\r\n1\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
        TPrintFrm preview(form);
        preview.show();
        EXPECT_EQ(form.windowTitle(), " Print - [61]");
        // Page 2 is chosen because a preview that started over on restore would fall back to page
        // 1.
        preview.goToPage(2);
        minimiseAndRestore(preview);
        EXPECT_EQ(form.windowTitle(), " Print - [61]") << "the record count is not appended again";
        EXPECT_EQ(preview.currentPage(), 2) << "the page stays where it was";
        EXPECT_EQ(control<QLineEdit>(preview, "maskedit1")->text(), "2");
        ASSERT_TRUE(preview.report());
        // Loading again on restore would show up here as well, for example as 122 records if they
        // were added to the first 61.
        EXPECT_EQ(preview.report()->records().size(), 61u);
        preview.close();
    }
    {
        QImage screen(800, 600, QImage::Format_RGB32);
        screen.fill(Qt::black);
        ASSERT_TRUE(records::saveScreenImage(screen));
        TExcelOutFrm form(parse("OPExport#B0\r\n主画面\r\n800\r\n600"));
        TPrintPageFrm preview(form);
        preview.show();
        // The first show has already used up the image file, so a second attempt to take it would
        // find nothing and lose the picture.
        minimiseAndRestore(preview);
        const ReportPicture *picture = preview.page().picture("ppImage2");
        ASSERT_NE(picture, nullptr);
        ASSERT_FALSE(picture->image.isNull()) << "the screen's picture, taken once, stays on the page";
        EXPECT_EQ(picture->image.pixelColor(0, 0), QColor(0, 0, 0));
        preview.close();
    }
}

TEST_F(FolivoForm, BothPreviewsPrintToAPdfFile)
{
    // Returns a pointer because a QPrinter can be neither copied nor moved. The file goes into the
    // test's own folder.
    const auto pdfPrinter = [&](const char *name) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path(name));
        return printer;
    };
    {
        SCOPED_TRACE("the list print");
        const QString file = writeFile("Buffer2.db", bufferFileBytes({12345, 2, 3}));
        TExcelOutFrm form(parse("OPExport#P1\r\nTankList\r\n2\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"
                                "0000FF\r\n0036\r\nLevel\r\n"));
        TPrintFrm preview(form);
        preview.show();
        const auto printer = pdfPrinter("list.pdf");
        // printTo() returns no value on success and the reason as text on failure, so nullopt is
        // the good outcome.
        ASSERT_EQ(preview.printTo(*printer), std::nullopt);
        EXPECT_EQ(testing_support::pdfPageCount(printer->outputFileName()), 1);
        const QString text = testing_support::pdfText(printer->outputFileName());
        EXPECT_TRUE(text.contains(QStringLiteral("TankList Print"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("12345"))) << text.toStdString();
        // The time ends in ":00", so a value of 12345 printed right up against it would read as
        // ":0012345" in the extracted text.
        EXPECT_FALSE(text.contains(QStringLiteral(":0012345"))) << "the value stands apart from the time";
        // The blue bars of header and footer.
        EXPECT_GT(testing_support::pixelsNear(testing_support::pdfPage(printer->outputFileName(), 1), qRgb(0, 0, 255)), 20);
        preview.close();
    }
    {
        SCOPED_TRACE("the screen print");
        QImage screen(800, 600, QImage::Format_RGB32);
        screen.fill(Qt::black);
        ASSERT_TRUE(records::saveScreenImage(screen));
        TExcelOutFrm form(parse("OPExport#B0\r\nMainScreen\r\n800\r\n600"));
        TPrintPageFrm preview(form);
        preview.show();
        const auto printer = pdfPrinter("screen.pdf");
        ASSERT_EQ(preview.printTo(*printer), std::nullopt);
        EXPECT_EQ(testing_support::pdfPageCount(printer->outputFileName()), 1);
        EXPECT_TRUE(testing_support::pdfText(printer->outputFileName()).contains(QStringLiteral("MainScreen")));
        EXPECT_GT(testing_support::pixelsNear(testing_support::pdfPage(printer->outputFileName(), 1), qRgb(0, 0, 0), 80), 2000)
            << "the dark screen picture is drawn";
        preview.close();
    }
}

// The printed list as a reader finds it, in Chinese and then in English: the time stands alone
// and each value after it, whatever the captions' language makes of the columns.
TEST_F(FolivoForm, TheListPrintKeepsItsColumnsApartInBothLanguages)
{
    struct Case {
        const char *name;
        const char *mode;
        QString dateCaption;
        QString valueCaption;
    } cases[] = {
        {"Chinese", "P0", QStringLiteral("日 期"), QStringLiteral("资料")},
        {"English", "P1", QStringLiteral("Date"), QStringLiteral("Data")},
    };
    const QString file = writeFile("Buffer6.db", bufferFileBytes({1234}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A wide date column and ten narrow value columns, as a record table asks for them.
        QString request = QStringLiteral("OPExport#%1\r\nList\r\n11\r\n%2\r\n0\r\n0\r\n000000\r\n01C0\r\n%3\r\n")
                              .arg(QString::fromLatin1(c.mode), file, c.dateCaption);
        // Together with the date column this makes the 11 columns announced in the request; the
        // loop has to add exactly ten or the text no longer matches its own count.
        for (int i = 1; i <= 10; ++i)
            request += QStringLiteral("000000\r\n0014\r\n%1%2\r\n").arg(c.valueCaption).arg(i);
        TExcelOutFrm form(parse(request));
        TPrintFrm preview(form);
        preview.show();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QStringLiteral("list-%1.pdf").arg(QString::fromLatin1(c.mode))));
        ASSERT_EQ(preview.printTo(printer), std::nullopt);
        preview.close();
        const auto words = testing_support::pdfWords(printer.outputFileName());
        // If a value ran into the time, the two would be extracted as one word and this exact
        // match would find nothing.
        const auto stamp = std::ranges::find_if(words, [](const auto &w) { return w.text == QStringLiteral("2024-03-07/09:05:00"); });
        ASSERT_NE(stamp, words.end()) << "the time is a word of its own";
        // The data row: the words on the stamp's line, left to right.
        std::vector<testing_support::PdfWord> row;
        // Words whose tops differ by less than 2 points count as one line, which allows for slight
        // differences between the texts of a row.
        for (const auto &w : words)
            if (std::abs(w.yMin - stamp->yMin) < 2)
                row.push_back(w);
        // The order in which words come out of a PDF need not be their order on the paper, so they
        // are sorted by left edge before neighbours are compared.
        std::ranges::sort(row, {}, &testing_support::PdfWord::xMin);
        ASSERT_EQ(row.size(), 11u);
        EXPECT_EQ(row[0].text, stamp->text);
        for (size_t k = 1; k < row.size(); ++k) {
            // The one record starts at 1234 and each further value is one higher: k = 1 gives 1234
            // and k = 10 gives 1243. A swapped or missing column therefore shows up.
            EXPECT_EQ(row[k].text, QString::number(1234 + k - 1)) << k;
            EXPECT_GT(row[k].xMin, row[k - 1].xMax + 3) << "a gap before value " << k;
        }
        // Paper width and margin are in millimetres and the word positions in points, hence 72 /
        // 25.4; one point of tolerance is added.
        EXPECT_LE(row.back().xMax, (kPaperWidth - kMargin) * 72 / 25.4 + 1) << "on the paper";
    }
}

// A print that cannot be written says why in the job's language, the request's second mode
// letter; both previews, a Chinese job and then an English one in one process.
TEST_F(FolivoForm, AFailedPrintSaysWhyInTheJobsLanguage)
{
    const QString file = writeFile("Buffer2.db", bufferFileBytes({1, 2}));
    // The size agrees with the 80 and 60 that the screen print requests below announce.
    QImage screen(80, 60, QImage::Format_RGB32);
    screen.fill(Qt::black);
    // The reason ends in a space because the file's path follows it directly in the message. The
    // other language's wording must not occur at all.
    const struct {
        const char *name;
        QString request;
        const char *reason;
        const char *otherReason;
    } cases[] = {
        {"a Chinese list print", "OPExport#P0\r\nList\r\n1\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n", "无法写入 ",
         "cannot write"},
        {"an English list print", "OPExport#P1\r\nList\r\n1\r\n" + file + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n",
         "cannot write ", "无法写入"},
        {"a Chinese screen print", "OPExport#B0\r\nMain\r\n80\r\n60", "无法写入 ", "cannot write"},
        {"an English screen print", "OPExport#B1\r\nMain\r\n80\r\n60", "cannot write ", "无法写入"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TExcelOutFrm form(parse(c.request));
        // Both previews are handled through their common base, so show, print and close below are
        // the same steps for list and screen.
        std::unique_ptr<ReportPreview> preview;
        if (c.request.startsWith("OPExport#B")) {
            // Saved anew for each screen case, since showing the preview before it has used up the
            // file.
            ASSERT_TRUE(records::saveScreenImage(screen));
            preview = std::make_unique<TPrintPageFrm>(form);
        } else {
            preview = std::make_unique<TPrintFrm>(form);
        }
        preview->show();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folders do not exist, so the printer cannot create its file and the print has to
        // fail.
        const QString out = path("no/such/folder/report.pdf");
        printer.setOutputFileName(out);
        const auto failure = preview->printTo(printer);
        ASSERT_TRUE(failure.has_value()) << "a print that was not written is no success";
        EXPECT_EQ(*failure, QString::fromUtf8(c.reason) + out);
        EXPECT_FALSE(failure->contains(QString::fromUtf8(c.otherReason)));
        preview->close();
    }
}

TEST_F(FolivoForm, ExcelExportMessages)
{
    const QString log = path("messages.log");
    qputenv("ZEMLOR_MESSAGE_LOG", log.toUtf8());
    const QString file = writeFile("Buffer4.db", bufferFileBytes({1, 2}));
    // Only the column count varies; the lines of the one column are sent in either case, so
    // request(0) announces none although its lines follow.
    const auto request = [&](int columns) {
        return parse(QStringLiteral("OPExport#E0\r\nList\r\n%1\r\n%2\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n")
                         .arg(columns)
                         .arg(file));
    };
    TExcelOutFrm missing(request(1));
    // A factory that returns no application stands for a machine without Excel, which has to end
    // in the first of the two messages.
    missing.WriteExcel(file, "List", [] { return std::unique_ptr<outside::excel::Application>(); });
    TExcelOutFrm failing(request(0));
    // The application is there this time, but the request has no columns, which makes the export
    // itself fail.
    failing.WriteExcel(file, "List");
    TExcelOutFrm shown(request(1));
    shown.WriteExcel(file, "List");
    EXPECT_EQ(shown.windowTitle(), "输出 - [2]");
    qunsetenv("ZEMLOR_MESSAGE_LOG");
    QFile messages(log);
    ASSERT_TRUE(messages.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(messages.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Three exports and two messages: the successful one says nothing and shows its two records in
    // the title instead.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("caption=错误 | text=" + kExcelMissingText)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("caption=错误 | text=" + kExportFailedText)) << lines[1].toStdString();
    // The two failed exports must leave no workbook behind, so the successful one is the sole file
    // and has the first name.
    EXPECT_EQ(QDir(outside::excel::workbookFolder()).entryList(QDir::Files), QStringList{"Book1.xlsx"});
}

} // namespace
} // namespace folivo

namespace folivo {
namespace {

using testing_support::PaintCount;

TEST_F(FolivoForm, TheRecordGaugeMovesAtAGaugesPaceNotOncePerRecord)
{
    // 5,000 records: a repaint for each was 16 times the export itself.
    std::vector<uint8_t> bytes = bufferFileBytes({});
    // Built as in threePageFile(): one file start, then the bytes from offset 32 of each
    // single-record file.
    for (int i = 0; i < 5000; ++i) {
        const auto one = bufferFileBytes({static_cast<uint16_t>(i)});
        bytes.insert(bytes.end(), one.begin() + 32, one.end());
    }
    const QString file = writeFile("Buffer7.db", bytes);
    struct Case {
        const char *name;
        const char *mode;
    } cases[] = {{"Excel export", "E1"}, {"list print preview", "P1"}, {"the export again", "E1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TExcelOutFrm form(parse(QStringLiteral("OPExport#%1\r\nList\r\n1\r\n").arg(QLatin1String(c.mode)) + file
                                + "\r\n0\r\n0\r\n000000\r\n00B0\r\nTime\r\n"));
        // The dialog has to be visible, as a hidden gauge gets no paint events, and the events
        // handled next keep its first painting out of the count.
        form.show();
        QApplication::processEvents();
        auto *gauge = control<QProgressBar>(form, "Gauge1");
        PaintCount count(gauge);
        QElapsedTimer took;
        took.start();
        if (QLatin1String(c.mode) == QLatin1String("E1")) {
            // Called directly for the export, while for the list print it is the preview's show()
            // that loads the records and moves the dialog's gauge.
            form.WriteExcel(file, QStringLiteral("List"));
        } else {
            TPrintFrm preview(form);
            preview.show();
        }
        const qint64 ms = took.elapsed();
        EXPECT_EQ(gauge->maximum(), 5000);
        EXPECT_EQ(gauge->value(), 5000) << "the gauge ends full";
        // No event loop runs between start and end of the job, so an update() alone would not be
        // painted in time; the job has to see to the painting itself.
        EXPECT_GE(count.paints, 2) << "painted at the start and the end, while the job held the loop";
        // The bound grows with the time taken, so a slow machine does not fail it: 400 ms allow
        // 400 / 40 + 3 = 13 paints, where one per record would be 5,000.
        EXPECT_LE(count.paints, ms / 40 + 3) << "at most 25 paints a second, in " << ms << " ms";
        form.close();
    }
}

} // namespace
} // namespace folivo

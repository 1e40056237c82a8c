/*
 * Runs a modal journal dialog that shows one memo entry at a time and can add, delete, print and
 * export entries. The constructor builds the controls and opens the book; if that fails, book_
 * stays empty and the commands do nothing. Each showing of the dialog reloads the book, and
 * showEntry then carries the book's current entry into the fields, as it also does after a step,
 * an addition or a deletion. Exporting lets window events run in between, so the exporting_ flag
 * holds the other commands back until it ends.
 */
#include "shell/orvex/memo_book_form.h"

#include "outside/excel/excel.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "records/memo_book/memo_sheet.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_settings.h"
#include "shell/orvex/recent_events.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default, so Enter in the clerk field would press one of
    // them; this turns that off.
    b->setAutoDefault(false);
    return b;
}

QString hello() { return QStringLiteral("Hello"); }

} // namespace

TBWLFrm::TBWLFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BWLFrm"));
    setProperty("formClass", QStringLiteral("TBWLFrm"));
    setWindowTitle(QStringLiteral("运行备忘录"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    Label_Date = new QLabel(QStringLiteral("登记日期:"), this);
    Label_Date->setObjectName(QStringLiteral("Label_Date"));
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    // Date and time cannot be typed, because AddClick takes them from the clock.
    DateEdit->setReadOnly(true);
    Label_Time = new QLabel(QStringLiteral("时间:"), this);
    Label_Time->setObjectName(QStringLiteral("Label_Time"));
    TimeEdit = new QLineEdit(this);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeEdit->setReadOnly(true);
    Label_Clerk = new QLabel(QStringLiteral("记 录 员:"), this);
    Label_Clerk->setObjectName(QStringLiteral("Label_Clerk"));
    ClerkEdit = new QLineEdit(this);
    ClerkEdit->setObjectName(QStringLiteral("ClerkEdit"));
    fields->addWidget(Label_Date, 0, 0);
    fields->addWidget(DateEdit, 0, 1);
    fields->addWidget(Label_Time, 0, 2);
    fields->addWidget(TimeEdit, 0, 3);
    fields->addWidget(Label_Clerk, 1, 0);
    fields->addWidget(ClerkEdit, 1, 1, 1, 3);
    layout->addLayout(fields);
    auto *textHead = new QHBoxLayout;
    auto *contentLabel = new QLabel(QStringLiteral("记录内容:"), this);
    contentLabel->setObjectName(QStringLiteral("Label_Content"));
    textHead->addWidget(contentLabel);
    ByteCount = new QLabel(QStringLiteral("0 字"), this);
    ByteCount->setObjectName(QStringLiteral("ByteCount"));
    textHead->addWidget(ByteCount);
    textHead->addStretch();
    layout->addLayout(textHead);
    MemoText = new QPlainTextEdit(this);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    MemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The stretch of 1 gives the text field all spare height when the dialog grows.
    layout->addWidget(MemoText, 1);

    ProgressPanel = new QFrame(this);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    ProgressPanel->setFrameShape(QFrame::Panel);
    auto *progress = new QHBoxLayout(ProgressPanel);
    auto *progressLabel = new QLabel(QStringLiteral(" 输出 Excel 文件进度: "), ProgressPanel);
    progressLabel->setObjectName(QStringLiteral("Label_Progress"));
    progress->addWidget(progressLabel);
    Gauge = new QProgressBar(ProgressPanel);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    progress->addWidget(Gauge);
    // Wraps the bar just created, so Gauge has to exist first. ExportDataSetToExcel drives the bar
    // through this object.
    exportGauge_ = std::make_unique<platform::PacedGauge>(Gauge);
    ProgressPanel->hide();
    layout->addWidget(ProgressPanel);

    auto *buttons = new QHBoxLayout;
    PriorButton = button(this, "PriorButton", QStringLiteral("上一条"));
    NextButton = button(this, "NextButton", QStringLiteral("下一条"));
    AddButton = button(this, "AddButton", QStringLiteral("添加"));
    DeleteButton = button(this, "DeleteButton", QStringLiteral("删除"));
    PrintButton = button(this, "PrintButton", QStringLiteral("数据打印"));
    ExcelButton = button(this, "ExcelButton", QStringLiteral("输出Excel"));
    CloseButton = button(this, "CloseButton", QStringLiteral("关闭"));
    for (QPushButton *b : {PriorButton, NextButton, AddButton, DeleteButton, PrintButton, ExcelButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(PriorButton, &QPushButton::clicked, this, &TBWLFrm::PriorClick);
    connect(NextButton, &QPushButton::clicked, this, &TBWLFrm::NextClick);
    connect(AddButton, &QPushButton::clicked, this, &TBWLFrm::AddClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TBWLFrm::DeleteClick);
    connect(PrintButton, &QPushButton::clicked, this, &TBWLFrm::PrintClick);
    connect(ExcelButton, &QPushButton::clicked, this, &TBWLFrm::ExcelClick);
    // Stops the count along with the dialog; showEvent starts the timer again.
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        CountTimer.stop();
        close();
    });

    CountTimer.setInterval(1000);
    connect(&CountTimer, &QTimer::timeout, this, &TBWLFrm::refreshCount);

    // Kept as a replaceable function, so the printer can be chosen without this dialog. PrintClick
    // takes false, or no function at all, as a cancelled print.
    setUpPrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Replaceable in the same way; an empty name means the user cancelled.
    chooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("请输入要输出的文件名"), QString(),
                                            QStringLiteral("Microsoft Excel 工作簿 (*);;All Files(*.*) (*)"));
    };

    // The SQLite stand-in checks no password; the setting is read as the connection text needs it.
    settings_ = memo::readMemoSettings(platform::IniFile(orvexIniPath()));
    // One connection from start to exit; without it the dialog shows no data.
    auto opened = memo::MemoBook::open(databasePath(), uiLanguage());
    // On failure book_ stays empty and the reason goes to the recent events instead of a message
    // box, since the dialog is not on screen yet.
    if (opened)
        book_ = std::move(*opened);
    else
        addRecentEvent(uiText(QStringLiteral("运行备忘录打开失败: "), QStringLiteral("The memo book failed to open: ")) +
                       opened.error());
}

TBWLFrm::~TBWLFrm() = default;

// No separator is added here, so programFolder() has to end with one.
QString TBWLFrm::databasePath() { return platform::programFolder() + QStringLiteral("RunDat/RunMemo.mdb"); }

void TBWLFrm::showEvent(QShowEvent *event)
{
    if (book_) {
        // A failed reload is reported, but the dialog still opens with what the book holds.
        if (auto read = book_->reload(); !read)
            platform::showMessage(this, QStringLiteral("Orvex"), read.error(), platform::MsgIcon::Error);
        book_->showOpening();
    }
    showEntry();
    CountTimer.start();
    QDialog::showEvent(event);
}

// Overwrites all four fields, so text typed but not added is lost. Without a book or a shown entry
// they become empty. The count is refreshed at once instead of waiting for the timer.
void TBWLFrm::showEntry()
{
    const memo::MemoEntry *entry = book_ ? book_->shown() : nullptr;
    DateEdit->setText(entry ? entry->date : QString());
    TimeEdit->setText(entry ? entry->time : QString());
    ClerkEdit->setText(entry ? entry->clerk : QString());
    MemoText->setPlainText(entry ? entry->text : QString());
    refreshCount();
}

// Counts what stands in the text field, not the stored entry, so the number follows typing.
void TBWLFrm::refreshCount()
{
    // The count is refreshed every second: the language file's English unit would last a second.
    ByteCount->setText(QString::number(memo::memoByteCount(MemoText->toPlainText()))
                       + uiText(QStringLiteral(" 字"), QStringLiteral(" bytes")));
}

void TBWLFrm::PriorClick()
{
    // previous() moves the book, so it is called only when no export is running. When it returns
    // false the fields are left alone, typed text included.
    if (!exporting_ && book_ && book_->previous())
        showEntry();
}

void TBWLFrm::NextClick()
{
    // The same guard as in PriorClick, for the step forward.
    if (!exporting_ && book_ && book_->next())
        showEntry();
}

// What is typed into the clerk and text fields becomes the new entry; a shown entry is never
// changed by typing, so stepping away cannot rewrite the journal.
void TBWLFrm::AddClick()
{
    if (!book_ || exporting_)
        return;
    const auto added = book_->add(ClerkEdit->text(), MemoText->toPlainText(), QDateTime::currentDateTime());
    if (!added) {
        const memo::MemoError &error = added.error();
        // The data error is the default text; the two refusals replace it with a message of their
        // own.
        QString text = error.dataError;
        if (error.refusal == memo::AddRefusal::EmptyClerk)
            text = uiText(QStringLiteral("记录员为空白 ！"), QStringLiteral("Clerk is empty!"));
        else if (error.refusal == memo::AddRefusal::EmptyText)
            text = uiText(QStringLiteral("记录内容为空白 ！"), QStringLiteral("Record is blank!"));
        platform::showMessage(this, uiText(QStringLiteral("提示"), QStringLiteral("Hint")), text, platform::MsgIcon::Error);
        // Returns without showEntry, so the typed clerk and text stay in the fields to be
        // corrected.
        return;
    }
    showEntry();
}

void TBWLFrm::DeleteClick()
{
    // With nothing shown there is nothing to delete, so the question is not asked.
    if (!book_ || exporting_ || book_->shown() == nullptr)
        return;
    if (!platform::askYesNo(this, uiText(QStringLiteral("确认删除"), QStringLiteral("Confirm deletion")),
                            uiText(QStringLiteral("删除的内容不能被恢复，是否删除？"),
                                   QStringLiteral("Delete the contents can not be restored, delete?"))))
        return;
    if (auto removed = book_->removeShown(); !removed)
        platform::showMessage(this, QStringLiteral("Orvex"), removed.error(), platform::MsgIcon::Error);
    // Runs after a failure too, so the fields match whatever the book shows at that point.
    showEntry();
}

// Taken from the dialog's current captions, so the printout carries the same wording as the
// screen.
memo::MemoLabels TBWLFrm::labels() const
{
    return memo::MemoLabels{windowTitle(), Label_Date->text(), Label_Time->text(), Label_Clerk->text()};
}

void TBWLFrm::PrintClick()
{
    // The entry comes from the book and is read again after the printer dialog closes, so nothing
    // that setUpPrinter runs may change the book.
    const memo::MemoEntry *entry = book_ && !exporting_ ? book_->shown() : nullptr;
    if (entry == nullptr)
        return;
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!setUpPrinter || !setUpPrinter(printer))
        return;
    const QStringList lines = memo::memoPrintLines(labels(), *entry, QDateTime::currentDateTime());
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        // Giving the font the printer as its device makes the line spacing below count in printer
        // units; screen metrics would crowd the lines together.
        painter.setFont(QFont(Label_Date->font(), &printer));
        const int step = painter.fontMetrics().lineSpacing();
        const int bottom = painter.viewport().height();
        // drawText places the baseline at y, so starting at 0 would cut the first line off above
        // the page.
        int y = step;
        for (const QString &line : lines) {
            // With a step of 100 and a height of 1000, baselines run from 100 to 1000, ten lines.
            // The eleventh would be at 1100, so it starts a new page at 100.
            if (y > bottom) {
                printed = printer.newPage();
                if (!printed)
                    break;
                y = step;
            }
            painter.drawText(0, y, line);
            y += step;
        }
        // end() stands first so that it runs even after a failed page; the other way round, &&
        // would skip it. Either failure leads to the message below.
        printed = painter.end() && printed;
    }
    if (!printed)
        platform::showMessage(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("打印失败!"), QStringLiteral("Printing failed!")),
                              platform::MsgIcon::Warning);
}

// Asks for confirmation, then for a file name, and exports only if the reload succeeds. Cancelling
// at either question leaves the book untouched.
void TBWLFrm::ExcelClick()
{
    if (!book_ || exporting_)
        return;
    if (!platform::askYesNo(this, uiText(QStringLiteral("确认导出"), QStringLiteral("Confirm Export")),
                            uiText(QStringLiteral("将该表的数据导出到Excel中，是否继续？"),
                                   QStringLiteral("The data derived from the table to Excel, continue?"))))
        return;
    const QString chosen = chooseExportFile ? chooseExportFile() : QString();
    if (chosen.isEmpty())
        return;
    // The export reads the journal afresh, as a second dataset over the same connection would.
    if (auto read = book_->reload(); !read)
        platform::showMessage(this, QStringLiteral("Orvex"), read.error(), platform::MsgIcon::Error);
    else
        ExportDataSetToExcel(memo::memoExportFileName(chosen), QStringLiteral("BWL"));
}

// The flag and the buttons change together: the buttons show that commands are off, while the flag
// also refuses a handler that is reached without its button.
void TBWLFrm::setExporting(bool exporting)
{
    exporting_ = exporting;
    for (QPushButton *b : {PriorButton, NextButton, AddButton, DeleteButton, PrintButton, ExcelButton, CloseButton})
        b->setEnabled(!exporting);
}

void TBWLFrm::ExportDataSetToExcel(const QString &fileName, const QString &title)
{
    // Checked before setExporting, so returning here leaves no disabled buttons or visible panel
    // behind.
    auto excel = outside::excel::createApplication();
    if (!excel) {
        platform::showMessage(this, hello(), QStringLiteral("Excel Not Installed"), platform::MsgIcon::Error);
        return;
    }
    // The gauge lets window messages run, at its pace rather than after every entry: until the
    // export ends the journal's commands wait.
    setExporting(true);
    ProgressPanel->show();
    // The total is the number of entries, against which the callback reports rows.
    exportGauge_->start(book_->entries().size());
    const auto exported =
        memo::exportMemoWorkbook(excel->addWorkbook(), book_->entries(), fileName, title, uiLanguage(), [this](int rows) {
            // Events are handled only when the gauge says so, which keeps the bar moving without a
            // pass for each row. Clicks arrive here as well, and exporting_ stops them from
            // changing the entries while they are being written.
            if (exportGauge_->advance(static_cast<uint64_t>(rows)))
                QApplication::processEvents();
        });
    // The panel and the buttons are restored before the result is looked at, so success and
    // failure both leave the dialog usable.
    ProgressPanel->hide();
    setExporting(false);
    if (exported)
        platform::showMessage(this, hello(), QStringLiteral("数据成功导出") + fileName);
    else
        platform::showMessage(this, hello(),
                              uiText(QStringLiteral("数据导出失败: "), QStringLiteral("Export failed: ")) + fileName +
                                  QStringLiteral(": ") + exported.error(),
                              platform::MsgIcon::Warning);
}

} // namespace orvex

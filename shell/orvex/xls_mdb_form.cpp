/*
 * Looks up numbers for texts or texts for numbers in a database table, by button or on a timer,
 * and fills that table from an Excel workbook. collect() copies the widgets into engine_.settings,
 * and the apply functions shape the window from those settings, so collect() has to run first.
 * Look-ups work on store_ and come back through engine_.fields and showFields. An import passes
 * through ImportClick, importRead and importEnded: worker threads read and write, and each posts
 * its result to the window's thread, where the thread is joined before the next step.
 */
#include "shell/orvex/xls_mdb_form.h"

#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/widget_names.h"
#include "records/lookup_table/lookup_import.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/helpers/progress_pace.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex {

namespace {

using platform::named;

// The spin box also clamps values set from code, so an address from the settings that lies above
// kHighestAddress is shown as kHighestAddress.
QSpinBox *addressBox(QWidget *parent, const char *name)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(0, lookup::kHighestAddress);
    return box;
}

} // namespace

// The engine starts with default settings; the shell's are taken later, in takeShellSettings,
// because the main window may not exist yet.
TXlsMdbFrm::TXlsMdbFrm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), engine_(wordImage())
{
    setObjectName(QStringLiteral("XlsMdbFrm"));
    setProperty("formClass", QStringLiteral("TXlsMdbFrm"));
    setWindowTitle(QStringLiteral("用户SQL数据处理"));

    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit2 = named(new QLineEdit(this), "Edit2");
    Edit3 = named(new QLineEdit(this), "Edit3");
    // The three fields name workbook columns. Their names stand beside them as labels: grey
    // design texts inside empty fields were read as columns already set.
    IDLabel = named(new QLabel(QStringLiteral("编号列 (ID):"), this), "IDLabel");
    N0Label = named(new QLabel(QStringLiteral("扫描序列号列 (N0):"), this), "N0Label");
    N1Label = named(new QLabel(QStringLiteral("齿形码列 (N1):"), this), "N1Label");
    IDLabel->setBuddy(Edit1);
    N0Label->setBuddy(Edit2);
    N1Label->setBuddy(Edit3);
    SQLDirection = named(new QComboBox(this), "SQLDirection");
    // The items of this box, SQLoutLn and SQLModel must follow the numeric order of their enums:
    // takeShellSettings casts the enum value to an index, and collect passes the index back.
    SQLDirection->addItems({QStringLiteral("字符串-->>数据"), QStringLiteral("字符串<<--数据")});
    SQLsourceID = addressBox(this, "SQLsourceID");
    SQLsourceLn = named(new QComboBox(this), "SQLsourceLn");
    // Index i stands for 2 * i + 2 characters, so index 0 reads 2字符 and index 3 reads 8字符. The
    // settings and the ini file hold the index, not the character count.
    for (int i = 0; i < lookup::kLengthChoices; ++i)
        SQLsourceLn->addItem(QStringLiteral("%1字符").arg(2 * i + 2));
    SQLoutID = addressBox(this, "SQLoutID");
    SQLoutLn = named(new QComboBox(this), "SQLoutLn");
    SQLoutLn->addItems({QStringLiteral("16位"), QStringLiteral("32位")});
    SQLModel = named(new QComboBox(this), "SQLModel");
    SQLModel->addItems({QStringLiteral("手动查询"), QStringLiteral("自动查询")});
    Edit4 = named(new QLineEdit(this), "Edit4");
    Edit5 = named(new QLineEdit(this), "Edit5");
    Edit5->setMaxLength(10);
    SourceLabel = named(new QLabel(this), "SourceLabel");
    ResultLabel = named(new QLabel(this), "ResultLabel");
    Lamp = named(new QFrame(this), "Lamp");
    Lamp->setFixedSize(16, 16);
    Lamp->setAutoFillBackground(true);
    DBGrid1 = named(new QTableWidget(0, 3, this), "DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Keys and texts are short and whole or useless: the columns take the width their contents need.
    for (int column : {0, 1})
        DBGrid1->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    ImportButton = named(new QPushButton(QStringLiteral("将Excel 导入 "), this), "ImportButton");
    QueryButton = named(new QPushButton(QStringLiteral("SQL查询"), this), "QueryButton");

    auto *form = new QFormLayout;
    form->addRow(IDLabel, Edit1);
    form->addRow(N0Label, Edit2);
    form->addRow(N1Label, Edit3);
    form->addRow(SQLDirection, SQLModel);
    form->addRow(SourceLabel, SQLsourceID);
    form->addRow(SQLsourceLn, Edit4);
    form->addRow(ResultLabel, SQLoutID);
    form->addRow(SQLoutLn, Edit5);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Lamp);
    buttons->addWidget(ImportButton);
    buttons->addWidget(QueryButton);
    // Kept because applyDirection moves the lamp within this row.
    lampRow_ = buttons;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    ImportGauge = named(new QProgressBar(this), "ImportGauge");
    ImportGauge->hide();
    layout->addWidget(ImportGauge);
    layout->addWidget(DBGrid1);

    // The timer is only prepared here; applyMode starts and stops it.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TXlsMdbFrm::Timer1Timer);
    // The handlers are connected after the boxes were filled, so filling them triggered nothing.
    // In each handler collect() comes first, since the apply functions read engine_.settings and
    // not the widgets.
    connect(SQLsourceLn, &QComboBox::currentIndexChanged, this, [this] { collect(); applyLength(); });
    connect(SQLDirection, &QComboBox::currentIndexChanged, this, [this] { collect(); applyDirection(); });
    connect(SQLModel, &QComboBox::currentIndexChanged, this, [this] { collect(); applyMode(); });
    for (QSpinBox *box : {SQLsourceID, SQLoutID})
        connect(box, &QSpinBox::valueChanged, this, [this] { collect(); });
    connect(SQLoutLn, &QComboBox::currentIndexChanged, this, [this] { collect(); });
    // editingFinished comes with Return or the loss of focus, not with each key, so the table is
    // not read again for every letter. The grid is refreshed because its headers are these three
    // texts.
    for (QLineEdit *edit : {Edit1, Edit2, Edit3})
        connect(edit, &QLineEdit::editingFinished, this, [this] { collect(); refreshGrid(); });
    connect(QueryButton, &QPushButton::clicked, this, &TXlsMdbFrm::LookupClick);
    connect(ImportButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel文件(*.xls *.xlsx)"));
        if (!file.isEmpty())
            ImportClick(file);
    });
    // Orvex.ini belongs to the main window, which writes its copy at close; the lookup keys
    // that changed here are written over it once the program is ending.
    if (QCoreApplication::instance() != nullptr)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { saveSettings(); });

    // Without a database the window still works as a form: store_ stays null, and look-up, poll,
    // import and grid refresh each return early on that.
    auto opened = lookup::LookupStore::open(databasePath(), uiLanguage());
    if (opened)
        store_ = std::move(*opened);
    else
        addRecentEvent(uiText(QStringLiteral("XlsSQL.mdb 无法打开: "), QStringLiteral("XlsSQL.mdb cannot be opened: ")) + opened.error());
    applyLength();
    applyDirection();
}

// The window ends a workbook still being read; an import that writes is bounded in what it
// writes, and the window waits for its end.
TXlsMdbFrm::~TXlsMdbFrm()
{
    // The thread's lambda uses this window, so it must be joined before the members go. Calls it
    // has queued but not yet delivered are dropped by Qt together with the window.
    stopReading();
    if (importThread_.joinable())
        importThread_.join();
    // The window is hidden after this body, its database already gone: a field that loses the
    // focus then must not refresh the grid from it.
    for (QWidget *control : findChildren<QWidget *>())
        control->disconnect(this);
}

QString TXlsMdbFrm::databasePath() { return platform::programFolder() + QStringLiteral("XlsSQL.mdb"); }

void TXlsMdbFrm::takeShellSettings()
{
    // Taken once: a second reading at a later showing would undo what the operator changed since.
    // While there is no main window the flag stays false, so a later call tries again.
    if (settingsTaken_ || forms().MainForm == nullptr)
        return;
    settingsTaken_ = true;
    const OrvexSettings &s = forms().MainForm->settings();
    engine_.settings = lookup::settingsFromIni(s.xlsColumns, s.sqlDirection, s.sqlSourceId, s.sqlSourceLength, s.sqlOutId,
                                               s.sqlOutLength, s.sqlLookupModel);
    const lookup::LookupSettings &l = engine_.settings;
    // Without the blockers the first changed box would run collect(), which reads the boxes not
    // yet filled back into engine_.settings. As l refers to that same object, the remaining values
    // would be lost before they are shown. The line edits need no blocker, since setText does not
    // emit editingFinished.
    const QSignalBlocker b1(SQLDirection), b2(SQLsourceID), b3(SQLsourceLn), b4(SQLoutID), b5(SQLoutLn), b6(SQLModel);
    Edit1->setText(l.columns[0]);
    Edit2->setText(l.columns[1]);
    Edit3->setText(l.columns[2]);
    SQLDirection->setCurrentIndex(static_cast<int>(l.direction));
    SQLsourceID->setValue(l.sourceId);
    SQLsourceLn->setCurrentIndex(l.sourceLength);
    SQLoutID->setValue(l.outId);
    SQLoutLn->setCurrentIndex(static_cast<int>(l.outWidth));
    SQLModel->setCurrentIndex(static_cast<int>(l.mode));
}

void TXlsMdbFrm::collect()
{
    // Widget values go through the same settingsFromIni as stored ones, so both follow one set of
    // rules. All of them are read again each time, whichever widget changed.
    engine_.settings = lookup::settingsFromIni({Edit1->text(), Edit2->text(), Edit3->text()}, SQLDirection->currentIndex(),
                                               SQLsourceID->value(), SQLsourceLn->currentIndex(), SQLoutID->value(),
                                               SQLoutLn->currentIndex(), SQLModel->currentIndex());
}

void TXlsMdbFrm::showFields()
{
    Edit4->setText(engine_.fields.text);
    Edit5->setText(engine_.fields.number);
    QPalette palette = Lamp->palette();
    // The lamp is lime or red by engine_.lampLime alone, so it shows the state of the engine's
    // last look-up.
    palette.setColor(QPalette::Window, engine_.lampLime ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00));
    Lamp->setPalette(palette);
}

// A shorter limit also cuts the text already in Edit4.
void TXlsMdbFrm::applyLength() { Edit4->setMaxLength(engine_.settings.textLength()); }

void TXlsMdbFrm::applyDirection()
{
    // The rows keep their places and only the labels swap: Edit4 holds the text and Edit5 the
    // number in both directions, while source and result change sides.
    const bool toText = engine_.settings.direction == lookup::Direction::NumberToText;
    if (toText) {
        SourceLabel->setText(uiText(QStringLiteral("SQL结果串:LW"), QStringLiteral("SqlResult:LW")));
        ResultLabel->setText(uiText(QStringLiteral("<=  =            <=== SQL数据源:LW"), QStringLiteral("<=  =            <=== SqlSource:LW")));
    } else {
        SourceLabel->setText(uiText(QStringLiteral("SQL数据源:LW"), QStringLiteral("SqlSource:LW")));
        ResultLabel->setText(uiText(QStringLiteral("====>            ==  => SQL结果:LW"), QStringLiteral("====>            ==  => SqlResult:LW")));
    }
    // The lamp sits on the side that receives the result.
    lampRow_->removeWidget(Lamp);
    // The lamp is taken out first, so count() covers only the two buttons: index 2 puts it at the
    // right end, index 0 at the left.
    lampRow_->insertWidget(toText ? 0 : lampRow_->count(), Lamp);
}

void TXlsMdbFrm::applyMode()
{
    // Only the mode matters here, not visibility: closing the window does not stop the timer, and
    // automatic look-ups go on while it is hidden.
    if (engine_.settings.mode == lookup::LookupMode::Automatic)
        Timer1.start();
    else
        Timer1.stop();
}

void TXlsMdbFrm::refreshGrid()
{
    DBGrid1->setHorizontalHeaderLabels({Edit1->text(), Edit2->text(), Edit3->text()});
    // The old rows go first, so a missing store or a failed read leaves an empty grid and not
    // outdated rows.
    DBGrid1->setRowCount(0);
    if (store_ == nullptr)
        return;
    const auto rows = store_->rows();
    if (!rows) {
        addRecentEvent(QStringLiteral("XlsSQL.mdb: ") + rows.error());
        return;
    }
    DBGrid1->setRowCount(static_cast<int>(rows->size()));
    for (size_t r = 0; r < rows->size(); ++r) {
        const lookup::LookupRow &row = (*rows)[r];
        const int i = static_cast<int>(r);
        DBGrid1->setItem(i, 0, new QTableWidgetItem(row.id));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(row.text));
        // A row without a number gets an empty cell, which keeps it apart from a stored 0.
        DBGrid1->setItem(i, 2, new QTableWidgetItem(row.number ? QString::number(*row.number) : QString()));
    }
}

void TXlsMdbFrm::FormShow()
{
    // The settings must come first, as the calls below work from them. An automatic mode stored in
    // the ini file starts polling with this call, because takeShellSettings blocks the signal that
    // would otherwise start it.
    takeShellSettings();
    refreshGrid();
    applyLength();
    applyDirection();
    applyMode();
}

void TXlsMdbFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TXlsMdbFrm::closeEvent(QCloseEvent *event)
{
    // Closing ends a read only. A write that has begun goes on behind the hidden window, and
    // importEnded still reports its result.
    stopReading();
    QDialog::closeEvent(event);
}

// Escape closes the window without a close event.
void TXlsMdbFrm::reject()
{
    stopReading();
    QDialog::reject();
}

// Only the read stops: the rows' write is one transaction, whole or not at all.
void TXlsMdbFrm::stopReading()
{
    // reading_ is set in ImportClick and cleared in importRead, both on the window's thread, so it
    // needs no lock.
    if (reading_)
        importThread_.request_stop();
}

void TXlsMdbFrm::LookupClick()
{
    collect();
    // The engine gets both fields and uses the direction to tell source from result, so what is
    // typed has to be copied in before lookUp.
    engine_.fields = {Edit4->text(), Edit5->text()};
    if (store_ == nullptr)
        return;
    const auto result = engine_.lookUp(*store_);
    // The fields and the lamp are updated on failure too, and before the box, so that the window
    // behind the box already shows the outcome.
    showFields();
    if (!result)
        platform::showMessage(this, QStringLiteral("Orvex"), result.error(), platform::MsgIcon::Error);
}

void TXlsMdbFrm::Timer1Timer()
{
    if (store_ == nullptr)
        return;
    const auto result = engine_.poll(*store_);
    if (!result) {
        // Every 100 ms would flood the events; one report until a poll works again.
        if (!pollErrorShown_)
            addRecentEvent(QStringLiteral("XlsSQL.mdb: ") + result.error());
        pollErrorShown_ = true;
        return;
    }
    // Clearing the flag after a good poll lets the next failure be reported again.
    pollErrorShown_ = false;
    // A poll that returns true refreshes both fields and the lamp. Otherwise only the source text
    // of the text-to-number direction follows the engine, and the number and the lamp stay as last
    // shown.
    if (*result)
        showFields();
    else if (engine_.settings.direction == lookup::Direction::TextToNumber)
        Edit4->setText(engine_.fields.text);
}

// The import reads and writes on a thread of its own, over a connection of its own: the screens
// and the automatic look-up go on meanwhile, and the gauge shows the rows written.
void TXlsMdbFrm::ImportClick(const QString &file)
{
    collect();
    // A second import has to be refused here: assigning to importThread_ while it holds a thread
    // would ask that one to stop and block the window until it ended.
    if (store_ == nullptr || importRunning())
        return;
    ImportButton->setEnabled(false);
    // A range of 0 to 0 makes the bar show a busy state, as the number of rows is unknown until
    // the workbook has been read.
    ImportGauge->setRange(0, 0);
    ImportGauge->show();
    // What the thread needs of the process-wide values is read here, on the thread that owns them.
    reading_ = true;
    // The lambda holds copies of the file name, columns and language, so edits in the window
    // during the read do not reach it. jthread supplies the stop token that stopReading triggers.
    importThread_ = std::jthread([this, file, columns = engine_.settings.columns, language = uiLanguage()](std::stop_token stop) {
        const auto read = lookup::readWorkbookRows(file, columns, language, stop);
        QMetaObject::invokeMethod(this, [this, file, read] { importRead(file, read); }, Qt::QueuedConnection);
    });
}

// A damaged workbook can read as rows of garbage: the operator sees what it brings before the
// table's rows are replaced by it.
void TXlsMdbFrm::importRead(const QString &file, const std::expected<lookup::WorkbookRows, QString> &read)
{
    // Tells a read broken off by closing the window from one that failed by itself: the first
    // leaves only an event, the second gets an error box.
    const bool stopped = importThread_.get_stop_token().stop_requested();
    // Queuing this call was the thread's last act, so the join hardly waits. It also frees
    // importThread_ for the writing thread started below.
    if (importThread_.joinable())
        importThread_.join();
    reading_ = false;
    if (!read && stopped) {
        // The operator closed the window on the read: no box over it, the event says why.
        addRecentEvent(QStringLiteral("Import failed! ") + read.error());
        ImportGauge->hide();
        ImportButton->setEnabled(true);
        return;
    }
    if (!read) {
        // importEnded serves as the common error exit; it finds the thread already joined and
        // restores the gauge and the button.
        importEnded(file, std::unexpected(read.error()));
        return;
    }
    // No thread runs while the question is open, yet the import is not over; asking_ marks that
    // time.
    asking_ = true;
    const bool replace = platform::askYesNo(
        this, QStringLiteral("Orvex"),
        uiText(QStringLiteral("工作簿[ %1 ]有 %2 行 %3 列, 将导入 %4 行并替换表中的全部数据, 是否继续?"),
               QStringLiteral("The workbook [ %1 ] has %2 rows in %3 columns; import its %4 rows in place of all rows of the table?"))
            .arg(file)
            .arg(read->sheetRows)
            .arg(read->sheetColumns)
            .arg(read->rows.size()));
    asking_ = false;
    // Nothing has been written yet, so a refusal only has to put the controls back.
    if (!replace) {
        ImportGauge->hide();
        ImportButton->setEnabled(true);
        return;
    }
    // The width is read here because widgets belong to this thread; the lower bound of 1 keeps a
    // gauge without width from passing 0 pixels.
    const auto pixels = static_cast<uint32_t>(std::max(ImportGauge->width(), 1));
    // This lambda takes no stop token, so a stop request has no effect on the write; the
    // destructor simply waits for it.
    importThread_ = std::jthread([this, file, rows = read->rows, database = databasePath(), language = uiLanguage(), pixels] {
        // The rows are told at a gauge's pace: one queued paint for every batch of rows flooded
        // the window's queue on a large sheet.
        shell::ProgressPace pace;
        const auto imported = lookup::storeWorkbookRowsInto(database, rows, language, [&](size_t done, size_t total) {
            // The total is known only from the first report, so the pace starts there, and starts
            // anew if the total changes.
            if (pace.total() != total)
                pace.start(total, pixels);
            if (!pace.due(done))
                return;
            // This callback runs on the worker, so the gauge is set through a queued call that
            // carries copies of the counts. The first one also replaces the busy range with the
            // real one.
            QMetaObject::invokeMethod(this, [this, done, total] {
                ImportGauge->setRange(0, static_cast<int>(total));
                ImportGauge->setValue(static_cast<int>(done));
            }, Qt::QueuedConnection);
        });
        // Queued behind the gauge updates from the same thread, so importEnded runs after the last
        // of them and the gauge is hidden for good.
        QMetaObject::invokeMethod(this, [this, file, imported] { importEnded(file, imported); }, Qt::QueuedConnection);
    });
}

void TXlsMdbFrm::importEnded(const QString &file, const std::expected<size_t, QString> &imported)
{
    // Called by importRead after a failed read, with no thread left to join, and by the writing
    // thread's queued call, where the join is needed before another import can start.
    if (importThread_.joinable())
        importThread_.join();
    ImportGauge->hide();
    ImportButton->setEnabled(true);
    if (imported)
        platform::showMessage(this, uiText(QStringLiteral("完成"), QStringLiteral("Completely")),
                              uiText(QStringLiteral("导入[ ") + file + QStringLiteral(" ]成功！"),
                                     QStringLiteral("Import[ ") + file + QStringLiteral(" ]Success！")));
    else
        platform::showMessage(this, QStringLiteral("Error"), QStringLiteral("Import failed!\n") + imported.error(),
                              platform::MsgIcon::Error);
    // Runs after a failure as well, so the grid shows what the table really holds.
    refreshGrid();
}

void TXlsMdbFrm::saveSettings() const
{
    // If the shell's settings were never taken, the engine still has its defaults, and writing
    // them would wipe the stored keys.
    if (!settingsTaken_)
        return;
    platform::IniFile ini(orvexIniPath());
    const QString section = QStringLiteral("Configure");
    const lookup::LookupSettings &s = engine_.settings;
    // The array counts from 0 and the keys from 1: columns[0] goes to XLS_C1 and columns[2] to
    // XLS_C3.
    for (int i = 0; i < 3; ++i)
        ini.writeString(section, QStringLiteral("XLS_C%1").arg(i + 1), s.columns[static_cast<size_t>(i)]);
    ini.writeInteger(section, QStringLiteral("SQLDirection"), static_cast<int>(s.direction));
    ini.writeInteger(section, QStringLiteral("SQLModel"), static_cast<int>(s.mode));
    ini.writeInteger(section, QStringLiteral("SQLsourceID"), s.sourceId);
    ini.writeInteger(section, QStringLiteral("SQLoutID"), s.outId);
    // The index is written, as takeShellSettings puts it back with setCurrentIndex: 3 here means 8
    // characters.
    ini.writeInteger(section, QStringLiteral("SQLsourceLn"), s.sourceLength);
    ini.writeInteger(section, QStringLiteral("SQLoutLn"), static_cast<int>(s.outWidth));
    if (!ini.save())
        addRecentEvent(uiText(QStringLiteral("Orvex.ini 无法写入"), QStringLiteral("Orvex.ini cannot be written")));
}

} // namespace orvex

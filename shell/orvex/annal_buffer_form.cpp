/*
 * Appends records to buffer files on a one-second timer, keeps the alarm history and lists one
 * buffer in a window. Timer ticks, the combo boxes and the clear button all go through
 * records::AnnalsBuffer_Append; its outcome feeds watchWrite with failures and publish with the
 * new count, which goes on to the status bar, the list and the main window. The list's model holds
 * only a row count and a file name and reads a record when it is drawn. LoadExtendDat must run
 * before sampling, as it fills table_ and starts the timer.
 */
#include "shell/orvex/annal_buffer_form.h"

#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "records/export_request/export_request.h"
#include "records/record_file/record_file_names.h"
#include "records/record_file/record_file_writer.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/runtime_globals.h"
#include "shell/archive/member_lookup.h"
#include "shell/orvex/export_jobs.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/main_form_periodic.h"
#include "shell/orvex/main_window_messages.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/user_form_support.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace orvex {

namespace {

// The record number, the date, the time and ten values. All but the number take their caption from
// the twelve record captions.
constexpr int kColumns = 13;

// Colours as the form shows them: the panel's own and lime.
const QColor kLampOff(0xDC, 0xF0, 0xFF);
const QColor kLampOn(0x00, 0xFF, 0x00);

records::RecordTime localNow()
{
    // The clock is read once and then split, so date and time belong to the same moment even
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {static_cast<uint16_t>(d.year()), static_cast<uint8_t>(d.month()), static_cast<uint8_t>(d.day()),
            static_cast<uint8_t>(t.hour()), static_cast<uint8_t>(t.minute()), static_cast<uint16_t>(t.second())};
}

// The main window keeps the captions of Orvex.ini; before it exists, the defaults.
const OrvexSettings &shellSettings()
{
    // Static, because a reference to it is returned; it is built on the first call only.
    static const OrvexSettings defaults = withDefaultCaptions({});
    return forms().MainForm != nullptr ? forms().MainForm->settings() : defaults;
}

const std::array<QString, 12> &recordCaptions()
{
    const OrvexSettings &s = shellSettings();
    return globals().chineseUI ? s.captionsChinese : s.captionsEnglish;
}

// The record tables of the shown screen and the buffers they show.
std::vector<records::RecordTableBinding> recordTables()
{
    std::vector<records::RecordTableBinding> tables;
    const screen_model::ElementTable &e = screen_model::OrvexScreenModel().ElementTable;
    for (const int32_t index : runtimeGlobals().RecordListIndex) {
        const int slot = index + screen_model::kFirstListSlot;
        // The index is tested as well as the slot: with the first list slot added, a negative
        // index could still land on a slot of some other element.
        if (index < 0 || slot >= screen_model::kSlotCount)
            continue;
        const auto s = static_cast<size_t>(slot);
        // AreaFormat counts the buffers from 0 and this form counts them from 1, so a value of 2
        // stands for buffer 3.
        tables.push_back({index, e.AreaFormat[s] + 1, e.Address[s]});
    }
    return tables;
}

// The alarm history table of the shown screen: its count register, when there is one.
std::optional<int> alarmTableCountAddress()
{
    const int32_t index = runtimeGlobals().AlarmListIndex;
    const int slot = index + screen_model::kFirstListSlot;
    if (index < 0 || slot >= screen_model::kSlotCount)
        return std::nullopt;
    return screen_model::OrvexScreenModel().ElementTable.Address[static_cast<size_t>(slot)];
}

} // namespace

// The rows of the list: each row's record read from the file when it is drawn.
class BufferRowModel : public QAbstractTableModel {
public:
    explicit BufferRowModel(QObject *parent) : QAbstractTableModel(parent) {}

    // Only the invisible root has rows. The view is a tree view, and a row that reported children
    // would become expandable.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
            return {};
        if (section == 0)
            return uiText(QStringLiteral("序号"), QStringLiteral("No."));
        // Column 0 has its own caption, so column 1 takes entry 0 and column 12 takes entry 11.
        return recordCaptions()[static_cast<size_t>(section - 1)];
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // In reverse order the last record comes first: with 5 rows, row 0 shows record 4 and row
        // 4 shows record 0. The number in column 0 is this record index, so it counts from 0 and
        // needs no file access.
        const int record = reverse_ ? rows_ - index.row() - 1 : index.row();
        if (index.column() == 0)
            return QString::number(record);
        const auto shown = row(record);
        if (!shown)
            return {};
        if (index.column() == 1)
            return QString::fromStdString(shown->date);
        if (index.column() == 2)
            return QString::fromStdString(shown->time);
        // Columns 3 to 12 show data[2] to data[11]; the first two entries are left out here, as
        // they are in Buffer_GetDispInfo.
        return QString::number(shown->data[static_cast<size_t>(index.column() - 1)]);
    }

    void reset(int rows, bool reverse, const QString &file)
    {
        beginResetModel();
        rows_ = std::max(rows, 0);
        reverse_ = reverse;
        file_ = file;
        // The same record index may now mean another file or new content, so the kept record must
        // go. No row maps to -1, which forces a read at the next drawing.
        cachedRecord_ = -1;
        endResetModel();
    }

private:
    // One read per row, not per cell.
    std::optional<records::BufferDisplay> row(int record) const
    {
        // A failed read is kept too: the other cells of that row stay blank without trying the
        // file again, until another record is drawn or the model is reset.
        if (record != cachedRecord_) {
            cached_ = records::Buffer_GetDispInfo(QFile::encodeName(file_).toStdString(), record);
            cachedRecord_ = record;
        }
        return cached_;
    }

    int rows_ = 0;
    bool reverse_ = true;
    QString file_;
    mutable int cachedRecord_ = -1;
    mutable std::optional<records::BufferDisplay> cached_;
};

TAnnalBufferFrm::TAnnalBufferFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AnnalBufferFrm"));
    setWindowTitle(QStringLiteral("记录缓冲区"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TAnnalBufferFrm::Timer1Timer);
    AlarmDropWatch.setObjectName(QStringLiteral("AlarmDropWatch"));
    AlarmDropWatch.setInterval(20);
    connect(&AlarmDropWatch, &QTimer::timeout, this, &TAnnalBufferFrm::AlarmDropWatchTimer);
    T_ListViewRefresh.setObjectName(QStringLiteral("T_ListViewRefresh"));
    T_ListViewRefresh.setInterval(10);
    connect(&T_ListViewRefresh, &QTimer::timeout, this, [this] {
        // Stopping first makes this a one-shot. Each publish for the shown buffer restarts the 10
        // ms, so a burst of counts leads to a single reset with the last of them. Order and buffer
        // are read from the combo boxes only now, when the timer fires.
        T_ListViewRefresh.stop();
        rows_->reset(pendingRows_, ComboBox2->currentIndex() == 1, bufferFile(chosenBuffer()));
        ListView1->viewport()->update();
    });

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedSize(16, 16);
    // Without this the frame would not paint the window colour of its palette, which is what
    // setLamp changes.
    Shape1->setAutoFillBackground(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    ClearButton = button("ClearButton", QStringLiteral("清除记录"));
    ExcelButton = button("ExcelButton", QStringLiteral("输出Excel"));
    PrintButton = button("PrintButton", QStringLiteral("报表打印"));
    CloseButton = button("CloseButton", QStringLiteral("关闭"));
    for (QWidget *w : std::initializer_list<QWidget *>{Shape1, ComboBox1, ComboBox2, ClearButton, ExcelButton,
                                                       PrintButton, CloseButton})
        bar->addWidget(w);
    layout->addLayout(bar);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    rows_ = new BufferRowModel(this);
    ListView1->setModel(rows_);
    layout->addWidget(ListView1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // One panel for each buffer, in order: publish finds the panel of buffer n at n - 1.
    for (int i = 0; i < records::kRecordBufferCount; ++i) {
        panels_.push_back(new QLabel(StatusBar1));
        StatusBar1->addWidget(panels_.back());
    }
    layout->addWidget(StatusBar1);

    // The activated signal comes only from a choice made by the user. FormShow can therefore fill
    // the boxes and set their index without setting off a reload for each step.
    connect(ComboBox1, &QComboBox::activated, this, &TAnnalBufferFrm::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TAnnalBufferFrm::ComboBox1Change);
    connect(ClearButton, &QPushButton::clicked, this, &TAnnalBufferFrm::ClearClick);
    connect(ExcelButton, &QPushButton::clicked, this, [this] { exportClick(true); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { exportClick(false); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    setLamp(false);
}

TAnnalBufferFrm::~TAnnalBufferFrm() = default;

int TAnnalBufferFrm::chosenBuffer() const
{
    // Before the first show the box is empty and its index is -1, which gives 0 and is raised to
    // buffer 1.
    return std::clamp(ComboBox1->currentIndex() + 1, 1, records::kRecordBufferCount);
}

records::BufferSite TAnnalBufferFrm::site() const
{
    // Made anew for each call, so that every append gets the current time and the current data
    // folder.
    return {QFile::encodeName(globals().dataFolder).toStdString(), wordImage(), localNow()};
}

QString TAnnalBufferFrm::bufferFile(int buffer) const
{
    // Guards the table access below, which uses buffer - 1 as its index; a number out of range
    // gives an empty name.
    if (buffer < 1 || buffer > records::kRecordBufferCount)
        return {};
    const auto path = records::bufferFilePath(QFile::encodeName(globals().dataFolder).toStdString(), buffer,
                                              table_[static_cast<size_t>(buffer - 1)], wordImage());
    return QFile::decodeName(path.c_str());
}

void TAnnalBufferFrm::setLamp(bool on)
{
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, on ? kLampOn : kLampOff);
    Shape1->setPalette(p);
}

void TAnnalBufferFrm::LoadExtendDat()
{
    // Sampling stops before anything can fail. When the file is missing or cannot be opened, the
    // timer stays off, the lamp stays dark and table_ keeps its earlier entries.
    Timer1.stop();
    setLamp(false);
    const QString path = shell::FindMember(globals().runFolder, QStringLiteral("Extend.bin"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Only the record-buffer entries are read here; the rest belongs to the recipe settings.
    const QByteArray bytes = file.read(records::kRecordBufferCount * records::kRecordBufferEntrySize);
    // The span covers the bytes really read, which can be fewer than asked for when the file is
    // short.
    const auto settings = records::parseRecordBufferSettings(
        std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())));
    table_ = settings.table;
    if (settings.anyEnabled()) {
        Timer1.start();
        setLamp(true);
    }
}

void TAnnalBufferFrm::Timer1Timer()
{
    // Read once for the whole pass, so all buffers are judged by the same trigger state.
    const uint32_t trigger = records::readTriggerWord(wordImage(), loadedProject().header.link1.freeReceiveAddress);
    sampler_.pass(table_, trigger, [this](int buffer) {
        const auto out = records::AnnalsBuffer_Append(static_cast<uint8_t>(buffer), table_, site());
        watchWrite(out.path, out.error);
        if (out.count)
            publish(buffer, *out.count);
        // Tells the sampler whether this buffer's append went through without an error.
        return !out.error.has_value();
    });
}

void TAnnalBufferFrm::AnnalsBuffer_Append(uint8_t code)
{
    const auto out = records::AnnalsBuffer_Append(code, table_, site());
    if (out.buffer != 0)
        watchWrite(out.path, out.error);
    // Only this entry point reports a failed clearing in a message box; the timer's appends pass a
    // plain buffer number, without the clearing bit.
    if (out.clearFailed)
        platform::showMessage(this, QStringLiteral("Orvex"),
                              QString::fromStdString(out.path) + QStringLiteral(" Data scavenging failure!"),
                              platform::MsgIcon::Warning);
    if (out.count)
        publish(out.buffer, *out.count);
}

void TAnnalBufferFrm::publish(int buffer, uint64_t count)
{
    // A hidden window skips its own panels and list, as FormShow asks for the count again at the
    // next show. The record tables below are served either way.
    if (isVisible()) {
        panels_[static_cast<size_t>(buffer - 1)]->setText(QStringLiteral("Rec%1:%2").arg(buffer).arg(count));
        if (buffer == chosenBuffer()) {
            // The model counts rows in an int, so a larger count is cut to INT32_MAX before the
            // cast.
            pendingRows_ = static_cast<int>(std::min<uint64_t>(count, INT32_MAX));
            T_ListViewRefresh.start();
        }
    }
    const auto tables = recordTables();
    // The call is made even without a main window; only the messages it returns are dropped then.
    for (const auto &message : records::publishRecordCount(buffer, count, tables, wordImage()))
        if (forms().MainForm != nullptr)
            platform::postWindowMessage(forms().MainForm, WM_RECORDCOUNT, message.count, message.listIndex);
}

void TAnnalBufferFrm::watchWrite(const std::string &path, const std::optional<records::RecordFileError> &error)
{
    // Successful writes have to be noted as well, or the watch could not see a recovery. It
    // answers only on a change, so a file that fails every second does not fill the recent events.
    const auto change = appendWatch_.note(path, error);
    if (!change)
        return;
    const QString file = QFile::decodeName(change->path.c_str());
    if (change->kind == records::AppendChange::Kind::Recovered) {
        addRecentEvent(uiText(QStringLiteral("记录文件恢复写入: "), QStringLiteral("Records are written again: ")) + file);
        return;
    }
    addRecentEvent(uiText(QStringLiteral("记录文件写入失败, 记录丢失: "), QStringLiteral("Records are lost, the file cannot be written: ")) +
                   QString::fromStdString(globals().chineseUI ? change->chineseReason : change->reason));
}

void TAnnalBufferFrm::Buffer_GetDispInfo(uint8_t buffer, int32_t index)
{
    // The mask keeps bits 0 to 4, so 0x83 reads buffer 3. A result of 0 or one above the last
    // buffer gets an empty file name from bufferFile.
    const auto shown = records::Buffer_GetDispInfo(QFile::encodeName(bufferFile(buffer & 31)).toStdString(), index);
    if (!shown)
        return;
    Buffer_DispDate = QString::fromStdString(shown->date);
    Buffer_DispTime = QString::fromStdString(shown->time);
    // Starts at 2, so the first two entries of Buffer_DispData are never written here.
    for (size_t i = 2; i < Buffer_DispData.size(); ++i)
        Buffer_DispData[i] = shown->data[i];
}

void TAnnalBufferFrm::LoadTrendFromBuffer(int32_t slot, uint8_t buffer, uint8_t cursor, uint8_t valueType,
                                          int32_t decimals, int32_t count, int32_t first,
                                          const std::array<int8_t, 5> &penOffsets)
{
    const records::TrendRequest request{slot, cursor, valueType, decimals, count, first, penOffsets};
    // The caller's 0 is buffer 1 here; bufferFile expects the count from 1.
    records::LoadTrendFromBuffer(trends_, request, QFile::encodeName(bufferFile(buffer + 1)).toStdString());
}

records::AlarmSite TAnnalBufferFrm::alarmSite() const
{
    const LoadedProject &project = loadedProject();
    const int offset = forms().MainForm != nullptr ? forms().MainForm->screenChange().AlarmTextOffset : 0;
    const auto table = alarmTableCountAddress();
    return records::AlarmSite{QFile::encodeName(globals().dataFolder).toStdString(), localNow(),
                              static_cast<uint16_t>(std::clamp(project.AlarmTextCount, 0, 65535)),
                              [&project, offset](uint32_t number) -> std::optional<std::u16string> {
                                  const qsizetype line = static_cast<qsizetype>(number) + offset;
                                  if (line < 0 || line >= project.AlarmString.size())
                                      return std::nullopt;
                                  return project.AlarmString[line].toStdU16String();
                              },
                              table.has_value(), table.value_or(0)};
}

void TAnnalBufferFrm::publishAlarmCount(uint64_t count)
{
    if (forms().MainForm != nullptr)
        platform::postWindowMessage(forms().MainForm, WM_ALARMCOUNT, static_cast<std::intptr_t>(count),
                                    records::kAlarmHistoryKind);
}

void TAnnalBufferFrm::Alarm_Append(uint16_t value)
{
    // One site serves both the append and the watch, so the error is noted under the file in the
    // same folder that was written to.
    const records::AlarmSite alarms = alarmSite();
    const auto out = records::Alarm_Append(value, alarms, wordImage());
    watchWrite(records::alarmFileName(alarms.dataFolder), out.error);
    if (out.count)
        publishAlarmCount(*out.count);
    // Starting a running timer begins its interval anew, so alarms arriving faster than every 20
    // ms would put the tick off again and again.
    if (out.dropPending && !AlarmDropWatch.isActive())
        AlarmDropWatch.start();
}

void TAnnalBufferFrm::AlarmDropWatchTimer()
{
    const records::AlarmSite alarms = alarmSite();
    // The count is published before the test below may stop the timer, as no further tick would
    // follow to do it.
    if (const auto count = records::Alarm_PublishDrop(alarms, wordImage()))
        publishAlarmCount(*count);
    // Put in place now or by an alarm meanwhile (which published), or no table to tell.
    if (!records::rollOverPending(records::alarmFileName(alarms.dataFolder)))
        AlarmDropWatch.stop();
}

void TAnnalBufferFrm::Alarm_GetDispInfo(uint16_t index)
{
    const auto shown = records::Alarm_GetDispInfo(
        QFile::encodeName(globals().dataFolder + QStringLiteral("Alarm.db")).toStdString(), index);
    if (!shown)
        return;
    Alarm_DispTime = QString::fromStdString(shown->time);
    Alarm_DispNo = QString::fromStdString(shown->number);
    Alarm_DispText = QString::fromStdU16String(shown->text);
}

void TAnnalBufferFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt already reports the window as visible during its show event, so the count that FormShow
    // asks for gets past the visibility test in publish.
    FormShow();
}

void TAnnalBufferFrm::FormShow()
{
    const QString model = shellSettings().sqlModel == 0 ? QStringLiteral("[db]") : QStringLiteral("[SQL Server]");
    setWindowTitle(uiText(QStringLiteral("记录缓冲区 - "), QStringLiteral("Record buffer - ")) + model);
    // Both boxes are filled again at each show, so their texts follow the interface language of
    // the moment. The view starts over with buffer 1 in reverse order.
    ComboBox1->clear();
    for (int n = 1; n <= records::kRecordBufferCount; ++n)
        ComboBox1->addItem(uiText(QStringLiteral("记录"), QStringLiteral("Rec.")) + QString::number(n));
    ComboBox1->setCurrentIndex(0);
    ComboBox2->clear();
    ComboBox2->addItems({uiText(QStringLiteral("顺序浏览"), QStringLiteral("Forward")),
                         uiText(QStringLiteral("反序浏览"), QStringLiteral("Reverse"))});
    // Index 1 is the reverse order; the comparisons with 1 at each model reset rely on the order
    // of these two items.
    ComboBox2->setCurrentIndex(1);
    // The header captions depend on the language too, and the view would keep the old ones unless
    // told.
    rows_->headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    ComboBox1Change();
}

void TAnnalBufferFrm::ComboBox1Change()
{
    // Emptied at once, so no rows of the previous buffer stay on view. The count-only call then
    // brings the rows back through publish and the 10 ms timer; if no count comes, the list stays
    // empty.
    rows_->reset(0, ComboBox2->currentIndex() == 1, bufferFile(chosenBuffer()));
    AnnalsBuffer_Append(static_cast<uint8_t>(chosenBuffer() + records::kCountOnly));
}

void TAnnalBufferFrm::ClearClick()
{
    // Login comes before the question, and either refusal leaves the file untouched.
    if (!requireLogin(this))
        return;
    if (!platform::askYesNo(this, uiText(QStringLiteral("确认删除"), QStringLiteral("Confirm deletion")),
                            uiText(QStringLiteral("删除的内容不能被恢复，是否删除？"),
                                   QStringLiteral("Delete the contents can not be restored, delete?"))))
        return;
    // The added flag makes the append clear the chosen buffer's file first; the list and the panel
    // then follow through publish, like after any append.
    AnnalsBuffer_Append(static_cast<uint8_t>(chosenBuffer() + records::kClearFirst));
}

void TAnnalBufferFrm::exportClick(bool excel)
{
    const int n = chosenBuffer();
    const auto language = globals().chineseUI ? records::CaptionLanguage::Chinese : records::CaptionLanguage::English;
    // The request carries the buffer's file name and captions, not the rows of the list, so the
    // chosen browsing order has no part in it.
    const QString request = records::recordBufferRequestText(
        excel ? records::ExportJob::Excel : records::ExportJob::ListPrint, language, ComboBox1->currentText(), n,
        bufferFile(n), recordCaptions());
    handOverExportRequest(request);
}

} // namespace orvex

// TAnnalBufferFrm "记录缓冲区": the record buffers' 1 s sampler, their writer and readers for the
// screen's tables and trends, and a window that lists one buffer, clears it and hands it to Folivo.
#pragma once

#include "records/alarm_history/alarm_history.h"
#include "records/record_buffers/buffer_append.h"
#include "records/record_buffers/buffer_readers.h"
#include "records/record_buffers/buffer_sampler.h"
#include "records/record_buffers/trend_store.h"
#include "records/record_file/append_watch.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeView;

namespace orvex {

class BufferRowModel;

class TAnnalBufferFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAnnalBufferFrm(QWidget *parent = nullptr);
    ~TAnnalBufferFrm() override;

    // After a project is unpacked: the 12 entries of Extend.bin in the run folder; the timer runs
    // while one of them is enabled.
    void LoadExtendDat();
    // Bits 0..4 the buffer; bit 7 clears its file first; 32 and above only publishes the count.
    void AnnalsBuffer_Append(uint8_t code);
    // Record Index of buffer Buffer (bits 0..4) into Buffer_DispDate, Buffer_DispTime and
    // Buffer_DispData; they stay as they were when there is nothing to read.
    void Buffer_GetDispInfo(uint8_t buffer, int32_t index);
    // Buffer counts from 0 here.
    void LoadTrendFromBuffer(int32_t slot, uint8_t buffer, uint8_t cursor, uint8_t valueType, int32_t decimals,
                             int32_t count, int32_t first, const std::array<int8_t, 5> &penOffsets);

    // The alarm history: 0x8000 clears it, 0 publishes its count, any other value records the
    // event of that alarm. The alarm scan, the clearing message and the history table call it.
    void Alarm_Append(uint16_t value);
    // Record Index (0 = oldest) into Alarm_DispTime, Alarm_DispNo and Alarm_DispText.
    void Alarm_GetDispInfo(uint16_t index);

    QString Alarm_DispTime;
    QString Alarm_DispNo;
    QString Alarm_DispText;

    // Buffer n's count to the status bar, the list and the record tables of the shown screen, as
    // after an append; the database dialog calls it after a restore.
    void publish(int buffer, uint64_t count);

    // One sampling pass; the timer runs it every second.
    void Timer1Timer();

    const records::RecordBufferTable &RecordBufferTable() const { return table_; }
    records::TrendStore &TrendStore() { return trends_; }
    QString bufferFile(int buffer) const;

    QString Buffer_DispDate;
    QString Buffer_DispTime;
    std::array<int32_t, 12> Buffer_DispData{};

    QTimer Timer1;
    QTimer T_ListViewRefresh;
    // While the alarm history's oldest events are dropped beside the alarms: publishes its count
    // again once the drop is in place.
    QTimer AlarmDropWatch;
    QFrame *Shape1 = nullptr;
    QComboBox *ComboBox1 = nullptr;   // the buffer shown
    QComboBox *ComboBox2 = nullptr;   // forward or reverse
    QTreeView *ListView1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *ExcelButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ComboBox1Change();
    void ClearClick();
    void exportClick(bool excel);
    // A recent event when a record file's writes start failing, and one when they work again.
    void watchWrite(const std::string &path, const std::optional<records::RecordFileError> &error);
    void setLamp(bool on);
    int chosenBuffer() const;
    records::BufferSite site() const;
    records::AlarmSite alarmSite() const;
    void publishAlarmCount(uint64_t count);
    void AlarmDropWatchTimer();

    records::RecordBufferTable table_{};
    records::RecordBufferSampler sampler_;
    records::TrendStore trends_;
    std::vector<QLabel *> panels_;
    BufferRowModel *rows_ = nullptr;
    int pendingRows_ = 0;
    records::AppendWatch appendWatch_;
};

} // namespace orvex

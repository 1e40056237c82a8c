// What the main window does with a chosen file, without the window: detection, loading, format
// and buffer changes, the counter, the caption, and the messages to show.
#pragma once

#include "record_viewer/record_view/binary_loading.h"
#include "record_viewer/record_view/display_format.h"
#include "record_viewer/record_view/file_detection.h"
#include "record_viewer/record_view/record_grid.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dabrin {

inline const QString kViewerVersion = QStringLiteral("V1.66");

struct ViewerMessage {
    QString caption;
    QString text;
};

enum class CounterColour { Plain, Blue, Olive };

class RecordViewer {
public:
    Language language() const { return language_; }
    void setLanguage(Language language) { language_ = language; }
    ColumnTitles &titles() { return titles_; }
    const ColumnTitles &titles() const { return titles_; }

    // Told every binary row as it is filled, while the dynamic load is on.
    void setRowFilled(RowFilled filled) { rowFilled_ = std::move(filled); }
    void setDynamicLoad(bool on) { dynamicLoad_ = on; }
    bool dynamicLoad() const { return dynamicLoad_; }

    // The Open button after the dialog gave a path.
    std::optional<ViewerMessage> open(const QString &path);
    std::optional<ViewerMessage> changeFormat(int index);
    std::optional<ViewerMessage> changeBuffer(int index);
    // The Clear button: the buffer choice keeps its state.
    void clear();
    // A language switch: captions, counter and buffer names again; the buffer choice goes to item 0.
    void applyLanguage(Language language);

    const RecordGrid &grid() const { return grid_; }
    RecordGrid &grid() { return grid_; }
    const QString &path() const { return path_; }
    QString caption() const;
    QString counterText() const;
    CounterColour counterColour() const { return counterColour_; }
    int counter() const { return counter_; }

    bool formatEnabled() const { return formatEnabled_; }
    DisplayFormat format() const { return format_; }
    bool bufferEnabled() const { return bufferEnabled_; }
    // The alarm layout is shown: its titles are its own, not the column titles.
    bool showsAlarms() const { return showsAlarms_; }
    // The edited column titles into the fixed row, unless the alarm layout is shown.
    void takeTitles(const ColumnTitles &titles);
    int bufferIndex() const { return bufferIndex_; }
    QStringList bufferNames() const;

private:
    std::optional<ViewerMessage> openRecordFile(ContentKind content);
    std::optional<ViewerMessage> openSqlite(ContentKind content);
    std::optional<ViewerMessage> loadSqliteBufferTable();
    std::optional<ViewerMessage> reloadBinaryBuffer();
    ViewerMessage invalidDatabase() const;
    RowFilled rowFilled() const;

    Language language_ = Language::Chinese;
    ColumnTitles titles_;
    RecordGrid grid_;
    QString path_;
    bool showPath_ = false;
    int counter_ = 0;
    CounterColour counterColour_ = CounterColour::Plain;
    bool formatEnabled_ = false;
    DisplayFormat format_ = DisplayFormat::Unsigned16;
    bool bufferEnabled_ = false;
    bool showsAlarms_ = false;
    int bufferIndex_ = 0;
    bool dynamicLoad_ = false;
    RowFilled rowFilled_;
};

} // namespace dabrin

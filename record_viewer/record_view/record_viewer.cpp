/*
 * Holds the viewer's state and turns each user action into a load and, where needed, a message to
 * show; nullopt means there is nothing to tell. open resets the state, then picks a loader by file
 * kind and content kind. Later format and buffer changes read the file at path_ again instead of
 * converting the grid's texts. formatEnabled_ and bufferEnabled_ decide whether such a change
 * reloads, and bufferEnabled_ also tells a SQLite source from a binary one. counter_ is a copy of
 * the grid's record count, so it has to be taken again after each load.
 */
#include "record_viewer/record_view/record_viewer.h"

#include "record_viewer/record_view/sqlite_loading.h"

#include "platform/interface_language.h"

namespace dabrin {

QString RecordViewer::caption() const
{
    QString text = platform::zhEn(language_ == Language::Chinese, "HMI 数据库浏览器 ", "HMI Database Browser ") + kViewerVersion;
    if (showPath_)
        text += QStringLiteral(" -[ ") + path_ + QStringLiteral(" ]");
    return text;
}

QString RecordViewer::counterText() const
{
    return platform::zhEn(language_ == Language::Chinese, "数据条数:", "Sum Data:") + QString::number(counter_);
}

QStringList RecordViewer::bufferNames() const
{
    QStringList names;
    for (int i = 1; i <= kSqliteBuffers; ++i)
        names << platform::zhEn(language_ == Language::Chinese, "记录#", "Reco#") + QString::number(i);
    return names;
}

ViewerMessage RecordViewer::invalidDatabase() const
{
    return {QStringLiteral("Dabrin"), QStringLiteral("Invalid Database")};
}

RowFilled RecordViewer::rowFilled() const
{
    // With dynamic load off, the loaders get an empty RowFilled in place of the stored one, which
    // is kept for when it is switched on again.
    return dynamicLoad_ ? rowFilled_ : RowFilled{};
}

std::optional<ViewerMessage> RecordViewer::open(const QString &path)
{
    path_ = path;
    showPath_ = true;
    format_ = DisplayFormat::Unsigned16;
    formatEnabled_ = false;
    bufferEnabled_ = false;
    counterColour_ = CounterColour::Blue;
    counter_ = 0;
    showsAlarms_ = false;
    // Emptied before the file is looked at, so an invalid file leaves a blank grid and a counter
    // of 0, while the caption already names the new path.
    grid_.clear();
    const ContentKind content = contentKindForPath(path);
    switch (detectFileKind(path)) {
    case FileKind::RecordFile:
        return openRecordFile(content);
    case FileKind::Sqlite:
        return openSqlite(content);
    case FileKind::Invalid:
        break;
    }
    return invalidDatabase();
}

// Reading errors are not reported here: the grid keeps the records read before them.
std::optional<ViewerMessage> RecordViewer::openRecordFile(ContentKind content)
{
    if (content == ContentKind::Alarm) {
        showsAlarms_ = true;
        setAlarmLayout(grid_, language_);
        loadBinaryAlarms(grid_, path_, rowFilled());
    } else {
        setBufferLayout(grid_, format_, titles_, language_);
        loadBinaryBuffer(grid_, path_, format_, rowFilled());
        // Set after the load: until then a changeFormat made from the row callback just stores the
        // format and starts no second load inside this one.
        formatEnabled_ = true;
    }
    counter_ = grid_.records();
    return std::nullopt;
}

std::optional<ViewerMessage> RecordViewer::openSqlite(ContentKind content)
{
    if (content == ContentKind::Alarm) {
        showsAlarms_ = true;
        setAlarmLayout(grid_, language_);
        // On failure the loader has not touched the grid, so the alarm titles stay over a blank
        // row and the counter keeps the 0 and the blue that open gave it.
        if (loadSqliteAlarms(grid_, path_) != SqliteLoad::Loaded)
            return invalidDatabase();
        counterColour_ = CounterColour::Olive;
        counter_ = grid_.records();
        return std::nullopt;
    }
    setBufferLayout(grid_, format_, titles_, language_);
    bufferEnabled_ = true;
    // Has to be set before the load, which takes both the table number and the name in its message
    // from it.
    bufferIndex_ = 0;
    auto message = loadSqliteBufferTable();
    // Enabled whatever the load gave, so another format or buffer can still be tried when the
    // first table is empty or missing.
    formatEnabled_ = true;
    return message;
}

std::optional<ViewerMessage> RecordViewer::loadSqliteBufferTable()
{
    // The index counts from 0 and the tables from 1: index 0 is shown as number 1 and reads
    // Buffer1.
    const QString name = bufferNames()[bufferIndex_];
    std::optional<ViewerMessage> message;
    switch (loadSqliteBuffer(grid_, path_, bufferIndex_ + 1, format_, titles_, language_)) {
    case SqliteLoad::Loaded:
        counterColour_ = CounterColour::Olive;
        break;
    // The loader leaves the grid alone here, so the rows shown before stay, and counter_ below
    // repeats their count.
    case SqliteLoad::Empty:
        message = ViewerMessage{QStringLiteral("Tarnello"),
                                QStringLiteral("< ") + name + platform::zhEn(language_ == Language::Chinese, " > 没有数据！", " > No Data！")};
        break;
    case SqliteLoad::Failed:
        // Clearing also sets the grid's record count to 0, which counter_ picks up below.
        grid_.clear();
        message = ViewerMessage{QStringLiteral("Dabrin"),
                                QStringLiteral("< ") + name + platform::zhEn(language_ == Language::Chinese, " > 没有创建！", " > No Create！")};
        break;
    }
    counter_ = grid_.records();
    return message;
}

std::optional<ViewerMessage> RecordViewer::reloadBinaryBuffer()
{
    // The file may have been replaced or removed since open, so its kind is looked up afresh
    // before the reload.
    if (detectFileKind(path_) != FileKind::RecordFile) {
        grid_.clear();
        counter_ = 0;
        return invalidDatabase();
    }
    setBufferLayout(grid_, format_, titles_, language_);
    const BinaryLoad load = loadBinaryBuffer(grid_, path_, format_, rowFilled());
    counter_ = grid_.records();
    if (load != BinaryLoad::Loaded)
        return invalidDatabase();
    return std::nullopt;
}

std::optional<ViewerMessage> RecordViewer::changeFormat(int index)
{
    const auto format = displayFormatAt(index);
    if (!format)
        return std::nullopt;
    // Stored even when no reload follows: after clear, formatEnabled_ is false but bufferEnabled_
    // keeps its state, so the next changeBuffer loads with this format.
    format_ = *format;
    if (!formatEnabled_)
        return std::nullopt;
    return bufferEnabled_ ? loadSqliteBufferTable() : reloadBinaryBuffer();
}

std::optional<ViewerMessage> RecordViewer::changeBuffer(int index)
{
    if (index < 0 || index >= kSqliteBuffers)
        return std::nullopt;
    bufferIndex_ = index;
    if (!bufferEnabled_)
        return std::nullopt;
    return loadSqliteBufferTable();
}

void RecordViewer::takeTitles(const ColumnTitles &titles)
{
    // Kept even while alarms are shown, because the next buffer layout takes its title row from
    // here.
    titles_ = titles;
    if (!showsAlarms_)
        setTitleRow(grid_, titles_, language_);
}

void RecordViewer::clear()
{
    showsAlarms_ = false;
    formatEnabled_ = false;
    counter_ = 0;
    grid_.clear();
}

void RecordViewer::applyLanguage(Language language)
{
    language_ = language;
    showPath_ = false;
    // The records the grid holds, not its rows: one record also leaves two rows, as an emptied
    // grid does, and still is one.
    counter_ = grid_.records();
    bufferIndex_ = 0;
}

} // namespace dabrin

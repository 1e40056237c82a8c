/*
 * Shows a list whose rows are fetched on demand: the model knows only the columns, the number of
 * rows and a function that returns the texts of one row. SetItemCount tells the view how many rows
 * there are, and the texts are asked for when a row is drawn. The last row fetched is cached, and
 * each change of rows, columns or text source drops that cache. The view draws the grid lines
 * itself and signals when it gets the focus.
 */
#include "screen_runtime/screen_window/element_list_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace orvex {

// Rows without data of their own: the table code draws them from the record files. The texts
// of the row drawn last are kept, since the view asks once per column and role.
class RowCountModel : public QAbstractTableModel {
public:
    explicit RowCountModel(QObject *parent) : QAbstractTableModel(parent) {}

    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override
    {
        // At least one column is reported even before setColumns, so that the index of the last
        // column in setRows is valid.
        return parent.isValid() ? 0 : std::max(static_cast<int>(columns_.size()), 1);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.column() >= static_cast<int>(columns_.size()))
            return {};
        const ListColumn &column = columns_[static_cast<size_t>(index.column())];
        switch (role) {
        case Qt::DisplayRole: {
            const QStringList &texts = row(index.row());
            // A row function may return fewer texts than there are columns; the rest stay empty.
            return index.column() < texts.size() ? texts[index.column()] : QString();
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return column.colour;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
            return {};
        const ListColumn &column = columns_[static_cast<size_t>(section)];
        if (role == Qt::DisplayRole)
            return column.caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        return {};
    }

    // Rows come and go at the end without a reset, so that the operator's current row and
    // selection survive every record the writers add; the rows kept are drawn afresh.
    void setRows(int rows)
    {
        rows = std::max(rows, 0);
        if (rows > rows_) {
            // Both bounds are inclusive: going from 5 rows to 8 inserts 5 to 7. The count must
            // change between the begin and end calls, as Qt's model rules require.
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        } else if (rows < rows_) {
            beginRemoveRows({}, rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
        }
        // The row function also gets the number of rows, so the same row may have other texts once
        // the count has changed, and a record may be new under an unchanged count.
        cachedRow_ = -1;
        if (rows_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount({}) - 1));
    }
    int rows() const { return rows_; }

    void setColumns(const std::vector<ListColumn> &columns)
    {
        beginResetModel();
        columns_ = columns;
        cachedRow_ = -1;
        endResetModel();
    }
    void setTexts(ElementListView::RowTexts texts)
    {
        beginResetModel();
        texts_ = std::move(texts);
        cachedRow_ = -1;
        endResetModel();
    }

    const QStringList &row(int r) const
    {
        if (r != cachedRow_) {
            // Without a row function the row is empty rather than an error.
            cached_ = texts_ ? texts_(r, rows_) : QStringList();
            cachedRow_ = r;
        }
        return cached_;
    }

private:
    int rows_ = 0;
    std::vector<ListColumn> columns_;
    ElementListView::RowTexts texts_;
    mutable int cachedRow_ = -1;
    mutable QStringList cached_;
};

ElementListView::ElementListView(QWidget *parent) : QTreeView(parent), rows_(new RowCountModel(this))
{
    setRootIsDecorated(false);
    // Lets the view take one row's height for all, so it need not fetch the texts of each row to
    // lay out a long list.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    setModel(rows_);
}

int ElementListView::ItemCount() const
{
    return rows_->rows();
}

void ElementListView::SetItemCount(int count)
{
    rows_->setRows(count);
    viewport()->update();
}

void ElementListView::setColumns(const std::vector<ListColumn> &columns)
{
    rows_->setColumns(columns);
    // Widths come after the model has its columns, because the header has no sections to size
    // before. A negative width counts as 0.
    for (size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(static_cast<int>(i), std::max(columns[i].width, 0));
}

void ElementListView::setRowTexts(RowTexts texts)
{
    rows_->setTexts(std::move(texts));
}

// Goes through the model's data(), so it returns the texts as the view shows them, one for each
// column.
QStringList ElementListView::shownRow(int row) const
{
    QStringList texts;
    for (int c = 0; c < rows_->columnCount({}); ++c)
        texts << rows_->index(row, c).data().toString();
    return texts;
}

void ElementListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is drawn first and the lines over it, so that a selected row's background does not
    // cover them.
    QTreeView::drawRow(painter, option, index);
    const QRect row = option.rect;
    painter->save();
    painter->setPen(QPen(palette().color(QPalette::Mid), 0));
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int column = 0; column < header()->count(); ++column) {
        // The last pixel inside the column: one that starts at 0 and is 80 wide gets its line at
        // 79.
        const int right = columnViewportPosition(column) + columnWidth(column) - 1;
        // Skips columns of no width and edges scrolled out of the row.
        if (columnWidth(column) > 0 && right >= row.left() && right <= row.right())
            painter->drawLine(right, row.top(), right, row.bottom());
    }
    painter->restore();
}

void ElementListView::focusInEvent(QFocusEvent *event)
{
    // The base class handles the focus first, so a receiver of the signal finds the view already
    // updated.
    QTreeView::focusInEvent(event);
    emit entered(this);
}

} // namespace orvex

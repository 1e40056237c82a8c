#include "screen_runtime/screen_window/element_list_view.h"

#include <QAbstractTableModel>

#include <algorithm>

namespace orvex {

// Rows without data of their own: the table code draws them from the record files.
class RowCountModel : public QAbstractTableModel {
public:
    explicit RowCountModel(QObject *parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

    void setRows(int rows)
    {
        beginResetModel();
        rows_ = std::max(rows, 0);
        endResetModel();
    }
    int rows() const { return rows_; }

private:
    int rows_ = 0;
};

ElementListView::ElementListView(QWidget *parent) : QTreeView(parent), rows_(new RowCountModel(this))
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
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

} // namespace orvex

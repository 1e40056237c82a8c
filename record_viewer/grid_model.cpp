/*
 * Maps the record grid to a Qt table whose row r is grid row r + 1. The cached row and column
 * counts are what the view was last told, and they change only inside a model reset.
 */
#include "record_viewer/grid_model.h"

namespace dabrin {

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return grid_.cell(index.column(), index.row() + 1);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return grid_.cell(section, 0);
}

void GridModel::refresh()
{
    beginResetModel();
    rows_ = grid_.rowCount() - 1;
    columns_ = grid_.columnCount();
    endResetModel();
}

void GridModel::rowFilled(int gridRow)
{
    if (rows_ != grid_.rowCount() - 1 || columns_ != grid_.columnCount()) {
        refresh();
        return;
    }
    // Filling grid row 1 updates view row 0, across all columns.
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, columns_ - 1));
}

} // namespace dabrin

// The record grid shown in a table view: row 0 of the grid is the view's header.
#pragma once

#include "record_viewer/record_view/record_grid.h"

#include <QAbstractTableModel>

namespace dabrin {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(const RecordGrid &grid, QObject *parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the grid changed shape or content.
    void refresh();
    // After one row was filled: a new shape is taken first.
    void rowFilled(int gridRow);

private:
    const RecordGrid &grid_;
    int rows_ = 1;
    int columns_ = 2;
};

} // namespace dabrin

// The list view of a table element: an owner-data list whose rows the table code fills in; the
// record and alarm writers set its item count.
#pragma once

#include <QTreeView>

namespace orvex {

class RowCountModel;

class ElementListView : public QTreeView {
    Q_OBJECT
public:
    explicit ElementListView(QWidget *parent);

    int ItemCount() const;
    // Sets the number of rows and redraws them.
    void SetItemCount(int count);

private:
    RowCountModel *rows_;
};

} // namespace orvex

// The list view of a table element: an owner-data list whose rows the table code fills in when
// they are drawn; the record and alarm writers set its item count.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <vector>

namespace orvex {

class RowCountModel;

struct ListColumn {
    QString caption{};
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor colour{};
};

class ElementListView : public QTreeView {
    Q_OBJECT
public:
    explicit ElementListView(QWidget *parent);

    int ItemCount() const;
    // Sets the number of rows and redraws them.
    void SetItemCount(int count);

    void setColumns(const std::vector<ListColumn> &columns);
    // Asked for row r's texts, one per column, every time the row is drawn.
    using RowTexts = std::function<QStringList(int row, int itemCount)>;
    void setRowTexts(RowTexts texts);
    // The texts of a row as the view shows them.
    QStringList shownRow(int row) const;

    // s * 65536 + column count.
    int Tag = 0;
    // The table description that the list commands hand on.
    QString Hint;

signals:
    void entered(ElementListView *list);

protected:
    void focusInEvent(QFocusEvent *event) override;
    // Report style with grid lines: every cell framed on its right and bottom edge.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    RowCountModel *rows_;
};

} // namespace orvex

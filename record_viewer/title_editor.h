// The column-title editor on the main window: a caption bar, a close picture and a two-row grid
// of the Chinese and English titles of grid columns 1..12.
#pragma once

#include "record_viewer/record_view/record_grid.h"

#include <QFrame>

class QLabel;
class QTableWidget;
class QToolButton;

namespace dabrin {

class TitleEditor : public QFrame {
    Q_OBJECT
public:
    explicit TitleEditor(QWidget *parent = nullptr);

    // "(CH)" and "(EN)" in column 0, 36 wide.
    void setRowNames();
    void showTitles(const ColumnTitles &titles);
    ColumnTitles titles() const;
    QTableWidget *grid() const { return grid_; }

signals:
    // A double click on the caption bar or a click on the close picture.
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *caption_ = nullptr;
    QToolButton *close_ = nullptr;
    QTableWidget *grid_ = nullptr;
};

} // namespace dabrin

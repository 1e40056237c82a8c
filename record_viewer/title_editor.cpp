/*
 * Builds a framed panel, a caption strip above a two-row table, and carries column titles between
 * that table and a flat ColumnTitles array. showTitles fills the cells and titles reads them back,
 * so what the user types lives in the table alone until someone asks for it. The close button and
 * a double click on the strip both end in closeRequested; the panel does not hide itself, that is
 * left to whoever is connected.
 */
#include "record_viewer/title_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dabrin {

TitleEditor::TitleEditor(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel2"));
    setFrameShape(QFrame::Box);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("RzBackground1"));
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("#RzBackground1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                      "stop:0 palette(highlight), stop:1 black); }"));
    caption_ = new QLabel(QStringLiteral("数据表标题定义"), bar);
    caption_->setObjectName(QStringLiteral("Label1"));
    caption_->setStyleSheet(QStringLiteral("color: white;"));
    close_ = new QToolButton(bar);
    close_->setObjectName(QStringLiteral("Image2"));
    close_->setText(QStringLiteral("×"));
    close_->setToolTip(QStringLiteral("关闭"));
    close_->setAutoRaise(true);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 1, 1, 1);
    barLayout->addWidget(caption_, 1);
    barLayout->addWidget(close_);
    // The label takes the stretch of the strip and is the first to receive a double click on its
    // text, so both widgets are watched.
    bar->installEventFilter(this);
    caption_->installEventFilter(this);

    grid_ = new QTableWidget(2, 13, this);
    grid_->setObjectName(QStringLiteral("StringGrid2"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setStyleSheet(QStringLiteral("QTableWidget { background: #FFFFE0; }"));
    for (int c = 1; c <= 12; ++c)
        grid_->setColumnWidth(c, 68);
    setRowNames();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(grid_);
    connect(close_, &QToolButton::clicked, this, &TitleEditor::closeRequested);
}

void TitleEditor::setRowNames()
{
    grid_->setItem(0, 0, new QTableWidgetItem(QStringLiteral("(CH)")));
    grid_->setItem(1, 0, new QTableWidgetItem(QStringLiteral("(EN)")));
    grid_->setColumnWidth(0, 36);
}

void TitleEditor::showTitles(const ColumnTitles &titles)
{
    // Column c maps to entries c - 1 and c + 11: column 1 to 0 and 12, column 12 to 11 and 23.
    // titles() must keep the same mapping.
    for (int c = 1; c <= 12; ++c) {
        grid_->setItem(0, c, new QTableWidgetItem(titles[static_cast<size_t>(c) - 1]));
        grid_->setItem(1, c, new QTableWidgetItem(titles[static_cast<size_t>(c) + 11]));
    }
}

ColumnTitles TitleEditor::titles() const
{
    ColumnTitles titles;
    for (int c = 1; c <= 12; ++c) {
        // item() is null for a cell that was never filled, which reads as an empty title.
        const QTableWidgetItem *zh = grid_->item(0, c);
        const QTableWidgetItem *en = grid_->item(1, c);
        titles[static_cast<size_t>(c) - 1] = zh ? zh->text() : QString();
        titles[static_cast<size_t>(c) + 11] = en ? en->text() : QString();
    }
    return titles;
}

bool TitleEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Both watched widgets share this branch, so watched is not compared. Returning true ends the
    // event here, and one double click on the label gives one signal.
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit closeRequested();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace dabrin

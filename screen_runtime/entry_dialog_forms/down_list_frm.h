// TDownListFrm: the list under a drop-down element from which the operator picks an item; its
// Tag gives the chosen item's number back, and stays unset when the list closes without a choice.
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace orvex {

class EntryDialogSite;

class TDownListFrm : public QDialog {
    Q_OBJECT
public:
    TDownListFrm(EntryDialogSite &site, QWidget *parent);

    QListWidget *ListBox1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ListBox1Click(QListWidgetItem *item);

    EntryDialogSite &site_;
};

} // namespace orvex

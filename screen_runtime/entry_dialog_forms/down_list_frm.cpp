/*
 * Shows a borderless modal list of a drop-down element's items and hands back the row clicked.
 * Each show refills the list from the model's current slot and the project language, so both must
 * be set before the dialog opens. A click leaves the row in the Tag property and accepts the
 * dialog.
 */
#include "screen_runtime/entry_dialog_forms/down_list_frm.h"

#include "screen_model/screen_model.h"
#include "screen_runtime/entry_dialog_forms/entry_dialog_site.h"
#include "screen_runtime/entry_dialogs/drop_down_items.h"
#include "screen_runtime/screen_window/text_element.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex {

TDownListFrm::TDownListFrm(EntryDialogSite &site, QWidget *parent) : QDialog(parent), site_(site)
{
    setObjectName(QStringLiteral("DownListFrm"));
    setProperty("formClass", QStringLiteral("TDownListFrm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1);
    connect(ListBox1, &QListWidget::itemClicked, this, &TDownListFrm::ListBox1Click);
}

void TDownListFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDownListFrm::FormShow()
{
    const screen_model::ScreenModel &model = site_.model();
    const int slot = std::clamp(model.CurrentSlot, 0, screen_model::kSlotCount - 1);
    const int language = site_.projectLanguage();
    const project::ProjectHeader &header = site_.header();
    // AreaFormat serves as the item count here. Languages 2 and 3 read memos 3 and 4, hence
    // language + 1. The lambda may hold header by reference because source lives only for this
    // call.
    drop_down::ItemSource source{model.TextTable, slot, model.ElementTable.AreaFormat[static_cast<size_t>(slot)],
                                 language, language >= 2 ? site_.languageMemo(language + 1) : QStringList(),
                                 [&header, language](std::string_view bytes) {
                                     return WideTextPath(header, language) ? Utf8Text(bytes).text
                                                                           : CodePageText(bytes).text;
                                 }};
    // Without the clear, a second show would append to the old items and rows would stop matching
    // item numbers.
    ListBox1->clear();
    ListBox1->addItems(drop_down::DropDownItems(source));
}

void TDownListFrm::ListBox1Click(QListWidgetItem *item)
{
    // Set before accept so that the row is already there when the dialog finishes.
    setProperty("Tag", ListBox1->row(item));
    accept();
}

} // namespace orvex

// The notepad element: a text box whose text lives in a file of the run folder. The refresh pass
// reloads it when the file changes; an edit is saved and reported when the box loses the focus
// or Enter is released.
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "screen_model/element_kinds.h"
#include "screen_model/font_steps.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/notepad/notepad_edit.h"
#include "screen_runtime/notepad/notepad_file.h"
#include "screen_runtime/notepad/rtf_text.h"
#include "screen_runtime/screen_window/canvas_font.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/notepad_box.h"
#include "shell/orvex/main_window_messages.h"
#include "shell/project/project_header.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace orvex {

namespace {

using namespace screen_model;

const QString kFileFilter = QStringLiteral("Txt File|*.txt|Rtf File|*.rtf");

enum MenuTag { kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll, kLoadFile, kSaveFile };

struct MenuItem {
    const char *name;
    const char *caption;
    QKeySequence shortcut;
};

const MenuItem kMenuItems[] = {
    {"ItemUndo", "撤消[&U]", QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {"ItemCut", "剪切[&T]", QKeySequence(Qt::CTRL | Qt::Key_X)},
    {"ItemCopy", "复制[&C]", QKeySequence(Qt::CTRL | Qt::Key_C)},
    {"ItemPaste", "粘贴[&P]", QKeySequence(Qt::CTRL | Qt::Key_V)},
    {"ItemDelete", "删除[&D]", QKeySequence()},
    {"ItemSelectAll", "全选[&A]", QKeySequence(Qt::CTRL | Qt::Key_A)},
    {"L1", "加载文件(&L)", QKeySequence()},
    {"N4", "导出文件(&E)", QKeySequence()},
};

// "Txt File|*.txt|Rtf File|*.rtf" as the file dialogs take it.
QString dialogFilter()
{
    const QStringList parts = kFileFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

// The face of the notepad's language when that language has a font of its own (index 2 and
// up), else the built-in face of the element's font style. The canvas font reads index 1 as a
// font of its own too, and a missing one as the first face: the notepad keeps its own rule.
QFont notepadFont(const project::ProjectHeader &header, const QStringList &fontNames, uint8_t languageFont,
                  int fontIndex)
{
    if (languageFont >= 2 && languageFont < fontNames.size())
        return StyledFont(header, fontIndex, fontNames[languageFont]);
    return StyledFont(header, fontIndex, BuiltinFontFace(FontStyleOf(header, fontIndex)));
}

void setScrollBars(TNotepadBox *box, int bars)
{
    box->setVerticalScrollBarPolicy(bars == 1 || bars == 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(bars == 2 || bars == 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void setBorder(TNotepadBox *box, uint16_t style)
{
    if (style < 4096)
        box->setFrameStyle(QFrame::NoFrame);
    else if (style >> 12 == 2)
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

// The runs of a loaded .rtf file in their styles. One edit, and without a change signal per run:
// run by run a long file took minutes to show, each insertion laying the document out again and
// the change check reading the whole text again.
void showRichText(TNotepadBox *box, const std::vector<notepad::RtfRun> &runs)
{
    const QSignalBlocker quiet(box);
    box->clear();
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    for (const notepad::RtfRun &run : runs) {
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
}

// The box's text in the runs the rich-text export writes: paragraphs joined by line breaks, and
// each fragment with the bold, italic and underline it shows.
std::vector<notepad::RtfRun> runsOf(const QTextDocument &document)
{
    std::vector<notepad::RtfRun> runs;
    const auto add = [&runs](const QString &text, bool bold, bool italic, bool underline) {
        if (!runs.empty() && runs.back().bold == bold && runs.back().italic == italic && runs.back().underline == underline)
            runs.back().text += text;
        else
            runs.push_back({text, bold, italic, underline});
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The break before a paragraph is in the style it was typed or loaded in, the block's own.
        if (block != document.begin()) {
            const QTextCharFormat format = block.charFormat();
            add(QStringLiteral("\n"), format.fontWeight() >= QFont::Bold, format.fontItalic(), format.fontUnderline());
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const QTextCharFormat format = piece.charFormat();
            add(piece.text(), format.fontWeight() >= QFont::Bold, format.fontItalic(), format.fontUnderline());
        }
    }
    return runs;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A file dialog is titled by the menu item that opens it, without its access key, so that it
// speaks the language the item was worded in: "加载文件(&L)" gives "加载文件", "&Load File" "Load File".
QString dialogTitleOf(const QMenu *menu, const char *item)
{
    const auto *action = menu != nullptr ? menu->findChild<QAction *>(QLatin1String(item)) : nullptr;
    if (action == nullptr)
        return {};
    static const QRegularExpression accessKey(QStringLiteral("[(\\[]&.[)\\]]"));
    QString title = action->text();
    title.remove(accessKey);
    title.remove(QStringLiteral("..."));
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return title.trimmed();
}

} // namespace

QString DisplayHost::chooseNotepadFile(QWidget *parent, bool forExport, const QString &title)
{
    if (!forExport)
        return QFileDialog::getOpenFileName(parent, title, {}, dialogFilter());
    QFileDialog dialog(parent, title, {}, dialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // A name typed without a suffix takes the one of the chosen filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter.contains(QStringLiteral("*.rtf")) ? QStringLiteral("rtf") : QStringLiteral("txt"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void TNotepadBox::keyReleaseEvent(QKeyEvent *event)
{
    QTextEdit::keyReleaseEvent(event);
    emit keyReleased(this, event->key());
}

// Value twentieths of a line between the lines of the whole text; 0 leaves the spacing alone.
void SetMemoLineSpacing(QTextEdit *box, int value)
{
    if (value <= 0)
        return;
    QTextCursor all(box->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(value * 100.0 / 20.0, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(format);
}

void TOPDisplay::buildNotepadMenu()
{
    int tag = 0;
    for (const MenuItem &item : kMenuItems) {
        QAction *action = PopupMenu2->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        action->setProperty("Tag", tag);
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, tag] { ItemUndoClick(tag); });
        ++tag;
    }
}

void TOPDisplay::Memo19Refresh()
{
    ScreenModel &model = host_.model();
    const int slot = model.CurrentSlot;
    auto *box = qobject_cast<TNotepadBox *>(ElementControl(slot));
    if (box == nullptr)
        return;
    const ElementTable &e = model.ElementTable;
    const auto s = static_cast<size_t>(slot);
    const project::ProjectHeader &header = host_.header();
    box->Tag = e.Param3[s];
    if ((e.Flags[s] & 4) != 0)
        box->setVisible(static_cast<int16_t>(host_.words().read(e.Flags[s] >> 4, e.Address[s])) == e.AreaFormat[s]);
    box->setLineWrapMode(QTextEdit::NoWrap);
    setScrollBars(box, (e.Style[s] >> 4) & 15);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, ColorOfProject(static_cast<uint32_t>(e.BackColor[s])));
    p.setColor(QPalette::Text, ColorOfProject(static_cast<uint32_t>(e.ForeColor[s])));
    box->setPalette(p);
    const int language = e.Param5[s] >> 5;
    const uint8_t languageFont = header.languageFontIndex[static_cast<size_t>(language & 3)];
    box->setFont(notepadFont(header, host_.fontNames(), languageFont, (e.Style[s] >> 8) & 15));
    setBorder(box, e.Style[s]);
    box->setReadOnly(e.Opt1[s] == 0);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &TNotepadBox::entered, this, &TOPDisplay::MemoEditEnter);
    connect(box, &TNotepadBox::left, this, &TOPDisplay::MemoEditExit);
    connect(box, &TNotepadBox::keyReleased, this, &TOPDisplay::MemoEditKeyUp);
    connect(box, &QTextEdit::textChanged, this, [this, box] { MemoEditChange(box); });
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint &at) { PopupMenu2->popup(box->viewport()->mapToGlobal(at)); });

    // The project's text seeds the file once; afterwards the file is what the box shows.
    const QString file = notepad::NotepadFilePath(host_.runFolder(), box->Tag);
    if (!QFile::exists(file)) {
        const QString initial = notepad::NotepadInitialText(model.TextTable, slot, languageFont);
        if (auto saved = notepad::SaveNotepadFile(file, initial); !saved)
            host_.recentEvent(saved.error().text);
    }
    const QSignalBlocker quiet(box);
    box->clear();
    box->document()->setModified(false);
    box->Hint.clear();
}

void TOPDisplay::RefreshNotepad(int slot)
{
    auto *box = qobject_cast<TNotepadBox *>(ElementControl(slot));
    if (box == nullptr)
        return;
    const QString file = notepad::NotepadFilePath(host_.runFolder(), box->Tag);
    const QString stamp = notepad::NotepadStamp(file);
    if (stamp == box->Hint)
        return;
    box->Hint = stamp;
    const auto text = notepad::LoadNotepadFile(file, interfaceLanguage(host_));
    if (!text && stamp != QLatin1String(notepad::kNoFileStamp))
        host_.recentEvent(text.error().text);
    const QSignalBlocker quiet(box);
    box->setPlainText(text.value_or(QString()));
    applyLineSpacing(box);
    box->document()->setModified(false);
}

// The element's line spacing, in the languages that have it, over whatever text the box shows now.
void TOPDisplay::applyLineSpacing(TNotepadBox *box)
{
    const int slot = slotOf(box);
    if (slot >= 0 && host_.projectLanguage() <= 1)
        SetMemoLineSpacing(box, host_.model().ElementTable.Param5[static_cast<size_t>(slot)] & 31);
}

// A text the operator loaded: shown in the element's spacing, checked as a typed change is, and
// kept when the box loses the focus.
void TOPDisplay::showLoadedText(TNotepadBox *box)
{
    {
        const QSignalBlocker quiet(box);
        applyLineSpacing(box);
    }
    box->document()->setModified(true);
    // A refusal puts the text back and leaves nothing to keep.
    MemoEditChange(box);
}

// The copy taken at the focus becomes the box's document; the refused one is still sending the
// change that got here, so it goes once its signal has returned.
void TOPDisplay::restoreEditingMemo(TNotepadBox *box)
{
    if (EditingMemoDocument.isNull()) {
        box->setPlainText(EditingMemoText);
        return;
    }
    QTextDocument *refused = box->document();
    refused->setParent(nullptr);
    QTextDocument *restored = EditingMemoDocument->clone(box);
    box->setDocument(restored);
    refused->deleteLater();
}

void TOPDisplay::MemoEditEnter(TNotepadBox *box)
{
    EditingMemoName = box->objectName();
    EditingMemoText = box->toPlainText();
    delete EditingMemoDocument.data();
    EditingMemoDocument = box->document()->clone(this);
}

void TOPDisplay::MemoEditChange(TNotepadBox *box)
{
    if (box->objectName() != EditingMemoName)
        return;
    const QSignalBlocker quiet(box);
    if (notepad::EditRefused(host_.currentAccessLevel(), host_.startMode())) {
        platform::showMessage(this, QStringLiteral("提示"), QStringLiteral("管理员未成功登录,不能修改 ！"),
                              platform::MsgIcon::Error);
        restoreEditingMemo(box);
        box->document()->setModified(false);
        return;
    }
    // The box holds at most 9000 characters: what a paste brings beyond them is dropped.
    const QString text = box->toPlainText();
    if (text.size() > notepad::kMaxCharacters) {
        box->setPlainText(text.left(notepad::kMaxCharacters));
        box->moveCursor(QTextCursor::End);
        box->document()->setModified(true);
    }
}

void TOPDisplay::MemoEditKeyUp(TNotepadBox *box, int key)
{
    if (isEnter(key))
        MemoEditExit(box);
}

void TOPDisplay::MemoEditExit(TNotepadBox *box)
{
    if (!box->document()->isModified())
        return;
    box->document()->setModified(false);
    const QString text = box->toPlainText();
    const auto frame = notepad::MemoTextFrame(box->Tag, text);
    if (!frame) {
        platform::postWindowMessage(host_.mainWindow(), WM_MEMOTOOLONG, 0, 0);
        return;
    }
    if (host_.linkConnected())
        host_.sendFrame(*frame);
    const QString file = notepad::NotepadFilePath(host_.runFolder(), box->Tag);
    if (auto saved = notepad::SaveNotepadFile(file, text); !saved)
        host_.recentEvent(saved.error().text);
    box->Hint = notepad::NotepadStamp(file);
}

void TOPDisplay::ItemUndoClick(int tag)
{
    auto *box = findChild<TNotepadBox *>(EditingMemoName, Qt::FindDirectChildrenOnly);
    if (box == nullptr || EditingMemoName.isEmpty())
        return;
    switch (tag) {
    case kUndo:
        box->undo();
        break;
    case kCut:
        box->cut();
        break;
    case kCopy:
        box->copy();
        break;
    case kPaste:
        box->paste();
        break;
    case kDelete:
        box->textCursor().removeSelectedText();
        break;
    case kSelectAll:
        box->selectAll();
        break;
    case kLoadFile: {
        const QString chosen = host_.chooseNotepadFile(this, false, dialogTitleOf(PopupMenu2, "L1"));
        if (chosen.isEmpty())
            return;
        if (notepad::IsRtfFileName(chosen)) {
            if (const auto runs = notepad::LoadRtfFile(chosen, interfaceLanguage(host_))) {
                showRichText(box, *runs);
                showLoadedText(box);
            } else {
                host_.recentEvent(runs.error().text);
            }
            break;
        }
        if (auto text = notepad::LoadNotepadFile(chosen, interfaceLanguage(host_))) {
            {
                const QSignalBlocker quiet(box);
                box->setPlainText(*text);
            }
            showLoadedText(box);
        } else {
            host_.recentEvent(text.error().text);
        }
        break;
    }
    case kSaveFile: {
        const QString chosen = host_.chooseNotepadFile(this, true, dialogTitleOf(PopupMenu2, "N4"));
        if (chosen.isEmpty())
            return;
        // An .rtf export is rich text that the load command reads back, styles and all.
        const auto saved = notepad::IsRtfFileName(chosen) ? notepad::SaveRtfFile(chosen, runsOf(*box->document()))
                                                          : notepad::SaveNotepadFile(chosen, box->toPlainText());
        if (!saved)
            host_.recentEvent(saved.error().text);
        break;
    }
    default:
        break;
    }
}

} // namespace orvex

/*
 * Turns the property names of a language file into Qt calls: a name becomes an enum value, and
 * readText, writeText, readList and writeList switch on it to a chain of qobject_cast tests that
 * finds the object's kind. Reading and writing test the same classes in the same order, so a text
 * goes back through the setter that matches its getter. An object without the property gives
 * nullopt on reading and false on writing, while a property that is merely empty gives an empty
 * string or list. Nothing is remembered between calls.
 */
#include "shell/language_files/text_properties.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace language_files {

namespace {

// What QAction::toolTip() answers when no tip was set: the text without its "&" marks and "...".
QString impliedActionTip(const QAction *action)
{
    QString text = action->text();
    text.remove(QStringLiteral("..."));
    QString stripped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A doubled mark stands for one real ampersand: "Cut && Paste..." gives "Cut & Paste" and
        // "&Open..." gives "Open". A single mark at the very end is dropped.
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                stripped += text.at(++i);
            continue;
        }
        stripped += text.at(i);
    }
    return stripped.trimmed();
}

// The order of the tests matters. A QMenu is a popup and so counts as a window; if the window test
// came first, it would answer with its window title instead of its menu title. The same goes for a
// box, button or label shown without a parent.
std::optional<QString> readCaption(const QObject *object)
{
    if (const auto *menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    if (const auto *box = qobject_cast<const QGroupBox *>(object))
        return box->title();
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(object))
        return label->text();
    // A separator counts as having no caption at all, even if a text was set on it.
    if (const auto *action = qobject_cast<const QAction *>(object))
        return action->isSeparator() ? std::nullopt : std::optional<QString>(action->text());
    // An embedded widget, such as a plain panel, has no visible title and falls through to
    // nullopt.
    if (const auto *widget = qobject_cast<const QWidget *>(object); widget != nullptr && widget->isWindow())
        return widget->windowTitle();
    return std::nullopt;
}

// Must keep to readCaption's classes and order, or a text read from one property would be written
// to another. A separator fails the action test, is no widget either, and so ends in false.
bool writeCaption(QObject *object, const QString &text)
{
    if (auto *menu = qobject_cast<QMenu *>(object))
        menu->setTitle(text);
    else if (auto *box = qobject_cast<QGroupBox *>(object))
        box->setTitle(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(object))
        label->setText(text);
    else if (auto *action = qobject_cast<QAction *>(object); action != nullptr && !action->isSeparator())
        action->setText(text);
    else if (auto *widget = qobject_cast<QWidget *>(object); widget != nullptr && widget->isWindow())
        widget->setWindowTitle(text);
    else
        return false;
    return true;
}

// An edit or box without a prompt gives an empty string, which still says that the property
// exists.
std::optional<QString> readPrompt(const QObject *object)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(object))
        return edit->placeholderText();
    if (const auto *box = qobject_cast<const QComboBox *>(object))
        return box->placeholderText();
    return std::nullopt;
}

bool writePrompt(QObject *object, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        edit->setPlaceholderText(text);
    else if (auto *box = qobject_cast<QComboBox *>(object))
        box->setPlaceholderText(text);
    else
        return false;
    return true;
}

std::optional<QString> readHint(const QObject *object)
{
    if (const auto *action = qobject_cast<const QAction *>(object)) {
        const QString tip = action->toolTip();
        // A tip that Qt derives from the caption is reported as empty; otherwise every action with
        // a caption would seem to have a hint of its own. A tip set explicitly to those same words
        // is reported as empty too.
        return tip == impliedActionTip(action) ? QString() : tip;
    }
    if (const auto *widget = qobject_cast<const QWidget *>(object))
        return widget->toolTip();
    return std::nullopt;
}

bool writeHint(QObject *object, const QString &text)
{
    // Once a tip is set, the action stops deriving it from its text, so a later caption change no
    // longer alters the tip.
    if (auto *action = qobject_cast<QAction *>(object))
        action->setToolTip(text);
    else if (auto *widget = qobject_cast<QWidget *>(object))
        widget->setToolTip(text);
    else
        return false;
    return true;
}

QStringList linesOf(const QString &plainText)
{
    // Splitting an empty string would give one empty piece; an empty memo must count as having no
    // lines.
    if (plainText.isEmpty())
        return {};
    return plainText.split(QLatin1Char('\n'));
}

// Lines beyond the last piece stay as they are: A, B, C with the pieces X, Y becomes X, Y, C. With
// grow, A with X, Y becomes X, Y; without it, X alone.
QStringList replaced(QStringList lines, const QStringList &pieces, bool grow)
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i < lines.size())
            lines[i] = pieces[i];
        else if (grow)
            lines << pieces[i];
    }
    return lines;
}

} // namespace

// The match is exact and case-sensitive: "caption" gives nullopt.
std::optional<TextProperty> textPropertyNamed(const QString &name)
{
    if (name == QLatin1String("Caption"))
        return TextProperty::Caption;
    if (name == QLatin1String("Text"))
        return TextProperty::Text;
    if (name == QLatin1String("Hint"))
        return TextProperty::Hint;
    return std::nullopt;
}

// No name belongs to both enums, so a name is found by at most one of the two lookups.
std::optional<ListProperty> listPropertyNamed(const QString &name)
{
    if (name == QLatin1String("Lines"))
        return ListProperty::Lines;
    if (name == QLatin1String("Items"))
        return ListProperty::Items;
    if (name == QLatin1String("Pages"))
        return ListProperty::Pages;
    return std::nullopt;
}

// The reverse of textPropertyNamed. Both must use the same spelling, or a name produced here would
// not be recognised there.
QString propertyName(TextProperty property)
{
    switch (property) {
    case TextProperty::Caption:
        return QStringLiteral("Caption");
    case TextProperty::Text:
        return QStringLiteral("Text");
    case TextProperty::Hint:
        return QStringLiteral("Hint");
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new enumerator lacks its case.
    return {};
}

QString propertyName(ListProperty property)
{
    switch (property) {
    case ListProperty::Lines:
        return QStringLiteral("Lines");
    case ListProperty::Items:
        return QStringLiteral("Items");
    case ListProperty::Pages:
        return QStringLiteral("Pages");
    }
    return {};
}

std::optional<QString> readText(const QObject *object, TextProperty property)
{
    switch (property) {
    case TextProperty::Caption:
        return readCaption(object);
    case TextProperty::Text:
        return readPrompt(object);
    case TextProperty::Hint:
        return readHint(object);
    }
    return std::nullopt;
}

bool writeText(QObject *object, TextProperty property, const QString &text)
{
    switch (property) {
    case TextProperty::Caption:
        return writeCaption(object, text);
    case TextProperty::Text:
        return writePrompt(object, text);
    case TextProperty::Hint:
        return writeHint(object, text);
    }
    return false;
}

// A box without entries gives an empty list; nullopt is kept for an object that has no such list,
// which is where each break leads.
std::optional<QStringList> readList(const QObject *object, ListProperty property)
{
    switch (property) {
    case ListProperty::Lines:
        if (const auto *memo = qobject_cast<const QPlainTextEdit *>(object))
            return linesOf(memo->toPlainText());
        // QPlainTextEdit does not derive from QTextEdit, so each needs its own test.
        if (const auto *memo = qobject_cast<const QTextEdit *>(object))
            return linesOf(memo->toPlainText());
        break;
    case ListProperty::Items:
        if (const auto *box = qobject_cast<const QComboBox *>(object)) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            return items;
        }
        if (const auto *list = qobject_cast<const QListWidget *>(object)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            return items;
        }
        break;
    case ListProperty::Pages:
        if (const auto *tabs = qobject_cast<const QTabWidget *>(object)) {
            QStringList pages;
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            return pages;
        }
        if (const auto *toolBox = qobject_cast<const QToolBox *>(object)) {
            QStringList pages;
            for (int i = 0; i < toolBox->count(); ++i)
                pages << toolBox->itemText(i);
            return pages;
        }
        break;
    }
    return std::nullopt;
}

// True means that the object has such a list, not that anything changed: with no pieces a box
// keeps its entries and the result is still true.
bool writeList(QObject *object, ListProperty property, const QStringList &pieces)
{
    switch (property) {
    case ListProperty::Lines:
        if (auto *memo = qobject_cast<QPlainTextEdit *>(object)) {
            // The present lines are read first and merged with the pieces, because setPlainText
            // replaces the whole text and lines without a piece would be lost.
            memo->setPlainText(replaced(linesOf(memo->toPlainText()), pieces, true).join(QLatin1Char('\n')));
            return true;
        }
        if (auto *memo = qobject_cast<QTextEdit *>(object)) {
            // The text passes through its plain form, so formatting inside the document does not
            // survive, and the undo history is cleared.
            memo->setPlainText(replaced(linesOf(memo->toPlainText()), pieces, true).join(QLatin1Char('\n')));
            return true;
        }
        break;
    case ListProperty::Items:
        if (auto *box = qobject_cast<QComboBox *>(object)) {
            // The shorter of the two counts ends the loop: with three entries, two pieces replace
            // entries 0 and 1 and leave entry 2, and a fourth piece is ignored. Only the text
            // changes; the current index and the entries' user data stay.
            for (int i = 0; i < box->count() && i < pieces.size(); ++i)
                box->setItemText(i, pieces[i]);
            return true;
        }
        if (auto *list = qobject_cast<QListWidget *>(object)) {
            for (int i = 0; i < list->count() && i < pieces.size(); ++i)
                list->item(i)->setText(pieces[i]);
            return true;
        }
        break;
    case ListProperty::Pages:
        if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
            for (int i = 0; i < tabs->count() && i < pieces.size(); ++i)
                tabs->setTabText(i, pieces[i]);
            return true;
        }
        if (auto *toolBox = qobject_cast<QToolBox *>(object)) {
            for (int i = 0; i < toolBox->count() && i < pieces.size(); ++i)
                toolBox->setItemText(i, pieces[i]);
            return true;
        }
        break;
    }
    return false;
}

QList<QObject *> collectionItems(const QObject *object)
{
    QList<QAction *> actions;
    // Every QWidget has an actions() list, so the class must be tested too: actions added to some
    // other widget, for shortcuts say, are not its items. For such an object the result is empty.
    if (const auto *widget = qobject_cast<const QWidget *>(object);
        widget != nullptr
        && (qobject_cast<const QMenu *>(object) != nullptr || qobject_cast<const QMenuBar *>(object) != nullptr
            || qobject_cast<const QToolBar *>(object) != nullptr))
        actions = widget->actions();
    QList<QObject *> items;
    // The order is that of the widget's own action list, separators included, so a position in the
    // result counts separators as well.
    for (QAction *action : actions)
        items << action;
    return items;
}

bool mirrorsOwner(const QObject *child)
{
    // A tool bar shows each of its actions as a button that takes the action's texts.
    if (const auto *button = qobject_cast<const QToolButton *>(child); button != nullptr && button->defaultAction() != nullptr)
        return true;
    // Only the action that the parent made for itself counts. An ordinary action that happens to
    // be a child of the same menu or tool bar gives false.
    const auto *action = qobject_cast<const QAction *>(child);
    if (action == nullptr)
        return false;
    // The text of menuAction() is the menu's title, which readCaption already returns for the menu
    // itself.
    if (const auto *menu = qobject_cast<const QMenu *>(child->parent()); menu != nullptr && menu->menuAction() == action)
        return true;
    // The text of toggleViewAction() follows the tool bar's window title.
    if (const auto *bar = qobject_cast<const QToolBar *>(child->parent()); bar != nullptr && bar->toggleViewAction() == action)
        return true;
    return false;
}

QString shortClassName(const QObject *object)
{
    // The meta-object names the nearest class declared with Q_OBJECT, so a subclass without that
    // macro appears under its base class's name.
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    // Adding 2 steps over the colons: "a::b::TPanel" gives "TPanel", and a name without a
    // namespace is returned whole.
    return colons < 0 ? name : name.mid(colons + 2);
}

} // namespace language_files

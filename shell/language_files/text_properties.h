// Which Qt property of a form's object the language files' property names stand for.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;

namespace language_files {

// Caption: a window's title, a menu's or group box's title, the text of a button, label or
// action. Text: the prompt an empty edit or box shows (never what the operator typed, which a
// language file must not replace). Hint: the tool tip.
enum class TextProperty { Caption, Text, Hint };
// Lines: a memo's lines. Items: a box's or list's entries. Pages: a tab control's tab texts.
enum class ListProperty { Lines, Items, Pages };

std::optional<TextProperty> textPropertyNamed(const QString &name);
std::optional<ListProperty> listPropertyNamed(const QString &name);
QString propertyName(TextProperty property);
QString propertyName(ListProperty property);

// nullopt when the object has no such property.
std::optional<QString> readText(const QObject *object, TextProperty property);
bool writeText(QObject *object, TextProperty property, const QString &text);
std::optional<QStringList> readList(const QObject *object, ListProperty property);
// Each piece replaces the line of the same index. A memo takes further pieces as new lines; a
// box or tab control keeps its count, because the program picks its entries by index.
bool writeList(QObject *object, ListProperty property, const QStringList &pieces);

// The "Items" collection: the actions of a menu, menu bar or tool bar.
QList<QObject *> collectionItems(const QObject *object);

// Children that only mirror another's text (a menu's own action, a tool bar's show/hide action, a
// tool bar's button for an action) and so are neither written nor walked.
bool mirrorsOwner(const QObject *child);

// The class name without its namespace: "TPanel" for orvex::TPanel.
QString shortClassName(const QObject *object);

} // namespace language_files

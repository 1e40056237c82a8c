/*
 * Turns the texts of Qt object trees into lines of path and value, and puts such lines back. On
 * the way out, Dumper walks down from each form and builds a dotted path of object names, or of
 * class and index where a name will not do. On the way in, applyLine splits the path and walks the
 * same steps down again, then applyTo sets the property that is left. The two directions must
 * therefore change together: a path part written by one has to be understood by the other. Paths
 * by index also need the children in the same order at both times.
 */
#include "shell/language_files/form_texts.h"

#include "shell/language_files/text_properties.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <QVariant>

namespace language_files {

namespace {

const char *const kKeptOut = "zemlorKeptOutOfLanguageFiles";

// The order of these two tables is the order of an object's lines: its single texts come first,
// then its lists.
constexpr TextProperty kTextProperties[] = {TextProperty::Caption, TextProperty::Text, TextProperty::Hint};
constexpr ListProperty kListProperties[] = {ListProperty::Lines, ListProperty::Items, ListProperty::Pages};

// A name that cannot stand in a path, or that a sibling shares, is written by class and index:
// the walk back takes the first child of a name, which would put a text on the wrong one.
bool nameUsable(const QObject *child, const QObjectList &siblings)
{
    const QString name = child->objectName();
    if (name.isEmpty() || name.contains(QLatin1Char('.')) || name.contains(QLatin1Char('='))
        || name.contains(QLatin1Char('(')) || name.contains(QLatin1Char('[')))
        return false;
    // Both of two siblings with the same name fail this test, so neither is written by name.
    for (const QObject *sibling : siblings) {
        if (sibling != child && sibling->objectName() == name)
            return false;
    }
    return true;
}

class Dumper {
public:
    explicit Dumper(const FormList &forms) : forms_(forms.begin(), forms.end()) {}

    void dumpForm(QObject *form)
    {
        // The set belongs to one form and must be complete before the walk, because visit asks it
        // about collection items anywhere in the form.
        owned_.clear();
        collectOwned(form);
        visit(form, form->objectName());
    }

    std::vector<TextLine> lines;

private:
    void collectOwned(QObject *object)
    {
        owned_.insert(object);
        for (QObject *child : object->children()) {
            // Another form inside this one is left out with all it holds; it gets its own paths
            // when its turn in the list comes.
            if (!forms_.contains(child))
                collectOwned(child);
        }
    }

    // Walks depth first: the object's own texts, then its collection items, then its children.
    void visit(QObject *object, const QString &path)
    {
        // Qt's own parts of a widget (a tab bar, a menu bar's extension button) carry Qt's own
        // texts, which Qt's translations give; only what they hold of ours is walked.
        if (!object->objectName().startsWith(QLatin1String("qt_")))
            addTexts(object, path);
        const QList<QObject *> items = collectionItems(object);
        for (qsizetype i = 0; i < items.size(); ++i) {
            // An item that is also in the form's object tree is reached there by its child path,
            // so writing it here would give its text two lines. The index still counts such items,
            // because applyTo uses it directly on the full collection.
            if (!owned_.contains(items[i]))
                addTexts(items[i], path + QLatin1Char('.') + collectionItemPart(QStringLiteral("Items"), static_cast<int>(i)));
        }
        const QObjectList &children = object->children();
        for (qsizetype i = 0; i < children.size(); ++i) {
            QObject *child = children[i];
            if (forms_.contains(child) || mirrorsOwner(child))
                continue;
            // The index is the position among all the children, skipped ones included, since
            // childNamed looks it up in the unfiltered list. If the first child is skipped, an
            // unnamed second one is still written with index 1.
            const QString part = nameUsable(child, children) ? child->objectName()
                                                             : childByIndexPart(shortClassName(child), static_cast<int>(i));
            visit(child, path + QLatin1Char('.') + part);
        }
    }

    void addTexts(const QObject *object, const QString &path)
    {
        if (keptOutOfLanguageFiles(object))
            return;
        for (const TextProperty property : kTextProperties) {
            const std::optional<QString> text = readText(object, property);
            // A blank text is no line: the reader leaves blank values out.
            if (text && !text->trimmed().isEmpty())
                lines.push_back({path + QLatin1Char('.') + propertyName(property), escapeSingleValue(*text)});
        }
        for (const ListProperty property : kListProperties) {
            const std::optional<QStringList> list = readList(object, property);
            // A list is left out when all its entries together are blank. If one entry has text,
            // the whole list is written, blank entries included, so that the others keep their
            // positions.
            if (list && !list->join(QString()).trimmed().isEmpty())
                lines.push_back({path + QLatin1Char('.') + propertyName(property) + QStringLiteral(".Text"), joinListValue(*list)});
        }
    }

    QSet<QObject *> forms_;
    QSet<QObject *> owned_;
};

QObject *formNamed(const FormList &forms, const QString &name)
{
    for (QObject *form : forms) {
        if (form != nullptr && form->objectName() == name)
            return form;
    }
    return nullptr;
}

QObject *childNamed(const QObject *owner, const QString &part)
{
    const QObjectList &children = owner->children();
    // A part that reads as class and index is never tried as a name; nameUsable keeps names with
    // brackets out of the paths for this reason.
    if (const std::optional<IndexedPart> indexed = childByIndex(part)) {
        if (indexed->index >= children.size())
            return nullptr;
        QObject *child = children[indexed->index];
        // The class is checked too: a file made for another layout must not put its text on
        // whatever sits at that index now.
        return shortClassName(child) == indexed->name ? child : nullptr;
    }
    for (QObject *child : children) {
        if (child->objectName() == part)
            return child;
    }
    return nullptr;
}

bool applyTo(QObject *object, const TextLine &line, const QStringList &parts, qsizetype at);

bool applyLine(const TextLine &line, const FormList &forms)
{
    const QStringList parts = line.path.split(QLatin1Char('.'));
    QObject *object = formNamed(forms, parts.first());
    if (object == nullptr)
        return false;
    // Goes down for as long as the parts name children; the first that does not is where the
    // properties begin. For "Main.Panel.Caption", with no child called Caption, the loop stops at
    // 2 with the panel as the object. If all parts name children, no property is left and applyTo
    // refuses the line.
    qsizetype at = 1;
    for (; at < parts.size(); ++at) {
        QObject *child = childNamed(object, parts[at]);
        if (child == nullptr)
            break;
        object = child;
    }
    return applyTo(object, line, parts, at);
}

bool applyTo(QObject *object, const TextLine &line, const QStringList &parts, qsizetype at)
{
    // What is left names properties: collection items, then a list's ".Text" or a text.
    for (; at + 1 < parts.size(); ++at) {
        const QString &part = parts[at];
        if (const std::optional<IndexedPart> item = collectionItem(part)) {
            // An indexed part with another name than Items gets an empty list, so the test below
            // refuses it.
            const QList<QObject *> items = item->name == QLatin1String("Items") ? collectionItems(object) : QList<QObject *>{};
            if (item->index >= items.size())
                return false;
            object = items[item->index];
            continue;
        }
        // A list is accepted just as the last part but one, followed by "Text", which is how
        // addTexts writes it.
        if (const std::optional<ListProperty> list = listPropertyNamed(part);
            list && at + 2 == parts.size() && parts.last() == QLatin1String("Text"))
            return !keptOutOfLanguageFiles(object) && writeList(object, *list, splitListValue(line.value));
        return false;
    }
    // The mark is tested on the object finally reached, which may be a collection item and not the
    // object the walk started from.
    if (at >= parts.size() || keptOutOfLanguageFiles(object))
        return false;
    const std::optional<TextProperty> property = textPropertyNamed(parts[at]);
    return property && writeText(object, *property, unescapeSingleValue(line.value));
}

} // namespace

void keepOutOfLanguageFiles(QObject *object)
{
    // The mark covers this object alone: its children and collection items are still walked and
    // need marks of their own.
    object->setProperty(kKeptOut, true);
}

bool keptOutOfLanguageFiles(const QObject *object)
{
    // An object that was never marked gives an invalid QVariant, which reads as false.
    return object->property(kKeptOut).toBool();
}

std::vector<TextLine> collectFormTexts(const FormList &forms)
{
    Dumper dumper(forms);
    for (QObject *form : forms) {
        if (form != nullptr)
            dumper.dumpForm(form);
    }
    // A member of a local object is not moved by a plain return, so without std::move all the
    // lines would be copied.
    return std::move(dumper.lines);
}

ApplyResult applyFormTexts(const std::vector<TextLine> &lines, const FormList &forms)
{
    ApplyResult result;
    // A line that finds no place does not stop the others; its path is kept in skipped for the
    // caller.
    for (const TextLine &line : lines) {
        if (applyLine(line, forms))
            ++result.applied;
        else
            result.skipped << line.path;
    }
    // A form whose sizes follow its texts (the key pad's keys) fits them again, as after a
    // translator is installed.
    for (QObject *form : forms) {
        QEvent changed(QEvent::LanguageChange);
        // Sent after all the lines, so that a form fits itself once to its final texts. sendEvent
        // delivers at once, so this is done before the result is returned.
        QCoreApplication::sendEvent(form, &changed);
    }
    return result;
}

std::vector<TextLine> linesMissingFrom(const std::vector<TextLine> &dumped, const std::vector<TextLine> &other)
{
    // Paths alone are compared: a line whose value differs in the other set is not missing. The
    // result keeps the order of dumped.
    QSet<QString> present;
    for (const TextLine &line : other)
        present.insert(line.path);
    std::vector<TextLine> missing;
    for (const TextLine &line : dumped) {
        if (!present.contains(line.path))
            missing.push_back(line);
    }
    return missing;
}

std::expected<void, QString> DumpFormTexts(const QString &fileName, const FormList &forms, platform::Language language)
{
    const std::vector<TextLine> lines = collectFormTexts(forms);
    // With no texts to write, this is a success and the file is not written.
    if (lines.empty())
        return {};
    return writeTranslationFile(fileName, lines, language);
}

std::expected<ApplyResult, QString> LoadFormTexts(const QString &fileName, const FormList &forms,
                                                  platform::Language language)
{
    auto lines = readTranslationFile(fileName, language);
    // A file that cannot be read is reported before any form is touched. Skipped lines are no
    // error; they come back in the result.
    if (!lines)
        return std::unexpected(lines.error());
    return applyFormTexts(*lines, forms);
}

} // namespace language_files

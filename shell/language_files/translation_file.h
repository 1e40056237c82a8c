// The interface-language files ZemlorChs.ini and ZemlorEng.ini: one "path=value" line per text,
// the path naming a form's property by dots. No widgets here, only the text of the file.
#pragma once

#include "platform/interface_language.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <vector>

namespace language_files {

struct TextLine {
    QString path;    // "MainForm.GoToNew.Caption", "Form1.Memo1.Lines.Text"
    QString value;
};

// The lines of a file's text that carry a value: a line without "=" or whose value is blank after
// trimming is left out. The value itself keeps its blanks (" Please Wait...").
std::vector<TextLine> parseTranslationText(const QString &text);
// One "path=value" line each, each ended by a line break.
QString formatTranslationText(const std::vector<TextLine> &lines);

// The English file keeps above each line the Chinese text it translates, as a comment line
// ";zh:" + that text, so that a form whose Chinese text changed shows its English line as stale.
inline const QString kChineseNote = QStringLiteral(";zh:");
struct NotedLine {
    TextLine line;
    std::optional<QString> chinese;   // the note of the comment line just above it
};
// The lines that carry a value, each with its note; other comment lines are left out.
std::vector<NotedLine> parseNotedText(const QString &text);

// The English lines for a text the forms have whose note is missing or no longer the form's
// Chinese text: each needs its English looked at again, and then its note.
std::vector<NotedLine> staleTranslations(const std::vector<TextLine> &chineseForms, const std::vector<NotedLine> &english);

// Reads a file (UTF-8, or GBK as a Chinese Windows writes it); the error names the file and says
// why in the language given, the file system's reason after it.
std::expected<std::vector<TextLine>, QString> readTranslationFile(const QString &fileName, platform::Language language);
std::expected<QString, QString> readTranslationFileText(const QString &fileName, platform::Language language);
// Writes the lines as UTF-8 and checks that every byte reached the file.
std::expected<void, QString> writeTranslationFile(const QString &fileName, const std::vector<TextLine> &lines,
                                                  platform::Language language);

// A string list is one value: its lines, each followed by the two characters "\n".
QString joinListValue(const QStringList &lines);
// The pieces of such a value before its last "\n"; the piece after it is not used, so "A\nB\n"
// gives A and B, and "A\nB" gives A alone.
QStringList splitListValue(const QString &value);

// A single text never holds a line break in the file, which would end its line: a break is
// written as "\n" and read back as a break.
QString escapeSingleValue(const QString &text);
QString unescapeSingleValue(const QString &value);

// "TPanel(3)": an unnamed child by its class and its index among its owner's children.
// "Items[2]": an item of a collection property. Both with a non-negative decimal index.
struct IndexedPart {
    QString name;
    int index = 0;
};
std::optional<IndexedPart> childByIndex(const QString &part);
std::optional<IndexedPart> collectionItem(const QString &part);
QString childByIndexPart(const QString &className, int index);
QString collectionItemPart(const QString &property, int index);

} // namespace language_files

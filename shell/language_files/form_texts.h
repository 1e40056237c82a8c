// DumpFormTexts and LoadFormTexts: every text of the running forms into a language file, and a
// language file back onto the forms.
#pragma once

#include "shell/language_files/translation_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <vector>

class QObject;

namespace language_files {

// The forms in their order of creation; a form found among another's children is left to its own
// turn, so that no text is written twice.
using FormList = QList<QObject *>;

// Texts that are settings or marks rather than interface texts (the about window's caption is the
// instance number other copies look for, its contact lines come from Orvex.ini, a hint may name
// the initial password): neither written into a language file nor replaced from one.
void keepOutOfLanguageFiles(QObject *object);
bool keptOutOfLanguageFiles(const QObject *object);

// For every form and, depth first, every object it owns: a line for each of Caption, Text and
// Hint that it has and that is not empty, a line for each of Lines, Items and Pages with
// non-blank text, and the items of its Items collection that no form owns.
std::vector<TextLine> collectFormTexts(const FormList &forms);

struct ApplyResult {
    int applied = 0;
    QStringList skipped;   // the paths that could not be followed
};
// Sets what each line names. A line whose path cannot be followed is skipped, the others apply.
ApplyResult applyFormTexts(const std::vector<TextLine> &lines, const FormList &forms);

// The lines of dumped whose path other lacks, in dumped's order: the texts a translation misses.
std::vector<TextLine> linesMissingFrom(const std::vector<TextLine> &dumped, const std::vector<TextLine> &other);

// The file forms of the two; an error names the file and the reason, in the language given.
std::expected<void, QString> DumpFormTexts(const QString &fileName, const FormList &forms, platform::Language language);
std::expected<ApplyResult, QString> LoadFormTexts(const QString &fileName, const FormList &forms,
                                                  platform::Language language);

} // namespace language_files

/*
 * Converts between the bytes of a language file and a list of paths and values. Reading runs from
 * readTranslationFileText, which decodes the bytes, to parseNotedText, which splits the lines and
 * pairs them with their notes; parseTranslationText then drops the notes. Writing runs through
 * formatTranslationText into a QSaveFile. Neither the parser nor the formatter escapes anything,
 * so a value must have passed through escapeSingleValue or joinListValue before it is written if
 * it may hold line breaks.
 */
#include "shell/language_files/translation_file.h"

#include "platform/code_page.h"

#include <QFile>
#include <QSaveFile>

#include <map>
#include <utility>

namespace language_files {

namespace {

const QString kBreak = QStringLiteral("\\n");

std::optional<IndexedPart> indexed(const QString &part, QChar open, QChar close)
{
    const qsizetype at = part.indexOf(open);
    // Zero is refused along with "not found", since the name before the bracket must not be empty:
    // "(3)" is no indexed part.
    if (at <= 0 || !part.endsWith(close))
        return std::nullopt;
    // For "TPanel(3)" the bracket is at 6 and the size is 9, so one character from position 7 is
    // taken: "3".
    const QString digits = part.mid(at + 1, part.size() - at - 2);
    // Six digits at most keep toInt() well within the range of int.
    if (digits.isEmpty() || digits.size() > 6)
        return std::nullopt;
    for (const QChar c : digits) {
        // isDigit() also accepts the digits of other scripts; the upper bound leaves only 0 to 9.
        // A sign is refused as well.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    return IndexedPart{part.left(at), digits.toInt()};
}

} // namespace

std::vector<NotedLine> parseNotedText(const QString &text)
{
    std::vector<NotedLine> lines;
    std::optional<QString> note;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A comment names no form, whatever it holds: a Chinese text in a note may hold "=".
        if (line.startsWith(QLatin1Char(';'))) {
            // The note is kept untrimmed, because staleTranslations compares it exactly. Any other
            // comment line clears a note waiting from the line above.
            note = line.startsWith(kChineseNote) ? std::optional<QString>(line.mid(kChineseNote.size())) : std::nullopt;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A blank line, a line without "=" or one that starts with it also parts a note from
        // whatever follows.
        if (equals <= 0) {
            note.reset();
            continue;
        }
        // Only the first "=" divides the line: "A.Caption=x=y" has the value "x=y". The exchange
        // uses up the note even when the entry is then dropped for a blank value, so it cannot
        // pass to the next line.
        NotedLine entry{TextLine{line.left(equals).trimmed(), line.mid(equals + 1)}, std::exchange(note, std::nullopt)};
        if (entry.line.value.trimmed().isEmpty())
            continue;
        lines.push_back(std::move(entry));
    }
    return lines;
}

std::vector<TextLine> parseTranslationText(const QString &text)
{
    std::vector<TextLine> lines;
    for (NotedLine &noted : parseNotedText(text))
        lines.push_back(std::move(noted.line));
    return lines;
}

std::vector<NotedLine> staleTranslations(const std::vector<TextLine> &chineseForms, const std::vector<NotedLine> &english)
{
    std::map<QString, QString> chinese;
    // Should a path occur twice, emplace keeps the first value.
    for (const TextLine &line : chineseForms)
        chinese.emplace(line.path, line.value);
    std::vector<NotedLine> stale;
    for (const NotedLine &noted : english) {
        const auto found = chinese.find(noted.line.path);
        // A missing note is unequal to any text and so counts as stale. Lines whose path no form
        // has are passed over.
        if (found != chinese.end() && noted.chinese != found->second)
            stale.push_back(noted);
    }
    return stale;
}

QString formatTranslationText(const std::vector<TextLine> &lines)
{
    QString text;
    for (const TextLine &line : lines)
        text += line.path + QLatin1Char('=') + line.value + QLatin1Char('\n');
    return text;
}

std::expected<std::vector<TextLine>, QString> readTranslationFile(const QString &fileName, platform::Language language)
{
    const auto text = readTranslationFileText(fileName, language);
    if (!text)
        return std::unexpected(text.error());
    return parseTranslationText(*text);
}

std::expected<QString, QString> readTranslationFileText(const QString &fileName, platform::Language language)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(platform::zhEn(language, "无法打开文件 \"%1\": %2", "Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    // The forms' texts are a few thousand lines; anything far larger is not a language file.
    constexpr qint64 kLimit = 4 * 1024 * 1024;
    if (file.size() > kLimit)
        return std::unexpected(platform::zhEn(language, "文件 \"%1\" 太大, 不是界面语言文件", "File \"%1\" is too large for a language file").arg(fileName));
    const QByteArray bytes = file.read(kLimit);
    // A failed read() may just return fewer bytes or none, so error() is what tells it from a
    // short or empty file.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(platform::zhEn(language, "无法读取文件 \"%1\": %2", "Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    return platform::decodeSettingsText(bytes);
}

std::expected<void, QString> writeTranslationFile(const QString &fileName, const std::vector<TextLine> &lines,
                                                  platform::Language language)
{
    // QSaveFile writes to a temporary file that takes the target's place only on commit(), so a
    // failure before that leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(platform::zhEn(language, "无法创建文件 \"%1\": %2", "Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = formatTranslationText(lines).toUtf8();
    // A short write skips commit(), and the target is not replaced.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(platform::zhEn(language, "无法写入文件 \"%1\": %2", "Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
    return {};
}

QString joinListValue(const QStringList &lines)
{
    QString value;
    for (const QString &line : lines)
        value += line + kBreak;
    return value;
}

QStringList splitListValue(const QString &value)
{
    QStringList pieces = value.split(kBreak);
    // Even an empty value splits into one empty piece, so there is always a last one to remove;
    // the empty value then gives an empty list.
    pieces.removeLast();
    return pieces;
}

QString escapeSingleValue(const QString &text)
{
    QString value = text;
    // The pair must go first: replaced one by one, its two characters would become two breaks.
    value.replace(QStringLiteral("\r\n"), kBreak);
    value.replace(QLatin1Char('\n'), kBreak);
    value.replace(QLatin1Char('\r'), kBreak);
    return value;
}

QString unescapeSingleValue(const QString &value)
{
    QString text = value;
    // Whichever kind of break the text had, it comes back as a single line feed.
    text.replace(kBreak, QStringLiteral("\n"));
    return text;
}

std::optional<IndexedPart> childByIndex(const QString &part)
{
    return indexed(part, QLatin1Char('('), QLatin1Char(')'));
}

std::optional<IndexedPart> collectionItem(const QString &part)
{
    return indexed(part, QLatin1Char('['), QLatin1Char(']'));
}

// childByIndex reads this form back only for an index from 0 to 999999.
QString childByIndexPart(const QString &className, int index)
{
    return className + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QString collectionItemPart(const QString &property, int index)
{
    return property + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

} // namespace language_files

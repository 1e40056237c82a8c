/*
 * Holds an INI text in memory as sections of lines, answers and changes values there, and touches
 * the disk again only in fileExists and save. parse keeps comments and blank lines raw so that a
 * save writes them back in place. Section and key names are compared without regard to case. The
 * readers build on each other: readBool on readInteger, and that on readString and
 * parseWindowsInteger, with find choosing the line.
 */
#include "platform/ini_file.h"

#include "platform/code_page.h"
#include "platform/plain_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

#include <unistd.h>

namespace platform {

// Takes a sign first and then a "$" or "0x" prefix, so "-$10" is -16. The value is written only on
// success; on failure the caller's variable keeps what it had.
bool parseWindowsInteger(const QString &text, int &value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // A sign or a prefix with nothing after it is no number.
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qlonglong parsed = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    // Hexadecimal texts give the 32-bit pattern ("$FFFFFFFF" is -1); decimals must fit.
    if (base == 16) {
        if (parsed > 0xFFFFFFFFLL)
            return false;
        const auto bits = static_cast<quint32>(parsed);
        const auto pattern = static_cast<qint32>(bits);
        value = negative ? -pattern : pattern;
        return true;
    }
    // The sign is applied before the range test, because -2147483648 fits while 2147483648 does
    // not.
    const qlonglong signedValue = negative ? -parsed : parsed;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// A missing or unreadable file gives an empty object, which can still be filled and saved. With an
// empty path nothing is read, and save returns false.
IniFile::IniFile(QString path) : path_(std::move(path))
{
    if (path_.isEmpty())
        return;
    PlainFile state = PlainFile::Missing;
    const int fd = openPlainFileForReading(path_, &state);
    // Remembered so that fileExists goes on answering no for this object.
    refused_ = state == PlainFile::NotRegular;
    QFile file;
    // After a successful open QFile closes the descriptor; until then that is left to this
    // function.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    existed_ = true;
    parse(decodeSettingsText(file.readAll()));
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini{QString()};
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString &text)
{
    QString body = text;
    // A byte order mark left in place would hide a "[" at the start of the first line, and that
    // section would not be recognised.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A text ending in a line break splits into one more, empty piece. Kept, it would add a
        // blank line at every save.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            // A header that comes again, in whatever case, continues the first section of that
            // name. Since sectionFor may grow sections_, current is set anew with each call.
            current = &sectionFor(name);
            continue;
        }
        Line entry;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" divides, so "a=b=c" has the key a and the value b=c. Lines without
        // one, or starting with it, stay raw like comments; an empty key marks a raw line
        // throughout the class.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        } else {
            entry.raw = line;
        }
        if (current) {
            // A repeated key keeps its first value, as the Windows reader answers the first one.
            if (!entry.key.isEmpty() && find(current->name, entry.key))
                continue;
            current->lines.push_back(entry);
        } else {
            // Lines ahead of the first header belong to no section: find does not see them, but
            // save writes them back.
            head_.push_back(entry);
        }
    }
}

// A file read at construction counts as existing from then on. Otherwise the disk is asked at each
// call, so a file saved later is noticed.
bool IniFile::fileExists() const
{
    return existed_ || (!refused_ && !path_.isEmpty() && plainFileAt(path_) == PlainFile::Regular);
}

// The result points into the stored lines, so it must not be kept across a write or a delete. Null
// means that the section or the key is absent.
const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line &l : s.lines) {
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return &l;
        }
    }
    return nullptr;
}

// Adds the section at the end when it is absent, so a mere question must go to sectionExists or
// find instead.
IniFile::Section &IniFile::sectionFor(const QString &section)
{
    for (Section &s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return s;
    }
    sections_.push_back(Section{section, {}});
    return sections_.back();
}

bool IniFile::sectionExists(const QString &section) const
{
    for (const Section &s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const Line *line = find(section, key);
    if (!line)
        return fallback;
    QString value = line->value;
    // Strips one pair of like quotes; unlike ones stay. The size test keeps a lone quote character
    // from serving as both ends.
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                              || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const Line *line = find(section, key);
    if (!line)
        return fallback;
    int value = 0;
    // Reading through readString lets a quoted number count as well. A text that is no number
    // gives the fallback, just as a missing key does.
    return parseWindowsInteger(readString(section, key, QString()), value) ? value : fallback;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    // Any number but 0 is true. A word such as "yes" is no number and gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    QStringList keys;
    for (const Section &s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line &l : s.lines) {
            if (!l.key.isEmpty())
                keys << l.key;
        }
    }
    return keys;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : sections_)
        names << s.name;
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionFor(section);
    // An existing key keeps its place and its spelling; only the value changes.
    for (Line &l : s.lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    }
    // New keys go after the last key of the section, ahead of trailing blank lines.
    auto at = s.lines.end();
    // Only blank lines are stepped over. A comment at the end of the section stops the walk, and
    // the new key lands below it.
    while (at != s.lines.begin() && std::prev(at)->key.isEmpty() && std::prev(at)->raw.trimmed().isEmpty())
        --at;
    s.lines.insert(at, Line{key, value, QString()});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    for (Section &s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // An absent key is no error, and the section's header stays even when its last key goes.
        std::erase_if(s.lines, [&](const Line &l) {
            return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}

bool IniFile::save() const
{
    // A link at the name would have its target replaced, a FIFO or device the save's rename.
    if (path_.isEmpty() || plainFileAt(path_) == PlainFile::NotRegular)
        return false;
    QString text;
    // Entries are rebuilt from key and value, so "a = 1" comes back as "a=1", and lines read with
    // "\r\n" end in "\n".
    auto writeLine = [&text](const Line &l) {
        text += l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value;
        text += QLatin1Char('\n');
    };
    for (const Line &l : head_)
        writeLine(l);
    for (const Section &s : sections_) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Line &l : s.lines)
            writeLine(l);
    }
    // QSaveFile writes to a temporary file and renames it at commit, so a failed save leaves the
    // old file as it was. A write error makes commit return false, which is why write's own result
    // is not looked at.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A file that was read as GBK becomes UTF-8 here, the encoding decodeSettingsText tries first
    // at the next reading.
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace platform

// INI files with the Windows rules that the settings files were written under.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// Section and key names are case-insensitive ("Configure" and "configure" are one section);
// the order of sections and keys, unknown keys and comment lines survive a save.
// Values are trimmed and lose one pair of surrounding quotes, integers may be decimal or
// "$"/"0x" hexadecimal, booleans are read as integers (non-zero is true) and written as 1/0.
class IniFile {
public:
    explicit IniFile(QString path);

    // A link, FIFO, device or folder at the path is refused: never read, never written, and no file.
    bool fileExists() const;
    bool refused() const { return refused_; }
    const QString &path() const { return path_; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;
    QStringList sectionKeys(const QString &section) const;
    QStringList sections() const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);

    // Writes the whole file (UTF-8); false when the file cannot be written.
    bool save() const;

    // The same parse from text, for files that arrive as bytes.
    static IniFile fromText(const QString &text);

private:
    struct Line {
        QString key;      // empty for a comment or blank line
        QString value;
        QString raw;      // the text of a comment or blank line
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void parse(const QString &text);
    const Line *find(const QString &section, const QString &key) const;
    Section &sectionFor(const QString &section);

    QString path_;
    bool existed_ = false;
    bool refused_ = false;
    std::vector<Line> head_;          // lines before the first section
    std::vector<Section> sections_;
};

// Windows-style integer parse: decimal, "$" or "0x" hexadecimal, surrounding blanks allowed.
bool parseWindowsInteger(const QString &text, int &value);

} // namespace platform

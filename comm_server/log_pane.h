// The link log and the instrument log: white on black, emptied when they pass 600 lines.
#pragma once

#include <QPlainTextEdit>

namespace merlo {

class LogPane : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kLineLimit = 600;
    // Bytes of the mirror file past which it is rotated: it and one older file ".1" are kept.
    static constexpr qint64 kMirrorLimit = 16 << 20;

    // mirrorVariable names an environment variable that may name a file each line is also
    // appended to, so that unattended runs can read the log.
    LogPane(const char *objectName, const char *mirrorVariable, QWidget *parent = nullptr);

    void addLine(const QString &line);
    void clearLines();
    int lineCount() const { return lines_; }
    QStringList lines() const;
    // A name ending in ".rtf" gets a rich text file, any other the lines as UTF-8 text. True only
    // when every byte reached the file.
    bool saveTo(const QString &path) const;

private:
    void mirror(const QString &line) const;

    QString mirrorPath_;
    int lines_ = 0;
};

// The lines as a rich text document: one paragraph a line, characters beyond ASCII as \uN
// escapes so that any reader shows them without a code page.
QByteArray rtfDocument(const QStringList &lines);

} // namespace merlo
